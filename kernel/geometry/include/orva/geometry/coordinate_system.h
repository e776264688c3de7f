// The coordinate system of external data: a kind and a zone, copied by value.
#pragma once

#include <cstdint>

namespace ORVA
{

// The numbers are stored in configuration documents, so they are fixed.
enum CoordinateSystemType : int32_t
{
    CoordinateSystemUndefined = -1,
    CoordinateSystemGeogGrs = 0,    // latitude/longitude on GRS80 (JGD2000)
    CoordinateSystemGeogBsl = 1,    // latitude/longitude on Bessel (Tokyo datum)
    CoordinateSystemProjJprJgd = 2, // Japan plane rectangular zone on GRS80 (JGD2000)
    CoordinateSystemProjJprTky = 3, // Japan plane rectangular zone on Bessel (Tokyo datum)
    CoordinateSystemProjUtmN = 4,   // UTM zone, northern hemisphere, on GRS80
    CoordinateSystemProjUtmS = 5,   // UTM zone, southern hemisphere, on GRS80
};

struct CoordinateSystem
{
    int32_t type;  // a CoordinateSystemType; -1 when not set
    uint32_t zone; // Japan plane zone 1-19 or UTM zone 1-60; ignored for the geographic kinds

    constexpr CoordinateSystem() : type(CoordinateSystemUndefined), zone(0) {}
    constexpr CoordinateSystem(CoordinateSystemType t, uint32_t z) : type(t), zone(z) {}
};

} // namespace ORVA
