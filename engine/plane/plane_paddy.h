// Paddy dam types and paddy drainages of the plane: a type stores rain in its share of many cells
// up to an upper depth; a drainage collects what the paddies release.
#pragma once

#include "xy_table.h"

#include <cstdint>
#include <vector>

namespace PlaneTwo
{

class CPlaneTwoSimUnit;

// One paddy dam type; its position 0..7 in the plane is its slot in every block.
struct CPaddyDamType
{
    CPaddyDamType() = default;
    // The table points into the type's own columns.
    CPaddyDamType(const CPaddyDamType &) = delete;
    CPaddyDamType &operator=(const CPaddyDamType &) = delete;

    // Evaporation given in mm/h, kept in m/s.
    void SetEvaporatingSpeedInDepth(float mmPerHour);
    // Copies the n points (paddy depth in m, outflow rate in m/s) and replaces the weir table. A
    // negative count, or a missing column, gives the empty table, through which nothing drains.
    void SetWeirFunc(const float *x, const float *y, std::int32_t n);

    float initialDepth = 0.0f;    // m
    float upperLimitDepth = 0.0f; // m
    float evaporation = 0.0f;     // m/s
    std::uint8_t waterLevelEvaluation = 0;
    CXyTable weirFunc; // paddy depth (m) -> outflow rate (m/s)
    std::vector<float> weirX;
    std::vector<float> weirY;
};

// One paddy drainage; its position is the index the paddy data callback writes per cell.
struct CPaddyDamDrainage
{
    std::int32_t riverId = -1;
    std::int32_t riverCell = -1;
    float outVolume = 0.0f;  // m3
    float connVolume = 0.0f; // m3
    float receivingLevel = -3.4028235e38f;
};

// The paddy update that opens every rain call of a block with paddy fields: each paddy that holds
// water and drains into a known drainage (whose river, when its type asks, lies below the paddy's
// level) releases one rain interval of weir outflow into the block's collector for that drainage
// and loses one interval of evaporation; neither takes more than the paddy holds.
void PaddyOutflow(CPlaneTwoSimUnit &unit);

// The upper limit depth of the paddy type in slot t of the block's plane.
float PaddyUpperLimitDepth(const CPlaneTwoSimUnit &unit, int t);

} // namespace PlaneTwo
