// Radar rain tiles from the data feed: the first byte picks an observed tile (even: the rest is the
// PNG file) or a forecast archive (odd: the rest is the zip file holding the 10-minute tile); the
// tile is read into a frame of an area inside it and the frame exported as rain blocks.
#include "support.h"

#include <pvx/calc_settings.h>
#include <pvx/realtime_inputs.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool forecast = data[0] & 1;
    const int64_t time = ORVA::systime(2026, 7, 1, 9, 10, 0, 0, ORVA::milliseconds(0)).value();
    const std::wstring folder = orva_fuzz::scratch_named(
        forecast ? "521192-000403-0000-20260701091000.zip" : "121192-000403-0000-20260701091000.png", data + 1,
        size - 1);
    CPvxCalcSettings settings;
    settings.nerimFolder = ORVA::pathname(folder.c_str());
    settings.area = {131400, 500400, 132000, 501300};
    CPvxRadarRainReader reader(settings);
    if (reader.LoadFrame(time, forecast ? 10 : 0))
        reader.ExportReferenceFrames(ORVA::pathname((folder + L"radar/").c_str()), time);
    return 0;
}
