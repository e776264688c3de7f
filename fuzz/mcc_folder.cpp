// pvxexport's MCC folder reader and writer: the input split at NUL bytes into "location.ini",
// "domain.dat", "0060min.dat", "maxvalue_2D.dat", "DZone.asc" and "bp.ini" (missing parts empty),
// read and written again by "mcc2mcc". Grids of more than 65,536 cells are left out where the
// reader would size them (their cells would only make each run slow); those it refuses before
// sizing, a domain too short to vouch for them, are run.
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
    size_t domainBytes = 0;
    for (const char *name : kNames)
    {
        const void *nul = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        const size_t end = nul != nullptr ? size_t(static_cast<const uint8_t *>(nul) - data) : size;
        const size_t length = at < end ? end - at : 0;
        folder = orva_fuzz::scratch_named(name, data + (at < size ? at : size), length);
        if (std::strcmp(name, "domain.dat") == 0)
            domainBytes = length;
        at = end + 1;
    }
    const std::wstring location = folder + L"location.ini";
    const int64_t columns = int32_t(ORVA::GetLocalProfileInt(location.c_str(), L"Location", L"NCOLS", -1));
    const int64_t rows = int32_t(ORVA::GetLocalProfileInt(location.c_str(), L"Location", L"NROWS", -1));
    const int64_t cells = columns > 0 && rows > 0 ? columns * rows : 0;
    const bool refused = cells > (int64_t(1) << 20) && cells / 64 > int64_t(domainBytes) / 41;
    if (cells > 65536 && !refused)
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
