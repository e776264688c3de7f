// pvxpeak's CSV input: "Maxall_Interpolated.csv" read into the table of interpolated levels, then
// a "MAXALL.CSV" updated from that table in a scratch folder. The input is the interpolated file,
// a NUL byte, and the result file.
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
    const uint8_t *cut = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t first = cut != nullptr ? size_t(cut - data) : size;
    const size_t second_at = cut != nullptr ? first + 1 : size;
    orva_fuzz::scratch_named("Maxall_Interpolated.csv", data, first);
    const std::wstring folder = orva_fuzz::scratch_named("MAXALL.CSV", data + second_at, size - second_at);
    PeakRecordTable table;
    int decimals = 0;
    if (!app.ReadInterpolatedCsv(ORVA::pathname((folder + L"Maxall_Interpolated.csv").c_str()), table, decimals))
        return 0;
    (void)app.UpdatePeakCsv(ORVA::pathname((folder + L"MAXALL.CSV").c_str()),
                            ORVA::pathname((folder + L"pvxpeak.log").c_str()), table, decimals > 2 ? 3 : 2,
                            decimals > 2 ? 0.0005 : 0.005);
    return 0;
}
