/*
 * Turns a river cross-section, given as a polyline of x and z pairs, into a table of area, width,
 * perimeter, radius and friction by depth, and answers hydraulic queries from it. The setters
 * store geometry and roughness, Build makes or keeps the table, and the queries after it need that
 * table to exist. SetDepth, SetArea and SetWaterLevel move the stored flow state through
 * StoreState, while the const queries start from the same row hint without changing it. Uniform,
 * critical and sequent depths are solved by iteration on the table. Clones share the immutable
 * table, and interpolated sections blend two of them.
 */
#include "river_traverse.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace RiverOne
{

namespace
{
// Bounds applied by SetTableStep. The lower one keeps the step above zero, since depths and crest
// heights are divided by it.
constexpr float kMinStep = 0.001f;
constexpr float kMaxStep = 10.0f;
constexpr float kHalfPi = 1.5707963f;
// Far more rows than any river section needs (200 m at the finest step are 200000); it keeps a
// corrupt elevation from asking for an absurd table.
constexpr int kMaxRows = 1 << 24;

// Result of a bisection: status 0 converged, 1 or -1 same sign at both ends (|F| falling or rising
// upward), -2 a non-finite F, 3 no convergence in 100 halvings.
struct BisectionResult
{
    int status;
    float value;
};

// Halves the bracket between lo and hi while keeping a sign change of f inside it. The one
// tolerance serves both as the limit on |f| and as the smallest bracket width, so it has to suit
// both units.
template <class F> BisectionResult BisectRoot(F f, float lo, float hi, float tolerance)
{
    float flo = f(lo);
    float fhi = f(hi);
    if (!std::isfinite(flo) || !std::isfinite(fhi))
    {
        return {-2, lo};
    }
    // Equal signs count as failure only if neither end is already a root within tolerance;
    // otherwise the loop below returns that end.
    if (std::fabs(flo) > tolerance && std::fabs(fhi) > tolerance && (flo > 0.0f) == (fhi > 0.0f))
    {
        // The returned value is the end with the smaller |f|, so a caller may use it even without
        // a root. With f(lo) = 5 and f(hi) = 2 the result is status 1 and hi.
        return std::fabs(flo) >= std::fabs(fhi) ? BisectionResult{1, hi} : BisectionResult{-1, lo};
    }
    for (int i = 0; i < 100; ++i)
    {
        if (std::fabs(flo) < tolerance)
        {
            return {0, lo};
        }
        if (std::fabs(fhi) < tolerance)
        {
            return {0, hi};
        }
        const float mid = (lo + hi) / 2.0f;
        // A bracket of 0.01 with tolerance 0.001 ends here after four halvings, at a width of
        // 0.000625.
        if (hi - lo < tolerance)
        {
            return {0, mid};
        }
        const float fmid = f(mid);
        if (!std::isfinite(fmid))
        {
            return {-2, lo};
        }
        // The half with the sign change is kept, and the known end value moves along with its
        // bound, so f is evaluated once per pass.
        if ((flo > 0.0f) != (fmid > 0.0f))
        {
            hi = mid;
            fhi = fmid;
        }
        else
        {
            lo = mid;
            flo = fmid;
        }
    }
    const float mid = (lo + hi) / 2.0f;
    return std::fabs(f(mid)) >= std::fabs(fhi) ? BisectionResult{3, hi} : BisectionResult{3, mid};
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Blends two finished tables row by row at the finer step over the longer depth range.
std::shared_ptr<const CTraverseTable> InterpolateTables(const CTraverseTable &a, const CTraverseTable &b,
                                                        float t)
{
    const int rows = std::max(a.RowCount(), b.RowCount());
    auto table = std::make_shared<CTraverseTable>(rows, std::min(a.RowStep(), b.RowStep()), false);
    // Each table has its own hint because the same depth can fall on different rows when the steps
    // differ. Depth rises with i, so each search starts from the last row found.
    int hintA = 0;
    int hintB = 0;
    for (int i = 0; i < rows; ++i)
    {
        const float depth = table->Depth(i);
        const TraverseRowPosition pa = a.FindDepth(depth, hintA);
        const TraverseRowPosition pb = b.FindDepth(depth, hintB);
        hintA = pa.row;
        hintB = pb.row;
        table->SetRow(i, Lerp(a.AreaAt(pa), b.AreaAt(pb), t), Lerp(a.WidthAt(pa), b.WidthAt(pb), t),
                      Lerp(a.PerimeterAt(pa), b.PerimeterAt(pb), t), Lerp(a.RadiusAt(pa), b.RadiusAt(pb), t),
                      Lerp(a.FrictionAt(pa), b.FrictionAt(pb), t));
    }
    table->Finish(0.03f);
    return table;
}

// A section without any geometry still answers every query: two dry rows.
std::shared_ptr<const CTraverseTable> EmptyTable(float step, float roughness)
{
    auto table = std::make_shared<CTraverseTable>(2, step, false);
    table->Finish(roughness);
    return table;
}
} // namespace

// Holds the level law q = a (level + b)^2, with the inverse of a stored for LevelFor; a must not
// be zero. The law applies as long as no valid table is set.
CHqRelation::CHqRelation(float a, float b, float qmin, float qmax)
    : m_b(b), m_inverseA(1.0f / a), m_qmin(qmin), m_qmax(qmax)
{
}

// Clears the old table first, so null arrays or a count of zero or less leave no table data
// behind. The discharge is the lookup key and the level the result, and both are copied, so the
// caller's arrays need not outlive the call.
void CHqRelation::SetTable(const float *levels, const float *discharges, int count)
{
    m_table = CXyTable{};
    m_levels.clear();
    m_discharges.clear();
    if (levels == nullptr || discharges == nullptr || count <= 0)
    {
        return;
    }
    m_levels.assign(levels, levels + count);
    m_discharges.assign(discharges, discharges + count);
    m_table.SetExplicit(m_discharges.data(), m_levels.data(), count);
}

bool CHqRelation::LevelFor(float q, float &level) const
{
    // Written as a negated range test so that a NaN discharge is refused too. On refusal level
    // keeps its old value.
    if (!(q >= m_qmin && q <= m_qmax))
    {
        return false;
    }
    if (m_table.Valid())
    {
        // Discharges of one call are unrelated to the previous one: the walk starts at row 0.
        std::int32_t hint = 0;
        level = InterpolateXyTable(m_table, q, hint);
    }
    else
    {
        // With a = 4, b = 1 and q = 100 this gives sqrt(25) - 1 = 4. The absolute value keeps the
        // root real for a negative q when a is positive.
        level = std::sqrt(std::fabs(q) * m_inverseA) - m_b;
    }
    return true;
}

// Step and inverse are set together and must stay in agreement. A NaN fails the first comparison
// and ends up as the smallest step. A table that already exists keeps its own step.
void CRiverTraverseArbitrary::SetTableStep(float dz)
{
    m_step = dz > kMinStep ? (dz < kMaxStep ? dz : kMaxStep) : kMinStep;
    m_inverseStep = 1.0f / m_step;
}

// Null or a negative count stores an empty polyline, which differs from having none: BuildTable
// then makes the two-row empty table instead of returning false. An existing table stays in place
// until BuildTable runs.
void CRiverTraverseArbitrary::SetPoints(const float *xz, int pointCount)
{
    const int n = xz != nullptr ? std::max(pointCount, 0) : 0;
    m_points = std::make_unique<std::vector<float>>(xz, xz + 2 * n);
}

void CRiverTraverseArbitrary::SetSegmentRoughness(const float *perPoint, int pointCount)
{
    if (perPoint == nullptr || pointCount < 2)
    {
        m_segmentRoughness.reset();
        return;
    }
    // Each value belongs to the segment that starts at its point, so the last one is dropped: 5
    // points give 4 segment values.
    m_segmentRoughness = std::make_unique<std::vector<float>>(perPoint, perPoint + pointCount - 1);
}

// The indexes are stored unchecked; BuildTable replaces those outside the polyline once the number
// of points is known.
void CRiverTraverseArbitrary::SetLeveeIndexes(int left, int right)
{
    m_leftLeveeIndex = left;
    m_rightLeveeIndex = right;
}

// Gives 0 while segment values are set, as no single roughness then holds for the section.
float CRiverTraverseArbitrary::GetRoughness() const
{
    return m_segmentRoughness ? 0.0f : m_roughness;
}

// Both heights are measured from the bed, not from the level datum.
void CRiverTraverseArbitrary::SetCrestHeights(float left, float right)
{
    m_leftCrestHeight = left;
    m_rightCrestHeight = right;
    m_lowerCrestHeight = std::min(left, right);
    // The row depends on m_step, so it has to be recomputed after a change of step. Crests of 3.2
    // and 2.6 with a step of 0.5 give 2.6 / 0.5 = 5.2, hence row 5.
    m_crestRow = FloorRow(m_lowerCrestHeight / m_step, -kMaxRows, kMaxRows);
}

void CRiverTraverseArbitrary::SetSideOverflow(float coefficient, float angle)
{
    m_sideOverflowCoef = coefficient;
    m_sideOverflowAngle = angle;
}

// The answer is 1 for an angle from 0 up to but not including a right angle, and 0 for anything
// else, NaN included.
float CRiverTraverseArbitrary::HasSideOverflowAngle() const
{
    return m_sideOverflowAngle >= 0.0f && m_sideOverflowAngle < kHalfPi ? 1.0f : 0.0f;
}

// Replaces the whole relation, including a table set earlier, so coefficients have to be set
// before the table.
void CRiverTraverseArbitrary::SetHqCoef(float a, float b, float qmin, float qmax)
{
    m_hq = std::make_unique<CHqRelation>(a, b, qmin, qmax);
}

void CRiverTraverseArbitrary::SetHqTable(const float *levels, const float *discharges, int count)
{
    // A table alone stands for the whole relation: unit coefficients and no discharge bounds.
    if (!m_hq)
    {
        SetHqCoef(1.0f, 0.0f, -FLT_MAX, FLT_MAX);
    }
    // Bounds from an earlier SetHqCoef stay in force and still limit which discharges the table
    // answers.
    m_hq->SetTable(levels, discharges, count);
}

// The relation yields an absolute level, which SetWaterLevel turns into a depth. When it gives no
// level, the flow state stays as it was.
bool CRiverTraverseArbitrary::ApplyHq(float q)
{
    float level = 0.0f;
    if (!m_hq || !m_hq->LevelFor(q, level))
    {
        return false;
    }
    SetWaterLevel(level);
    return true;
}

// Samples the polyline between the levees row by row into a new table. It also writes back to the
// section: bad levee indexes are replaced and a filled slit changes the stored points. It returns
// false only if no points were ever set.
bool CRiverTraverseArbitrary::BuildTable()
{
    if (!m_points)
    {
        return false;
    }
    std::vector<float> &xz = *m_points;
    const int n = static_cast<int>(xz.size() / 2);
    if (n == 0)
    {
        m_table = EmptyTable(m_step, m_roughness);
        return true;
    }
    if (m_leftLeveeIndex < 0 || m_leftLeveeIndex >= n)
    {
        m_leftLeveeIndex = 0;
    }
    if (m_rightLeveeIndex < 0 || m_rightLeveeIndex >= n)
    {
        m_rightLeveeIndex = n - 1;
    }
    int l = m_leftLeveeIndex;
    int r = m_rightLeveeIndex;
    // Crossed levee points enclose no channel; the whole polyline is the only sound reading.
    if (m_wholeSectionLevees != 0 || l > r)
    {
        l = 0;
        r = n - 1;
    }
    // Returns a reference because the slit filling below raises the stored point itself, and
    // CutSection later reads the same array.
    auto z = [&](int k) -> float & { return xz[2 * k + 1]; };
    auto x = [&](int k) { return xz[2 * k]; };

    // The table has to reach the highest point in the range, which may lie above both levee
    // crests.
    float zmax = z(l);
    for (int k = l; k <= r; ++k)
    {
        zmax = std::max(zmax, z(k));
    }
    // The bed is the lowest point; a vertical slit (three points on one x) is filled up to the
    // lower of its two rims first, since no water can flow in a slit of zero width.
    int t = l;
    for (;;)
    {
        t = l;
        for (int k = l + 1; k <= r; ++k)
        {
            if (z(k) < z(t))
            {
                t = k;
            }
        }
        if (l < t && t < r && x(t - 1) == x(t) && x(t) == x(t + 1))
        {
            const float rim = std::min(z(t - 1), z(t + 1));
            // For heights 5, 1, 3 on one x the bottom rises to 3 and the search starts again,
            // since another point may now be lowest. If the bottom already equals the rim, nothing
            // would change and the loop must end.
            if (rim != z(t))
            {
                z(t) = rim;
                continue;
            }
        }
        break;
    }
    // Taken only after the slit is filled, because the crest heights and all row depths are
    // measured from this level.
    m_bedLevel = z(t);
    m_leftOffset = x(l);
    m_rightOffset = x(r);
    m_leveeSpan = x(r) - x(l);
    SetCrestHeights(z(l) - m_bedLevel, z(r) - m_bedLevel);

    // A section 5.3 high with a step of 0.5 needs 11 steps to pass its top and gets 13 rows. A
    // flat one still gets two.
    const int rows = FloorRow(std::ceil((zmax - m_bedLevel) / m_step), 0, kMaxRows) + 2;
    const float *segment = m_segmentRoughness ? m_segmentRoughness->data() : nullptr;
    auto table = std::make_shared<CTraverseTable>(rows, m_step, segment != nullptr);
    for (int i = 0; i < rows; ++i)
    {
        const TraverseCut cut = CutSection(m_bedLevel + table->Depth(i), xz.data(), l, r, segment);
        float radius = 0.0f;
        float friction = 0.0f;
        // Dry rows keep radius and friction at 0, which avoids a division by zero and gives
        // UniformDepth a sign to stop on.
        if (cut.perimeter > 0.0f && cut.area > 0.0f)
        {
            radius = cut.area / cut.perimeter;
            friction = FrictionCoefficient(segment != nullptr ? cut.roughness : m_roughness, radius);
        }
        table->SetRow(i, cut.area, cut.width, cut.perimeter, radius, friction);
        if (segment != nullptr)
        {
            // This clamped value is the one UniformDepth reads back through RoughnessAt.
            table->SetRowRoughness(i, std::clamp(cut.roughness, 0.001f, 10.0f));
        }
    }
    table->Finish(m_roughness);
    // The pointer is replaced only when the table is complete. Clones that share the former table
    // keep it unchanged.
    m_table = std::move(table);
    return true;
}

void CRiverTraverseArbitrary::TakeTableLimits()
{
    const CTraverseTable &table = *m_table;
    m_firstDepth = table.Depth(0);
    m_lastDepth = table.Depth(table.RowCount() - 1);
    m_firstArea = table.Area(0);
    m_lastArea = table.Area(table.RowCount() - 1);
}

// Leaves the section with a table in every case and resets the flow state to the first table
// depth. Callers that want to supply their own table must set m_table beforehand.
bool CRiverTraverseArbitrary::Build()
{
    // A section keeps a table it already has: a copy shares its source's, an interpolated one has its own.
    if (!m_table && m_points)
    {
        BuildTable();
    }
    if (!m_table)
    {
        m_table = EmptyTable(m_step, m_roughness);
    }
    TakeTableLimits();
    // The heights stay the same; the call brings the crest row in line with the current step.
    SetCrestHeights(m_leftCrestHeight, m_rightCrestHeight);
    SetDepth(m_firstDepth);
    m_built = 1;
    return true;
}

// Derives the remaining state from a table position. The caller must have set m_area already, as
// the hydraulic depth is computed from it.
void CRiverTraverseArbitrary::StoreState(const TraverseRowPosition &pos, float depth)
{
    const CTraverseTable &table = *m_table;
    m_friction = table.FrictionAt(pos);
    // The code starts as 0 at the very bottom of the table, 2 for a position of nonzero kind and 1
    // otherwise.
    std::uint8_t code = pos.row == 0 && pos.fraction == 0.0f ? 0 : (pos.kind != 0 ? 2 : 1);
    // Bit 2 of the mode turns the left crest test off, and bit 1 the right one.
    if (depth > m_leftCrestHeight && (m_mode & 2) == 0)
    {
        code = 6;
    }
    if (depth > m_rightCrestHeight && (m_mode & 1) == 0)
    {
        // Clears the lowest bit and adds 8 and 2, so a left overflow recorded before survives.
        // Right alone gives 10, left alone 6 and both 14.
        code = static_cast<std::uint8_t>((code & ~1) | 10);
    }
    m_depthCode = code;
    m_width = table.WidthAt(pos);
    m_hydraulicDepth = m_width > 0.0f ? m_area / m_width : 0.0f;
    // Holds the square of the wave speed; CelerityAt takes the root.
    m_celerity2 = kGravity * m_hydraulicDepth;
}

// m_depth keeps the depth as asked, whereas ClipDepth gives the depth the table returns for it.
// The row found becomes the hint for later searches.
void CRiverTraverseArbitrary::SetDepth(float depth)
{
    assert(m_table && "a section answers only after Build");
    const TraverseRowPosition pos = m_table->FindDepth(depth, m_rowHint);
    m_rowHint = pos.row;
    m_rowKind = pos.kind;
    m_rowFraction = pos.fraction;
    m_depth = depth;
    m_area = m_table->AreaAt(pos);
    StoreState(pos, depth);
}

// The mirror of SetDepth: here the area is kept as given, with negatives raised to 0, and the
// depth comes from the table.
void CRiverTraverseArbitrary::SetArea(float area)
{
    assert(m_table && "a section answers only after Build");
    const float a = std::max(area, 0.0f);
    const TraverseRowPosition pos = m_table->FindArea(a, m_rowHint);
    m_rowHint = pos.row;
    m_rowKind = pos.kind;
    m_rowFraction = pos.fraction;
    m_depth = m_table->DepthAt(pos);
    m_area = a;
    StoreState(pos, m_depth);
}

void CRiverTraverseArbitrary::SetWaterLevel(float level)
{
    // A level below the bed counts as depth 0.
    SetDepth(std::max(level - m_bedLevel, 0.0f));
}

float CRiverTraverseArbitrary::AreaAt(float depth) const
{
    return m_table->AreaAt(m_table->FindDepth(depth, m_rowHint));
}

float CRiverTraverseArbitrary::ClipDepth(float depth) const
{
    return m_table->DepthAt(m_table->FindDepth(depth, m_rowHint));
}

float CRiverTraverseArbitrary::PerimeterAt(float depth) const
{
    return m_table->PerimeterAt(m_table->FindDepth(depth, m_rowHint));
}

float CRiverTraverseArbitrary::WidthAt(float depth) const
{
    return m_table->WidthAt(m_table->FindDepth(depth, m_rowHint));
}

float CRiverTraverseArbitrary::HydraulicDepthAt(float depth) const
{
    const TraverseRowPosition pos = m_table->FindDepth(depth, m_rowHint);
    const float width = m_table->WidthAt(pos);
    return width > 0.0f ? m_table->AreaAt(pos) / width : 0.0f;
}

float CRiverTraverseArbitrary::CelerityAt(float depth) const
{
    return std::sqrt(kGravity * HydraulicDepthAt(depth));
}

// Fixed-point iteration: the current area gives a table position, and next computes a new area
// from the properties there. next returns false if the position has no usable value.
template <class Next> float CRiverTraverseArbitrary::IterateArea(float initialDepth, Next next) const
{
    const CTraverseTable &table = *m_table;
    // The start is kept off zero, where a dry row would stop next at once, and within the table.
    float depth = initialDepth > 0.01f ? initialDepth : 0.01f;
    depth = std::min(depth, m_lastDepth);
    float area = AreaAt(depth);
    float best = area;
    float bestDifference = FLT_MAX;
    int hint = m_rowHint;
    for (int i = 0; i < 100; ++i)
    {
        const TraverseRowPosition pos = table.FindArea(std::fabs(area), hint);
        hint = pos.row;
        float nextArea = 0.0f;
        if (!next(pos, nextArea))
        {
            // Gives back the limited starting depth, not the depth of the last iterate.
            return depth;
        }
        const float difference = std::fabs(nextArea - area);
        // Remembers the result of the smallest change, so that an iteration that swings without
        // settling still ends on its best value.
        if (difference <= bestDifference)
        {
            bestDifference = difference;
            best = nextArea;
        }
        // The limit is relative with a fixed floor: 0.005 for an area of 50, but 0.0001 for an
        // area of 0.2.
        if (difference < std::max(1e-4f * area, 1e-4f))
        {
            return table.DepthAt(pos);
        }
        area = nextArea;
    }
    return table.DepthAt(table.FindArea(std::fabs(best), hint));
}

float CRiverTraverseArbitrary::UniformDepth(float q, float slope, float initialDepth) const
{
    // The negated tests also catch NaN. Without flow or with almost no slope there is no uniform
    // depth to find, and 0 is returned.
    if (!(q > 0.0f) || !(slope >= 1e-5f))
    {
        return 0.0f;
    }
    // Manning: A R^(2/3) = n Q / sqrt(S), iterated on the area.
    const float k = q / std::sqrt(std::min(std::max(slope, 1e-5f), 0.3f));
    const CTraverseTable &table = *m_table;
    return IterateArea(initialDepth,
                       [&](const TraverseRowPosition &pos, float &nextArea)
                       {
                           const float radius = table.RadiusAt(pos);
                           if (radius <= 0.0f)
                           {
                               return false;
                           }
                           const float n = table.HasRoughness() ? table.RoughnessAt(pos) : m_roughness;
                           // With n = 0.03, q = 100 and slope 0.0001, k is 10000; a radius of 8
                           // gives 300 / 4 = 75 as the next area.
                           nextArea = n * k / std::pow(radius, 2.0f / 3.0f);
                           return true;
                       });
}

// Only the surface width is needed from the table, so roughness has no influence on the result.
float CRiverTraverseArbitrary::CriticalDepth(float q, float alpha, float initialDepth) const
{
    if (!(q > 0.0f))
    {
        return 0.0f;
    }
    // Critical flow: g A^3 = alpha Q^2 B, iterated on the area.
    const CTraverseTable &table = *m_table;
    return IterateArea(initialDepth,
                       [&](const TraverseRowPosition &pos, float &nextArea)
                       {
                           const float width = table.WidthAt(pos);
                           if (width <= 0.0f)
                           {
                               return false;
                           }
                           nextArea = std::cbrt(alpha * q * q * width / kGravity);
                           return true;
                       });
}

float CRiverTraverseArbitrary::CentroidDepthAt(float depth) const
{
    const CTraverseTable &table = *m_table;
    const TraverseRowPosition pos = table.FindDepth(depth, m_rowHint);
    const float h = table.DepthAt(pos);
    // First moment of the flow area about the surface, slice by slice of the table.
    float moment = (h - table.Depth(0) / 2.0f) * table.Area(0);
    for (int j = 1; j <= pos.row; ++j)
    {
        moment += (h - (table.Depth(j - 1) + table.Depth(j)) / 2.0f) * (table.Area(j) - table.Area(j - 1));
    }
    const int i = pos.row;
    const float f = pos.fraction;
    if (i >= 1 && f != 0.0f)
    {
        const float d0 = table.Depth(i - 1);
        moment += (h - (d0 + f * (table.Depth(i) - d0) / 2.0f)) * (table.Area(i) - table.Area(i - 1)) * f;
    }
    const float area = table.AreaAt(pos);
    // With no area there is nothing to divide by, so half the depth is used, as for a rectangle.
    return area > 0.0f ? moment / area : h / 2.0f;
}

// Looks for the other depth with the same specific force, q^2 beta / A plus g A times the centroid
// depth. The critical depth separates the two solutions and decides on which side to search.
float CRiverTraverseArbitrary::SequentDepth(float depth, float q, float alpha, float beta) const
{
    const float a1 = AreaAt(depth);
    if (!(a1 > 0.0f))
    {
        return 0.0f;
    }
    // The current depth of the section serves only as the starting guess.
    const float critical = CriticalDepth(q, alpha, m_depth);
    auto force = [&](float y, float a) { return beta * q * q / a + kGravity * a * CentroidDepthAt(y); };
    const float m1 = force(depth, a1);
    auto f = [&](float y)
    {
        const float a = AreaAt(y);
        // Guards the division by the area in force.
        return a > 0.0f ? m1 - force(y, a) : 0.0f;
    };
    constexpr float kTolerance = 0.001f;
    if (depth > critical)
    {
        // From a subcritical depth the partner lies below critical. The status is not examined:
        // without a sign change the value is the end with the smaller |F|.
        return BisectRoot(f, 0.01f, critical, kTolerance).value;
    }
    // The conjugate of a supercritical depth lies above the critical depth: bracket it upward.
    for (int k = 0;; ++k)
    {
        // Computed from k instead of summed up, so rounding does not build up over many steps.
        // With critical depth 1.20 and a root at 1.534, the bracket is 1.53 to 1.54 at k = 33.
        const float lo = critical + static_cast<float>(k) * 0.01f;
        // The search ends at depth 100 and settles for whichever of the two outer ends has the
        // smaller |F|.
        if (lo + 0.01f >= 100.0f)
        {
            return std::fabs(f(critical)) >= std::fabs(f(100.0f)) ? 100.0f : critical;
        }
        const BisectionResult result = BisectRoot(f, lo, lo + 0.01f, kTolerance);
        // Status 1 means |F| still falls upward without a sign change, so the march goes on. Any
        // other status ends it, be it a root, a rising |F| or a non-finite value.
        if (result.status != 1)
        {
            return result.value;
        }
    }
}

// Takes over geometry, table and current flow state. The discharge relation, levee indexes and
// side overflow settings are not carried over and keep the values of the receiving object.
void CRiverTraverseArbitrary::CopyForClone(const CRiverTraverseArbitrary &source)
{
    m_bedLevel = source.m_bedLevel;
    m_roughness = source.m_roughness;
    m_step = source.m_step;
    m_inverseStep = source.m_inverseStep;
    m_leveeSpan = source.m_leveeSpan;
    m_leftCrestHeight = source.m_leftCrestHeight;
    m_rightCrestHeight = source.m_rightCrestHeight;
    m_lowerCrestHeight = source.m_lowerCrestHeight;
    m_crestRow = source.m_crestRow;
    m_interpolated = source.m_interpolated;
    m_built = source.m_built;
    m_rowHint = source.m_rowHint;
    m_rowKind = source.m_rowKind;
    m_rowFraction = source.m_rowFraction;
    m_area = source.m_area;
    m_friction = source.m_friction;
    m_depth = source.m_depth;
    m_width = source.m_width;
    m_hydraulicDepth = source.m_hydraulicDepth;
    m_celerity2 = source.m_celerity2;
    m_firstDepth = source.m_firstDepth;
    m_lastDepth = source.m_lastDepth;
    m_firstArea = source.m_firstArea;
    m_lastArea = source.m_lastArea;
    m_mode = source.m_mode;
    m_depthCode = source.m_depthCode;
    m_position = source.m_position;
    m_leftOffset = source.m_leftOffset;
    m_rightOffset = source.m_rightOffset;
    m_centrePoint = source.m_centrePoint;
    m_leftBankPoint = source.m_leftBankPoint;
    m_rightBankPoint = source.m_rightBankPoint;
    if (source.m_points)
    {
        // The points need a copy of their own because BuildTable may alter them in place.
        m_points = std::make_unique<std::vector<float>>(*source.m_points);
    }
    // Sharing is enough here, since a finished table is const and is replaced, never edited.
    m_table = source.m_table;
    if (source.m_segmentRoughness)
    {
        m_segmentRoughness = std::make_unique<std::vector<float>>(*source.m_segmentRoughness);
    }
}

// Build is not called, as it would reset the copied flow state to the first depth.
std::unique_ptr<CRiverTraverse> CRiverTraverseArbitrary::Clone() const
{
    auto copy = std::make_unique<CRiverTraverseArbitrary>();
    copy->CopyForClone(*this);
    return copy;
}

// Reads from self and other and writes to this object, so the sources stay unchanged. The other
// section is read through its base class getters, which lets it be of another kind.
void CRiverTraverseArbitrary::InterpolateScalars(const CRiverTraverseArbitrary &self,
                                                 const CRiverTraverse &other, double td)
{
    const float t = static_cast<float>(td);
    m_bedLevel = Lerp(self.GetBedLevel(), other.GetBedLevel(), t);
    m_roughness = Lerp(self.GetRoughness(), other.GetRoughness(), t);
    m_leveeSpan = Lerp(self.GetLeveeSpan(), other.GetLeveeSpan(), t);
    SetCrestHeights(Lerp(self.GetLeftCrestHeight(), other.GetLeftCrestHeight(), t),
                    Lerp(self.GetRightCrestHeight(), other.GetRightCrestHeight(), t));
    // Position and offsets use td itself, so these sums run in double precision instead of with
    // the narrowed t.
    m_position = self.GetPosition() + (other.GetPosition() - self.GetPosition()) * td;
    m_rightOffset = self.GetRightOffset() + (other.GetRightOffset() - self.GetRightOffset()) * td;
    m_leftOffset = self.GetLeftOffset() + (other.GetLeftOffset() - self.GetLeftOffset()) * td;
}

// A t of 0 stands for this section and 1 for the other.
std::unique_ptr<CRiverTraverse> CRiverTraverseArbitrary::InterpolateSection(const CRiverTraverse &other,
                                                                            double t) const
{
    const float tf = static_cast<float>(t);
    if (other.GetKind() != 1)
    {
        // Towards a pipe the section keeps its own shape; only its scalars move.
        auto copy = std::make_unique<CRiverTraverseArbitrary>();
        copy->CopyForClone(*this);
        copy->InterpolateScalars(*this, other, t);
        // The copied table is kept; Build only refreshes the limits and the crest row and resets
        // the flow state.
        copy->Build();
        return copy;
    }
    // The cast relies on the kind test above.
    const auto &poly = static_cast<const CRiverTraverseArbitrary &>(other);
    assert(m_table && poly.m_table && "sections are built before they are interpolated");
    auto section = std::make_unique<CRiverTraverseArbitrary>();
    // The step has to come before InterpolateScalars, which computes the crest row from it. It is
    // the same finer step that InterpolateTables uses.
    section->SetTableStep(std::min(m_step, poly.m_step));
    section->InterpolateScalars(*this, other, t);
    section->m_interpolated = 1;
    // A mode is a set of bits and cannot be blended, so the nearer section decides, with the other
    // one taking the tie at 0.5.
    section->m_mode = t >= 0.5 ? poly.m_mode : m_mode;
    if (t <= 0.0)
    {
        // At either end no blending is needed and the existing table is shared.
        section->m_table = m_table;
    }
    else if (t >= 1.0)
    {
        section->m_table = poly.m_table;
    }
    else
    {
        section->m_table = InterpolateTables(*m_table, *poly.m_table, tf);
    }
    // Must follow the table assignment: this section has no points, so Build would otherwise give
    // it the empty table.
    section->Build();
    return section;
}

} // namespace RiverOne
