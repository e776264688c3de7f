// Paddy dam types and paddy drainages of the plane: a type stores rain in its share of many cells
// up to an upper depth; a drainage collects what the paddies release.
#pragma once

#include "xy_table.h"

#include <cstdint>
#include <vector>

namespace PlaneTwo
{

// One paddy dam type; its position 0..7 in the plane is its slot in every block.
struct CPaddyDamType
{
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

} // namespace PlaneTwo
