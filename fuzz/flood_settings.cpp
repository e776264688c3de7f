// Settings files of the calculation program, read from a file as the program reads them.
#include "support.h"

#include <pvx/calc_settings.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".xml");
    CPvxCalcSettings settings;
    (void)settings.LoadFile(ORVA::pathname(path.c_str()));
    return 0;
}
