// pvxpeak's netCDF input: "MAXALL.nc" (its "meshcode" and "depthMax" variables) updated in a
// scratch folder from a table of three interpolated cells, two of them in the seeds. The update
// checks a classic header itself before libnetcdf sees it, so that check is fuzzed here too.
#include "support.h"

#include <pvx/pvxpeak_app.h>

#include <cstring>

namespace
{
class peak_app : public CPvxpeakApp
{
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static peak_app app;
    // Files that are not classic netCDF (netCDF-4 is HDF5) go to another library whole, not
    // through pvxpeak's checks: the target keeps to those that start like a classic file.
    if (size < 3 || std::memcmp(data, "CDF", 3) != 0)
        return 0;
    const std::wstring folder = orva_fuzz::scratch_named("MAXALL.nc", data, size);
    PeakRecordTable table;
    table[MeshKey{53394577, 1}] = PeakRecord{12.5f, 10.0f, false};
    table[MeshKey{53394577, 2}] = PeakRecord{9.0f, 10.0f, false};
    table[MeshKey{53394578, 0}] = PeakRecord{3.0f, kNoGroundLevel, false};
    (void)app.UpdatePeakNc(ORVA::pathname((folder + L"MAXALL.nc").c_str()),
                           ORVA::pathname((folder + L"pvxpeak.log").c_str()), table, 2, 0.005);
    return 0;
}
