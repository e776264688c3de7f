// The terrain profile that the cross-section tool opens for a drawn line.
#pragma once

#include <orva/geometry/lines.h>

namespace ORVA
{
class CORVAModule;
}

// Opens a cross-section pane of the line as an output pane of the main frame, which owns it from
// then on; false (and no pane) when the pane cannot be made or the frame refuses it.
bool std_open_cross_section(ORVA::CORVAModule &module, const ORVA::latlon_line_t &line);
