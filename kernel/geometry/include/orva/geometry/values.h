// Plane and geographic value types shared by every deliverable. Their field order is part of the
// interface between libraries.
#pragma once

namespace ORVA
{
// A plane point: x first, then y, and nothing else.
template <class T> struct point_2
{
    T x;
    T y;
};
} // namespace ORVA
