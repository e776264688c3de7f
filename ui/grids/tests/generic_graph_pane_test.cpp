// The generic graph pane on a main frame of the shell's tests: the custom button's width, the
// split bars with their reach and smallest widths, the chart's hooks reaching the pane, and
// printing one landscape A4 page through a scripted print dialog, checked with the poppler tools.
#include "frame_fixture.h"

#include <orva/ui/generic_graph_pane.h>
#include <orva/ui/print.h>

#include <platform/binary_resources.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace ORVA;
using namespace ORVA::shell_tests;

namespace
{
namespace fs = std::filesystem;

// Both splits are registered in the constructor, so they are known before Create makes the window.
// The overrides only count their calls, which lets a test tell whether a click or command
// travelled through the base class to the pane. HitSplit is made public here so that the grab
// distance can be checked without a mouse.
class test_graph_pane : public CORVAGenericGraphPane
{
public:
    test_graph_pane(CORVAModule &module, const intrusive_ptr<CORVAPropertyItemImpl> &item, CStringW caption)
        : CORVAGenericGraphPane(module, item), caption(std::move(caption))
    {
        // The last two numbers are the smallest widths left and right of the bar: 100 for the
        // chart 3119 and 60 for the list 3122. The split test measures against both, so it must
        // change along with them.
        AddVerticalSplit(3119, 3122, 100, 60);
        AddVerticalSplit(3119, 4444, 10, 10); // no such control: dropped
    }
    CStringW CustomButtonCaption() override { return caption; }
    void OnGraphClicked(unsigned, CPoint) override { ++clicks; }
    void OnCustomButton() override { ++custom; }
    using CORVAGenericGraphPane::HitSplit;
    CStringW caption;
    int clicks = 0;
    int custom = 0;
};

// A pane with its own template: the chart and the print button only.
class derived_graph_pane : public CORVAGenericGraphPane
{
public:
    // The template is chosen in the constructor because Create already needs it. An id of 0 says
    // that the template has no such control: the pane then leaves PropertyCtrl without a window
    // instead of looking for one.
    derived_graph_pane(CORVAModule &module, const intrusive_ptr<CORVAPropertyItemImpl> &item)
        : CORVAGenericGraphPane(module, item)
    {
        ControlIds ids;
        ids.property = 0;
        ids.custom = 0;
        SetTemplate(platform::main_module(), 1960, ids, &view_resource_mgr());
    }
};

// Counts the starts of the item, so a test can see that creating and pumping a pane starts it
// exactly once and not again on a later layout.
class counted_item : public CORVAGenericGraphPropertyImpl
{
public:
    void OnInit() override { ++inits; }
    int inits = 0;
};

// Stands in for the print dialog: it answers at once, without a window, and turns the job into a
// file. The file path must be set before the print command is sent.
struct scripted_printer final : platform::ui::print_dialog_service
{
    fs::path file;
    platform::ui::print_settings seen;
    int run(platform::ui::print_settings &settings, unsigned long, HWND) override
    {
        // The copy is taken before the changes below, so it holds what the pane proposed (paper
        // and orientation) and not the answers given here.
        seen = settings;
        settings.printer.clear();
        settings.output_file = file.wstring();
        // At 300 dots per inch one device pixel is 72 / 300 = 0.24 points, so rounding the page to
        // whole pixels stays within the 0.5 points the test allows.
        settings.dpi = 300;
        return platform::IDOK;
    }
    // Reports that there is no default printer, so the result does not depend on the machine that
    // runs the test.
    bool default_printer(std::wstring &name) override
    {
        name.clear();
        return false;
    }
    // Refuses the data: a job that took this way instead of the output file would leave no file,
    // and the test would fail on that.
    bool send_to_printer(const std::wstring &, const std::wstring &, const unsigned char *, std::size_t) override
    {
        return false;
    }
};

// Collects the standard output of a shell command. The exit status is dropped and a pipe that
// cannot be opened gives an empty text, so callers judge by what they find in the text.
std::string run_tool(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        // fgets hands over at most 511 characters at a time; longer lines arrive in pieces and are
        // joined again by the appending.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

class GenericGraphPane : public FrameTest
{
protected:
    // The base fixture comes first, then the module, then the frame is opened; the panes are made
    // for that module.
    void SetUp() override
    {
        FrameTest::SetUp();
        module = add(L"graphs");
        ASSERT_TRUE(open());
    }
    // Deletes the pane only when Create fails. A pane that was created is returned as a plain
    // pointer that the tests use but do not delete.
    test_graph_pane *make(const wchar_t *caption, const intrusive_ptr<CORVAPropertyItemImpl> &item)
    {
        auto *pane = new test_graph_pane(*module, item, caption);
        if (!pane->Create(L"Profile"))
        {
            delete pane;
            return nullptr;
        }
        // Every pane gets the same size, so rectangles of different panes can be compared;
        // SWP_NOMOVE makes the two zeros meaningless. Pumping afterwards lets the waiting work
        // finish before a test measures.
        pane->SetWindowPos(nullptr, 0, 0, 760, 330, platform::SWP_NOZORDER | platform::SWP_NOMOVE);
        pump();
        return pane;
    }
    // The window rectangle comes in screen coordinates and is turned into those of the pane's
    // client, the same ones that mouse() sends. The control must exist, as its pointer is used
    // unchecked.
    CRect rect_of(test_graph_pane *pane, unsigned id)
    {
        RECT r{};
        CWnd *control = pane->client()->GetDlgItem(static_cast<int>(id));
        control->GetWindowRect(&r);
        pane->client()->ScreenToClient(&r);
        return r;
    }
    void mouse(test_graph_pane *pane, unsigned message, int x, int y)
    {
        // y goes into the high word and x into the low one. The mask keeps a negative x from
        // spilling its sign bits into y. Only the press carries MK_LBUTTON, so a drag has to rest
        // on the pane remembering the press.
        table.send(pane->client()->m_hWnd, message, message == platform::WM_LBUTTONDOWN ? platform::MK_LBUTTON : 0,
                   static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
    }
    test_module *module = nullptr;
};

TEST_F(GenericGraphPane, TheCustomButtonWidensLeftButNeverPastTheList)
{
    auto item = intrusive_ptr<CORVAPropertyItemImpl>(new counted_item);
    test_graph_pane *plain = make(L"", item);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<counted_item *>(item.get())->pane(), plain);
    EXPECT_EQ(static_cast<counted_item *>(item.get())->inits, 1) << "the delayed start ran once";
    EXPECT_FALSE(table.is_visible(plain->client()->GetDlgItemHandle(3123)));
    write_window_png(table, plain->m_hWnd, "GenericGraphPane.plain");

    test_graph_pane *named = make(L"Export", intrusive_ptr<CORVAPropertyItemImpl>(new counted_item));
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(table.is_visible(named->client()->GetDlgItemHandle(3123)));
    const CRect print = rect_of(named, 3121), custom = rect_of(named, 3123), list = rect_of(named, 3122);
    EXPECT_EQ(custom.Width(), print.Width()) << "a short caption keeps the print button's width";

    test_graph_pane *wide = make(L"Export the profile as a table of distances and heights",
                                 intrusive_ptr<CORVAPropertyItemImpl>(new counted_item));
    ASSERT_NE(wide, nullptr);
    const CRect stretched = rect_of(wide, 3123);
    // The list's and the short button's rectangles come from the pane named above. The long
    // caption moves only the left edge, which stops at the list's left side; the right edge stays
    // put.
    EXPECT_EQ(stretched.left, list.left);
    EXPECT_EQ(stretched.right, custom.right);
    write_window_png(table, wide->m_hWnd, "GenericGraphPane.custom");
    table.send(wide->client()->m_hWnd, platform::WM_COMMAND, 3123, 0);
    EXPECT_EQ(wide->custom, 1);
}

TEST_F(GenericGraphPane, SplitBarsGrabWithinFivePixelsAndKeepTheSmallestWidths)
{
    test_graph_pane *pane = make(L"", intrusive_ptr<CORVAPropertyItemImpl>(new counted_item));
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->splits().size(), 1u);
    // A copy of the bar's place before any drag; all later positions are reckoned from it,
    // although the bar itself moves.
    const int x = pane->splits()[0].x;
    const CRect chart = rect_of(pane, 3119), list = rect_of(pane, 3122);
    EXPECT_EQ(x, (chart.right + list.left) / 2);
    // HitSplit returns the index of the split, so 0 is a hit on the only bar and -1 is none.
    EXPECT_EQ(pane->HitSplit(x + 5), 0);
    EXPECT_EQ(pane->HitSplit(x - 5), 0);
    EXPECT_EQ(pane->HitSplit(x + 6), -1);

    const int y = chart.top + 20;
    // Six pixels away grabs nothing: the move that follows changes nothing.
    mouse(pane, platform::WM_LBUTTONDOWN, x + 6, y);
    mouse(pane, platform::WM_MOUSEMOVE, x - 40, y);
    mouse(pane, platform::WM_LBUTTONUP, x - 40, y);
    EXPECT_EQ(rect_of(pane, 3119), chart);

    mouse(pane, platform::WM_LBUTTONDOWN, x + 5, y);
    mouse(pane, platform::WM_MOUSEMOVE, x - 40, y);
    // Grabbed at x + 5 and moved to x - 40, the bar shifts by 40 and not by 45: it goes to the
    // mouse position and does not keep the distance at which it was grabbed.
    EXPECT_EQ(rect_of(pane, 3119).right, chart.right - 40 - 0);
    EXPECT_EQ(rect_of(pane, 3122).left, list.left - 40);
    // Further than the chart's smallest width allows: ignored.
    mouse(pane, platform::WM_MOUSEMOVE, chart.left + 99, y);
    // A move beyond the limit is dropped as a whole, not cut to the nearest allowed place; the
    // chart keeps the width of the last valid move.
    EXPECT_EQ(rect_of(pane, 3119).right, chart.right - 40);
    mouse(pane, platform::WM_MOUSEMOVE, chart.left + 100, y);
    // The smallest width is measured up to the bar, not to the chart's edge. chart.right - x is
    // negative, half the gap: with a gap of 6 the bar stands at 100 and the chart ends at 97.
    EXPECT_EQ(rect_of(pane, 3119).right, chart.left + 100 + (chart.right - x));
    // Nor may the list get narrower than 60.
    mouse(pane, platform::WM_MOUSEMOVE, list.right - 59, y);
    EXPECT_EQ(rect_of(pane, 3119).right, chart.left + 100 + (chart.right - x));
    mouse(pane, platform::WM_LBUTTONUP, chart.left + 100, y);
    write_window_png(table, pane->m_hWnd, "GenericGraphPane.split");

    // The chart's click reaches the pane.
    table.send(pane->GraphCtrl().m_hWnd, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, (20 << 16) | 20);
    // The click was sent to the chart's own window, so the count shows that the chart passed it on
    // to the pane.
    EXPECT_EQ(pane->clicks, 1);
}

TEST_F(GenericGraphPane, ADerivedTemplateWithoutAListBindsNone)
{
    auto item = intrusive_ptr<CORVAPropertyItemImpl>(new counted_item);
    // Made by hand, since make() builds only test_graph_pane. After a successful Create the test
    // closes it through DestroyWindow.
    auto *pane = new derived_graph_pane(*module, item);
    ASSERT_TRUE(pane->Create(L"Own template"));
    pump();
    EXPECT_EQ(pane->GetDialogTemplateId(), 1960u);
    EXPECT_NE(pane->GraphCtrl().m_hWnd, nullptr) << "the chart is bound";
    EXPECT_EQ(pane->PropertyCtrl().m_hWnd, nullptr) << "no list, none bound";
    EXPECT_EQ(pane->client()->GetDlgItemHandle(3122), nullptr);
    EXPECT_EQ(static_cast<counted_item *>(item.get())->inits, 1);
    pane->SetWindowPos(nullptr, 0, 0, 620, 300, platform::SWP_NOZORDER | platform::SWP_NOMOVE);
    pump();
    write_window_png(table, pane->m_hWnd, "GenericGraphPane.derived");
    pane->DestroyWindow();
}

TEST_F(GenericGraphPane, PrintsOneLandscapeA4PageWithTheTitle)
{
    // Both tools are tried by their exit status before anything is printed, so a machine without
    // them skips the test instead of failing it.
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0 || std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler tools missing";
    test_graph_pane *pane = make(L"", intrusive_ptr<CORVAPropertyItemImpl>(new counted_item));
    ASSERT_NE(pane, nullptr);
    gobject_axis x = pane->GraphCtrl().create_x_axis(), y = pane->GraphCtrl().create_y_axis();
    gobject_graph profile = pane->GraphCtrl().create_graph(x, y);
    // The heights run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3, 0: a zigzag that is easy to recognise in the
    // printed picture.
    for (int i = 0; i <= 10; ++i)
        profile.push_back({static_cast<double>(i), static_cast<double>((i * 7) % 10)});

    // The print settings are shared by the application. They are reset so that the pane's own
    // defaults show, and put back afterwards for the tests that follow.
    platform::ui::print_settings saved = application_print_settings();
    application_print_settings() = platform::ui::print_settings{};
    scripted_printer printer;
    // The process id keeps test runs going on at the same time from writing the same file.
    printer.file = fs::temp_directory_path() / ("orva_generic_graph_" + std::to_string(::getpid()) + ".pdf");
    // The service is a local object, so the previous one must be back before the test ends. No
    // assertion stands between the two calls, as a failing ASSERT would return early and leave a
    // dangling pointer.
    platform::ui::print_dialog_service *previous = platform::ui::set_print_dialog_service(&printer);
    table.send(pane->client()->m_hWnd, platform::WM_COMMAND, 3121, 0);
    platform::ui::set_print_dialog_service(previous);
    application_print_settings() = saved;

    EXPECT_EQ(printer.seen.paper_size, DMPAPER_A4);
    EXPECT_EQ(printer.seen.orientation, DMORIENT_LANDSCAPE);
    ASSERT_TRUE(fs::exists(printer.file));
    const std::string info = run_tool("pdfinfo '" + printer.file.string() + "'");
    // Landscape A4: 842 x 595 points, to the rounding of whole device pixels.
    double width = 0, height = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    // The blank in the format matches any run of blanks in the tool's output; a result of 2 means
    // that both numbers were read.
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, 842, 0.5);
    EXPECT_NEAR(height, 595, 0.5);
    const std::string text = run_tool("pdftotext '" + printer.file.string() + "' -");
    // The title looked for is the one make() passed to Create.
    EXPECT_NE(text.find("Profile"), std::string::npos) << text;
    const std::string out = png_folder();
    run_tool("pdftoppm -png -r 40 -singlefile '" + printer.file.string() + "' '" + out + "/GenericGraphPane.printed'");
    fs::remove(printer.file);
}
} // namespace
