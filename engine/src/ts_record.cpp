/*
 * Holds a series of (x, y) float pairs and evaluates it at x by linear interpolation. Evaluation
 * needs the pairs sorted by x, so Sort and Restart follow any appending; the Assign methods do all
 * three. Outside the series the base record holds its end values, while the extrapolating one
 * continues the end segments and can clamp the result.
 */
#include "ts_record.h"

#include <algorithm>

void CTsRecord::Clear()
{
    m_pairs.clear();
    m_cursor = 0;
}

void CTsRecord::Append(const float *xs, const float *ys, std::int64_t count)
{
    if (count < 1 || !xs || !ys)
        return;
    m_pairs.reserve(m_pairs.size() + static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        m_pairs.push_back(TsPair{xs[i], ys[i]});
}

void CTsRecord::AppendPairs(const float *xy, std::int64_t count)
{
    if (count < 1 || !xy)
        return;
    m_pairs.reserve(m_pairs.size() + static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        m_pairs.push_back(TsPair{xy[2 * i], xy[2 * i + 1]});
}

void CTsRecord::Sort()
{
    std::stable_sort(m_pairs.begin(), m_pairs.end(),
                     [](const TsPair &a, const TsPair &b) { return a.x < b.x; });
}

void CTsRecord::Restart()
{
    m_cursor = 0;
    if (!m_pairs.empty())
        Evaluate(m_pairs.front().x);
}

void CTsRecord::Assign(const float *xs, const float *ys, std::int64_t count)
{
    // Adds to the pairs already held, so Clear comes first when the series is to be replaced.
    Append(xs, ys, count);
    Sort();
    Restart();
}

void CTsRecord::AssignPairs(const float *xy, std::int64_t count)
{
    AppendPairs(xy, count);
    Sort();
    Restart();
}

std::size_t CTsRecord::Seek(float x)
{
    const std::size_t n = m_pairs.size();
    // c counts the pairs at or below x. For xs 0, 10, 20, x = 12 gives 2, a following 15 starts
    // from there, and a following 5 starts again from 0 and gives 1.
    std::size_t c = m_cursor;
    // Written so that a NaN x restarts too.
    if (c == 0 || c > n || !(x >= m_pairs[c - 1].x))
        c = 0;
    while (c < n && x >= m_pairs[c].x)
        ++c;
    return c;
}

float CTsRecord::Interpolate(std::size_t c, float x) const
{
    // Seek leaves x0 <= x < x1, so the divisor is not zero even where x values repeat.
    const float x0 = m_pairs[c - 1].x;
    const float y0 = m_pairs[c - 1].y;
    const float x1 = m_pairs[c].x;
    const float y1 = m_pairs[c].y;
    return (y1 - y0) / (x1 - x0) * (x - x0) + y0;
}

bool CTsRecord::Evaluate(float x)
{
    if (m_pairs.empty())
        return false;
    const std::size_t n = m_pairs.size();
    const std::size_t c = Seek(x);
    if (c == 0)
    {
        m_cursor = 0;
        m_value = m_pairs.front().y;
        return false;
    }
    // The last x itself counts as outside, though its y is still the value set.
    if (c == n)
    {
        m_cursor = n - 1;
        m_value = m_pairs.back().y;
        return false;
    }
    m_cursor = c;
    m_value = Interpolate(c, x);
    return true;
}

bool CTsRecordExtrap::Evaluate(float x)
{
    if (m_pairs.empty())
        return false;
    const std::size_t n = m_pairs.size();
    const std::size_t c = Seek(x);
    m_cursor = c;
    bool inside = false;
    if (c == 0)
    {
        const TsPair &p0 = m_pairs[0];
        if (n < 2 || m_pairs[1].x == p0.x)
        {
            m_value = p0.y;
        }
        else
        {
            const TsPair &p1 = m_pairs[1];
            m_value = (p1.y - p0.y) / (p1.x - p0.x) * (x - p0.x) + p0.y;
        }
    }
    else if (c == n)
    {
        // For pairs (0, 1) and (10, 3), x = 15 gives 0.2 * 5 + 3 = 4. A repeated end x has no
        // slope, so the end value is held.
        const TsPair &pl = m_pairs[n - 1];
        if (n < 2 || m_pairs[n - 2].x == pl.x)
        {
            m_value = pl.y;
        }
        else
        {
            const TsPair &pk = m_pairs[n - 2];
            m_value = (pk.y - pl.y) / (pk.x - pl.x) * (x - pl.x) + pl.y;
        }
    }
    else
    {
        m_value = Interpolate(c, x);
        inside = true;
    }
    // The bounds apply inside the series too and leave the return value alone; if they cross, the
    // upper one wins.
    if (m_clampBelow && m_value < m_lowerBound)
        m_value = m_lowerBound;
    if (m_clampAbove && m_value > m_upperBound)
        m_value = m_upperBound;
    return inside;
}
