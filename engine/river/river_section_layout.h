// The cross sections of one river laid out along it: sorted by chainage, built, placed in plan and,
// where two neighbours lie farther apart than the river's largest cell length, supplemented by
// interpolated sections. Afterwards section i of the list is the section of cell i.
//
// The layout owns the sections and works on the river's three lines, which the river owns: the
// centre line and the first (right bank) and second (left bank) side line, each keyed by chainage.
#pragma once

#include "chainage_line.h"
#include "river_traverse.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace RiverOne
{

class CRiverSectionLayout
{
public:
    CRiverSectionLayout(CChainageLine &centreLine, CChainageLine &firstSideLine,
                        CChainageLine &secondSideLine);
    CRiverSectionLayout(const CRiverSectionLayout &) = delete;
    CRiverSectionLayout &operator=(const CRiverSectionLayout &) = delete;

    // Appends a section in call order; returns it, owned by the layout.
    CRiverTraverse &Add(std::unique_ptr<CRiverTraverse> section);
    std::size_t Count() const { return m_sections.size(); }
    CRiverTraverse &At(std::size_t i) { return *m_sections[i]; }
    const CRiverTraverse &At(std::size_t i) const { return *m_sections[i]; }

    // Sorts the sections by chainage, builds them and gives each its centre and bank points. With
    // a side line missing, both side lines are made from the centre line and the sections' levee
    // offsets; with both given, a missing centre line is made as their mean.
    void ArrangeSections();
    // Inserts interpolated sections so that no two neighbours lie more than dxMax (m, > 0) apart,
    // then sorts again. FLT_MAX inserts none.
    void SubdivideSections(double dxMax);

private:
    void SortByPosition();
    void PlaceFromCentreLine(CRiverTraverse &section);
    // Sorts a side line, adds its points at the midpoints between neighbouring sections and merges.
    void CompleteSideLine(CChainageLine &line);
    void BuildCentreLineFromSides();

    std::vector<std::unique_ptr<CRiverTraverse>> m_sections;
    CChainageLine &m_centreLine;
    CChainageLine &m_firstSideLine;
    CChainageLine &m_secondSideLine;
};

} // namespace RiverOne
