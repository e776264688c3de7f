// The datum correction grid file: its checks, and lookups in a grid that passes them.
#include "support.h"

#include "datum_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".grid");
    if (!ORVA::detail::load_datum_grid(ORVA::pathname(path.c_str())))
        return 0;
    // Positions around the nodes the seed holds, at the bounds, and between rows.
    const double degree = ORVA::latlon_pi / 180.0;
    for (double lat : {20.0, 24.05, 36.0, 36.01, 46.0})
        for (double lon : {120.0, 139.0, 139.76, 154.0})
        {
            ORVA::latlon correction;
            (void)ORVA::DatumGridLookup(ORVA::latlon(lat * degree, lon * degree), correction);
        }
    return 0;
}
