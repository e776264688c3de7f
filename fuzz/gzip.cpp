// gzip members: the header check and the inflate into a buffer.
#include "support.h"

#include <orva/xbuffer.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer in;
    in.append(data, size);
    (void)in.is_gzipped();
    ORVA::xbuffer out;
    (void)in.inflate(out);
    ORVA::xbuffer direct;
    (void)direct.inflate(data, size);
    return 0;
}
