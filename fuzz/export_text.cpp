// pvxexport's "txt" sub-command: a log set's records and plane tiles written out as text, from
// the command line the program takes. The input's layout is that of orva_fuzz::scratch_log_set
// (an extension file is not read).
#include "support.h"

#include <pvx/conv_context.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring base;
    bool extension = false;
    if (!orva_fuzz::scratch_log_set(data, size, base, extension))
        return 0;
    const std::wstring output = base + L".txt";
    const wchar_t *const argv[] = {L"txt", L"-o", output.c_str(), base.c_str()};
    CConvContext context;
    (void)context.ExportText(4, argv);
    return 0;
}
