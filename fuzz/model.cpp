// 3-D models: the checks of the model format and, for data that passes them, the bounds and a
// placement over the adopted bytes.
#include <orva/scene/glparts.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer bytes;
    bytes.append(data, size);
    ORVA::glparts model;
    if (model.load(bytes))
    {
        model.set_place(ORVA::latlonalt(0.6, 2.4, 10), {1, 2, 3}, {30});
        ORVA::point_3<double> corners[8];
        (void)model.get_original_bounds(corners, sizeof corners);
    }
    return 0;
}
