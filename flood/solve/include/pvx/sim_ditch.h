// The engine-side ditch: one line of points with bed altitudes, densified to the ditch's
// "maxTransverseInterval", becomes an engine 1-D river of one cell per point (the line's last point
// is the upstream end, cell 0) with one rectangular or circular section per point, joined to the
// plane and, when asked, to the channel network. The engine owns every handle kept here.
#pragma once

#include <pvx/sim_river.h>

#include <orva/geometry/lines.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CPvxDitch;

class CPvxSimDitch : public CPvxBaseSimRiver
{
public:
    explicit CPvxSimDitch(CPvxDitch *ditch);
    ~CPvxSimDitch() override;

    // The cell table (tag 4), then the base records.
    bool WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer) override;
    // The base connections, then the plane connector.
    bool ConnectRivers(CPvxAssemblyState &state) override;
    // The base counts and one river block.
    void CountLogItems(QrvsRecordHeader &header) override;
    bool WriteCellLog(CQrvsLogWriter &writer) override;
    // Terminal units at the ends that take no inflow or are closed, the lateral units of a
    // shapeType 1 ditch off, and no river width.
    void ConfigurePlaneConnector(CPvxSimulation &context) override;
    // The base digest, the section's sizes and roughness, then every point's altitude.
    size_t AddToDigest(ORVA::MD5_CTX &digest) override;

    // Builds the engine river; false (the caller destroys the simulation) when it cannot be built.
    bool CreateEngineRiver(CPvxSimulation &context);
    // The terminal unit of the plane connector at end point E, whose neighbour on the line is N.
    void AddTerminalUnit(CPvxSimulation &context, const ORVA::latlonalt &end,
                         const ORVA::latlonalt &neighbour, bool front);
    // Drain points on the terrain cells that the densified line crosses, at the cells' centres,
    // with distances c interpolated along each segment.
    void CollectDitchDrains(CPvxSimulation &context, const std::vector<double> &c);

    CPvxDitch &Ditch() const;

    // The densified line, from the ditch line's first point.
    ORVA::latlonalt_line_t points;
};
