/*
 * Turns distances along the river into cell indices and weights once, then uses them to read or
 * feed those cells. Place and SetStretch do the lookup, independently of each other; the readings
 * fetch the river's current state at each call, so values follow the river while indices and
 * weights stay fixed. Before a successful Place the point readings return 0 or false; without a
 * stretch the volume is 0 and SpreadQa does nothing.
 */
#include "river_point_locator.h"

#include "river_one_sim.h"

namespace RiverOne
{

namespace
{
float CellArea(const CRiverOneSim &river, int cell)
{
    const CellRef c = river.Locate(cell);
    return c.Cur().A[c.slot];
}
} // namespace

// The upper cell of the pair is the first centre beyond s. With centres at 0, 10 and 20, s = 12
// gives cells 1 and 2 and weight (12 - 10) / 10 = 0.2.
bool CRiverPointLocator::Place(double s)
{
    const int n = m_river->GetCellNum();
    if (n < 2)
        return false;
    const std::vector<double> &ogs = m_river->GetOgs();
    const double first = ogs.front();
    const double last = ogs[static_cast<std::size_t>(n - 1)];
    // The negated test also sends a NaN to the first centre. With s at or past that centre, c ends
    // up at least 1, so c - 1 stays a valid index.
    if (!(s >= first))
        s = first;
    if (s > last)
        s = last;
    int c = m_river->SToI(s);
    if (s >= ogs[static_cast<std::size_t>(c)])
        ++c;
    // At the last cell's distance there is no cell after it: the last pair, at its far end.
    if (c > n - 1)
        c = n - 1;
    const double lo = ogs[static_cast<std::size_t>(c - 1)];
    const double span = ogs[static_cast<std::size_t>(c)] - lo;
    m_s = s;
    m_cell = c - 1;
    m_nextCell = c;
    m_weight = span > 0.0 ? (s - lo) / span : 0.0;
    return true;
}

// An end cell reaches only from its centre to one face, so it spans half a unit. With 5 cells, a
// quarter through cell 3 gives 2.75 and half way through cell 4 gives 3.75.
double CRiverPointLocator::CellCoordinate(int cell, double x) const
{
    const int n = m_river->GetCellNum();
    const double lo = m_river->FaceDistance(cell);
    const double width = m_river->FaceDistance(cell + 1) - lo;
    const double t = width > 0.0 ? (x - lo) / width : 0.0;
    if (cell == 0)
        return 0.5 * t;
    if (cell == n - 1)
        return cell - 0.5 + 0.5 * t;
    return cell - 0.5 + t;
}

// Weights divide by the length passed in, not the clamped one: -5 to 15 with length 20 on a river
// starting at 0 gives weights adding up to 0.75, so SpreadQa then hands out only that part of q.
bool CRiverPointLocator::SetStretch(double a, double b, double length)
{
    if (!(a < b) || !(length > 0.0))
        return false;
    const int n = m_river->GetCellNum();
    if (n < 2)
        return false;
    const std::vector<double> &ogs = m_river->GetOgs();
    if (a < ogs.front())
        a = ogs.front();
    if (b > ogs[static_cast<std::size_t>(n - 1)])
        b = ogs[static_cast<std::size_t>(n - 1)];
    if (!(a < b))
        return false;

    const int h = m_river->SToI(a);
    const int g = m_river->SToI(b);
    const double e = 1.0 / length;
    // The old stretch is dropped only here, after the last check that can refuse the new one.
    m_cells.clear();
    m_weights.clear();
    m_cells.reserve(static_cast<std::size_t>(g - h + 1));
    m_weights.reserve(static_cast<std::size_t>(g - h + 1));
    if (g == h)
    {
        m_cells.push_back(h);
        m_weights.push_back(static_cast<float>((b - a) * e));
    }
    else
    {
        // Each cell's share is the part of the stretch inside its control volume, whose faces lie
        // half way between centres (the river's ends close the first and the last cell).
        m_cells.push_back(h);
        // Centres at 0, 10 and 20 have faces at 5 and 15, so a stretch from 2 to 18 with length 16
        // gets 3/16, 10/16 and 3/16.
        m_weights.push_back(static_cast<float>((m_river->FaceDistance(h + 1) - a) * e));
        for (int k = h + 1; k < g; ++k)
        {
            m_cells.push_back(k);
            m_weights.push_back(static_cast<float>((m_river->FaceDistance(k + 1) - m_river->FaceDistance(k)) * e));
        }
        m_cells.push_back(g);
        m_weights.push_back(static_cast<float>((b - m_river->FaceDistance(g)) * e));
    }
    m_a = a;
    m_b = b;
    m_length = length;
    m_startCoord = CellCoordinate(h, a);
    m_endCoord = CellCoordinate(g, b);
    return true;
}

// The weight is narrowed to float before blending, while AtPoint blends in double; merging the two
// could change the last digits.
float CRiverPointLocator::GetPointWaterLevel() const
{
    if (!IsPlaced())
        return 0.0f;
    const auto level = [this](int cell) {
        const CellRef c = m_river->Locate(cell);
        return m_useHq ? c.unit->ShownWlev(c.slot) : c.Cur().Wlev[c.slot];
    };
    const float li = level(m_cell);
    const float li1 = level(m_nextCell);
    return li + (li1 - li) * static_cast<float>(m_weight);
}

template <class Read> float CRiverPointLocator::AtPoint(Read read) const
{
    if (!IsPlaced())
        return 0.0f;
    const double vi = read(m_river->Locate(m_cell));
    const double vi1 = read(m_river->Locate(m_nextCell));
    return static_cast<float>(vi + (vi1 - vi) * m_weight);
}

float CRiverPointLocator::GetPointBedLevel() const
{
    return AtPoint([](const CellRef &c) { return c.unit->Bedz[c.slot]; });
}

float CRiverPointLocator::GetPointDischarge() const
{
    return AtPoint([](const CellRef &c) { return c.Cur().Q[c.slot]; });
}

// Both cells count whatever the weight, so a point exactly on a wet centre is still not wet beside
// a dry partner.
bool CRiverPointLocator::IsPointWet() const
{
    if (!IsPlaced())
        return false;
    const CellRef c = m_river->Locate(m_cell);
    const CellRef d = m_river->Locate(m_nextCell);
    return c.Cur().IsWet[c.slot] != 0 && d.Cur().IsWet[d.slot] != 0;
}

float CRiverPointLocator::GetStretchVolume() const
{
    if (!HasStretch())
        return 0.0f;
    const CRiverOneSim &river = *m_river;
    const std::vector<double> &s = river.GetOgs();
    const int n = river.GetCellNum();
    // The centres around a and around b, found from the distances themselves so that an unevenly
    // spaced river integrates the same piecewise-linear area as an even one.
    int k0 = m_cells.front();
    while (k0 > 0 && s[static_cast<std::size_t>(k0)] > m_a)
        --k0;
    while (k0 + 1 < n && s[static_cast<std::size_t>(k0 + 1)] <= m_a)
        ++k0;
    // k1 becomes the first centre at or after b, as k0 is the last at or before a. Clamping b to
    // the last centre guarantees that one exists.
    int k1 = m_cells.back();
    while (k1 < n - 1 && s[static_cast<std::size_t>(k1)] < m_b)
        ++k1;
    while (k1 - 1 > k0 && s[static_cast<std::size_t>(k1 - 1)] >= m_b)
        --k1;

    const auto area = [&river](int k) { return static_cast<double>(CellArea(river, k)); };
    // The area at x on the span between centres k and k + 1.
    const auto at = [&](int k, double x) {
        const double sk = s[static_cast<std::size_t>(k)];
        const double slope = (area(k + 1) - area(k)) / (s[static_cast<std::size_t>(k + 1)] - sk);
        return area(k) + slope * (x - sk);
    };
    // Both ends lie in one span, so a single trapezoid covers it. Areas 20 and 40 at centres 0 and
    // 10, with a = 2 and b = 6, give 4 * (24 + 32) / 2 = 112.
    if (k1 == k0 + 1)
        return static_cast<float>((m_b - m_a) * (at(k0, m_a) + at(k0, m_b)) * 0.5);
    double volume = (s[static_cast<std::size_t>(k0 + 1)] - m_a) * (at(k0, m_a) + area(k0 + 1)) * 0.5;
    // Whole spans between the two cut ones; with k1 = k0 + 2 there are none.
    for (int k = k0 + 1; k + 1 <= k1 - 1; ++k)
        volume += (area(k) + area(k + 1)) * 0.5 * (s[static_cast<std::size_t>(k + 1)] - s[static_cast<std::size_t>(k)]);
    volume += (m_b - s[static_cast<std::size_t>(k1 - 1)]) * (area(k1 - 1) + at(k1 - 1, m_b)) * 0.5;
    return static_cast<float>(volume);
}

void CRiverPointLocator::SpreadQa(float q) const
{
    for (std::size_t j = 0; j < m_cells.size(); ++j)
        m_river->AddCellQa(m_cells[j], q * m_weights[j]);
}

} // namespace RiverOne
