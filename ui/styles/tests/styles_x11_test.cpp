// The style pickers on a real X server through the native backend: a colour picker and a fill
// style picker show their samples and drop arrows on screen as the core painted them. Skipped when
// no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/style_pickers.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <x11_screen.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ORVA::style_x11_tests
{
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

std::string png_path(const std::string &name)
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path + "/" + name + ".png";
}

// A host window that paints the face colour, as a toolbar would.
class face_host : public CWnd
{
public:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        if (message != platform::WM_PAINT)
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        platform::ui::CDC dc;
        if (dc.CreateWindowDC(m_hWnd))
        {
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(&client, ORVAGetSysConf().face);
            platform::ui::GdiFlush();
        }
        ValidateRect(nullptr);
        painted = true;
        if (result != nullptr)
            *result = 0;
        return true;
    }
    bool painted = false;
};

TEST(StylePickersOnScreen, ColourAndFillPickersShowAsPainted)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        face_host host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"pickers", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{300, 200, 500, 240}, nullptr, 0));
        CORVAColorPicker colour;
        ASSERT_TRUE(colour.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(8, 8, 88, 32), &host, 1));
        colour.set_color(platform::ui::RGB(0, 128, 0));
        CORVAFillStylePicker fill;
        ASSERT_TRUE(fill.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(100, 8, 180, 32), &host, 2));
        fill.set_fillstyle(shape_fill_style{2, 4, {0, 0, 255, 255}});

        auto run = [&](const std::function<bool()> &done, int ms)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end)
            {
                table.run_waiting();
                if (done())
                    return true;
                backend()->pump(5);
            }
            return done();
        };
        ASSERT_TRUE(run([&] { return host.painted && backend()->native_window(host) != 0; }, 5000));

        // Read once the window is mapped and painted.
        const auto swatch = [](const orva_test::x_picture &p) { return p.at(8 + 20, 8 + 12); };
        const auto blue = [](const orva_test::x_picture &p)
        {
            int n = 0;
            for (int x = 104; x < 168; ++x)
                for (int y = 12; y < 28; ++y)
                    n += p.at(x, y) == 0x0000FFu ? 1 : 0;
            return n;
        };
        const orva_test::x_picture image = orva_test::read_window_when(
            static_cast<Display *>(backend()->native_display()), backend()->native_window(host), 200, 40,
            [&](const orva_test::x_picture &p) { return swatch(p) == 0x008000u && blue(p) > 20; },
            [&] { run([] { return false; }, 20); });
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_TRUE(orva_test::write_png_file(image, png_path("StylePickersOnScreen.ColourAndFill")));
        EXPECT_EQ(swatch(image), 0x008000u) << "the colour swatch";
        EXPECT_GT(blue(image), 20) << "the cross hatch in the fill's colour";
    }
    backend()->uninstall();
}
} // namespace ORVA::style_x11_tests
