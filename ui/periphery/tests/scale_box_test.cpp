// The scale box and its toolbar item on a host window.
#include <orva/ui/scale_box.h>

#include <platform/ui/window_table.h>

#include "control_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using namespace ORVA::control_tests;

namespace
{
// Checks the scale combo box through the toolbar item that holds it, on the host window and window
// table that ControlTest supplies. The windowed tests create the item on that host and then read
// the inner combo, either its list or the text the window table holds for its handle. Size and
// creation by class name are checked without a window.
class ScaleBox : public ControlTest
{
protected:
    std::wstring shown(CORVAScaleCmdItem &item) { return table.get_window_text(item.box().combo().m_hWnd); }
};
} // namespace

TEST_F(ScaleBox, ListsTheFifteenScalesInOrder)
{
    CORVAScaleCmdItem item;
    ASSERT_TRUE(item.CreateItem(CRect(10, 10, 200, 32), host.get(), 40));
    EXPECT_EQ(table.class_name(item.box().m_hWnd), L"ORVAToolComboBoxCTRL");
    CComboBox &combo = item.box().combo();
    // Item data carries the plain number, while the list text shows it with thousands separators.
    const int expected[] = {1000,   2000,   5000,    10000,   20000,   50000,    100000,   200000,
                            500000, 1000000, 2000000, 5000000, 10000000, 20000000, 50000000};
    ASSERT_EQ(combo.GetCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(static_cast<int>(combo.GetItemData(i)), expected[i]) << i;
    CStringW first, last;
    combo.GetLBText(0, first);
    combo.GetLBText(14, last);
    EXPECT_EQ(first, CStringW(L"1,000"));
    EXPECT_EQ(last, CStringW(L"50,000,000"));
}

TEST_F(ScaleBox, UpdateValueTouchesTheWindowOnlyForNewValues)
{
    CORVAScaleCmdItem early;
    early.UpdateValue(25000);
    EXPECT_EQ(early.box().GetValue(), 25000) << "recorded before the window exists";

    CORVAScaleCmdItem item;
    ASSERT_TRUE(item.CreateItem(CRect(10, 10, 200, 32), host.get(), 41));
    item.UpdateValue(25000);
    EXPECT_EQ(shown(item), L"25,000");
    // A text typed since stays for the same value and for "none".
    table.set_window_text(item.box().combo().m_hWnd, L"typed");
    item.UpdateValue(25000);
    item.UpdateValue(static_cast<int>(0x80000000));
    EXPECT_EQ(shown(item), L"typed");
    // 1234567 is not among the fifteen listed scales, so the box must also show values from
    // outside its list.
    item.UpdateValue(1234567);
    EXPECT_EQ(shown(item), L"1,234,567");
    paint_all();
    save_png(item.box().m_hWnd);
}

TEST_F(ScaleBox, ItemSizeAndCreationByName)
{
    CORVAScaleCmdItem item;
    // The width comes from the box's own extent; only the height of the offered size is kept.
    const SIZE size = item.ItemSize(CSize(80, 22));
    EXPECT_EQ(size.cx, item.box().CalcExtent());
    EXPECT_EQ(size.cy, 22);
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject(L"CORVAScaleCmdItem"));
    ASSERT_NE(made, nullptr);
    // CreateObject returns a plain CObject found by a name string, so the real type needs
    // confirming.
    EXPECT_NE(dynamic_cast<CORVAScaleCmdItem *>(made.get()), nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CORVAScaleCmdItem));
}
