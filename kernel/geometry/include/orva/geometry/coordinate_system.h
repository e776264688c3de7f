// The coordinate system of external data: a kind and a zone, copied by value. The converters
// between a system and GRS80 are in cs_converter.h.
#pragma once

#include <orva/string_type.h>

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

    // A known kind with, for the plane kinds, a zone that exists.
    constexpr explicit operator bool() const
    {
        switch (type)
        {
        case CoordinateSystemGeogGrs:
        case CoordinateSystemGeogBsl:
            return true;
        case CoordinateSystemProjJprJgd:
        case CoordinateSystemProjJprTky:
            return zone >= 1 && zone <= 19;
        case CoordinateSystemProjUtmN:
        case CoordinateSystemProjUtmS:
            return zone >= 1 && zone <= 60;
        default:
            return false;
        }
    }
    // The zone counts for the plane kinds only.
    constexpr bool operator==(const CoordinateSystem &o) const
    {
        return type == o.type && (!is_proj() || zone == o.zone);
    }
    constexpr bool operator!=(const CoordinateSystem &o) const { return !(*this == o); }

    constexpr bool is_geog() const { return type == CoordinateSystemGeogGrs || type == CoordinateSystemGeogBsl; }
    constexpr bool is_proj() const { return type >= CoordinateSystemProjJprJgd && type <= CoordinateSystemProjUtmS; }

    // The localised name of the kind with "{0}" filled with the zone; the text of
    // "coordinateSystemUndefined" for a system that is not valid. Empty until the kernel's
    // resource strings are loaded.
    CStringW name() const;
};

} // namespace ORVA
