// Plane-cell helpers of the plane-river connector and its units.
#pragma once

#include <cstdint>

namespace PlaneTwo
{
class CPlaneTwoSim;
class CPlaneTwoSimUnit;
} // namespace PlaneTwo

// Bit of a cell's ground attributes that marks a cell without ground data.
inline constexpr std::uint8_t kGroundAttrNoData = 0x08;

struct PlaneCell
{
    std::int32_t i;
    std::int32_t j;
};

// The cell that holds plane point (x, y), m; coordinates beyond the grid's range saturate.
PlaneCell PlaneCellAt(const PlaneTwo::CPlaneTwoSim &plane, double x, double y);

// Takes the cell and its four faces out of the plane's computation.
void RemovePlaneCell(PlaneTwo::CPlaneTwoSim &plane, std::int32_t i, std::int32_t j);

// A block that a unit points at is never dropped, Empty blocks included.
void KeepPlaneBlock(PlaneTwo::CPlaneTwoSimUnit &block);
