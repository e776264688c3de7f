// Encoded images (BMP, icon, PNG, JPEG, GIF, TIFF, recognised by their first bytes) through the
// kernel's image layer; the last byte picks the load flags.
#include "support.h"

#include <orva/image_buffer.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int flags = data[size - 1] & 0x0F;
    ORVA::image_buffer image;
    (void)image.load(data, size, flags);
    return 0;
}
