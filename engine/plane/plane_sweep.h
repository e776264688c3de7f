// Building swept-away evaluation: the cell criterion on depth and mean speed, its marks and the
// per-block records the step prints.
#pragma once

#include <cstdint>

namespace PlaneTwo
{

class CPlaneTwoSimUnit;

// Marks cell k of the block as swept away unless it already is; a newly marked cell is recorded
// for the log while the plane logs. Called by the swept-away kernel in increasing k.
void MarkSweptAway(CPlaneTwoSimUnit &unit, std::int32_t k, float depth, float uMean, float vMean);

} // namespace PlaneTwo
