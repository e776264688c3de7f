/*
 * Turns observed depths into discharge corrections and feeds them to the river's cells.
 * UpdateObservation only stores a depth and raises flags; the next Update recomputes the
 * corrections, and every call adds them to the cells, so a correction lasts until the next
 * observation.
 */
#include "river_assim.h"

#include "river_one_sim.h"
#include "river_traverse.h"

#include <cfloat>

namespace RiverOne
{

CAssim::CAssim(CRiverOneSim *river) : m_river(river), m_riverIndex(river->GetIndex()) {}

int CAssim::Register(int cell, int kind)
{
    auto point = std::make_unique<Point>();
    point->cell = cell;
    point->kind = kind;
    point->section = m_river->GetTr(cell);
    m_points.push_back(std::move(point));
    return static_cast<int>(m_points.size()) - 1;
}

void CAssim::RegisterHqTable(int point, const float *levels, const float *discharges, int count)
{
    // Without usable pairs the point still gets a rating, an empty one, and Update then takes the
    // rating branch instead of area times velocity.
    auto rating = std::make_unique<CTsRecordExtrap>();
    rating->SetClampBelow(true, 0.0f);
    rating->SetClampAbove(false, FLT_MAX);
    // Sorted by level, rewound and evaluated at the first level.
    if (levels && discharges && count > 0)
        rating->Assign(levels, discharges, count);
    m_points[static_cast<std::size_t>(point)]->rating = std::move(rating);
}

void CAssim::UpdateObservation(int point, float depth)
{
    Point &p = *m_points[static_cast<std::size_t>(point)];
    p.observedDepth = depth;
    p.updated = 1;
    m_newObservations = 1;
}

void CAssim::Update(double)
{
    if (m_newObservations != 0)
    {
        for (auto &p : m_points)
        {
            if (p->updated == 0)
                continue;
            const CellRef c = m_river->Locate(p->cell);
            const float qm = c.Cur().Q[c.slot];
            float qo;
            if (p->rating)
            {
                p->rating->Evaluate(p->section->GetBedLevel() + p->observedDepth);
                qo = p->rating->Value();
            }
            else
            {
                qo = p->section->AreaAt(p->observedDepth) * c.Cur().U[c.slot];
            }
            // With 40 m2 at 0.5 m/s the observed discharge is 20; against 18 in the model the cell
            // gains 2 m3/s.
            p->correction = qo - qm;
        }
    }
    for (auto &p : m_points)
        m_river->AddCellQa(p->cell, p->correction);
    m_newObservations = 0;
}

} // namespace RiverOne
