// The object pane and the attribute dialog of a placemark on the native backend under Xvfb: the
// frame with the standard module compiled in, a KML document and a shapefile loaded into the pane,
// and the dialog of a point placemark with its icon, each written as a screenshot. Skipped when no
// display answers.
#include "wx_test_support.h"

#include "frame_fixture.h"
#include "native_dialog_run.h"
#include "shapefile_writer.h"
#include "std_kml_dialogs.h"
#include "std_module.h"
#include "std_object_tree.h"

#include <orva/ui/frame_wnd.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/kml/kml_document.h>

#include <filesystem>

namespace ORVA::shell_tests
{
namespace
{
namespace fs = std::filesystem;
using wx_test::backend;

// The test finds its placemark by position, not by name: the first feature of the Document must be
// the Folder, and the first feature of the Folder must be "Top", which has the description and the
// point the dialog needs.
const char *kX11Kml = "<?xml version='1.0' encoding='UTF-8'?>"
                      "<kml xmlns='http://www.opengis.net/kml/2.2'><Document><name>Walks</name>"
                      "<Folder><name>Hills</name><open>1</open>"
                      "<Placemark><name>Top</name><description>The top of the hill</description>"
                      "<Point><coordinates>135.5,35.5,0</coordinates></Point></Placemark>"
                      "<Placemark><name>Foot</name><Point><coordinates>135.6,35.4,0</coordinates></Point></Placemark>"
                      "</Folder></Document></kml>";

// Holds what a frame needs to start: texts, resources, menu and settings configurations, and a
// scratch folder for the data files.
class StdObjectPaneX11 : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        // A skip in the base SetUp only returns from that function, so a null table has to end
        // this one too.
        if (table == nullptr)
            return;
        load_view_texts();
        ASSERT_TRUE(std_resource_mgr().initialize(nullptr));
        ASSERT_TRUE(load(menu_config, "x11-std-menu.xml", frame_menu_config(), L"configuration"));
        ASSERT_TRUE(load(settings, "x11-std-settings.xml", "<configuration><settings/></configuration>",
                         L"configuration"));
        // The process id keeps test processes running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("std_object_x11_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The application holds a bare pointer to the frame, so it is cleared before the frame is
        // destroyed, and the frame goes before the base class tears down.
        app.m_pMainWnd = nullptr;
        frame.reset();
        native_test::TearDown();
        fs::remove_all(folder);
    }
    std::string at(const std::string &name) const { return (folder / name).string(); }
    // Widens byte by byte, which is exact for ASCII paths only.
    pathname path(const std::string &name) const
    {
        const std::string text = at(name);
        return pathname(std::wstring(text.begin(), text.end()).c_str());
    }

    fs::path folder;
    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config, global, settings;
    // Declared last, so it is destroyed before the manager and configurations it was loaded with.
    std::unique_ptr<CORVAFrameWnd> frame;
};

TEST_F(StdObjectPaneX11, ThePaneWithAKmlDocumentAndAShapefileAndTheAttributeDialog)
{
    // The module is registered and loaded before the frame is built; the test keeps the bare
    // pointer to reach the shape manager later.
    auto *module = new CStdModule(mgr);
    mgr.add_module(module);
    module->OnLoadModule();
    ASSERT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
    app.m_pMainWnd = frame.get();
    frame->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
    CStdShapeMgr &manager = *module->shape_manager;
    ASSERT_TRUE(manager.pane().IsWindow());

    shp_test::write(at("walks.kml"), kX11Kml);
    // Two point records, paired by order with the two attribute rows below: (135, 35) is "one" and
    // (136, 36) is "two".
    const shp_test::file_set set =
        shp_test::build({shp_test::record{1, {}, {{135, 35, 0}}}, shp_test::record{1, {}, {{136, 36, 0}}}}, 1);
    shp_test::write(at("points.shp"), set.shp);
    shp_test::write(at("points.shx"), set.shx);
    shp_test::write(at("points.dbf"), shp_test::dbf({{"NAME", 'C', 8}}, {{"one"}, {"two"}}));
    // A geographic system in degrees (0.01745 is pi/180), so the point coordinates read as
    // longitude and latitude, close to the KML points.
    shp_test::write(at("points.prj"), "GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,"
                                      "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
    const CStdShapeMgr::KmlPtr kml = manager.LoadKml(path("walks.kml"), true);
    ASSERT_NE(kml, nullptr);
    ASSERT_NE(manager.LoadShape(path("points.shp"), true), nullptr);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(manager.tree().m_hWnd); }));
    // Follows one chain of children down from the KML root, expanding each item until there is no
    // child; siblings along the way are not expanded.
    for (CORVATreeItem item = manager.pane().kml_root; item; item = item.GetChild())
        manager.tree().Expand(item.m_hTreeItem, platform::TVE_EXPAND);
    settle(400);
    auto *display = static_cast<Display *>(backend()->native_display());
    // Reads the root window, so the picture holds whatever is on the display within 1024 by 768,
    // not just the frame.
    const wx_test::x_picture screen = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    ASSERT_FALSE(screen.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(screen, "StdObjectPaneX11.PaneWithKmlAndShapefile"));

    // The attribute dialog of the point placemark "Top", as the edit command fills it.
    auto *hills = dynamic_cast<KML::Container *>(kml->feature().get())->features.front().get();
    auto *top = dynamic_cast<KML::Placemark *>(dynamic_cast<KML::Container *>(hills)->features.front().get());
    ASSERT_NE(top, nullptr);
    // The dialog is filled by hand from the placemark, so the edit command itself is not run.
    CKmlAttributeDialog dialog(kml, pathname());
    dialog.name = top->name;
    dialog.description = top->description;
    dialog.files = {L"/data/walks/top.jpg"};
    // Hotspot and icon reference come from the document by way of the placemark's geometry; the
    // label colour is a fixed value.
    KML::KmlIconAttributes attributes;
    kml->get_icon_attributes(top->geometry.get(), attributes);
    dialog.hotspot = attributes.hotspot;
    dialog.icon_href = attributes.href;
    dialog.label_color = {255, 230, 120, 255};
    bool shown = false;
    // DoModal blocks, so the script that works the dialog is set beforehand. SWP_NOSIZE makes the
    // two zeros ignored: the dialog moves to (320, 80) and keeps its size.
    table->set_modal_script({[&](platform::HWND dlg) {
        ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 320, 80, 0, 0,
                                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER);
        const wx_test::x_picture shot = dialog_test::shot_when_shown(*table, dlg, dialog_test::painted);
        shown = !shot.pixels.empty();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(wx_test::write_png(shot, "StdObjectPaneX11.AttributeDialogOfAPlacemark"));
        // Cancel ends the modal loop; without it DoModal would not return to the test.
        dialog_test::click_until_closed(*table, table->child_by_id(dlg, platform::IDCANCEL), dlg);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // Still false if the script never ran, so this also proves that the dialog was reached.
    EXPECT_TRUE(shown);
}
} // namespace
} // namespace ORVA::shell_tests
