/*
 * Cuts polylines at a water level and answers lookups in tables of such cuts by depth. A table is
 * constructed, filled row by row and then finished; searches must wait for Finish, because they
 * divide by the row step it sets. A search turns a depth or an area into a row position, and the
 * value methods turn that position into area, width, friction or depth. The bisection works on a
 * separate value column and yields the same kind of position, so its result can go to DepthAt.
 */
#include "river_traverse_table.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

float FrictionCoefficient(float roughness, float radius)
{
    // The negated test also catches NaN, and a zero radius would otherwise give infinity through
    // the negative power.
    if (!(radius > 0.0f))
    {
        return 0.0f;
    }
    return kGravity * roughness * roughness * std::pow(radius, -4.0f / 3.0f);
}

// Adds up signed contributions segment by segment. For points (0,2), (2,0), (4,2) at level 1, each
// side gives area 0.5 and width 1, so the cut has area 1, width 2 and perimeter 2.83. A segment
// lying exactly at the level counts as dry.
TraverseCut CutSection(float level, const float *xz, int first, int last, const float *segmentRoughness)
{
    TraverseCut cut;
    float roughnessSum = 0.0f;
    for (int k = first; k < last; ++k)
    {
        const float xk = xz[2 * k];
        const float zk = xz[2 * k + 1];
        const float xn = xz[2 * k + 2];
        const float zn = xz[2 * k + 3];
        const float dx = xn - xk;
        const float dz = zn - zk;
        float wetted = 0.0f;
        if (level > zk && level > zn)
        {
            // A vertical wall has dx = 0 and so adds to the perimeter only.
            wetted = std::sqrt(dx * dx + dz * dz);
            cut.area += ((level - zk) + (level - zn)) * dx / 2.0f;
            cut.width += dx;
        }
        else if (level > zk && level <= zn && dz > 0.0f)
        {
            // The segment rises out of the water; the wet part runs from p_k to the crossing.
            float h = level - zk;
            float w = dx * h / dz;
            // At the level of the end point the whole segment is taken, free of the rounding in dx
            // * h / dz.
            if (level == zn)
            {
                h = dz;
                w = dx;
            }
            wetted = std::sqrt(h * h + w * w);
            cut.area += h * w / 2.0f;
            cut.width += w;
        }
        else if (level <= zk && level > zn && dz < 0.0f)
        {
            // The segment descends into the water; the wet part runs from the crossing to p_(k+1).
            const float w = (xn - xk) - (dx / dz) * (level - zk);
            const float h = level - zn;
            wetted = std::sqrt(h * h + w * w);
            cut.area += h * w / 2.0f;
            cut.width += w;
        }
        if (segmentRoughness != nullptr && wetted != 0.0f)
        {
            roughnessSum += std::pow(segmentRoughness[k], 1.5f) * wetted;
        }
        cut.perimeter += wetted;
    }
    // Without area there is no flow section, so wetted lengths that enclose nothing are dropped
    // and the roughness takes its default.
    if (cut.area == 0.0f)
    {
        cut.perimeter = 0.0f;
    }
    // Without segment roughnesses the sum stays 0 and so does the result of a wet cut; the value
    // means something only when they were given.
    cut.roughness = cut.perimeter > 0.0f ? std::pow(roughnessSum / cut.perimeter, 2.0f / 3.0f) : 0.03f;
    return cut;
}

int FloorRow(float v, int lo, int hi)
{
    const float row = std::floor(v);
    // NaN fails this test and ends at lo. The upper bound is compared as a float, so a huge value
    // is never cast to int.
    if (!(row >= static_cast<float>(lo)))
    {
        return lo;
    }
    return row < static_cast<float>(hi) ? static_cast<int>(row) : hi;
}

TraverseRowPosition BisectRegular(const CXyTable &column, float v, int lo, int hi, int start)
{
    const float *values = column.Values();
    TraverseRowPosition pos;
    const bool rising = values[hi] >= values[lo];
    // At or past a row on the side of row lo, in the run's direction.
    auto reached = [&](int row) { return rising ? values[row] <= v : values[row] >= v; };
    // Equality returns here so that a flat start yields its first row: in 0, 0, 5 the value 0
    // gives row 0, where the bisection would end at row 1.
    if (!reached(lo) || values[lo] == v)
    {
        pos.row = lo;
        return pos;
    }
    if (reached(hi))
    {
        pos.row = hi;
        return pos;
    }
    // The hint only makes the first split; a poor one costs steps but leaves the result unchanged.
    if (start > lo && start < hi)
    {
        (reached(start) ? lo : hi) = start;
    }
    // Row lo is reached and row hi is not, throughout. In 0, 1, 4, 9 the value 6 ends between rows
    // 2 and 3 with fraction 0.4.
    while (hi - lo > 1)
    {
        const int mid = lo + (hi - lo) / 2;
        (reached(mid) ? lo : hi) = mid;
    }
    pos.row = lo;
    const float span = values[hi] - values[lo];
    pos.fraction = span != 0.0f ? std::clamp((v - values[lo]) / span, 0.0f, 1.0f) : 0.0f;
    return pos;
}

// At least two rows are kept because Finish takes differences of neighbouring rows. m_rows must
// stay declared before the columns, whose sizes use it.
CTraverseTable::CTraverseTable(int rows, float step, bool withRoughness)
    : m_rows(std::max(rows, 2)), m_depth(m_rows), m_area(m_rows), m_width(m_rows), m_perimeter(m_rows),
      m_radius(m_rows), m_friction(m_rows)
{
    for (int i = 0; i < m_rows; ++i)
    {
        m_depth[i] = static_cast<float>(i) * step;
    }
    if (withRoughness)
    {
        m_roughness.assign(m_rows, 0.03f);
    }
}

void CTraverseTable::SetRow(int i, float area, float width, float perimeter, float radius, float friction)
{
    m_area[i] = area;
    m_width[i] = width;
    m_perimeter[i] = perimeter;
    m_radius[i] = radius;
    m_friction[i] = friction;
}

void CTraverseTable::Finish(float defaultRoughness)
{
    // Needs the last two rows filled, as their area difference is the growth used above the table.
    Finish(defaultRoughness, m_area[m_rows - 1] - m_area[m_rows - 2]);
}

void CTraverseTable::Finish(float defaultRoughness, float areaPerRowAbove)
{
    m_defaultRoughness = defaultRoughness;
    m_rowStep = m_depth[1] - m_depth[0];
    m_areaPerRowAbove = areaPerRowAbove;
    m_depthAxis.SetRegular(m_depth[0], m_rowStep, m_rows, static_cast<float>(m_rows) * m_rowStep + m_depth[0],
                           m_area.data());
    m_depthAxis.ComputeTurningRows();
    m_finished = 1;
}

namespace
{
// The walk of both searches: from the hint towards v, one row at a time, on a non-decreasing column.
TraverseRowPosition Walk(const std::vector<float> &column, int rows, float v, int hint)
{
    // Suits lookups that move little between calls. In 0, 1, 3, 6 the value 3.5 gives row 2, and
    // -1 gives kind -1.
    TraverseRowPosition pos;
    int i = std::clamp(hint, 0, rows - 1);
    if (v < column[i])
    {
        while (i > 0 && v < column[i])
        {
            --i;
        }
        if (v < column[i])
        {
            pos.kind = -1;
            return pos;
        }
    }
    else
    {
        while (i + 1 < rows && v >= column[i + 1])
        {
            ++i;
        }
    }
    pos.row = i;
    // A value equal to the last row already counts as above it, with fraction 0, so interpolation
    // never reads past the column.
    pos.kind = i == rows - 1 ? 1 : 0;
    return pos;
}
} // namespace

TraverseRowPosition CTraverseTable::FindDepth(float depth, int hint) const
{
    TraverseRowPosition pos = Walk(m_depth, m_rows, depth, hint);
    if (pos.kind != -1)
    {
        // Above the table the fraction counts whole rows too: with a last depth of 1.00 and step
        // 0.01, a depth of 1.03 gives 3.
        pos.fraction = (depth - m_depth[pos.row]) / m_rowStep;
    }
    return pos;
}

TraverseRowPosition CTraverseTable::FindArea(float area, int hint) const
{
    TraverseRowPosition pos = Walk(m_area, m_rows, area, hint);
    if (pos.kind == 0)
    {
        const float rise = m_area[pos.row + 1] - m_area[pos.row];
        pos.fraction = rise != 0.0f ? (area - m_area[pos.row]) / rise : 0.0f;
    }
    else if (pos.kind == 1)
    {
        pos.fraction = m_areaPerRowAbove != 0.0f ? (area - m_area[pos.row]) / m_areaPerRowAbove : 0.0f;
    }
    return pos;
}

namespace
{
float Lerp(const std::vector<float> &column, const TraverseRowPosition &p)
{
    // Reads the next row, so it may be used for kind 0 only.
    return column[p.row] + p.fraction * (column[p.row + 1] - column[p.row]);
}
} // namespace

float CTraverseTable::AreaAt(const TraverseRowPosition &p) const
{
    if (p.kind == 0)
    {
        return Lerp(m_area, p);
    }
    if (p.kind == 1)
    {
        const int last = m_rows - 1;
        // The same width times step that a pipe hands to Finish, so FindArea reverses this for
        // pipes.
        return m_area[last] + m_width[last] * m_rowStep * p.fraction;
    }
    return m_area[0];
}

float CTraverseTable::WidthAt(const TraverseRowPosition &p) const
{
    if (p.kind == 0)
    {
        return Lerp(m_width, p);
    }
    return p.kind == 1 ? m_width[m_rows - 1] : 0.0f;
}

float CTraverseTable::PerimeterAt(const TraverseRowPosition &p) const
{
    if (p.kind == 0)
    {
        return Lerp(m_perimeter, p);
    }
    return p.kind == 1 ? m_perimeter[m_rows - 1] : 0.0f;
}

float CTraverseTable::RadiusAt(const TraverseRowPosition &p) const
{
    if (p.kind == 0)
    {
        return std::max(Lerp(m_radius, p), 0.0f);
    }
    if (p.kind == 1)
    {
        // The perimeter stays fixed while the area grows, so the radius keeps rising: area 2.5
        // over perimeter 4 gives 0.625.
        const float perimeter = m_perimeter[m_rows - 1];
        return perimeter > 1e-6f ? std::max(AreaAt(p) / perimeter, 0.0f) : 0.0f;
    }
    return 0.0f;
}

float CTraverseTable::FrictionAt(const TraverseRowPosition &p) const
{
    if (p.kind == 0)
    {
        return std::max(Lerp(m_friction, p), 0.0f);
    }
    if (p.kind == 1)
    {
        // Recomputed from the growing radius, since the stored column ends with the last row's.
        const float n = HasRoughness() ? m_roughness[m_rows - 1] : m_defaultRoughness;
        return std::max(FrictionCoefficient(n, RadiusAt(p)), 0.0f);
    }
    return 0.0f;
}

float CTraverseTable::RoughnessAt(const TraverseRowPosition &p) const
{
    if (!HasRoughness())
    {
        return m_defaultRoughness;
    }
    if (p.kind == 0)
    {
        return std::max(Lerp(m_roughness, p), 0.0f);
    }
    // Outside the table the position's row is the first or the last one, so no interpolation is
    // needed.
    return std::max(m_roughness[p.row], 0.0f);
}

float CTraverseTable::DepthAt(const TraverseRowPosition &p) const
{
    // Kind is not consulted: row 100 with fraction 3 and step 0.01 gives 1.03, which reverses
    // FindDepth above the table.
    float rows = static_cast<float>(p.row);
    if (p.fraction != 0.0f)
    {
        rows += p.fraction;
    }
    return rows * m_rowStep + m_depth[0];
}

} // namespace RiverOne
