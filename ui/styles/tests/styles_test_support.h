// What the style tests share: the library's English texts, loaded once, and golden pictures of
// ui/styles/tests/goldens, compared with a small tolerance or, with ORVA_REGENERATE_GOLDENS=1,
// written anew (scripts/regenerate-goldens).
#pragma once

#include "orva_test_paths.h"
#include "png_canvas.h"

#include <orva/path_conf.h>
#include <orva/ui/view_resources.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ORVA::styles_test
{
// The static runs the loading once per process, and later calls only check its stored result, so a
// failed load is reported in each test that asks. ASSERT_TRUE returns from this function alone:
// the calling test is marked as failed but runs on.
inline void english_texts()
{
    static const bool loaded = [] {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

struct golden_check
{
    // A result counts as failed until a comparison or a rewrite sets it.
    bool passed = false;
    std::string message;
};

// Every pixel within 2 of the golden's in each channel.
inline golden_check compare_golden(ui_test::png_canvas &canvas, int width, int height, const std::string &name)
{
    golden_check result;
    const std::string path = orva_test::build_path("ORVA_UI_GOLDEN_DIR") + "/" + name + ".png";
    const char *regenerate = std::getenv("ORVA_REGENERATE_GOLDENS");
    // Only the exact value "1" rewrites; with the variable unset or holding anything else, the
    // pictures are compared.
    if (regenerate != nullptr && std::string(regenerate) == "1")
    {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<uint32_t *>(data + y * stride)[x] = canvas.at(x, y);
        // Cairo must be told that the pixels were changed behind its back before it uses the
        // surface again.
        cairo_surface_mark_dirty(s);
        result.passed = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        result.message = "golden rewritten: " + path;
        return result;
    }
    cairo_surface_t *g = cairo_image_surface_create_from_png(path.c_str());
    // For a missing or unreadable file cairo returns a surface in an error state, not null, so the
    // status is checked first and the surface is still destroyed.
    if (cairo_surface_status(g) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(g) != width ||
        cairo_image_surface_get_height(g) != height)
    {
        cairo_surface_destroy(g);
        result.message = "no golden of that size: " + path;
        return result;
    }
    cairo_surface_flush(g);
    const auto *data = cairo_image_surface_get_data(g);
    const int stride = cairo_image_surface_get_stride(g);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The top byte holds no colour, so it is masked off.
            const uint32_t want = reinterpret_cast<const uint32_t *>(data + y * stride)[x] & 0xFFFFFF;
            const uint32_t got = canvas.at(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) > 2)
                {
                    ++differing;
                    // Leaving at the first channel that is off makes the total a count of pixels,
                    // not channels.
                    break;
                }
        }
    cairo_surface_destroy(g);
    result.passed = differing == 0;
    result.message = std::to_string(differing) + " pixels differ from " + path;
    return result;
}
} // namespace ORVA::styles_test
