// Water-level observation files from the data feed: one station's file read into its gauges.
#include "support.h"

#include <pvx/calc_settings.h>
#include <pvx/project.h>
#include <pvx/realtime_inputs.h>
#include <pvx/water_gauge.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // 2026-07-01 09:10 UTC names the file.
    const int64_t time = ORVA::systime(2026, 7, 1, 9, 10, 0, 0, ORVA::milliseconds(0)).value();
    const std::wstring folder = orva_fuzz::scratch_named("117001-S1-0000-20260701091000.xml", data, size);
    CPvxCalcSettings settings;
    CPvxProject project(&settings);
    CPvxWaterGauge first(&project, nullptr);
    CPvxWaterGauge second(&project, nullptr);
    const CPvxWaterLevelSource::GaugeMap gauges{{{L"S1", L"P1"}, &first}, {{L"S1", L"P2"}, &second}};
    CPvxWaterLevelSource source(ORVA::pathname(folder.c_str()), gauges);
    (void)source.Load(time, 600, L"S1");
    return 0;
}
