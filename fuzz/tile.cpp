// Elevation and land-use tiles: the checks every tile file passes before it is used, and the
// header read of one that passes. The first byte chooses the kind (even: elevation).
#include "support.h"

#include <orva/geodata/dem_data.h>
#include <orva/geodata/landuse_data.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ORVA::xbuffer bytes;
    bytes.append(data + 1, size - 1);
    if ((data[0] & 1) == 0)
    {
        if (ORVA::dem_data::verify(bytes))
            (void)ORVA::dem_header::read(bytes.cdata());
    }
    else if (ORVA::landuse_data::verify(bytes))
        (void)ORVA::landuse_header::read(bytes.cdata());
    return 0;
}
