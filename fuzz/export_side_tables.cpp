// pvxexport's side tables of an output folder: the input as both "METADATA.CSV" and
// "KENSAKU/WL_STATION.CSV" (ANSI code page), read, looked up, and the station list written back
// with the breach time of its first station.
#include "support.h"

#include <pvx/input_base.h>

#include <sys/stat.h>

namespace
{
class TablesOnly : public CInputBase
{
public:
    using CInputBase::CInputBase;
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t, ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadFinal(MaxGrid &) override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring folder = orva_fuzz::scratch_named("METADATA.CSV", data, size);
    const std::string narrow(folder.begin(), folder.end());
    ::mkdir((narrow + "KENSAKU").c_str(), 0700);
    (void)orva_fuzz::scratch_named("KENSAKU/WL_STATION.CSV", data, size);
    CConvContext context;
    TablesOnly input(context);
    input.outputFolder = ORVA::pathname(folder.c_str());
    if (input.LoadMetadata() && !input.metadata.empty())
    {
        const MetadataKey &first = input.metadata.begin()->first;
        (void)input.GetMetadata(first.first.GetString(), first.second.GetString());
        (void)input.GetMetadata(L"", L"");
    }
    if (input.LoadStations() && !input.stations.empty())
        (void)input.SaveStations(input.stations.front().fields[0].GetString());
    return 0;
}
