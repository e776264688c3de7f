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

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class CPvxPaddyFieldDam;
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
};

// A paddy drainage of the plane: its canal, the engine's handle and its index among the drainages.
struct CPvxPaddyDrainageEntry
{
    CPvxPaddyFieldDrainageCanal *canal = nullptr;
    SkPlaneTwoPaddyDamDrainageHandle handle = nullptr;
    int32_t index = 0;
};

class CPvxPaddyRegistry
{
public:
    // The plane's paddy callbacks know eight dam types.
    static constexpr size_t kMaxDams = 8;

    std::vector<CPvxPaddyDrainageEntry> drainages;
    std::vector<CPvxPaddyDamEntry> dams;
};
