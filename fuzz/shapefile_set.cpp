// Shapefile sets from anywhere: the input holds the main file, the index, the dBASE table and the
// style file (three little-endian 16-bit lengths, then the files in that order, the style file
// taking the rest). The set is loaded, its shapes built, its legend made and its table exported.
#include "support.h"

#include <orva/ui/shapefile/shapefile.h>

namespace
{
size_t shp_fuzz_length(const uint8_t *p)
{
    return size_t(p[0]) | size_t(p[1]) << 8;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    const char *names[3] = {"f.shp", "f.shx", "f.dbf"};
    const uint8_t *at = data + 6;
    size_t left = size - 6;
    std::wstring folder;
    for (int i = 0; i < 3; ++i)
    {
        const size_t n = std::min(left, shp_fuzz_length(data + 2 * i));
        folder = orva_fuzz::scratch_named(names[i], at, n);
        at += n;
        left -= n;
    }
    orva_fuzz::scratch_named("f.atr", at, left);

    using namespace ORVA;
    intrusive_ptr<SHP::Shape> shape(new SHP::Shape);
    if (!shape->load(pathname((folder + L"f.shp").c_str()), nullptr))
        return 0;
    shape->set_cs(CoordinateSystem(CoordinateSystemProjJprJgd, 9));
    shape->create_shape(intrusive_ptr<view3d>());
    shape->init_legend();
    for (const auto &legend : shape->legend_items())
        shape->set_visible(intrusive_ptr<CORVAShapeItemImpl>(legend.get()), false);
    latlon_range range;
    (void)shape->look_range(range);
    (void)shape->export_csv(pathname((folder + L"f.csv").c_str()));
    return 0;
}
