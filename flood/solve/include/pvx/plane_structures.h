// The conditions that act on the 2-D plane itself: embankments that close cell faces and their
// breaches that pour water onto the plane, fills that raise the ground or stand as walls, water
// columns, swamps that add or draw water along a line, tunnels and culverts, pumps and the
// sewerage sink. Each reads and writes its own element and works through the simulation context's
// cell helpers in the run's operations.
//
// Like the rest of the condition tree these are loaded on the main thread and run on the
// calculation thread; nothing here takes a lock.
#pragma once

#include <pvx/condition.h>
#include <pvx/rasterise.h>
#include <pvx/table_cursor.h>
#include <pvx/xml_io.h>

#include <orva/geometry/lines.h>

#include <cstddef>
#include <vector>

// The cells a timed condition feeds, with its table cursor. The plane keeps a cell's lateral flow
// or sink until it is set again, so the cells are cleared before every step and once more before
// they are forgotten.
class CPvxTimedCells
{
public:
    // Lateral flows (m3/s) or sinks (m/s).
    enum class Kind
    {
        lateralFlow,
        sink
    };
    explicit CPvxTimedCells(Kind kind) : m_kind(kind) {}

    // Sets every listed cell's value to 0.
    void Clear(CPvxSimulation &simulation) const;
    // Clear, then the list emptied.
    void Forget(CPvxSimulation &simulation);

    CPvxCellList cells;
    CPvxTableCursor cursor;

private:
    Kind m_kind;
};

class CPvxEmbank;

// A breach of its parent embankment, placed by two positions on the embankment's line.
class CPvxEmbankBreak : public CPvxPolyLine
{
public:
    CPvxEmbankBreak(CPvxProject *project, CPvxEmbank *parent);

    // The side cells between the two positions; true.
    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    // Clears the cells' lateral flow, then forgets them: the plane keeps a flow until it is set
    // again, so a breach past its time would otherwise pour on.
    void Deactivate(CPvxSimulation &simulation) override;
    void BeforeStep(CPvxSimulation &simulation) override;
    // max(q, 0) spread evenly over the cells.
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxEmbank *Parent() const noexcept { return m_parent; }
    const CPvxCellList &Cells() const noexcept { return m_timed.cells; }

    CPvxAttr<CPvxPairTable> m_flowRate{L"flowRate", {}};
    CPvxOptAttr<double> m_length{L"length", 0, false};
    CPvxAttr<ORVA::latlon_position> m_pos0{L"pos0", {}};
    CPvxAttr<ORVA::latlon_position> m_pos1{L"pos1", {}};
    CPvxAttr<bool> m_isLeft{L"isLeft", true};

private:
    CPvxEmbank *m_parent;
    CPvxTimedCells m_timed{CPvxTimedCells::Kind::lateralFlow};
};

// An embankment: closes the cell faces its line runs along and owns its breaches.
class CPvxEmbank : public CPvxPolyLine, public IPvxFactory
{
public:
    explicit CPvxEmbank(CPvxProject *project) : CPvxPolyLine(L"embank", project) {}

    void Load(const CPvxXmlIo &io) override;
    ORVA::xml::element_ptr Save(const CPvxXmlIo &parent) override;
    // Itself when valid, then every breach, whether or not the embankment is valid.
    void CollectValid(CPvxConditionList &list) override;
    // Closes and draws the faces, then registers the valid breaches.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;
    // An "embankBreak".
    std::unique_ptr<CPvxCondition> CreateChild() override;

    const CPvxConditions &Breaks() const noexcept { return m_breaks; }
    const std::vector<CPvxSegmentFaces> &Segments() const noexcept { return m_segments; }

private:
    CPvxConditions m_breaks;
    std::vector<CPvxSegmentFaces> m_segments;
};

// A fill: a wall when its base is narrower than one and a half mesh sizes, else raised ground.
class CPvxFill : public CPvxCondition
{
public:
    explicit CPvxFill(CPvxProject *project) : CPvxCondition(L"fill", project) {}

    ORVA::latlon_range GetRange() const override;
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // Latitude, longitude, crest elevation z and a fourth value that is only kept.
    CPvxCoordList<CPvxLatLonPairLine> m_line{L"line", {}};
    CPvxAttr<double> m_upperWidth{L"upperWidth", 0};
    CPvxAttr<double> m_lowerWidth{L"lowerWidth", 0};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
    CPvxAttr<bool> m_display3d{L"display3d", false};
};

// A block of water of the given depth over the polygon, set once at the appear time.
class CPvxColumn : public CPvxPolyLine
{
public:
    explicit CPvxColumn(CPvxProject *project) : CPvxPolyLine(L"column", project) {}

    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<float> m_height{L"height", 0};
};

// Lateral inflow (or, negative, outflow) spread along a line.
class CPvxSwamp : public CPvxPolyLine
{
public:
    explicit CPvxSwamp(CPvxProject *project) : CPvxPolyLine(L"swamp", project) {}

    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    // As the breach's: the cells' flow cleared before they are forgotten.
    void Deactivate(CPvxSimulation &simulation) override;
    void BeforeStep(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    const CPvxCellList &Cells() const noexcept { return m_timed.cells; }

    CPvxAttr<CPvxPairTable> m_flowRate{L"flowRate", {}};

private:
    CPvxTimedCells m_timed{CPvxTimedCells::Kind::lateralFlow};
};

// Tunnels and culverts run from the first to the last point of their line.
class CPvxTunnelBase : public CPvxPolyLine
{
public:
    using CPvxPolyLine::CPvxPolyLine;

    CPvxAttr<float> m_width{L"width", 0};
    CPvxAttr<float> m_height{L"height", 0};

protected:
    // "name", "width", "height", "valid", "lineStyle", "pts".
    void IoTunnelAttributes(const CPvxXmlIo &io, const CPvxXmlIo::map_t &map);
};

class CPvxTunnel : public CPvxTunnelBase
{
public:
    explicit CPvxTunnel(CPvxProject *project) : CPvxTunnelBase(L"tunnel", project) {}

    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;
};

class CPvxCulvert : public CPvxTunnelBase
{
public:
    explicit CPvxCulvert(CPvxProject *project) : CPvxTunnelBase(L"culvert", project) {}

    // Mode 1 a rectangular siphon, 2 a circular siphon, anything else a plain culvert.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // The opening of a circular siphon of diameter d on cells of dx by dy: the section's area
    // turned into a width no wider than a cell and the height that keeps the area.
    static void CircularOpening(float diameter, double dx, double dy, float &width, float &height);

    CPvxAttr<int32_t> m_mode{L"mode", 0};
    CPvxAttr<float> m_roughness{L"roughness", 0.014f};
    CPvxAttr<float> m_length{L"length", 0};
    CPvxAttr<float> m_lossCoef{L"lossCoef", 0};
    CPvxAttr<float> m_diameter{L"diameter", 0};
};

// A pump from its sluice gate (the intake) to its overflow gate by a discharge series.
class CPvxPump : public CPvxCondition
{
public:
    explicit CPvxPump(CPvxProject *project) : CPvxCondition(L"pump", project) {}

    ORVA::latlon_range GetRange() const override;
    // Hands the engine the table made even (a copy: the condition's table stays as loaded); no
    // pump for an empty table; true.
    bool Register(CPvxSimulation &simulation) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // Latitude, then longitude (radians).
    CPvxAttr<ORVA::point_2<double>> m_overflowGate{L"overflowGate", {0, 0}};
    CPvxAttr<ORVA::point_2<double>> m_sluiceGate{L"sluiceGate", {0, 0}};
    CPvxAttr<CPvxPairTable> m_discharge{L"discharge", {}};
    CPvxAttr<ORVA::CStringW> m_overflowGateColor{L"overflowGateColor", {}};
    CPvxAttr<ORVA::CStringW> m_sluiceGateColor{L"sluiceGateColor", {}};
};

// A sewer along a line: every cell it crosses loses water at the table's rate (mm/h).
class CPvxSewerage : public CPvxCondition
{
public:
    explicit CPvxSewerage(CPvxProject *project) : CPvxCondition(L"sewerage", project) {}

    ORVA::latlon_range GetRange() const override;
    // Only draws the cells.
    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    // Clears the cells' sinks before it forgets them, so the last rate stops with the condition.
    void Deactivate(CPvxSimulation &simulation) override;
    // Clears the sinks of its cells. The plane's switch of negative sources is left alone: it is
    // plane-wide, and turning it off would stop every other sink of the plane as well.
    void BeforeStep(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    const CPvxCellList &Cells() const noexcept { return m_timed.cells; }

    CPvxCoordList<ORVA::latlonalt_line_t> m_line{L"line", {}};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
    CPvxAttr<CPvxPairTable> m_flowRate{L"flowRate", {}};
    CPvxAttr<double> m_diameter{L"diameter", 0};
    CPvxAttr<bool> m_display3d{L"display3d", false};

private:
    CPvxTimedCells m_timed{CPvxTimedCells::Kind::sink};
};
