// The river-like conditions of a flood project: the common base of every river kind with the
// attributes they share and the connections to the river a river flows into (its upper river) and
// the one it branches from (its mainstream river); the river described by a centre line, two bank
// lines and its cross sections; and the falling river, the project element "river".
//
// Connections are resolved once, right after the whole project is loaded and before AfterLoad;
// the references are not owned and stay valid while the project lives. Rivers do no work per step
// themselves: their engine-side simulations do.
#pragma once

#include <pvx/condition.h>
#include <pvx/condition_folder.h>
#include <pvx/transverse_line.h>
#include <pvx/xml_io.h>

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <array>
#include <cstdint>

class CPvxBaseSimRiver;

class CPvxBaseRiver : public CPvxCondition
{
public:
    using CPvxCondition::CPvxCondition;

    ORVA::latlon_range GetRange() const override = 0;

    // Sets the upper and the mainstream river from their ids: the first river with the id, taking
    // the managers in list order and each manager's rivers in document order, decides; it becomes
    // the reference when it is valid and accepts this river, otherwise the reference is null. An
    // unknown id gives null; an id of -1 leaves the reference as it was.
    virtual void ResolveConnections(const CPvxRiverMgrList &managers);
    // Whether this river may be the upper or mainstream river of the given one.
    virtual bool AcceptsConnectionFrom(const CPvxBaseRiver &river) const;
    // The channel width (m) handed to a distributary intake.
    virtual double GetWidth() const = 0;
    virtual bool HasUpperRiver() const;

    // The point at the distance value of a river with centre and bank lines (CPvxRiver): on the
    // centre line when it has points, otherwise the plane midpoint of the two bank lines' points (or
    // the point of the one bank line that has points). False without a valid projection, without
    // any line, and for a river kind without those lines.
    bool GetPointAtDistance(const CPvxSimulation &simulation, double distance, ORVA::latlon &position) const;
    bool GetPointAtDistance(const Projection::IProjection *projection, double distance,
                            ORVA::latlon &position) const;

    CPvxBaseRiver *UpperRiver() const noexcept { return m_upperRiver; }
    CPvxBaseRiver *MainstreamRiver() const noexcept { return m_mainstreamRiver; }

    // --- attributes (member order) -------------------------------------------------------------
    CPvxAttr<int32_t> m_riverId{L"riverId", -1};
    // Largest gap between neighbouring sections' distances before the engine-side river fills in
    // interpolated ones; 0 or less fills nothing.
    CPvxAttr<double> m_maxTransverseInterval{L"maxTransverseInterval", 200};
    CPvxAttr<float> m_depthValidMin{L"depthValidMin", 0.01f};
    CPvxAttr<float> m_areaValidMin{L"areaValidMin", 0.003f};
    // (s, water level) at the downstream end.
    CPvxAttr<CPvxPairTable> m_downstreamToeWaterLevel{L"downstreamToeWaterLevel", {}};
    CPvxAttr<bool> m_closeDownstreamToe{L"closeDownstreamToe", false};
    CPvxAttr<bool> m_enableConnectionToDrain{L"enableConnectionToDrain", true};
    CPvxAttr<int32_t> m_upperRiverId{L"upperRiverId", -1};
    CPvxAttr<double> m_upperRiverDistance{L"upperRiverDistance", 0};
    CPvxAttr<bool> m_confluenceIsLeft{L"confluenceIsLeft", false};
    CPvxAttr<bool> m_upperRiverIsLeft{L"upperRiverIsLeft", false};
    CPvxAttr<int32_t> m_mainstreamRiverId{L"mainstreamRiverId", -1};
    CPvxAttr<double> m_mainstreamRiverDistance{L"mainstreamRiverDistance", 0};
    CPvxAttr<bool> m_distributaryIsLeft{L"distributaryIsLeft", false};
    CPvxAttr<bool> m_mainstreamRiverIsLeft{L"mainstreamRiverIsLeft", false};
    // (mainstream discharge, diverted share in percent).
    CPvxAttr<CPvxPairTable> m_distributaryRatio{L"distributaryRatio", {}};
    CPvxOptAttr<double> m_distributaryLimit{L"distributaryLimit", 0, false};
    CPvxAttr<bool> m_onewayRtoP{L"onewayRtoP", false};
    CPvxAttr<int32_t> m_prConnExpressionOfRiverLine{L"prConnExpressionOfRiverLine", 0};
    CPvxOptAttr<double> m_flowGraphMin{L"flowGraphMin", 0, false};
    CPvxOptAttr<double> m_flowGraphMax{L"flowGraphMax", 0, false};
    CPvxAttr<bool> m_isCriticalFlow{L"isCriticalFlow", true};
    // Bed slope of the uniform-flow downstream end.
    CPvxOptAttr<double> m_slope{L"slope", 0, false};

private:
    void Resolve(const CPvxRiverMgrList &managers, int32_t id, CPvxBaseRiver *&reference) const;

    CPvxBaseRiver *m_upperRiver = nullptr;
    CPvxBaseRiver *m_mainstreamRiver = nullptr;
};

// The river lines, indexed by side.
namespace pvx_side
{
enum : int
{
    center = 0,
    left = 1,
    right = 2,
};
} // namespace pvx_side

class CPvxRiver : public CPvxBaseRiver
{
public:
    CPvxRiver(const wchar_t *elementName, CPvxProject *project);

    // The range computed by AfterLoad; invalid before.
    ORVA::latlon_range GetRange() const override;
    void AfterLoad() override;
    // The bank width of the last section: the across-section coordinate of its first right bank
    // point minus that of its first left bank point; 0 without sections or either point.
    double GetWidth() const override;

    // The union of the three lines' bounds.
    void UpdateRange();
    // The line of the side (pvx_side).
    const ORVA::latlon_line_t &Line(int side) const { return *m_lines[static_cast<size_t>(side)]; }

    // --- attributes (member order) -------------------------------------------------------------
    // In the direction of increasing distance values.
    CPvxCoordList<ORVA::latlon_line_t> m_centerLine{L"centerLine", {}};
    CPvxCoordList<ORVA::latlon_line_t> m_leftLine{L"leftLine", {}};
    CPvxCoordList<ORVA::latlon_line_t> m_rightLine{L"rightLine", {}};
    CPvxAttr<ORVA::CStringW> m_centerLineStyle{L"centerLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_leftLineStyle{L"leftLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_rightLineStyle{L"rightLineStyle", {}};
    CPvxAttr<ORVA::CStringW> m_transverseLineStyle{L"transverseLineStyle", {}};
    // Items shown in views; kept and written back.
    CPvxAttr<uint32_t> m_viewItems{L"viewItems", 127};
    // The child element of the sections, in document order.
    CPvxAttr<CPvxTransverseLineList> m_transverseLines{L"transverseLines", {}};
    // (s, discharge) entering at the upstream end.
    CPvxAttr<CPvxPairTable> m_inflow{L"inflow", {}};
    CPvxAttr<float> m_steadyFlowAlpha{L"steadyFlowAlpha", 1.0f};
    CPvxAttr<float> m_steadyFlowBeta{L"steadyFlowBeta", 1.0f};

protected:
    // Writes the sections when saving, reads them when loading.
    void IoTransverseLines(const CPvxXmlIo &io);

private:
    ORVA::latlon_range m_range;
    const std::array<const ORVA::latlon_line_t *, 3> m_lines;
};

// The first river with the id, taking the managers in list order and each manager's rivers in
// document order; null when none has it.
CPvxBaseRiver *PvxFindRiverById(const CPvxRiverMgrList &managers, int32_t riverId);
// The engine-side simulation of the river in the context's river list; null when it has none.
CPvxBaseSimRiver *PvxFindRiverSimulation(const CPvxSimulation &simulation, const CPvxBaseRiver *river);

// The falling river, element "river".
class CPvxFallingRiver : public CPvxRiver
{
public:
    explicit CPvxFallingRiver(CPvxProject *project) : CPvxRiver(L"river", project) {}

    // Builds the engine-side falling river on the context.
    bool Register(CPvxSimulation &simulation) override;
    // The "river" attributes; a river keeps the defaults of "appearTime", "disappearTime",
    // "onewayRtoP" and "prConnExpressionOfRiverLine".
    void IoAttributes(const CPvxXmlIo &io) override;
    // Another falling river or a ditch.
    bool AcceptsConnectionFrom(const CPvxBaseRiver &river) const override;
};
