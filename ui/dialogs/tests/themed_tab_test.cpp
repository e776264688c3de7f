// The themed tab page's control colours: with a tab control that has a brush, static texts and
// edits (and the page, when asked) get it with the origin lined up with the tab; without one the
// page is an ordinary dialog. A picture of the page with a pattern brush is written.
#include "dialog_picture.h"

#include <orva/ui/themed_tab.h>

#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using platform::ui::CBrush;
using platform::ui::CDC;
using platform::ui::window_table;

// A tab control that hands out a brush, as a themed one on a platform with visual styles would.
class BrushTab final : public CORVAThemedTabCtrl
{
public:
    platform::ui::HBRUSH GetBrush() override { return brush != nullptr ? static_cast<platform::ui::HBRUSH>(brush->m_hObject) : nullptr; }
    CBrush *brush = nullptr;
};

class ThemedTabTest : public ::testing::Test
{
protected:
    window_table table;
    CWnd host;
    BrushTab tab;
    CBrush pattern{platform::ui::RGB(200, 220, 255)};

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, platform::ui::DIALOG_CLASS, L"settings", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{100, 100, 500, 400}, nullptr, 0));
        ASSERT_TRUE(tab.Create(platform::WS_CHILD | platform::WS_VISIBLE, RECT{10, 12, 390, 290}, &host, 77));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    LRESULT color(CORVAThemedTabDialog &page, unsigned message, HWND control, CDC &dc)
    {
        return table.send(page.m_hWnd, message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                          reinterpret_cast<LPARAM>(control));
    }
};

TEST_F(ThemedTabTest, StaticsAndEditsTakeTheTabsBrushLinedUp)
{
    tab.brush = &pattern;
    CORVAThemedTabDialog page(tab, 1999u, &host);
    ASSERT_TRUE(page.Create(1999u, &host));
    page.SetWindowPos(nullptr, 140, 150, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    const HWND label = page.GetDlgItemHandle(3023);
    ASSERT_NE(label, nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const LRESULT answer = color(page, platform::WM_CTLCOLORSTATIC, label, dc);
    EXPECT_EQ(answer, reinterpret_cast<LRESULT>(pattern.m_hObject));
    EXPECT_EQ(dc.GetBkMode(), platform::ui::TRANSPARENT);
    RECT at{};
    CWnd::FromHandle(label)->GetWindowRect(&at);
    POINT in_tab{at.left, at.top};
    tab.ScreenToClient(&in_tab);
    EXPECT_EQ(dc.GetBrushOrg(), CPoint(-in_tab.x, -in_tab.y));

    // The page itself keeps the dialog colour unless asked.
    CDC page_dc;
    ASSERT_TRUE(page_dc.CreateCompatibleDC(nullptr));
    EXPECT_NE(color(page, platform::WM_CTLCOLORDLG, page.m_hWnd, page_dc), reinterpret_cast<LRESULT>(pattern.m_hObject));
    page.EnableCtlColorSelf(true);
    EXPECT_EQ(color(page, platform::WM_CTLCOLORDLG, page.m_hWnd, page_dc), reinterpret_cast<LRESULT>(pattern.m_hObject));
    RECT self{};
    page.GetWindowRect(&self);
    POINT page_in_tab{self.left, self.top};
    tab.ScreenToClient(&page_in_tab);
    EXPECT_EQ(page_dc.GetBrushOrg(), CPoint(-page_in_tab.x, -page_in_tab.y));
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, page.m_hWnd, "ThemedTabTest.Page").empty());
    page.DestroyWindow();
}

TEST_F(ThemedTabTest, WithoutABrushThePageIsAnOrdinaryDialog)
{
    CORVAThemedTabCtrl plain;
    EXPECT_EQ(plain.GetBrush(), nullptr);
    CORVAThemedTabDialog page(tab, 1999u, &host);
    page.EnableCtlColorSelf(true);
    ASSERT_TRUE(page.Create(1999u, &host));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const int mode = dc.GetBkMode();
    const CPoint origin = dc.GetBrushOrg();
    CDialog reference;
    ASSERT_TRUE(reference.Create(1999u, &host));
    CDC reference_dc;
    ASSERT_TRUE(reference_dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(color(page, platform::WM_CTLCOLORSTATIC, page.GetDlgItemHandle(3023), dc),
              table.send(reference.m_hWnd, platform::WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(reference_dc.GetSafeHdc()),
                         reinterpret_cast<LPARAM>(reference.GetDlgItemHandle(3023))));
    EXPECT_EQ(dc.GetBkMode(), mode);
    EXPECT_EQ(dc.GetBrushOrg(), origin);
    reference.DestroyWindow();
    page.DestroyWindow();
}
} // namespace
} // namespace ORVA
