// A white 32-bit picture in memory that tests draw into with the core's CDC, probe pixel by
// pixel and write as a PNG into the test output folder for a person to look at.
#pragma once

#include <platform/ui/dc.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace ui_test
{
class png_canvas
{
public:
    png_canvas(int width, int height) : m_width(width), m_height(height)
    {
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = width;
        layout.height = height;
        layout.bottom_up = false;
        void *memory = nullptr;
        if (m_bitmap.CreateDIB(layout, nullptr, &memory))
            m_bits = static_cast<uint32_t *>(memory);
        dc.SelectObject(&m_bitmap);
        dc.FillSolidRect(0, 0, width, height, platform::ui::RGB(255, 255, 255));
    }
    bool ok() const noexcept { return m_bits != nullptr; }
    // 0x00RRGGBB after pending drawing landed.
    uint32_t at(int x, int y)
    {
        platform::ui::GdiFlush();
        return m_bits[y * m_width + x] & 0xFFFFFFu;
    }
    int count(int left, int top, int right, int bottom, uint32_t rgb)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += at(x, y) == rgb ? 1 : 0;
        return n;
    }
    // Into ORVA_TEST_OUTPUT_DIR (or the temporary folder) as <suite>.<test><suffix>.png.
    std::string write(const std::string &suffix = "")
    {
        platform::ui::GdiFlush();
        const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
        const std::string folder =
            dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(folder);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path =
            folder + "/" + info->test_suite_name() + "." + info->name() + suffix + ".png";
        std::vector<uint32_t> opaque(m_bits, m_bits + static_cast<size_t>(m_width) * m_height);
        for (uint32_t &p : opaque)
            p |= 0xFF000000u;
        cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(opaque.data()),
                                                                 CAIRO_FORMAT_ARGB32, m_width, m_height, m_width * 4);
        EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        return path;
    }

    // The dialogs' face at 12 pixels, selected until the font object goes.
    bool select_ui_font(platform::ui::CFont &font)
    {
        platform::ui::LOGFONTW face{};
        face.lfHeight = -12;
        face.lfWeight = 400;
        std::wcscpy(face.lfFaceName, L"MS UI Gothic");
        if (!font.CreateFontIndirect(&face))
            return false;
        dc.SelectObject(&font);
        return true;
    }

    platform::ui::CDC dc;

private:
    int m_width, m_height;
    platform::ui::CBitmap m_bitmap;
    uint32_t *m_bits = nullptr;
};
} // namespace ui_test
