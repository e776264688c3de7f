/*
 * Points a table at columns kept elsewhere and looks values up by walking from a remembered
 * segment. Both setters start from a fresh object, which also drops turning rows found earlier, so
 * ComputeTurningRows has to follow them. SetRegular leaves the x pointer null, and
 * InterpolateXyTable answers 0 for such a table.
 */
#include "xy_table.h"

#include <algorithm>

void CXyTable::SetExplicit(const float *x, const float *values, std::int32_t n)
{
    *this = CXyTable{};
    if (n < 1 || !x)
        return;
    m_x = x;
    m_values = values;
    m_count = n;
    m_firstX = x[0];
    m_lastX = x[n - 1];
    m_valid = values ? 1 : 0;
}

void CXyTable::SetRegular(float firstX, float step, std::int32_t n, float lastX, const float *values)
{
    *this = CXyTable{};
    m_values = values;
    m_firstX = firstX;
    m_lastX = lastX;
    m_step = step;
    if (n > 0)
        m_count = n;
    if (step > 0.0f)
        m_reciprocalStep = 1.0f / step;
    m_valid = (step > 0.0f && n > 0 && values) ? 1 : 0;
}

void CXyTable::ComputeTurningRows()
{
    m_turningRows.clear();
    if (m_count < 1 || !m_values)
        return;
    int direction = 0;
    for (std::int32_t r = 1; r < m_count; ++r)
    {
        const float d = m_values[r] - m_values[r - 1];
        const int now = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        if (now == 0)
            continue;
        // A flat step leaves direction as it was, so the last row of a plateau counts as the turn:
        // values 0, 2, 2, 1 give rows 2 and 3.
        if (direction != 0 && now != direction)
            m_turningRows.push_back(r - 1);
        direction = now;
    }
    m_turningRows.push_back(m_count - 1);
}

float InterpolateXyTable(const CXyTable &table, float x, std::int32_t &hint)
{
    const std::int32_t n = table.Count();
    const float *X = table.X();
    const float *Y = table.Values();
    if (n < 1 || !X || !Y)
        return 0.0f;
    const std::int32_t last = n - 1;
    std::int32_t i = hint;
    std::int32_t lo = 0;
    std::int32_t hi = last;
    for (;;)
    {
        const std::int32_t a = std::clamp(i, 0, last);
        const std::int32_t b = std::clamp(i + 1, 0, last);
        std::int32_t next;
        if (x < X[a])
        {
            next = std::max(i - 1, lo);
            hi = std::max(lo, i);
        }
        else if (x < X[b])
        {
            break;
        }
        else
        {
            next = std::min(hi, i + 1);
            lo = std::max(lo, i);
        }
        // The walk is pinned against a bound: x below X[0] stops it at i = 0, x at or above the
        // last entry at i = last.
        if (next == i)
        {
            // In range for an increasing x column; the clamp keeps any other column readable.
            hint = std::clamp(i, 0, last);
            return Y[hint];
        }
        i = next;
    }
    // X[i] <= x < X[i + 1]
    const float dx = X[i + 1] - X[i];
    // Clamped indices that coincide cannot satisfy the break, so i and i + 1 are both inside the
    // columns.
    const float t = dx == 0.0f ? 0.0f : (x - X[i]) / dx;
    hint = i;
    if (t == 0.0f)
        return Y[i];
    return Y[i] + (Y[i + 1] - Y[i]) * t;
}
