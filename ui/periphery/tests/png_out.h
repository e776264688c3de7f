// Pictures of the tests for a person to look at: written as PNG files into ORVA_TEST_OUTPUT_DIR
// (the temporary folder when unset), named "Periphery.<name>.png".
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace periphery_test
{
inline std::string png_path(const std::string &name)
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path + "/Periphery." + name + ".png";
}

// 32-bit pixels 0x??RRGGBB, rows top-down unless bottom_up; written opaque.
inline bool save_png(const std::string &name, const uint32_t *bits, int width, int height, bool bottom_up)
{
    std::vector<uint32_t> opaque(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            opaque[size_t(y) * width + x] = bits[size_t(bottom_up ? height - 1 - y : y) * width + x] | 0xFF000000u;
    cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(opaque.data()),
                                                             CAIRO_FORMAT_ARGB32, width, height, width * 4);
    const bool ok = cairo_surface_write_to_png(s, png_path(name).c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
} // namespace periphery_test
