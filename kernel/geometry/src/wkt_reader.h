// The well-known-text parser behind OGC::WKT::CoordinateSystem::load.
#pragma once

#include "orva/geometry/wkt.h"

#include <cstdio>

namespace ORVA::OGC::WKT::detail
{
// Reads one GEOGCS or PROJCS clause and then the end of the stream into cs, setting its kind;
// false at the first unexpected token (the kind then stays as it was).
bool parse(std::FILE *f, CoordinateSystem &cs);
} // namespace ORVA::OGC::WKT::detail
