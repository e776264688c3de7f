// The themed tab control, headless: no brush with themes off, and dragging tabs: a drag that
// does not start on the selected tab, the thresholds towards a neighbour of another width, and
// a parent that refuses the move.
#include "control_test_support.h"

#include <orva/ui/themed_tab.h>

#include <gtest/gtest.h>

#include <string>

namespace ORVA
{
namespace
{
using control_tests::ControlTest;
using control_tests::log;
using platform::MAKELPARAM;

// Tabs ten pixels a character wide, so neighbours can differ in width as real tabs do.
class WideTabs final : public CORVAThemedTabCtrl
{
public:
    std::wstring text(int index) const
    {
        wchar_t buffer[64] = {};
        TCITEMW item;
        item.mask = platform::TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 64;
        return GetItem(index, &item) ? std::wstring(buffer) : std::wstring();
    }
    RECT item_rect(int index) const
    {
        int left = 0;
        for (int i = 0; i < index; ++i)
            left += 10 * static_cast<int>(text(i).size());
        return RECT{left, 0, left + 10 * static_cast<int>(text(index).size()), 21};
    }
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        if (message == platform::TCM_GETITEMRECT && static_cast<int>(wparam) < GetItemCount())
        {
            *reinterpret_cast<RECT *>(lparam) = item_rect(static_cast<int>(wparam));
            *result = 1;
            return true;
        }
        if (message == platform::TCM_HITTEST)
        {
            auto *hit = reinterpret_cast<platform::ui::TCHITTESTINFO *>(lparam);
            *result = -1;
            for (int i = 0; i < GetItemCount(); ++i)
            {
                const RECT r = item_rect(i);
                if (hit->pt.x >= r.left && hit->pt.x < r.right && hit->pt.y >= 0 && hit->pt.y < 21)
                    *result = i;
            }
            return true;
        }
        return CORVAThemedTabCtrl::OnWndMsg(message, wparam, lparam, result);
    }
};

class ThemedTabDragTest : public ControlTest
{
protected:
    ThemedTabDragTest()
    {
        EXPECT_TRUE(tab.Create(platform::WS_CHILD | platform::WS_VISIBLE, RECT{10, 10, 390, 200}, host.get(), 77));
        tab.EnableDrag(true);
        // Only the swap request is larger than a header; the tab's own notifications are headers.
        log().record_size_of = [](const NMHDR *header) {
            return static_cast<int>(header->code) == CORVAThemedTabCtrl::kSwapTabCode
                       ? sizeof(CORVAThemedTabCtrl::swap_tab_notify)
                       : sizeof(NMHDR);
        };
        log().on_notify = [this](NMHDR *header) -> LRESULT {
            if (header->code == platform::TCN_SELCHANGING)
                return refuse_selection ? 1 : 0;
            if (static_cast<int>(header->code) != CORVAThemedTabCtrl::kSwapTabCode || !agree)
                return 0;
            const auto *swap = reinterpret_cast<CORVAThemedTabCtrl::swap_tab_notify *>(header);
            const std::wstring moved = tab.text(swap->from);
            tab.DeleteItem(swap->from);
            tab.InsertItem(swap->to, moved.c_str());
            return 1;
        };
    }
    ~ThemedTabDragTest() override { tab.DestroyWindow(); }

    void add(std::initializer_list<const wchar_t *> texts)
    {
        int i = 0;
        for (const wchar_t *t : texts)
            tab.InsertItem(i++, t);
    }
    std::wstring order() const
    {
        std::wstring all;
        for (int i = 0; i < tab.GetItemCount(); ++i)
            all += tab.text(i).substr(0, 1);
        return all;
    }
    // Presses at x with a move queued far enough to count as a drag.
    void press(int x)
    {
        table.post(tab.m_hWnd, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, MAKELPARAM(x + 6, 10));
        table.send(tab.m_hWnd, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MAKELPARAM(x, 10));
    }
    void move(int x) { table.send(tab.m_hWnd, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, MAKELPARAM(x, 10)); }

    WideTabs tab;
    bool refuse_selection = false;
    bool agree = true;
};

TEST_F(ThemedTabDragTest, NoBrushWithThemesOff)
{
    EXPECT_EQ(tab.GetBrush(), nullptr);
}

TEST_F(ThemedTabDragTest, DragNeedsTheSelectedTabAndAMove)
{
    add({L"AAAA", L"BBBB", L"CCCC"});
    // The core model picks by its own widths: tab 1 of 60-pixel tabs is at x 60..120.
    refuse_selection = true;
    press(70);
    EXPECT_FALSE(tab.IsDragging()) << "the selection change was refused";
    EXPECT_EQ(tab.GetCurSel(), 0);
    table.send(tab.m_hWnd, platform::WM_LBUTTONUP, 0, MAKELPARAM(76, 10));
    table.run_waiting();

    // No move before the release: a click, not a drag.
    refuse_selection = false;
    table.send(tab.m_hWnd, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MAKELPARAM(10, 10));
    table.send(tab.m_hWnd, platform::WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(tab.IsDragging());

    // Dragging without drag enabled does nothing but select.
    tab.EnableDrag(false);
    press(10);
    EXPECT_FALSE(tab.IsDragging());
    table.run_waiting();
    tab.EnableDrag(true);
    press(10);
    EXPECT_TRUE(tab.IsDragging());
    EXPECT_EQ(CWnd::GetCapture()->m_hWnd, tab.m_hWnd);
    table.send(tab.m_hWnd, platform::WM_LBUTTONUP, 0, MAKELPARAM(16, 10));
    EXPECT_FALSE(tab.IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(ThemedTabDragTest, NeighbourThresholdsWhenOutsideTheDraggedTab)
{
    // Widths 100, 40, 100: drag the narrow middle tab.
    add({L"AAAAAAAAAA", L"BBBB", L"CCCCCCCCCC"});
    tab.SetCurSel(1);
    // The core's model picks by a fixed width of its own; refusing its change keeps B selected.
    refuse_selection = true;
    press(120);
    ASSERT_TRUE(tab.IsDragging());
    // Inside the dragged tab any hit tab is a target: over A at x 50, B goes first.
    move(50);
    EXPECT_EQ(order(), L"BAC");
    EXPECT_EQ(tab.GetCurSel(), 0);
    // B is now 0..40 and the cursor outside it: towards the right only past A's right edge
    // (140) minus B's width (40) plus 5.
    move(104);
    EXPECT_EQ(order(), L"BAC");
    move(105);
    EXPECT_EQ(order(), L"ABC");
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(tab.DraggedIndex(), 1);
    // B lies at 100..140, so x 105 is inside again: the next hit tab is taken at once.
    move(150);
    EXPECT_EQ(order(), L"ACB");
    // Outside B (now 200..240) again after that move; towards the left the limit is C's left
    // edge (100) plus B's width less 5.
    move(136);
    EXPECT_EQ(order(), L"ACB");
    move(134);
    EXPECT_EQ(order(), L"ABC");
    table.send(tab.m_hWnd, platform::WM_CAPTURECHANGED, 0, 0);
    EXPECT_FALSE(tab.IsDragging());
}

TEST_F(ThemedTabDragTest, RefusingParentKeepsOrderAndSelection)
{
    add({L"AAAA", L"BBBB", L"CCCC"});
    agree = false;
    press(10);
    ASSERT_TRUE(tab.IsDragging());
    move(50);
    // The question carried the control and both indexes.
    ASSERT_FALSE(log().notifies.empty());
    const auto &asked = log().notifies.back();
    EXPECT_EQ(asked.id, 77);
    EXPECT_EQ(asked.code, 1000);
    const auto *record = reinterpret_cast<const CORVAThemedTabCtrl::swap_tab_notify *>(asked.record.data());
    EXPECT_EQ(record->from, 0);
    EXPECT_EQ(record->to, 1);
    move(90);
    EXPECT_EQ(order(), L"ABC");
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_EQ(tab.DraggedIndex(), 0);
}
} // namespace
} // namespace ORVA
