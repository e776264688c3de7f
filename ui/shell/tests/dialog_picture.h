// A picture of a dialog as the user sees its layout, for tests to write as PNG: the core's
// controls do not paint themselves, so the caption band, the face, and each control (static text,
// sunken white edit with its text, raised push button with its centred caption, a thicker frame
// for the default button) are drawn here with the dialog's own font, at their real places.
#pragma once

#include <orva/bmp_io.h>
#include <orva/pathname.h>
#include <orva/ui/dib_section.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace ORVA::shell_test
{
inline std::string png_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

// Writes "<suite>.<test>.png" with the dialog's picture; the file's path.
inline std::string write_dialog_png(platform::ui::window_table &table, platform::HWND dialog)
{
    using namespace platform::ui;
    constexpr int kCaption = 22;
    const RECT frame = table.screen_rect(dialog);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top + kCaption;
    CORVADIBSection picture;
    EXPECT_TRUE(picture.create24(CSize(width, height)));
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap *previous_bitmap = dc.SelectObject(&picture);
    CFont *font = CFont::FromHandle(static_cast<HGDIOBJ>(table.stored_font(dialog)));
    CFont *previous_font = font != nullptr ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(platform::ui::TRANSPARENT);

    const COLORREF face = table.sys_color(platform::COLOR_BTNFACE);
    const COLORREF text = table.sys_color(platform::COLOR_BTNTEXT);
    const COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    dc.FillSolidRect(0, 0, width, height, face);
    dc.FillSolidRect(0, 0, width, kCaption, RGB(255, 255, 255));
    dc.FillSolidRect(0, kCaption - 1, width, 1, shadow);
    dc.SetTextColor(text);
    RECT caption{8, 0, width - 8, kCaption};
    dc.DrawText(table.stored_text(dialog), &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    const std::vector<HWND> children = table.children(dialog);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        const HWND child = *it;
        if (!table.is_visible(child))
            continue;
        const RECT s = table.screen_rect(child);
        RECT r{s.left - frame.left, s.top - frame.top + kCaption, s.right - frame.left, s.bottom - frame.top + kCaption};
        const std::wstring cls = table.class_name(child);
        const std::wstring label = table.stored_text(child);
        const uint32_t style = table.style(child);
        if (cls == L"Edit")
        {
            dc.FillSolidRect(&r, RGB(255, 255, 255));
            dc.Draw3dRect(&r, shadow, RGB(255, 255, 255));
            RECT inner{r.left + 3, r.top, r.right - 3, r.bottom};
            dc.DrawText(label, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
        else if (cls == L"Button")
        {
            dc.Draw3dRect(&r, RGB(255, 255, 255), shadow);
            if ((style & 0x0F) == platform::BS_DEFPUSHBUTTON)
                dc.Draw3dRect(r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, text, text);
            dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        else
            dc.DrawText(label, &r, DT_LEFT | DT_WORDBREAK);
    }
    GdiFlush();
    if (previous_font != nullptr)
        dc.SelectObject(previous_font);
    dc.SelectObject(previous_bitmap);

    bmp_io image;
    EXPECT_TRUE(image.create_rgb(width, height));
    const size_t stride = static_cast<size_t>(image.scanline_bytes());
    std::memcpy(image.bits(), picture.bits(), stride * static_cast<size_t>(height));
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = png_folder() + "/" + info->test_suite_name() + "." + info->name() + ".png";
    EXPECT_TRUE(image.save_png(pathname(std::wstring(path.begin(), path.end()).c_str())));
    return path;
}
} // namespace ORVA::shell_test
