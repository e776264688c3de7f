#include "river_traverse.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
constexpr float kTwoPi = 6.2831853f;
constexpr int kCircleRows = 101;
// Depth ratio of the largest discharge of a part-full pipe under Manning's law.
constexpr float kCapacityDepthRatio = 0.939409f;
// Highest row of the conveyance column that still rises with depth.
constexpr int kLastRisingConveyanceRow = 94;

float SegmentArea(float theta, float radius)
{
    return (theta - std::sin(theta)) * radius * radius / 2.0f;
}
} // namespace

CRiverTraverseCircle::CRiverTraverseCircle()
{
    m_mode = 3;
}

void CRiverTraverseCircle::SetDiameter(float d)
{
    m_diameter = d;
    m_radius = d / 2.0f;
    m_inverseRadius = 1.0f / m_radius;
    m_firstDepth = 0.0f;
    m_firstArea = 0.0f;
    m_lastDepth = d;
    m_lastArea = 0.7853982f * d * d;
    m_leveeSpan = d;
    m_leftOffset = -m_radius;
    m_rightOffset = m_radius;
    SetCrestHeights(d, d);
}

bool CRiverTraverseCircle::BuildTable()
{
    // The rows always span the invert to the crown in 100 steps: a step clamped like a polyline's
    // would leave small pipes half tabulated and large ones past their crown.
    const float dz = 0.01f * m_diameter;
    m_step = dz;
    m_inverseStep = 1.0f / dz;
    const float slotAngle = m_slot != 0 ? 2.0f * std::asin(0.5f * m_slotRatio) : 0.0f;
    auto table = std::make_shared<CTraverseTable>(kCircleRows, dz, false);
    auto columns = std::make_shared<Columns>();
    std::vector<float> &conveyance = columns->conveyance;
    std::vector<float> &critical = columns->critical;
    conveyance.resize(kCircleRows);
    critical.resize(kCircleRows);
    for (int i = 0; i < kCircleRows; ++i)
    {
        const float y = table->Depth(i);
        float theta = 2.0f * std::acos(std::clamp(1.0f - y / m_radius, -1.0f, 1.0f));
        if (m_slot != 0)
        {
            theta = std::min(theta, kTwoPi - slotAngle);
        }
        const float wetAngle = std::clamp(theta, 0.0f, kTwoPi);
        const float area = SegmentArea(wetAngle, m_radius);
        const float width = std::max(std::sin(theta / 2.0f), 0.0f) * m_diameter;
        const float perimeter = wetAngle * m_radius;
        float radius = 0.0f;
        float friction = 0.0f;
        if (perimeter > 0.0f)
        {
            radius = area / perimeter;
            friction = FrictionCoefficient(m_roughness, radius);
        }
        table->SetRow(i, area, width, perimeter, radius, friction);
        conveyance[i] = std::pow(radius, 2.0f / 3.0f) * area;
        critical[i] = width > 0.0f ? std::sqrt(kGravity * area * area * area / width) : 0.0f;
    }
    // Above the crown the slot is a vertical wall pair: both directions of the table use its width.
    table->Finish(m_roughness, table->Width(kCircleRows - 1) * dz);
    // The columns keep the unclamped step of the rows, so both read the same depths.
    const float last = static_cast<float>(kCircleRows - 1) * dz;
    columns->conveyanceAxis.SetRegular(0.0f, dz, kCircleRows, last, conveyance.data());
    columns->criticalAxis.SetRegular(0.0f, dz, kCircleRows, last, critical.data());
    columns->criticalAxis.ComputeTurningRows();
    m_columns = std::move(columns);
    SetTable(std::move(table));
    return true;
}

bool CRiverTraverseCircle::Build()
{
    if (!HasTable())
    {
        BuildTable();
    }
    TakeTableLimits();
    SetDiameter(m_diameter);
    SetDepth(m_firstDepth);
    m_built = 1;
    return true;
}

float CRiverTraverseCircle::UniformDepth(float q, float slope, float) const
{
    const float c = std::sqrt(std::clamp(slope, 1e-5f, 0.3f));
    float capacity = 0.0f;
    if (std::fabs(slope) > 1e-5f)
    {
        const float y = kCapacityDepthRatio * m_diameter;
        const float theta =
            std::clamp(2.0f * std::acos(std::clamp(1.0f - y / m_radius, -1.0f, 1.0f)), 0.0f, kTwoPi);
        const float area = SegmentArea(theta, m_radius);
        const float radius = theta * m_radius > 0.0f ? area / (theta * m_radius) : 0.0f;
        capacity = std::pow(radius, 2.0f / 3.0f) * (area / m_roughness) * c;
    }
    if (q >= capacity)
    {
        return kCapacityDepthRatio * m_diameter;
    }
    const CTraverseTable &table = Table();
    const int start = FloorRow(m_depth / m_step, 0, kLastRisingConveyanceRow);
    return table.DepthAt(
        BisectRegular(m_columns->conveyanceAxis, q * m_roughness / c, 0, kLastRisingConveyanceRow, start));
}

float CRiverTraverseCircle::CriticalDepth(float q, float alpha, float) const
{
    const float discharge = std::sqrt(std::clamp(alpha, 0.1f, 10.0f)) * q;
    const CXyTable &column = m_columns->criticalAxis;
    const int last = column.Count() - 1;
    const int row = FloorRow(m_depth / m_step, 0, last);
    // The monotonic run of the column that holds the current row.
    int lo = 0;
    int hi = last;
    for (int turn : column.TurningRows())
    {
        if (row <= turn)
        {
            hi = turn;
            break;
        }
        lo = turn;
    }
    const CTraverseTable &table = Table();
    if (hi <= lo)
    {
        TraverseRowPosition pos;
        pos.row = lo;
        return table.DepthAt(pos);
    }
    return table.DepthAt(BisectRegular(column, discharge, lo, hi, row));
}

float CRiverTraverseCircle::CelerityAt(float depth) const
{
    // A full pipe carries pressure waves; their speed is capped for the time step.
    if (depth >= m_diameter)
    {
        return 10.0f;
    }
    return CRiverTraverseArbitrary::CelerityAt(depth);
}

void CRiverTraverseCircle::CopyCircle(const CRiverTraverseCircle &source)
{
    m_radius = source.m_radius;
    m_inverseRadius = source.m_inverseRadius;
    m_diameter = source.m_diameter;
    m_slot = source.m_slot;
    m_slotRatio = source.m_slotRatio;
}

std::unique_ptr<CRiverTraverse> CRiverTraverseCircle::Clone() const
{
    auto copy = std::make_unique<CRiverTraverseCircle>();
    copy->CopyForClone(*this);
    copy->CopyCircle(*this);
    // The copy shares the depth table, and with it the columns built alongside.
    copy->m_columns = m_columns;
    return copy;
}

std::unique_ptr<CRiverTraverse> CRiverTraverseCircle::InterpolateSection(const CRiverTraverse &other,
                                                                         double t) const
{
    const float tf = static_cast<float>(t);
    auto section = std::make_unique<CRiverTraverseCircle>();
    section->CopyForClone(*this);
    section->CopyCircle(*this);
    section->SetTable(nullptr);
    section->m_columns.reset();
    section->InterpolateScalars(*this, other, t);
    if (other.GetKind() == 2)
    {
        const auto &circle = static_cast<const CRiverTraverseCircle &>(other);
        section->SetDiameter(m_diameter + (circle.m_diameter - m_diameter) * tf);
    }
    section->Build();
    return section;
}

} // namespace RiverOne
