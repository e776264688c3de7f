// What the simulation context keeps of the flood areas and the paddy fields: the flood-area
// polygons that become the catchment model's drains onto the plane, and the paddy registry with
// the engine's paddy dam types and drainages in the order the conditions prepared them.
//
// Filled on the calculation thread while the conditions prepare and register; read there by the
// engine's paddy callbacks and the log writer.
#pragma once

#include <pvx/grid_file.h>

#include <SkEngine.h>

#include <orva/geometry/lines.h>

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CPvxPaddyFieldDam;
class CPvxSimulation;
class CQrvsLogWriter;
class CPvxPaddyFieldDrainageCanal;

// A drain of the catchment model onto one plane cell.
struct CPvxAreaDrain
{
    int32_t drain;
    int32_t column;
    int32_t row;
};

struct CPvxAssemblyState;

class CPvxFloodAreaDrains
{
public:
    // The ring of plane cells just outside the flood areas becomes drains of the catchment model
    // onto those cells; the precipitation handlers learn the cells inside the areas. Nothing
    // without a flood area.
    void CreateDrains(CPvxAssemblyState &state);

    // The flood-area polygons of a run with watershed delineation, in registration order.
    std::vector<ORVA::latlon_line_t> floodAreaPolygons;
    std::vector<CPvxAreaDrain> drains;
    // (column, row) of the terrain cells inside the flood areas.
    std::set<std::pair<int32_t, int32_t>> terrainCells;
};

// A paddy dam type of the plane: its condition, its grid and the engine's handle.
struct CPvxPaddyDamEntry
{
    CPvxPaddyFieldDam *dam = nullptr;
    CPvxFloatGridPtr grid;
    SkPlaneTwoPaddyDamHandle handle = nullptr;

    // Hands the dam's depths, evaporation and outlet weir to the engine.
    void Configure() const;
    // The data-file block of the dam, paddy type `index`, in a record: its "id", the number n of
    // plane units that hold the type, then per unit its first own cell and its 900 own depths
    // (above 0 and at most maxWaterDepth, else 0).
    bool WriteLog(const CPvxSimulation &context, CQrvsLogWriter &writer, int32_t index) const;
};

// A paddy drainage of the plane: its canal, the engine's handle and its index among the drainages.
struct CPvxPaddyDrainageEntry
{
    CPvxPaddyFieldDrainageCanal *canal = nullptr;
    SkPlaneTwoPaddyDamDrainageHandle handle = nullptr;
    int32_t index = 0;

    // Joins the drainage to the first river with the canal's "riverId" when that is a diffusional
    // river with an engine river, at the cell of the canal's "distance"; else message 91.
    void ConnectRiver(CPvxSimulation &context) const;
};

// The canal that drains a plane cell, and the cell centre's distance to it.
struct CPvxCanalCell
{
    double distance = DBL_MAX;
    const CPvxPaddyDrainageEntry *entry = nullptr;
};

class CPvxPaddyRegistry
{
public:
    // The plane's paddy callbacks know eight dam types.
    static constexpr size_t kMaxDams = 8;
    static constexpr int32_t kBlock = 32;
    // Beyond this (plane units) from a canal a paddy cell drains to none.
    static constexpr double kCanalReach = 500;

    explicit CPvxPaddyRegistry(CPvxSimulation &context) : m_context(context) {}

    // Every paddy cell within reach of a canal drains to the nearest canal (the first met of
    // equally near ones); the run calls it after the conditions prepared, before they register.
    void AssignCanals();
    // The plane's two callbacks for the 32 x 32 block whose element (0, 0) has its lower-left
    // corner at (x0, y0).
    void DamExists(double x0, double y0, uint8_t flags[8]) const;
    void DamData(double x0, double y0, SkPlanePaddyDamDataTable &table) const;
    // The canal entry of a plane cell; the empty entry when no canal reaches it.
    CPvxCanalCell CanalOf(int32_t column, int32_t row) const;

    std::vector<CPvxPaddyDrainageEntry> drainages;
    std::vector<CPvxPaddyDamEntry> dams;

private:
    using Block = std::array<CPvxCanalCell, kBlock * kBlock>;
    // The block of the cell, created with no canal on first access.
    CPvxCanalCell &Cell(int32_t column, int32_t row);
    // Keeps the canal for the cell when it is nearer than the one kept.
    void Offer(int32_t column, int32_t row, double distance, const CPvxPaddyDrainageEntry &entry);

    CPvxSimulation &m_context;
    std::map<std::pair<int32_t, int32_t>, Block> m_canals;
};
