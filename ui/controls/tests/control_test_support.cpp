/*
 * Gives the control tests a host window, a log of what controls send to it, simulated mouse input
 * and ways to look at the drawn pixels. A command or notification first goes to the host's
 * reflection; what that does not handle is stored in the one shared log and then passed to the
 * test's callback, if set. The fixture clears the log before and after each test, so nothing
 * carries over. The mouse and paint helpers run the waiting messages, so tests see the results
 * when they return.
 */
#include "control_test_support.h"

#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <vector>

namespace ORVA::control_tests
{
namespace
{
host_log g_log;

// An unset or empty variable selects the system's temporary folder. The folder is created when
// missing, and a failure to create it throws.
std::string output_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

// The host: reflection first, then the log.
class host_window : public CWnd
{
public:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_NOTIFY || message == platform::WM_COMMAND)
        {
            LRESULT result = 0;
            // A message that reflection handles is answered by the control itself and does not
            // appear in the log.
            if (OnWndMsg(message, wparam, lparam, &result))
                return result;
            if (message == platform::WM_COMMAND)
            {
                // The command is stored before the callback runs, so the callback already finds it
                // in the log.
                g_log.commands.push_back({wparam, lparam});
                if (g_log.on_command)
                    g_log.on_command(wparam, lparam);
                return 0;
            }
            auto *header = reinterpret_cast<NMHDR *>(lparam);
            host_log::notify entry{static_cast<int>(header->idFrom), static_cast<int>(header->code), {}};
            const auto *bytes = reinterpret_cast<const unsigned char *>(header);
            // A function that gives the size for each header takes precedence over the fixed size.
            // Either must not exceed the sender's real record, because that many bytes are copied
            // from its address.
            const size_t size = g_log.record_size_of ? g_log.record_size_of(header) : g_log.record_size;
            // The bytes are copied because the sender's record need only exist during the call,
            // while tests read it later.
            entry.record.assign(bytes, bytes + size);
            g_log.notifies.push_back(std::move(entry));
            // The callback's answer goes back to the control, which lets a test play a parent that
            // accepts or refuses.
            return g_log.on_notify ? g_log.on_notify(header) : 0;
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
};
} // namespace

host_log &log()
{
    return g_log;
}

// Coordinates count from the window's own top-left corner. A window without a device context gives
// CLR_INVALID, which equals no drawn colour.
COLORREF pixel(HWND window, int x, int y)
{
    platform::ui::CDC dc;
    if (!dc.CreateWindowDC(window))
        return platform::ui::CLR_INVALID;
    return dc.GetPixel(x, y);
}

// The right and bottom edges are not included, as usual for RECT.
int count_colour(HWND window, const RECT &rect, COLORREF colour)
{
    platform::ui::CDC dc;
    if (!dc.CreateWindowDC(window))
        return 0;
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            n += dc.GetPixel(x, y) == colour ? 1 : 0;
    return n;
}

int count_other(HWND window, const RECT &rect, COLORREF colour)
{
    // Without a device context count_colour gives 0, so the whole area is then counted as other.
    return (rect.right - rect.left) * (rect.bottom - rect.top) - count_colour(window, rect, colour);
}

std::string save_png(HWND window, const std::string &tag)
{
    window_table &t = platform::ui::table();
    RECT client{0, 0, 0, 0};
    t.client_rect(window, client);
    // At least one pixel each way, so an empty window still gives a valid image.
    const int w = std::max(1, static_cast<int>(client.right)), h = std::max(1, static_cast<int>(client.bottom));
    // Small controls are written enlarged (each pixel a square), so a person can see them.
    const int zoom = w < 200 ? 4 : 1;
    const int zw = w * zoom, zh = h * zoom;
    std::vector<uint32_t> pixels(static_cast<size_t>(zw) * zh);
    // The window's picture with its visible children's pictures over it, as the screen shows them.
    std::vector<COLORREF> composed(static_cast<size_t>(w) * h);
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    std::function<void(HWND, int, int)> compose = [&](HWND at, int ox, int oy)
    {
        platform::ui::CDC source;
        if (!source.CreateWindowDC(at))
            return;
        RECT area{0, 0, 0, 0};
        t.client_rect(at, area);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                if (ox + x >= 0 && ox + x < w && oy + y >= 0 && oy + y < h)
                    composed[static_cast<size_t>(oy + y) * w + ox + x] = source.GetPixel(x, y);
        const std::vector<HWND> children = t.children(at);
        // Children are drawn from last to first, so the first in the list ends up on top where
        // they overlap.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((t.style(*it) & platform::WS_VISIBLE) != 0)
            {
                const RECT r = t.window_rect(*it);
                // Positions are relative to the parent and add up on the way down: a child at (10,
                // 5) in a parent at (20, 30) lands at (30, 35).
                compose(*it, ox + r.left, oy + r.top);
            }
    };
    compose(window, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const COLORREF c = composed[static_cast<size_t>(y) * w + x];
            // A COLORREF has red in its low byte, but cairo's format has blue there, so the
            // channels are reordered and alpha is set to opaque.
            const uint32_t argb = 0xFF000000u | (platform::ui::GetRValue(c) << 16) |
                                  (platform::ui::GetGValue(c) << 8) | platform::ui::GetBValue(c);
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx)
                    pixels[static_cast<size_t>(y * zoom + dy) * zw + x * zoom + dx] = argb;
        }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = output_folder() + "/" + info->test_suite_name() + "." + info->name() +
                       (tag.empty() ? "" : "." + tag) + ".png";
    // Names of parameterised tests contain slashes, which would point to folders that do not
    // exist. Only those after the output folder and its separator are replaced.
    for (char &c : path)
        if (c == '/' && &c > path.data() + output_folder().size())
            c = '_';
    // Cairo draws on the vector's memory without copying it, so the vector must live until the
    // surface is destroyed.
    cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, zw, zh, zw * 4);
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return path;
}

ControlTest::ControlTest()
{
    // The log is cleared before the host exists, as the host's procedure may write to it from its
    // creation on.
    g_log = host_log{};
    host = std::make_unique<host_window>();
    host->CreateEx(0, nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, RECT{100, 100, 500, 400},
                   nullptr, 0);
}

ControlTest::~ControlTest()
{
    // The host goes first, while the log its procedure writes to is still usable. The temporary
    // wrappers follow, and clearing the log last also drops callbacks that refer to the test's
    // locals.
    host.reset();
    CWnd::DeleteTempMap();
    g_log = host_log{};
}

void ControlTest::move_mouse(HWND window, int x, int y, unsigned keys)
{
    POINT p{x, y};
    table.client_to_screen(window, p);
    // The cursor is moved too, so code that asks for the cursor position agrees with the message.
    table.set_cursor_pos(p);
    MSG m;
    m.hwnd = window;
    m.message = platform::WM_MOUSEMOVE;
    m.wParam = keys;
    // The casts keep the low 16 bits, so a point left of or above the window survives: -3 becomes
    // 0xFFFD, which reads back as -3 when taken as signed.
    m.lParam = platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    table.dispatch(m);
    table.run_waiting();
}

void ControlTest::send_mouse(HWND window, unsigned message, int x, int y, unsigned keys)
{
    POINT p{x, y};
    table.client_to_screen(window, p);
    table.set_cursor_pos(p);
    // Sent directly to the given window, whichever window lies under the point. This is how a test
    // releases the mouse outside a control that was pressed.
    table.send(window, message, keys, platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    table.run_waiting();
}

void ControlTest::paint_all()
{
    // Painting is done as part of the waiting messages, so running them brings invalidated windows
    // up to date.
    table.run_waiting();
}
} // namespace ORVA::control_tests
