/*
 * Gives a river's sections their order, plan positions and fill-in neighbours. ArrangeSections has
 * to run before SubdivideSections, which compares neighbours in list order without sorting them
 * first and places new sections on the centre line. That line and the two side lines are shared
 * state, edited in place: whichever are missing are derived from the others, and the sections'
 * points are then read from them.
 */
#include "river_section_layout.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
// A centre-line segment this short gives no direction across the river.
constexpr double kShortestSegment = 1e-6;

// The point at chainage s moved by offset across the centre line, or on the line itself where the
// segment that holds s is too short to give a direction.
MapPoint OffsetFromLine(CChainageLine &line, double s, double offset)
{
    const std::vector<ChainagePoint> &points = line.Points();
    const int n = static_cast<int>(points.size());
    if (n >= 2)
    {
        // The index is overridden outside the line's range, and at its last point, so that
        // points[i + 1] exists; such positions take the direction of the first or last segment.
        int i = line.FindSegment(s, 0);
        if (s < points.front().key)
        {
            i = 0;
        }
        else if (s >= points.back().key)
        {
            i = n - 2;
        }
        const double dx = points[i + 1].x - points[i].x;
        const double dy = points[i + 1].y - points[i].y;
        if (std::sqrt(dx * dx + dy * dy) <= kShortestSegment)
        {
            offset = 0.0;
        }
    }
    return line.OffsetPoint(s, offset);
}

// The points are reordered behind the line's back through the reference, so it has to be told
// afterwards that all of them are in order. Points with equal chainage keep their order.
void SortLine(CChainageLine &line)
{
    std::vector<ChainagePoint> &points = line.Points();
    std::stable_sort(points.begin(), points.end(),
                     [](const ChainagePoint &a, const ChainagePoint &b) { return a.key < b.key; });
    line.SetSortedCount(static_cast<std::int64_t>(points.size()));
}
} // namespace

CRiverSectionLayout::CRiverSectionLayout(CChainageLine &centreLine, CChainageLine &firstSideLine,
                                         CChainageLine &secondSideLine)
    : m_centreLine(centreLine), m_firstSideLine(firstSideLine), m_secondSideLine(secondSideLine)
{
}

// The returned reference survives later additions and sorting, because those move the pointers and
// not the sections.
CRiverTraverse &CRiverSectionLayout::Add(std::unique_ptr<CRiverTraverse> section)
{
    m_sections.push_back(std::move(section));
    return *m_sections.back();
}

void CRiverSectionLayout::SortByPosition()
{
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const std::unique_ptr<CRiverTraverse> &a, const std::unique_ptr<CRiverTraverse> &b)
                     { return a->GetPosition() < b->GetPosition(); });
}

void CRiverSectionLayout::PlaceFromCentreLine(CRiverTraverse &section)
{
    const double s = section.GetPosition();
    section.SetCentrePoint(m_centreLine.Interpolate(s));
    section.SetRightBankPoint(OffsetFromLine(m_centreLine, s, section.GetRightOffset()));
    section.SetLeftBankPoint(OffsetFromLine(m_centreLine, s, section.GetLeftOffset()));
}

void CRiverSectionLayout::CompleteSideLine(CChainageLine &line)
{
    SortLine(line);
    std::int64_t start = 0;
    // Written as k + 1 < size because size() - 1 would wrap round for an empty list. Sections at
    // 0, 100 and 300 add points at 50 and 200; these rise with k, so each call can carry on from
    // the position the last one returned.
    for (std::size_t k = 0; k + 1 < m_sections.size(); ++k)
    {
        const double middle = (m_sections[k]->GetPosition() + m_sections[k + 1]->GetPosition()) / 2.0;
        start = line.AppendInterpolated(middle, start);
    }
    line.SortAndMerge();
}

// Both lines are walked so that a bend present in only one bank still shapes the centre. A
// first-side point (0, 10) facing (0, -10) on the other side gives (0, 0).
void CRiverSectionLayout::BuildCentreLineFromSides()
{
    // Each side line's points, paired with the other line at the same chainage.
    auto addMeans = [this](const CChainageLine &line, const CChainageLine &other)
    {
        for (const ChainagePoint &p : line.Points())
        {
            const MapPoint q = other.Interpolate(p.key);
            m_centreLine.Append(p.key, (p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
        }
    };
    addMeans(m_firstSideLine, m_secondSideLine);
    addMeans(m_secondSideLine, m_firstSideLine);
    m_centreLine.SortAndMerge();
}

void CRiverSectionLayout::ArrangeSections()
{
    // Neighbours must be in order before CompleteSideLine takes the midpoints between them.
    SortByPosition();
    for (const auto &section : m_sections)
    {
        section->Build();
    }
    if (m_firstSideLine.Points().empty() || m_secondSideLine.Points().empty())
    {
        m_centreLine.SortAndMerge();
        for (const auto &section : m_sections)
        {
            PlaceFromCentreLine(*section);
            const double s = section->GetPosition();
            const MapPoint right = section->GetRightBankPoint();
            const MapPoint left = section->GetLeftBankPoint();
            m_firstSideLine.Append(s, right.x, right.y);
            m_secondSideLine.Append(s, left.x, left.y);
        }
        CompleteSideLine(m_firstSideLine);
        CompleteSideLine(m_secondSideLine);
        return;
    }
    // Completing the sides first sorts them for interpolation and lets their added midpoints feed
    // a centre line built from them.
    CompleteSideLine(m_firstSideLine);
    CompleteSideLine(m_secondSideLine);
    if (m_centreLine.Points().empty())
    {
        BuildCentreLineFromSides();
    }
    for (const auto &section : m_sections)
    {
        const double s = section->GetPosition();
        section->SetCentrePoint(m_centreLine.Interpolate(s));
        section->SetRightBankPoint(m_firstSideLine.Interpolate(s));
        section->SetLeftBankPoint(m_secondSideLine.Interpolate(s));
    }
}

void CRiverSectionLayout::SubdivideSections(double dxMax)
{
    for (const auto &section : m_sections)
    {
        if (!section->IsBuilt())
        {
            section->Build();
        }
    }
    if (!(dxMax > 0.0))
    {
        SortByPosition();
        return;
    }
    // New sections go to the end of the list, so the loop stops at the original count and compares
    // only original neighbours. The two references below stay valid while the list grows, since it
    // holds pointers.
    const std::size_t given = m_sections.size();
    for (std::size_t k = 0; k + 1 < given; ++k)
    {
        const CRiverTraverse &upstream = *m_sections[k];
        const CRiverTraverse &downstream = *m_sections[k + 1];
        const double gap = downstream.GetPosition() - upstream.GetPosition();
        if (!(gap > dxMax))
        {
            continue;
        }
        // A gap of exactly m dxMax gives m parts of exactly dxMax.
        const double parts = std::ceil(gap / dxMax);
        // A gap of 250 with dxMax 100 makes ceil(2.5) = 3 parts, so two sections are inserted, at
        // 1/3 and 2/3 of the gap, about 83.3 apart.
        for (double j = 1.0; j < parts; j += 1.0)
        {
            std::unique_ptr<CRiverTraverse> section = upstream.InterpolateSection(downstream, j / parts);
            // The banks come from the centre line and the new section's own offsets; the side
            // lines are neither read nor extended here.
            PlaceFromCentreLine(*section);
            m_sections.push_back(std::move(section));
        }
    }
    // Moves the appended sections from the end of the list to their places between the original
    // ones, so that index and cell agree.
    SortByPosition();
}

} // namespace RiverOne
