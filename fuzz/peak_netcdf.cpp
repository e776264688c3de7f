// pvxpeak's netCDF input: "MAXALL.nc" (its "meshcode" and "depthMax" variables) updated in a
// scratch folder from a table of three interpolated cells, two of them in the seeds.
#include "support.h"

#include <pvx/pvxpeak_app.h>

namespace
{
class peak_app : public CPvxpeakApp
{
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static peak_app app;
    const std::wstring folder = orva_fuzz::scratch_named("MAXALL.nc", data, size);
    PeakRecordTable table;
    table[MeshKey{53394577, 1}] = PeakRecord{12.5f, 10.0f, false};
    table[MeshKey{53394577, 2}] = PeakRecord{9.0f, 10.0f, false};
    table[MeshKey{53394578, 0}] = PeakRecord{3.0f, kNoGroundLevel, false};
    (void)app.UpdatePeakNc(ORVA::pathname((folder + L"MAXALL.nc").c_str()),
                           ORVA::pathname((folder + L"pvxpeak.log").c_str()), table, 2, 0.005);
    return 0;
}
