// Laser point text files from anywhere, with their definition file: the input's first byte gives
// the length of the ".def" file that comes next, the rest is the point file. A file without a
// usable definition is read as if the user had chosen columns 0, 1 and 2 on a plane zone, and the
// preview is built from it too.
#include "support.h"

#include <orva/ui/pointdata/lp_data.h>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    using namespace ORVA;
    static const bool installed = []
    {
        LPData::set_import_dialog(
            [](LPData::import_request &request)
            {
                request.conf.system = CoordinateSystem(CoordinateSystemProjJprJgd, 9);
                for (int i = 0; i < 6; ++i)
                    request.conf.indices[i] = i < 3 ? i : -1;
                return 1;
            });
        return true;
    }();
    (void)installed;
    const orva_fuzz::two_parts parts = orva_fuzz::split_at_first_byte(data, size, 1);
    orva_fuzz::scratch_named("p.def", parts.first, parts.first_size);
    const std::wstring folder = orva_fuzz::scratch_named("p.txt", parts.second, parts.second_size);

    intrusive_ptr<LPData> points(new LPData);
    LPData::CLoadState state;
    if (points->load(pathname((folder + L"p.txt").c_str()), state, nullptr))
        points->create_shape(intrusive_ptr<view3d>());

    const std::string &file = orva_fuzz::scratch_file(parts.second, parts.second_size, ".txt");
    if (std::FILE *stream = std::fopen(file.c_str(), "rb"))
    {
        std::vector<std::vector<CStringW>> rows;
        (void)LPData::init_preview_data(stream, rows);
        std::fclose(stream);
    }
    return 0;
}
