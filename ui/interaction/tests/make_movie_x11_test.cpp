// The movie settings dialog and the movie progress dialog under an X server through the native
// backend: the settings dialog shows with the grid's own painting over its sketch and a real
// Cancel ends the export with 2; the progress dialog shows its wait icon, message and bar; a real click
// on the progress dialog's Cancel asks through the native message box, and a real Yes stops the export
// with the frames made so far in a playable file. Screen shots are written as pictures. Skipped when no
// display answers.
#include "wx_test_support.h"

#include <orva/ui/make_movie.h>
#include <orva/ui/winapp.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "movie_test_support.h"
#include "scratch_folder.h"

#include <platform/ui/message_box.h>
#include <platform/utf.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

// Pumps the native events until the dialog has its X window.
bool wait_shown(platform::HWND dlg)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !backend()->has_peer(dlg))
        backend()->pump(5);
    return backend()->has_peer(dlg);
}

// Pumps the native events until the screen where the dialog is no longer reads all black, which a
// loaded machine shows for a good while after the map. The screen is read, not the dialog's X
// window: asking for a canvas's X window makes it a native window, which GTK then no longer
// repaints (under a window manager it stays black).
bool wait_painted(platform::ui::window_table &table, platform::HWND dlg)
{
    auto *display = static_cast<Display *>(backend()->native_display());
    const auto painted = [&]
    {
        if (!backend()->has_peer(dlg))
            return false;
        const platform::RECT r = table.screen_rect(dlg);
        const wx_test::x_picture shot = wx_test::read_screen(display, r.left, r.top, r.right - r.left, r.bottom - r.top);
        return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](uint32_t p) { return p != 0; });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && !painted())
    {
        backend()->pump(5);
        table.run_waiting();
    }
    // A few more rounds for the controls painted after the face.
    for (int i = 0; i < 40; ++i)
        backend()->pump(5);
    return painted();
}

// A real click at the centre of a screen rectangle.
void click_at(int x, int y)
{
    wxUIActionSimulator user;
    user.MouseMove(x, y);
    user.MouseClick();
}

// Answers the native message box with a real click on its Yes once it is on screen and drawn, from
// a toolkit timer: the box runs the toolkit's own modal loop, which the test never returns from
// until the box is answered.
class box_answerer
{
public:
    box_answerer() { source = g_timeout_add(50, &box_answerer::tick, this); }
    ~box_answerer() { g_source_remove(source); }
    box_answerer(const box_answerer &) = delete;
    box_answerer &operator=(const box_answerer &) = delete;

    std::string text;   // the box's text, as shown
    bool shot = false;  // its picture was taken
    int clicks = 0;     // real clicks on its Yes

private:
    guint source = 0;
    int mapped_ticks = 0;

    static gboolean tick(gpointer data)
    {
        static_cast<box_answerer *>(data)->look();
        return G_SOURCE_CONTINUE;
    }

    void look()
    {
        GtkWidget *box = nullptr;
        GList *windows = gtk_window_list_toplevels();
        for (GList *w = windows; w != nullptr; w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                box = GTK_WIDGET(w->data);
        g_list_free(windows);
        if (box == nullptr)
        {
            mapped_ticks = 0;
            return;
        }
        // A few ticks after the map, so that the window manager has placed it and it is drawn;
        // then every two seconds, in case a click came before the box was where it says.
        ++mapped_ticks;
        if (mapped_ticks < 6 || (mapped_ticks - 6) % 40 != 0)
            return;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        g_object_get_property(G_OBJECT(box), "text", &value);
        text = g_value_get_string(&value) != nullptr ? g_value_get_string(&value) : "";
        g_value_unset(&value);
        GdkWindow *window = gtk_widget_get_window(box);
        if (!shot)
        {
            shot = wx_test::write_png(wx_test::read_window(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window),
                                                           gtk_widget_get_allocated_width(box),
                                                           gtk_widget_get_allocated_height(box)),
                                      "MakeMovieX11.CancelQuestion");
        }
        GtkWidget *yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), platform::IDYES);
        if (yes == nullptr)
            return;
        GtkAllocation at{};
        gtk_widget_get_allocation(yes, &at);
        int left = 0, top = 0;
        gdk_window_get_origin(window, &left, &top);
        click_at(left + at.x + at.width / 2, top + at.y + at.height / 2);
        ++clicks;
    }
};

// The console's box answers at once; the export's question goes to the native box instead, as the
// application's own box does.
int native_box(const wchar_t *text, unsigned type)
{
    return platform::ui::MessageBoxW(nullptr, text, L"Rivora", type);
}


// The dialog's X window once the screen shows what `shows` expects of it (mapped by the window
// manager and painted), or the last picture read after a minute; written as a picture.
template <class Shows> wx_test::x_picture shoot(window_table &table, platform::HWND dlg, const char *name, Shows shows)
{
    const platform::RECT r = table.window_rect(dlg);
    wx_test::x_picture shot = orva_test::read_core_window_when(
        static_cast<Display *>(backend()->native_display()), table, dlg, r.right - r.left, r.bottom - r.top, shows,
        [] { backend()->pump(5); });
    EXPECT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, name));
    return shot;
}

TEST(MakeMovieX11, TheSettingsDialogShowsItsGridAndARealCancelEndsTheExport)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    movie_test::test_sampler sampler;
    sampler.folder = pathname(L"/tmp");
    movie_test::test_host host(sampler);
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 200, 80, 0, 0,
                                                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                dialog_test::paint_dialog_sketch(table, dlg);
                                auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
                                ASSERT_NE(dialog, nullptr);
                                // The grid paints its own picture over its sketch.
                                dialog->m_grid.Invalidate();
                                table.run_waiting();
                                shown = wait_shown(dlg);
                                ASSERT_TRUE(shown);
                                // A value cell of the grid is white, unlike the dialog's face.
                                // Both in screen coordinates: a child's window rectangle is its parent's client coordinates.
                                const platform::RECT grid = table.screen_rect(table.child_by_id(dlg, CORVAMakeMovieDialog::kGrid));
                                const platform::RECT r = table.window_rect(dlg);
                                const CRect value = dialog->m_grid.cell_rect(2, 1);
                                const int vx = grid.left - r.left + value.right - 8, vy = grid.top - r.top + value.top + 3;
                                const wx_test::x_picture shot =
                                    shoot(table, dlg, "MakeMovieX11.Settings",
                                          [&](const wx_test::x_picture &p) { return p.at(vx, vy) == 0xFFFFFFu; });
                                EXPECT_EQ(shot.at(vx, vy), 0xFFFFFFu);

                                // A real click on Cancel; on a loaded machine the first may come before the
                                // window is where the table says, so it is tried a few times.
                                for (int attempt = 0; attempt < 3 && table.in_modal_loop(dlg); ++attempt)
                                {
                                    const platform::RECT cancel =
                                        table.screen_rect(table.child_by_id(dlg, platform::IDCANCEL));
                                    wxUIActionSimulator user;
                                    user.MouseMove((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
                                    user.MouseClick();
                                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                    while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dlg))
                                    {
                                        backend()->pump(5);
                                        table.run_waiting();
                                    }
                                }
                                if (table.in_modal_loop(dlg))
                                {
                                    ADD_FAILURE() << "the clicks did not reach Cancel";
                                    table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
                                }
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    EXPECT_TRUE(shown);
    EXPECT_FALSE(sampler.called("OnBeginOutput"));
    backend()->uninstall();
}

TEST(MakeMovieX11, TheProgressDialogShowsItsMessageAndBar)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CORVAMakeMovieProgressDialog progress;
    ASSERT_TRUE(progress.Create(static_cast<CWnd *>(nullptr)));
    progress.SetWindowPos(nullptr, 300, 200, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    progress.SetRange(0, 1000, 1000);
    progress.SetMessage(view_resource_mgr().getString(284).GetString());
    progress.Bar().SetPos(400);
    // The preview check box of the template stays hidden.
    EXPECT_FALSE(table.is_visible(table.child_by_id(progress.m_hWnd, 3080)));
    dialog_test::paint_dialog_sketch(table, progress.m_hWnd);
    // The wait icon paints itself again over its sketch.
    const platform::HWND icon = table.child_by_id(progress.m_hWnd, 3040);
    ASSERT_NE(table.send(icon, platform::STM_GETICON, 0, 0), 0);
    table.invalidate(icon);
    table.run_waiting();
    ASSERT_TRUE(wait_shown(progress.m_hWnd));
    // Some of the icon's pixels differ from the dialog's face.
    const platform::RECT r = table.window_rect(progress.m_hWnd);
    const platform::RECT at = table.screen_rect(icon);
    const auto inked_in = [&](const wx_test::x_picture &p)
    {
        const uint32_t face = p.at(p.width / 2, 3); // above every control
        int n = 0;
        for (int y = 0; y < std::min(32, static_cast<int>(at.bottom - at.top)); ++y)
            for (int x = 0; x < std::min(32, static_cast<int>(at.right - at.left)); ++x)
                n += p.at(at.left - r.left + x, at.top - r.top + y) != face;
        return n;
    };
    const wx_test::x_picture shot = shoot(table, progress.m_hWnd, "MakeMovieX11.Progress",
                                          [&](const wx_test::x_picture &p) { return inked_in(p) > 50; });
    const int inked = inked_in(shot);
    EXPECT_GT(inked, 50) << "the wait icon shows";
    progress.DestroyWindow();
    backend()->uninstall();
}
TEST(MakeMovieX11, ARealCancelAndARealYesStopTheExportWithTheFramesSoFar)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    if (!movie_test::tools_present())
        GTEST_SKIP() << "ffprobe and ffmpeg (Debian package ffmpeg) are needed to read the movie back";
    ASSERT_TRUE(exchange_test::load_english_texts());
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    const std::unique_ptr<platform::ui::message_box_service> boxes = backend()->make_message_box();
    platform::ui::message_box_service *previous_boxes = platform::ui::set_message_box_service(boxes.get());
    const message_box_handler previous_handler = set_message_box_handler(native_box);
    {
        CWinApp app(L"Rivora");
        movie_test::test_sampler sampler;
        movie_test::test_host host(sampler);
        CMFMakeMovieImpl writer(sampler);
        box_answerer answerer;
        bool progress_shown = false;
        int clicked_at = 0;
        sampler.on_end_frame = [&](int frames)
        {
            CORVAMakeMovieProgressDialog &progress = writer.ProgressDialog();
            if (frames == 5)
            {
                progress.SetWindowPos(nullptr, 300, 200, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                table.run_waiting();
                progress_shown = wait_painted(table, progress.m_hWnd);
                shoot(table, progress.m_hWnd, "MakeMovieX11.Exporting", [](const wx_test::x_picture &) { return true; });
            }
            if (frames < 5 || progress.IsCanceled() || progress.m_hWnd == nullptr)
                return;
            // The click goes into the X queue; the writer's next steps pump it. A click that came before
            // the window was where the table says is tried again after a while.
            if (clicked_at == 0 || (frames - clicked_at >= 60 && answerer.clicks == 0))
            {
                const platform::RECT cancel = table.screen_rect(table.child_by_id(progress.m_hWnd, platform::IDCANCEL));
                click_at((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
                clicked_at = frames;
            }
            // A scene that takes its time to draw, so the question comes while frames are still to make.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        sampler.calls.clear();
        ORVAMakeMovieSettings s;
        s.m_path = pathname(movie_test::wide(scratch.path() + "/cut.mp4").c_str());
        s.m_outputTotalTime = 10000;
        s.m_size = CORVAMakeMovie::MovieSize360x270;
        s.m_bitRate = 1;
        s.m_sourceBaseTime = movie_test::test_sampler::base_time();
        s.m_sourceTotalTime = 10000;
        s.m_frameRate = 30;
        s.m_frameInterval = 1000 / 30;
        s.m_skipCount = 1;
        EXPECT_EQ(writer.Run(s), 1);
        EXPECT_TRUE(progress_shown);
        EXPECT_TRUE(answerer.shot) << "the question was on screen";
        EXPECT_GE(answerer.clicks, 1);
        EXPECT_EQ(answerer.text, platform::to_utf8(view_resource_mgr().getString(218).GetString()));
        EXPECT_TRUE(sampler.called("OnCancelOutput"));
        EXPECT_FALSE(sampler.called("OnCompleteOutput"));
        // 301 frames were asked (0, 33, 66, 100, ... 10000 ms); the file holds those made before Yes, and plays.
        const int made = writer.Context().m_frameCount;
        EXPECT_GE(made, 5);
        EXPECT_LT(made, 301);
        const auto streams = movie_test::probe_streams(scratch.path() + "/cut.mp4", true);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].at("codec_name"), "h264");
        EXPECT_EQ(streams[0].at("nb_read_frames"), std::to_string(made));
    }
    set_message_box_handler(previous_handler);
    platform::ui::set_message_box_service(previous_boxes);
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
