// The cross-section tool's pane. The terrain profile pane comes with the chart library; until
// then the drawn line opens nothing.
#include "std_cross_section.h"

bool std_open_cross_section(ORVA::CORVAModule & /*module*/, const ORVA::latlon_line_t & /*line*/)
{
    return false;
}
