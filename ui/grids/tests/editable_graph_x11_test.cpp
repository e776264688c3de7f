// The editable graph in a graph-editing dialog on a real X server through the native backend:
// the dialog shows the graph as the core painted it, and one point dragged by mouse messages
// moves, becomes one undo step and is drawn where it went. The screen and the window's picture
// are written as PNG. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/graph_base_dialog.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/dc.h>
#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <screen_shots.h>
#include <x11_screen.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ORVA::egraph_x11_tests
{
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

// Writes 400 x 300 pixels given as 0x00RRGGBB.
void write_png(const std::string &name, const std::function<uint32_t(int, int)> &rgb)
{
    EXPECT_TRUE(orva_test::write_shot(400, 300, rgb, name)) << orva_test::shot_path(name);
}

// A dialog of the base filled by its graph.
class profile_dialog : public CORVAGraphBaseDialog
{
public:
    explicit profile_dialog(editable_graph_points &list)
        : CORVAGraphBaseDialog(0, nullptr, false, 0), m_list(list)
    {
        platform::ui::dialog_template t;
        t.extended = true;
        t.style = platform::WS_POPUP | platform::WS_VISIBLE | platform::DS_SETFONT;
        t.x = 120;
        t.y = 100;
        t.cx = 229;
        t.cy = 175;
        t.point_size = 9;
        t.weight = 400;
        t.face = u"DejaVu Sans";
        bytes = platform::ui::write_dialog_template(t);
    }
    bool OnInitDialog() override
    {
        CORVAGraphBaseDialog::OnInitDialog();
        m_graph.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), this, 100);
        m_graph.set_x_axis_label(L"Distance", L"m");
        m_graph.set_y_axis_label(L"Elevation", L"m");
        m_graph.set_edit_data(&m_list, nullptr, true, true);
        m_graph.set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
        return true;
    }
    editable_graph_points &m_list;
    std::vector<unsigned char> bytes;
};

TEST(EditableGraphOnScreen, ADraggedPointMovesInADialog)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        editable_graph_points list;
        for (const point_2<double> p : {point_2<double>{0, 2}, {50, 8}, {120, 4}, {200, 6}})
            list.emplace_back(new CORVAEditableGraphPointImpl(p));
        profile_dialog dialog(list);
        ASSERT_TRUE(dialog.CreateIndirect(dialog.bytes.data(), dialog.bytes.size(), nullptr));
        CORVAEditableGraphCtrl &graph = dialog.Graph();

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
        ASSERT_TRUE(run([&] { return backend()->has_peer(dialog) && !graph.is_dirty(); }, 5000));

        // What the screen shows of the dialog, once mapped and painted: the graph's frame and its
        // points.
        const ORVAEGraphDrawContext ctx(graph);
        const CPoint from = graph.g2p(ctx, {50, 8});
        const CPoint inside{graph.screen_graph_area().left + 20, graph.screen_graph_area().top + 5};
        // From the screen where the dialog is: its canvas's own X window, once asked for, is no
        // longer repainted by the toolkit.
        const orva_test::x_picture image = orva_test::read_core_window_when(
            static_cast<Display *>(backend()->native_display()), table, dialog.m_hWnd, 400, 300,
            [&](const orva_test::x_picture &p)
            { return p.at(from.x, from.y) == 0x000000u && p.at(inside.x, inside.y) == 0xFFFFFFu; },
            [&] { run([] { return false; }, 20); });
        ASSERT_FALSE(image.pixels.empty());
        write_png("EditableGraphOnScreen.Dialog", [&](int x, int y) { return image.at(x, y); });
        EXPECT_EQ(image.at(from.x, from.y), 0x000000u) << "the point's square";
        EXPECT_EQ(image.at(inside.x, inside.y), 0xFFFFFFu);

        const auto mouse = [&](unsigned message, int x, int y)
        {
            table.send(graph.m_hWnd, message, 0,
                       platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
        };
        mouse(platform::WM_LBUTTONDOWN, from.x, from.y);
        mouse(platform::WM_LBUTTONUP, from.x, from.y);
        mouse(platform::WM_LBUTTONDOWN, from.x, from.y);
        mouse(platform::WM_MOUSEMOVE, from.x + 60, from.y + 40);
        mouse(platform::WM_LBUTTONUP, from.x + 60, from.y + 40);
        EXPECT_TRUE(dialog.IsModified());
        EXPECT_TRUE(dialog.UndoManager().can_undo());
        const point_2<double> moved = (*std::next(list.begin()))->point();
        EXPECT_GT(moved.x, 50);
        EXPECT_LT(moved.y, 8);
        ASSERT_TRUE(run([&] { return !graph.is_dirty(); }, 3000));
        run([] { return false; }, 300);

        // The window's picture after the drag: the moved point, selected, where it went.
        platform::ui::CDC picture;
        ASSERT_TRUE(picture.CreateWindowDC(graph.m_hWnd));
        const auto core = [&](int x, int y)
        {
            const auto c = picture.GetPixel(x, y);
            return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        };
        write_png("EditableGraphOnScreen.DraggedPoint", core);
        const CPoint to = graph.g2p(ctx, moved);
        EXPECT_EQ(core(to.x - 3, to.y), 0xFF0000u) << "the red frame of the selected point";
        EXPECT_NE(core(from.x + 2, from.y + 2), 0x000000u) << "the place it left";
        dialog.DestroyWindow();
    }
    backend()->uninstall();
}
} // namespace ORVA::egraph_x11_tests
