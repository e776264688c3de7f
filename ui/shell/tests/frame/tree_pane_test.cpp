// The tree pane in the main frame: made through the module manager, its check tree filling the
// client area with the pane's style and id, the activation notice to the pane itself, and a
// picture of the frame with the tree's rows.
#include "../tree_picture.h"
#include "frame_fixture.h"

#include <orva/ui/tree_pane.h>

namespace ORVA::shell_tests
{
namespace
{
// The core's tree model paints nothing; this tree paints its rows as the user would see them.
class painted_tree : public CORVATreeCtrl
{
protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_PAINT)
        {
            platform::ui::CDC dc;
            CRect client;
            GetClientRect(&client);
            if (dc.CreateWindowDC(m_hWnd))
            {
                dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
                tree_picture::draw_tree(dc, *this, client.Width(), client.Height());
            }
            ValidateRect(nullptr);
            return 0;
        }
        return CORVATreeCtrl::WindowProc(message, wparam, lparam);
    }
};

class noticing_pane : public CORVATreePane_Base
{
public:
    using CORVATreePane_Base::CORVATreePane_Base;
    std::vector<platform::ui::NMHDR> notices;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_NOTIFY)
            notices.push_back(*reinterpret_cast<const platform::ui::NMHDR *>(lparam));
        return CORVATreePane_Base::WindowProc(message, wparam, lparam);
    }
};

class layer : public CORVAPropertyItemImpl
{
public:
    explicit layer(const wchar_t *name) : CORVAPropertyItemImpl(true) { Rename(name); }
    const wchar_t *TagName() const override { return L"layer"; }
};

using TreePaneTest = FrameTest;

TEST_F(TreePaneTest, TheTreeFillsThePaneAndActivationIsNoticed)
{
    test_module *module = add(L"x", x_commands(), x_resources());
    painted_tree tree;
    noticing_pane pane(*module, tree);
    EXPECT_FALSE(pane);
    EXPECT_EQ(pane.tree_style(), 0x50800127u);
    module->on_create = [&]
    {
        ASSERT_TRUE(pane.Create(L"Project", CRect(0, 0, 220, 300), 4321,
                                platform::WS_CHILD | platform::WS_VISIBLE, CBRS_LEFT, true, 0, 0));
    };
    ASSERT_TRUE(open());
    ASSERT_TRUE(pane);
    EXPECT_EQ(tree.GetDlgCtrlID(), 4321);
    EXPECT_NE(tree.GetStyle() & platform::TVS_CHECKBOXES, 0u);
    EXPECT_EQ(tree.GetExStyle() & platform::WS_EX_CLIENTEDGE, 0u);
    EXPECT_NE(tree.SendMessage(platform::TVM_GETEXTENDEDSTYLE) & platform::TVS_EX_DOUBLEBUFFER, 0);
    CRect client, rect;
    pane.GetClientRect(&client);
    tree.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), client.Width());
    EXPECT_EQ(rect.Height(), client.Height());

    pane.OnPaneActivate();
    ASSERT_EQ(pane.notices.size(), 1u);
    EXPECT_EQ(pane.notices[0].code, 1001u);
    EXPECT_EQ(pane.notices[0].hwndFrom, tree.GetSafeHwnd());
    EXPECT_EQ(pane.notices[0].idFrom, 4321u);

    // A notification the pane does not take itself goes on to the frame and so to the module.
    module->notices.clear();
    platform::ui::NMHDR click{tree.GetSafeHwnd(), 4321, static_cast<unsigned>(platform::NM_RCLICK)};
    pane.SendMessage(platform::WM_NOTIFY, 4321, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(module->notices, (std::vector<std::pair<unsigned, unsigned>>{
                                   {4321u, static_cast<unsigned>(platform::NM_RCLICK) & 0xFFFF}}));

    CImageList state;
    ASSERT_TRUE(state.Create(13, 13, platform::ui::ILC_COLOR32, 7, 0));
    pane.SetImageList(nullptr, &state, 5, 6);
    EXPECT_EQ(tree.OpenFolderIndex(), 5);
    EXPECT_EQ(tree.CloseFolderIndex(), 6);
    EXPECT_EQ(tree.GetImageList(2), &state);

    layer rivers(L"Rivers"), roads(L"Roads"), towns(L"Towns");
    const CORVATreeItem top = tree.GetRootItem().InsertFolder(L"Layers", nullptr);
    top.InsertItem(&rivers);
    top.InsertItem(&roads);
    top.InsertItem(&towns);
    tree.Expand(top.TreeItem(), platform::TVE_EXPAND);
    tree.SetCheck(top.GetChild().TreeItem(), true);
    tree.SelectItem(top.GetChild().GetNextSibling().TreeItem());
    pump();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "TreePaneTest.Frame"));
}
} // namespace
} // namespace ORVA::shell_tests
