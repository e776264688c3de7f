// pvxexport's MCC folder reader and writer: the input split at NUL bytes into "location.ini",
// "domain.dat", "0060min.dat", "maxvalue_2D.dat", "DZone.asc" and "bp.ini" (missing parts empty),
// read and written again by "mcc2mcc". Grids of more than 65,536 cells are left out: the reader
// takes grids up to the output limit, whose cells would only make each run slow.
#include "support.h"

#include <pvx/export_mcc.h>
#include <pvx/input_mcc.h>

#include <orva/profile.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kNames[] = {"location.ini", "domain.dat", "0060min.dat", "maxvalue_2D.dat",
                                         "DZone.asc",    "bp.ini"};
    std::wstring folder;
    size_t at = 0;
    for (const char *name : kNames)
    {
        const void *nul = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        const size_t end = nul != nullptr ? size_t(static_cast<const uint8_t *>(nul) - data) : size;
        folder = orva_fuzz::scratch_named(name, data + (at < size ? at : size), at < end ? end - at : 0);
        at = end + 1;
    }
    const std::wstring location = folder + L"location.ini";
    const int64_t columns = int32_t(ORVA::GetLocalProfileInt(location.c_str(), L"Location", L"NCOLS", -1));
    const int64_t rows = int32_t(ORVA::GetLocalProfileInt(location.c_str(), L"Location", L"NROWS", -1));
    if (columns > 0 && rows > 0 && columns * rows > 65536)
        return 0;

    const std::wstring output = folder + L"out";
    const wchar_t *argv[] = {L"pvxexport", L"mcc2mcc", L"-L", folder.c_str(), L"-o", output.c_str(), folder.c_str(),
                             nullptr};
    CConvContext context;
    {
        CInputMCC reader(context);
        CExportMCC writer(reader, context);
        if (ParseWriterOptions(writer, 7, argv) == 0)
            (void)writer.Export();
    }
    context.Close();
    return 0;
}
