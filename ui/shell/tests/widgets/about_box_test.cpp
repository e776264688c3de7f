// The about box, headless: credit entries and their gaps, the panel blended onto the splash
// picture (a pixel read back from the window's surface against the core's own blend), the close
// button and the scroll bar in place, scrolling by wheel and keys, and its picture.
#include "control_test_support.h"

#include <orva/path_conf.h>
#include <orva/ui/about_box.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva_test_paths.h>

#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using Box = CORVAAboutBox;

// The setup sits in the initialiser of a static, so it is done once and later calls only assert
// the remembered result again. As SetUp calls this, a failed assertion here keeps gtest from
// running the test body.
void load_library_texts()
{
    static const bool loaded = [] {
        const pathname lang(CStringW((orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str()));
        CPathConf::InitLangSpecificConfigPath(lang, lang);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

std::vector<unsigned> flags_of(const Box &box)
{
    std::vector<unsigned> flags;
    for (const Box::credit_entry &e : box.credits())
        flags.push_back(e.flags);
    return flags;
}

TEST(AboutBoxCredits, LinesBecomeEntriesWithTheirGaps)
{
    // One block of text with the entries expected from it. Read as bits across the rows, the flags
    // are 1 for an indented block, 2 after a blank line, and 4 on the first entry of a block that
    // is not indented, which carries 2 as well and so shows 6.
    struct row
    {
        const wchar_t *text;
        bool indent;
        std::vector<const wchar_t *> lines;
        std::vector<unsigned> flags;
    };
    // In the second row the byte order mark is dropped and two blank lines count as one: x gets 1
    // + 2 = 3, y only 1. In the last row the leading empty line still becomes an entry, with the 6
    // of a first entry, so the line after it gets 0 and not 2.
    const row rows[] = {
        {L"a\r\nb\n\nc", false, {L"a", L"b", L"c"}, {6, 0, 2}},
        {L"\xFEFFTitle\n\n\nx\ny", true, {L"Title", L"x", L"y"}, {1, 3, 1}},
        {L"one", false, {L"one"}, {6}},
        {L"\nafter an empty first line", false, {L"", L"after an empty first line"}, {6, 0}},
    };
    for (const row &r : rows)
    {
        Box box;
        box.add_credit(r.text, r.indent);
        // A wrong count ends the test here, because the loop below indexes the credits by the
        // expected lines.
        ASSERT_EQ(box.credits().size(), r.lines.size()) << CStringW(r.text).GetString();
        for (size_t i = 0; i < r.lines.size(); ++i)
            EXPECT_EQ(box.credits()[i].text, r.lines[i]);
        EXPECT_EQ(flags_of(box), r.flags) << CStringW(r.text).GetString();
    }
}

// Tests put their credits into the box first and then call run, which does not return until the
// box has closed again. Everything that needs the window therefore belongs in the step.
class AboutBoxTest : public control_tests::ControlTest
{
protected:
    void SetUp() override { load_library_texts(); }
    // Runs the box with one step done while it is shown.
    void run(const std::function<void(HWND)> &step)
    {
        // The script has to be in place before DoModal, which blocks until the dialog ends. The
        // box is painted before the step, so pixels can be read at once. A failed ASSERT in a step
        // leaves only the step's own lambda, so IDOK is still sent and the modal loop ends.
        table.set_modal_script({[&, step](HWND dialog) {
            table.update_window(dialog);
            step(dialog);
            table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
        }});
        EXPECT_EQ(box.DoModal(), platform::IDOK);
    }
    platform::ui::COLORREF pixel(HWND dialog, int x, int y)
    {
        platform::ui::CDC dc;
        EXPECT_TRUE(dc.CreateWindowDC(dialog));
        return dc.GetPixel(x, y);
    }
    // Only the top left corner is converted to client coordinates; width and height are the same
    // in both systems and are added back to it.
    RECT client_rect_of(HWND parent, int id)
    {
        const RECT s = table.screen_rect(table.child_by_id(parent, id));
        POINT a{s.left, s.top};
        table.screen_to_client(parent, a);
        return RECT{a.x, a.y, a.x + s.right - s.left, a.y + s.bottom - s.top};
    }
    // Takes a point in client coordinates, while WM_MOUSEWHEEL carries screen coordinates. The
    // delta goes into the high word by way of uint16_t, so that its sign does not spread: -120
    // becomes 0xFF88 and the parameter 0xFF880000, with no key flags in the low word.
    void wheel(HWND dialog, int x, int y, short delta)
    {
        POINT p{x, y};
        table.client_to_screen(dialog, p);
        table.send(dialog, platform::WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16,
                   platform::MAKELPARAM(p.x, p.y));
    }
    // The core's button and scroll bar draw nothing of their own: sketches of them for the picture.
    void sketch_controls(HWND dialog)
    {
        for (const int id : {int(platform::IDOK), int(IDC_ABOUT_SCROLL)})
        {
            const HWND control = table.child_by_id(dialog, id);
            RECT r{};
            table.client_rect(control, r);
            platform::ui::CDC dc;
            ASSERT_TRUE(dc.CreateWindowDC(control));
            dc.FillSolidRect(&r, table.sys_color(platform::COLOR_BTNFACE));
            dc.Draw3dRect(&r, platform::ui::RGB(255, 255, 255), table.sys_color(platform::COLOR_BTNSHADOW));
            if (id == platform::IDOK)
            {
                dc.SelectObject(&uiConfig().ui_font());
                dc.SetBkMode(platform::ui::TRANSPARENT);
                dc.DrawText(table.stored_text(control), &r,
                            platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
            }
            // Finishes pending drawing before the picture is saved from the surface.
            platform::ui::GdiFlush();
        }
    }
    // Makes 26 entries, two from the first block and two from each of the twelve others, where
    // every second block is indented. That is meant to overflow the 140 pixels of a page, which
    // the scrolling test asserts before it relies on it.
    void add_long_credits()
    {
        box.add_credit(L"Rivora desktop\nFlood simulation and maps", false);
        for (int i = 0; i < 12; ++i)
            box.add_credit(CStringW(L"Library ") + std::to_wstring(i + 1).c_str() + L"\n\nCopyright holders of part " +
                               std::to_wstring(i + 1).c_str(),
                           i % 2 == 1);
    }
    Box box;
};

TEST_F(AboutBoxTest, PanelIsTheCoresBlendOverTheSplashPicture)
{
    run([&](HWND dialog) {
        RECT client{};
        table.client_rect(dialog, client);
        EXPECT_EQ(client.right, 480);
        EXPECT_EQ(client.bottom, 360);
        // The same blend made on one pixel by the core.
        const platform::ui::COLORREF selection = ORVAGetSysConf().selection;
        // Two one-pixel surfaces repeat the blend: the source holds the panel colour, half the
        // selection colour in each channel, and the target holds the splash pixel beneath it.
        CORVAAlphaDC source, target;
        ASSERT_TRUE(source.create(CSize(1, 1)));
        ASSERT_TRUE(target.create(CSize(1, 1)));
        source.FillSolidRect(0, 0, 1, 1,
                             platform::ui::RGB(platform::ui::GetRValue(selection) / 2,
                                               platform::ui::GetGValue(selection) / 2,
                                               platform::ui::GetBValue(selection) / 2));
        // Set after the fill, since a GDI colour fill carries no alpha. With 154 of 255 the splash
        // keeps 101/255, about 40 percent, of its own colour.
        source.fill_alpha(154);
        // The point lies 8 pixels inside the panel's corner at (32, 128). No credits were added,
        // so no text can cover it.
        target.FillSolidRect(0, 0, 1, 1, box.splash().background().GetPixel(40, 136));
        platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 255, platform::ui::AC_SRC_ALPHA};
        ASSERT_TRUE(target.AlphaBlend(0, 0, 1, 1, &source, 0, 0, 1, 1, blend));
        platform::ui::GdiFlush();
        EXPECT_EQ(pixel(dialog, 40, 136), target.GetPixel(0, 0));
        // The frame of the panel in the full selection colour, blended too; outside it the splash.
        EXPECT_NE(pixel(dialog, 32, 128), pixel(dialog, 40, 136));
        EXPECT_EQ(pixel(dialog, 20, 136), box.splash().background().GetPixel(20, 136));

        const int bar = table.sys_metric(platform::SM_CXVSCROLL);
        const RECT close = client_rect_of(dialog, platform::IDOK);
        EXPECT_EQ(close.left, 32);
        EXPECT_EQ(close.top, 320);
        const RECT scroll = client_rect_of(dialog, IDC_ABOUT_SCROLL);
        // The bar stands one pixel inside the panel (32, 128)-(448, 280): its right edge is at
        // 447, its top at 129 and its bottom at 129 + 150 = 279. Its width comes from the system
        // metric, so only the left edge varies.
        EXPECT_EQ(scroll.left, 447 - bar);
        EXPECT_EQ(scroll.top, 129);
        EXPECT_EQ(scroll.right - scroll.left, bar);
        EXPECT_EQ(scroll.bottom - scroll.top, 150);
        sketch_controls(dialog);
        control_tests::save_png(dialog, "empty");
    });
}

// The licence and copyright lines of the picture end right-aligned near its bottom; the close
// button sits at their left. With a serif wider than the one the picture was laid out for, the
// licence line ran under the button. No light pixel of the notices lies in the button's place.
TEST_F(AboutBoxTest, TheNoticeLinesLieClearOfTheCloseButton)
{
    run([&](HWND dialog) {
        const RECT close = client_rect_of(dialog, platform::IDOK);
        // The splash picture itself is read, not the window, so whatever is drawn for the button
        // cannot hide text beneath it.
        const auto &picture = box.splash().background();
        int light = 0;
        for (int y = close.top; y < close.bottom; ++y)
            for (int x = close.left; x < close.right; ++x)
            {
                const platform::ui::COLORREF c = picture.GetPixel(x, y);
                // A pixel counts as light only if all three channels are above 160; a strong
                // single colour does not count.
                light += platform::ui::GetRValue(c) > 160 && platform::ui::GetGValue(c) > 160 &&
                                 platform::ui::GetBValue(c) > 160
                             ? 1
                             : 0;
            }
        EXPECT_EQ(light, 0) << "the notice's text under the close button (" << close.left << ", " << close.top
                            << ")-(" << close.right << ", " << close.bottom << ")";
    });
}

TEST_F(AboutBoxTest, EntriesLieBelowEachOtherWithTheirGaps)
{
    box.add_credit(L"Title\nsecond\n\nthird", false);
    box.add_credit(L"Block two", true);
    run([&](HWND) {
        const auto &c = box.credits();
        ASSERT_EQ(c.size(), 4u);
        // The first entry has flags 6, yet it starts at the plain margin of 4. Below it an
        // ordinary line follows after 4 pixels and one after a blank line after 8.
        EXPECT_EQ(c[0].rect.top, 4) << "the first entry gets no gap";
        EXPECT_EQ(c[0].rect.left, 4);
        EXPECT_EQ(c[1].rect.top, c[0].rect.bottom + 4);
        EXPECT_EQ(c[2].rect.top, c[1].rect.bottom + 8);
        EXPECT_EQ(c[3].rect.top, c[2].rect.bottom + 4) << "flag 1 alone: gap 4";
        // Indented entries start 12 pixels further right than the margin of 4.
        EXPECT_EQ(c[3].rect.left, 16);
        EXPECT_EQ(c[0].rect.Height(), uiConfig().ui_metrics().tmHeight);
        // The height ends with the last entry's bottom edge; no margin is added below it.
        EXPECT_EQ(box.credits_height(), c[3].rect.bottom);
    });
}

TEST_F(AboutBoxTest, ShortListDoesNotScrollAndTheWheelCountsOnlyOverThePanel)
{
    box.add_credit(L"Rivora\nversion 1", false);
    run([&](HWND dialog) {
        table.send(table.child_by_id(dialog, IDC_ABOUT_SCROLL), platform::WM_NULL);
        table.send(dialog, platform::WM_VSCROLL, platform::SB_PAGEDOWN,
                   reinterpret_cast<LPARAM>(table.child_by_id(dialog, IDC_ABOUT_SCROLL)));
        EXPECT_EQ(box.scroll_pos(), 0);
        // The point is over the panel, so it is the short list, not the place of the cursor, that
        // keeps the position at 0.
        wheel(dialog, 100, 200, -120);
        EXPECT_EQ(box.scroll_pos(), 0);
    });
}

TEST_F(AboutBoxTest, WheelAndKeysScrollALongList)
{
    add_long_credits();
    run([&](HWND dialog) {
        const int line = uiConfig().ui_metrics().tmHeight;
        const HWND bar = table.child_by_id(dialog, IDC_ABOUT_SCROLL);
        // Without more than one page of credits the positions expected below could not be reached.
        ASSERT_GT(box.credits_height(), 140);
        // Outside (32, 128)-(448, 280) the wheel does nothing.
        wheel(dialog, 20, 200, -120);
        wheel(dialog, 100, 290, -120);
        EXPECT_EQ(box.scroll_pos(), 0);
        EXPECT_EQ(table.send(dialog, platform::WM_MOUSEWHEEL, 0, 0), 0);
        wheel(dialog, 100, 200, -120);
        // One notch of 120 moves three text lines, and the opposite notch returns to 0, where the
        // paging below has to start.
        EXPECT_EQ(box.scroll_pos(), 3 * line);
        wheel(dialog, 100, 200, 120);
        EXPECT_EQ(box.scroll_pos(), 0);
        // Page Down with the focus elsewhere goes to the scroll bar.
        table.set_focus(table.child_by_id(dialog, platform::IDOK));
        // The key is addressed to the close button. The box must take it and hand the focus to the
        // scroll bar; the page down itself is then sent by hand.
        MSG key{table.child_by_id(dialog, platform::IDOK), platform::WM_KEYDOWN, platform::VK_NEXT, 0, 0, {0, 0}};
        EXPECT_TRUE(box.PreTranslateMessage(&key));
        EXPECT_EQ(table.get_focus(), bar);
        table.send(dialog, platform::WM_VSCROLL, platform::SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(box.scroll_pos(), 140);
        for (int i = 0; i < 20; ++i)
            table.send(dialog, platform::WM_VSCROLL, platform::SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
        // Twenty more pages run into the limit, one pixel beyond the point where the last entry's
        // bottom meets the page's end. Credits 600 pixels high would stop at 600 - 140 + 1 = 461.
        EXPECT_EQ(box.scroll_pos(), box.credits_height() - 140 + 1);
        // The high word holds the thumb position, which is taken to the pixel and not rounded to
        // whole lines.
        table.send(dialog, platform::WM_VSCROLL, platform::SB_THUMBTRACK | (30 << 16), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(box.scroll_pos(), 30);
        table.update_window(dialog);
        sketch_controls(dialog);
        control_tests::save_png(dialog, "credits");
    });
}
} // namespace
} // namespace ORVA
