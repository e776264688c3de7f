// A project module beside the UI manager: the tree's state images and the project's property
// control are the UI manager's, and selecting a node shows its item in the property pane.
#include "view_fixture.h"

#include <orva/ui/property_ctrl.h>
#include <orva/ui/ui_manager.h>

#include "../project_test_module.h"
#include "../tree_picture.h"

namespace ORVA::shell_tests
{
namespace
{
class ProjectPaneTest : public ViewFrameTest
{
protected:
    void SetUp() override
    {
        ViewFrameTest::SetUp();
        ui = new CORVAUIManagerImpl(mgr);
        mgr.add_ui_manager(ui, ui);
        ui->OnLoadModule();
        module = new project_test::project_module(mgr);
        mgr.add_module(module);
        module->OnLoadModule();
    }
    CORVAUIManagerImpl *ui = nullptr;
    project_test::project_module *module = nullptr;
};

TEST_F(ProjectPaneTest, TheTreeAndThePropertyPaneAreTheUIManagers)
{
    ASSERT_TRUE(open_view());
    ASSERT_NE(module->ActiveProject(), nullptr);
    EXPECT_EQ(module->project()->PropCtrl(), &ui->property_ctrl());
    EXPECT_EQ(module->Tree().GetImageList(2 /* state images */), &ui->small_images());
    project_test::test_layer *layer = module->project()->add_layer(L"Rivers");
    module->project()->RefreshTree();
    const CORVATreeItem node = module->project()->FindNode(layer);
    ASSERT_TRUE(node);
    module->Tree().SelectItem(node.m_hTreeItem);
    module->DisplayProperty();
    EXPECT_EQ(ui->property_ctrl().shown_item(), layer);
    pump();
    {
        // The renderer and the core's tree paint nothing here: stand-ins show where they are.
        platform::ui::CDC dc;
        CRect client;
        host->GetClientRect(&client);
        ASSERT_TRUE(dc.CreateWindowDC(host->m_hWnd));
        dc.FillSolidRect(&client, platform::ui::RGB(54, 92, 128));
        platform::ui::CDC tree_dc;
        module->Tree().GetClientRect(&client);
        ASSERT_TRUE(tree_dc.CreateWindowDC(module->Tree().m_hWnd));
        tree_dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
        tree_picture::draw_tree(tree_dc, module->Tree(), client.Width(), client.Height());
        platform::ui::GdiFlush();
    }
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "ProjectPaneTest.FrameWithProjectAndPropertyPanes"));
    // Nothing selected: nothing shown.
    module->Tree().SelectItem(nullptr);
    module->DisplayProperty();
    EXPECT_EQ(ui->property_ctrl().shown_item(), nullptr);
}
} // namespace
} // namespace ORVA::shell_tests
