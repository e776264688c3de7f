// The chart tests' picture: a white 32-bit top-down bitmap the tests probe and write as PNG, the
// chart with its model open to the tests and the suite's window table.
#pragma once

#include <orva/ui/graph_ctrl.h>

#include <platform/ui/window_table.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ORVA::chart_test
{
using platform::ui::CDC;
using platform::ui::RGB;
using platform::ui::window_table;

inline std::string png_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

// A white picture in a 32-bit top-down bitmap whose memory the test reads.
struct canvas
{
    int w, h;
    CDC dc;
    platform::ui::CBitmap bitmap;
    uint32_t *bits = nullptr;

    canvas(int width, int height) : w(width), h(height)
    {
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = w;
        layout.height = h;
        layout.bottom_up = false;
        void *memory = nullptr;
        bitmap.CreateDIB(layout, nullptr, &memory);
        bits = static_cast<uint32_t *>(memory);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    // 0x00RRGGBB after pending drawing landed.
    uint32_t at(int x, int y)
    {
        platform::ui::GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
    void save(const std::string &name)
    {
        platform::ui::GdiFlush();
        std::vector<uint32_t> opaque(bits, bits + w * h);
        for (uint32_t &p : opaque)
            p |= 0xFF000000u;
        cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(opaque.data()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
        const std::string path = png_folder() + "/Chart." + name + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
};

inline uint32_t rgb(COLORREF c)
{
    return (static_cast<uint32_t>(platform::ui::GetRValue(c)) << 16) |
           (static_cast<uint32_t>(platform::ui::GetGValue(c)) << 8) | platform::ui::GetBValue(c);
}

class test_chart : public CORVAGraphCtrl
{
public:
    using CORVAGraphCtrl::container;
};

// One window table for the suite: window classes are registered once a process.
class ChartTest : public ::testing::Test
{
protected:
    static window_table &table()
    {
        static window_table shared;
        return shared;
    }
    const COLORREF window_colour = table().sys_color(platform::COLOR_WINDOW);
};

} // namespace ORVA::chart_test
