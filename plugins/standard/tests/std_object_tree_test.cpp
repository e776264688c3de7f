// The object tree manager of the standard plug-in in the main frame over a recording view, with
// the plug-in's code compiled in: loading, replacing and dropping files, balloon links through the
// "StdNotify" message, saving and the save questions, the object pane's roots, check boxes,
// selection and menus, the mark editing and the mark dialogs.
#include "view_fixture.h"

#include "dialog_picture.h"
#include "http_test_server.h"
#include "recording_shape_sink.h"
#include "shapefile_writer.h"
#include "std_kml_dialogs.h"
#include "std_module.h"
#include "std_object_tree.h"
#include "std_settings.h"
#include "tree_picture.h"

#include <orva/path_conf.h>
#include <orva/ui/cursors.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/menu.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/ui_manager.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/controls.h>
#include <platform/ui/cursors.h>
#include <platform/ui/menus.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace ORVA::shell_tests
{
namespace
{
namespace fs = std::filesystem;

// Each byte becomes one wide character, so the result is right for ASCII text alone; a UTF-8
// letter of two bytes would come out as two characters. The tests pass it paths in the temporary
// folder, addresses and similar plain text.
std::wstring wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

// The answers of the message boxes, in turn (then IDOK), and their texts.
struct box_script
{
    // Consumed from the front, one per box. A test sets the whole script anew, as in boxes() =
    // {{IDYES}, {}}, which also empties the recorded texts, so later counts of texts start from
    // zero.
    std::vector<int> answers;
    std::vector<std::wstring> texts;
};
box_script &boxes()
{
    // One script serves the whole process, because the handler is a plain function and can't
    // capture a test's state. SetUp clears it, so that neither answers nor texts leak from one
    // test into the next.
    static box_script script;
    return script;
}
// The text is recorded before an answer is chosen, so an unscripted box still shows up in the
// texts. It then gets IDOK, which is neither IDYES nor IDCANCEL: a test that needs a yes or a
// cancel has to script it.
int scripted_box(const wchar_t *text, unsigned)
{
    boxes().texts.push_back(text);
    if (boxes().answers.empty())
        return platform::IDOK;
    const int answer = boxes().answers.front();
    boxes().answers.erase(boxes().answers.begin());
    return answer;
}

// Several tests depend on these details: Hills has no open element, so it loads closed; Top has a
// description and Foot has none; and the coordinates stand as longitude, latitude, altitude.
// MapToolTest places its map so that Top, at 35.5 north and 135.5 east, falls on a fixed window
// point.
const char *kKmlText =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<kml xmlns='http://www.opengis.net/kml/2.2'><Document><name>Walks</name>"
    "<Folder><name>Hills</name>"
    "<Placemark><name>Top</name><description>The top</description>"
    "<Point><coordinates>135.5,35.5,0</coordinates></Point></Placemark>"
    "<Placemark><name>Foot</name><Point><coordinates>135.6,35.4,0</coordinates></Point></Placemark>"
    "</Folder></Document></kml>";

// A geographic system in degrees, which makes the points of write_shape plain longitudes and
// latitudes. Its presence beside the shapefile is what spares a test the modal coordinate
// question.
const char *kGeographicPrj = "GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,"
                             "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// The renderer hands the tools' registered messages (the end of a controller) to the handler
// manager; the recording view has no window of its own, so the host does it here.
class routing_host : public recorded_host
{
public:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        // Registered window messages have numbers from 0xC000 up, so ordinary messages skip the
        // handler manager here. A registered message that it leaves unhandled still falls through
        // to the recording host.
        if (message >= 0xC000)
        {
            bool handled = false;
            const LRESULT result = handler_mgr()->wndproc(message, wparam, lparam, handled);
            if (handled)
                return result;
        }
        return recorded_host::WindowProc(message, wparam, lparam);
    }
};

class ObjectTreeTest : public ViewFrameTest
{
protected:
    // The order matters: the base fixture provides the manager, the resources come before the
    // modules, the box handler is in place before a module could ask something, and the host
    // factory is set before open. The object tree manager is fetched last, once open has
    // succeeded.
    void SetUp() override
    {
        ViewFrameTest::SetUp();
        folder =
            fs::temp_directory_path() / ("std_object_tree_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left a folder of the same name, and old files in it
        // would spoil the checks for files that must not exist.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(std_resource_mgr().initialize(nullptr));
        boxes() = {};
        m_previous_boxes = set_message_box_handler(&scripted_box);
        // The fixture keeps plain pointers to the user-interface manager and the module and
        // deletes neither of them itself; both are registered with the manager right after they
        // are made.
        ui = new CORVAUIManagerImpl(mgr);
        mgr.add_ui_manager(ui, ui);
        ui->OnLoadModule();
        module = new CStdModule(mgr);
        mgr.add_module(module);
        module->OnLoadModule();
        host_factory = [this]
        {
            // The plain pointer is taken before the unique_ptr is returned, because afterwards the
            // fixture has no owner to ask. It is usable only while the receiver of the host keeps
            // it.
            auto made = std::make_unique<routing_host>();
            host = made.get();
            return made;
        };
        ASSERT_TRUE(open({}, true));
        ASSERT_NE(module->shape_manager, nullptr);
        manager = module->shape_manager.get();
        ASSERT_TRUE(manager->pane().IsWindow());
    }
    void TearDown() override
    {
        // The earlier box handler goes back before the base teardown, so a box shown during that
        // teardown doesn't consume or extend the test's script.
        set_message_box_handler(m_previous_boxes);
        // The menu answer set by the right-click test captures that test's local variables by
        // reference. It has to be removed here, since the test may also have left early through a
        // failed assertion.
        platform::ui::set_popup_menu_answer(nullptr);
        ViewFrameTest::TearDown();
        // The folder goes after the base teardown, so the files stay in place while the frame and
        // the modules are being taken down.
        fs::remove_all(folder);
    }
    std::string at(const std::string &name) const { return (folder / name).string(); }
    pathname path(const std::string &name) const { return pathname(wide(at(name)).c_str()); }
    void write(const std::string &name, const std::string &bytes) const { shp_test::write(at(name), bytes); }
    void write_kml(const std::string &name, const char *text = kKmlText) const { write(name, text); }
    // A shapefile of two points with its projection file (so no coordinate question is asked).
    void write_shape(const std::string &base, bool with_prj = true) const
    {
        // Two point records in X, Y order: longitude 135, latitude 35, and longitude 136, latitude
        // 36. The table written below has one row per record in the same order, so the first point
        // is "one" and the second "two".
        const shp_test::file_set set = shp_test::build(
            {shp_test::record{1, {}, {{135, 35, 0}}}, shp_test::record{1, {}, {{136, 36, 0}}}}, 1);
        write(base + ".shp", set.shp);
        write(base + ".shx", set.shx);
        write(base + ".dbf", shp_test::dbf({{"NAME", 'C', 8}}, {{"one"}, {"two"}}));
        // A legend by the name field, so that the tree shows its entries.
        write(base + ".atr",
              "[DefaultAttributes]\r\nparticularAttributeName=NAME\r\n[NAME]\r\ncount=2\r\n"
              "value0=one\r\npointColor0=220,40,40,255\r\nvalue1=two\r\npointColor1=40,80,220,255\r\n");
        if (with_prj)
            write(base + ".prj", kGeographicPrj);
    }
    // The lookup result is used without a check, so the name must be a command that the module has
    // registered.
    unsigned id(const wchar_t *name) const { return mgr.FindCommandInfo(module, name)->id; }
    // The command goes straight to the module without a look at its update state; tests that care
    // about enabling ask update separately. The result tells whether the module took the command,
    // not whether it changed something: a move on a point without a coordinate also returns true.
    bool run(const wchar_t *name) { return module->OnCmdMsg(id(name), CN_COMMAND, nullptr, nullptr); }
    CCmdUI::state update(const wchar_t *name)
    {
        CCmdUI state;
        state.m_nID = id(name);
        state.DoUpdate(module, true);
        return state.m_state;
    }
    CObjectTreeCtrl &tree() { return manager->tree(); }
    // Counts direct children and doesn't descend, so a loaded document counts as one under the KML
    // root, however many folders and marks it holds.
    int children(const CORVATreeItem &item)
    {
        int count = 0;
        for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
            ++count;
        return count;
    }
    // The item is found by the object's address, not by its text, so two documents with equal
    // names stay apart. An object without an item gives an item that tests false, which the
    // deletion test relies on.
    CORVATreeItem item_of(const CORVAPropertyItemImpl *object)
    {
        return tree().GetRootItem().FindItem(object);
    }
    // Depth first, with the starting feature itself tested before its children, and the first
    // match wins. Looking for "Foot" from the document passes Walks, Hills and Top before it gets
    // there. A null start gives null, so the call can be chained to an empty document.
    KML::Feature *find(KML::Feature *from, const wchar_t *name)
    {
        if (from == nullptr)
            return nullptr;
        if (from->name == name)
            return from;
        if (auto *container = dynamic_cast<KML::Container *>(from))
            for (const auto &child : container->features)
                if (KML::Feature *found = find(child.get(), name))
                    return found;
        return nullptr;
    }
    // Sends the tree's notification to its pane as the tree does.
    LRESULT notify(unsigned code, HTREEITEM item = nullptr, bool check = false)
    {
        // One record type serves all codes. For a selection change or a right click the item stays
        // null and the check false, so the pane has to work from the tree's selection or the
        // cursor instead. The return value is the pane's own answer to the notification.
        NMORVATREECHECK record;
        record.hdr.hwndFrom = tree().m_hWnd;
        record.hdr.idFrom = CStdModule::object_tree_ctrl_id;
        record.hdr.code = code;
        record.item = item;
        record.check = check;
        return manager->pane().SendMessage(platform::WM_NOTIFY, record.hdr.idFrom,
                                           reinterpret_cast<LPARAM>(&record));
    }
    void paint_pane(const std::string &name)
    {
        pump();
        platform::ui::CDC dc;
        CRect client;
        host->GetClientRect(&client);
        ASSERT_TRUE(dc.CreateWindowDC(host->m_hWnd));
        dc.FillSolidRect(&client, platform::ui::RGB(54, 92, 128));
        platform::ui::CDC tree_dc;
        tree().GetClientRect(&client);
        ASSERT_TRUE(tree_dc.CreateWindowDC(tree().m_hWnd));
        tree_dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
        tree_picture::draw_tree(tree_dc, tree(), client.Width(), client.Height());
        platform::ui::GdiFlush();
        // The check covers only that the picture could be written; its content is meant for the
        // eye and isn't compared.
        EXPECT_TRUE(write_window_png(table, frame->m_hWnd, name));
    }

    // Named after the process and the test, so parallel test processes and successive tests don't
    // see each other's files.
    fs::path folder;
    CORVAUIManagerImpl *ui = nullptr;
    CStdModule *module = nullptr;
    // Borrowed from the module's shape_manager, so it is valid no longer than the module.
    CStdShapeMgr *manager = nullptr;

private:
    // The handler in force before SetUp, kept so that TearDown can put it back.
    message_box_handler m_previous_boxes = nullptr;
};

TEST_F(ObjectTreeTest, ThreeRootsWithoutCheckBoxesAndTheRegistrations)
{
    const CObjectPane &pane = manager->pane();
    EXPECT_EQ(tree().GetItemText(pane.kml_root.m_hTreeItem), L"KML");
    EXPECT_EQ(tree().GetItemText(pane.shp_root.m_hTreeItem), L"Shapes");
    EXPECT_EQ(tree().GetItemText(pane.lp_root.m_hTreeItem), L"Point data");
    // State image 0 means that an item has no state image, and so no check box. With nothing
    // loaded the roots have nothing to show or hide.
    for (const CORVATreeItem *root : {&pane.kml_root, &pane.shp_root, &pane.lp_root})
        EXPECT_EQ(tree().GetItemState(root->m_hTreeItem, platform::TVIS_STATEIMAGEMASK), 0u);
    EXPECT_EQ(ui->shape_manager(), static_cast<IORVAShapeManager *>(manager));
    EXPECT_NE(manager->notify_msg, 0u);
    EXPECT_GE(manager->notify_msg, 0xC000u);
    EXPECT_EQ(CObjectTreeCtrl::icon_indices().entry(1), 29);
    EXPECT_EQ(CObjectTreeCtrl::icon_indices().entry(4), 23);
    EXPECT_EQ(CObjectTreeCtrl::icon_indices().entry(10), 37);
    // With no document in the list there is nothing to save or remove, while loading stays
    // possible.
    EXPECT_FALSE(update(L"kmlSave").enabled);
    EXPECT_FALSE(update(L"kmlDeleteAll").enabled);
    EXPECT_TRUE(update(L"kmlLoad").enabled);
}

TEST_F(ObjectTreeTest, LoadingAFileAgainReplacesItAndFileTagsAreExact)
{
    write_kml("walks.kml");
    ASSERT_NE(manager->LoadKml(path("walks.kml"), true), nullptr);
    ASSERT_NE(manager->LoadKml(path("walks.kml"), true), nullptr);
    // The second load of the same path took the place of the first, in the list as well as in the
    // tree; a plain append would give 2 in both.
    EXPECT_EQ(manager->kml_list.size(), 1u);
    EXPECT_EQ(children(manager->pane().kml_root), 1);
    // Loading alone counts as a change here: the documents were not edited, yet the manager
    // reports itself modified until RemoveAll.
    EXPECT_TRUE(manager->IsModified());
    // The tag is compared with its case: "kml" is refused and "KML" accepted for the very same
    // file. The accepted load replaces the document again, so the list stays at one.
    EXPECT_FALSE(manager->LoadFile(wide(at("walks.kml")).c_str(), L"kml"));
    EXPECT_TRUE(manager->LoadFile(wide(at("walks.kml")).c_str(), L"KML"));
    EXPECT_EQ(manager->kml_list.size(), 1u);
    // RemoveAll works without a question even though the manager is modified, which the empty list
    // of box texts at the end confirms. Asking is left to the command that removes the documents.
    manager->RemoveAll();
    EXPECT_FALSE(manager->IsModified());
    EXPECT_TRUE(manager->kml_list.empty());
    EXPECT_EQ(children(manager->pane().kml_root), 0);
    EXPECT_TRUE(boxes().texts.empty());
}

TEST_F(ObjectTreeTest, DroppedFilesAreTakenByTheirLastFourCharacters)
{
    write_kml("a.KML");
    write_shape("b");
    // The last two names are the ones to be left over: an unknown ending, and ".kml", whose four
    // characters are the whole text and leave no file name before them. The capital "KML" must be
    // taken like the small one.
    std::vector<CStringW> files{CStringW(wide(at("a.KML")).c_str()), CStringW(wide(at("b.shp")).c_str()),
                                CStringW(wide(at("c.txt")).c_str()), L".kml"};
    // The recorder is emptied right before the drop, so the calls counted below come from the drop
    // and not from opening the view.
    recorded->clear_calls();
    EXPECT_TRUE(module->OnDropFiles(files));
    // One move of the view, to the document (a document wins over a shapefile).
    const std::vector<std::string> moved =
        recorded->texts({"look_at_range", "look_at_point", "set_camera_location"});
    ASSERT_EQ(moved.size(), 1u);
    recorded->clear_calls();
    // The document's own lookat is played into the emptied recorder and compared with what the
    // drop recorded. Equal texts show that the one move went to the document; the points of the
    // shapefile would give another target.
    manager->kml_list.front()->lookat(recorded, true);
    EXPECT_EQ(recorded->texts({"look_at_range", "look_at_point", "set_camera_location"}), moved);
    // Taken names are removed from the caller's vector and the others keep their order, so a later
    // receiver can still deal with them.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], CStringW(wide(at("c.txt")).c_str()));
    EXPECT_EQ(files[1], L".kml");
    EXPECT_EQ(manager->kml_list.size(), 1u);
    EXPECT_EQ(manager->shape_list.size(), 1u);
    EXPECT_EQ(children(manager->pane().shp_root), 1);

    // A failing document with a good shapefile: one message, the shapefile loads.
    boxes() = {};
    // The elements are not closed, so the XML reader must fail. The name is still taken from the
    // list, because the ending decides that and not the success of the load.
    write("x.kml", "<kml><Document>");
    write_shape("y");
    std::vector<CStringW> more{CStringW(wide(at("x.kml")).c_str()), CStringW(wide(at("y.shp")).c_str())};
    recorded->clear_calls();
    EXPECT_TRUE(module->OnDropFiles(more));
    const std::vector<std::string> moved_to_shape =
        recorded->texts({"look_at_range", "look_at_point", "set_camera_location"});
    // The document wins only if it loaded. Here it failed, so the single move goes to the
    // shapefile, checked in the same way through the lookat of the shape added last.
    ASSERT_EQ(moved_to_shape.size(), 1u);
    recorded->clear_calls();
    manager->shape_list.back()->lookat(recorded, true);
    EXPECT_EQ(recorded->texts({"look_at_range", "look_at_point", "set_camera_location"}), moved_to_shape);
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(boxes().texts.size(), 1u);
    EXPECT_EQ(manager->shape_list.size(), 2u);
    EXPECT_EQ(manager->kml_list.size(), 1u);
}

TEST_F(ObjectTreeTest, BalloonLinksAreQueuedAndLoadWhenStdNotifyArrives)
{
    write_kml("other.kml");
    write_shape("a b");
    // A refused link gives false, so the caller can treat it as an ordinary page: a null link, a
    // page name, and a web page whose fragment must not hide its ending.
    EXPECT_FALSE(manager->OpenLinkedFile(nullptr));
    EXPECT_FALSE(manager->OpenLinkedFile(L"page.html"));
    EXPECT_FALSE(manager->OpenLinkedFile(L"https://example.org/page.html#top"));
    // True means queued, not loaded. The part after "#" is split from the path and kept as the
    // second member of the pending pair, so "other.kml#place" waits as the file and "place".
    EXPECT_TRUE(manager->OpenLinkedFile((wide(at("other.kml")) + L"#place").c_str()));
    // The attached-file link of a balloon: "file://" + the path, percent-encoded by the browser.
    std::wstring link = L"file://" + wide(at("a b.shp"));
    // One replacement is enough, as the space in the file name is meant to be the only one in the
    // path. Without the decoding of "%20" the file would not be found.
    link.replace(link.find(L' '), 1, L"%20");
    EXPECT_TRUE(manager->OpenLinkedFile(link.c_str()));
    ASSERT_EQ(manager->pending_links.size(), 2u);
    EXPECT_EQ(manager->pending_links.front().second, L"place");
    EXPECT_TRUE(manager->kml_list.empty()) << "nothing loads before the message is delivered";
    recorded->clear_calls();
    // Delivers the posted notify message. Loading waits for it, so the document list is still
    // empty before this call, and the message works through both queued links in one go.
    pump();
    EXPECT_TRUE(manager->pending_links.empty());
    // Unlike a drop, which moves the view once for all its files, links move it once per file,
    // giving two moves for two links.
    EXPECT_EQ(recorded->texts({"look_at_range", "look_at_point", "set_camera_location"}).size(), 2u)
        << "the view moves to each linked file";
    EXPECT_EQ(manager->kml_list.size(), 1u);
    ASSERT_EQ(manager->shape_list.size(), 1u);
    EXPECT_TRUE(boxes().texts.empty());
}

TEST_F(ObjectTreeTest, AWebIconThatArrivesLaterIsDrawnWhenStdNotifyArrives)
{
    // The icon's host answers late: the document is on the globe at once with the default pin,
    // and the arrival comes back to the user-interface thread as the notify message, which draws
    // the document again with its icon.
    http_test::clear_proxies();
    // The cache is placed inside the test's own folder before the first request. A copy of the
    // icon left from another run could otherwise answer at once, and nothing would arrive late.
    const std::string cache = at("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    http_test::server server;
    ASSERT_TRUE(server.ok());
    const std::string icon = shp_test::read(std::string(ORVA_STD_TEST_PNG));
    ASSERT_FALSE(icon.empty());
    server.set("/late.png", http_test::route{200, {}, icon, 300});
    // Two placemarks on purpose: the first names the web icon, and the second has no style and so
    // shows the default pin. The second is the reference that the first is compared with after the
    // redraw.
    write_kml("late.kml",
              ("<kml><Document>"
               "<Placemark><Style><IconStyle><Icon><href>" +
               server.url("/late.png") +
               "</href></Icon></IconStyle></Style><Point><coordinates>1,1</coordinates></Point></Placemark>"
               "<Placemark><Point><coordinates>2,2</coordinates></Point></Placemark>"
               "</Document></kml>")
                  .c_str());
    const CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("late.kml"), true);
    ASSERT_NE(kml, nullptr);
    // The document owns the sink after the move, and the reference stays good because kml is held
    // to the end of the test. The sink is set after the load, so the first drawing with the
    // default pin isn't counted in it.
    auto owned = std::make_unique<ui_test::recording_shape_sink>();
    const ui_test::recording_shape_sink &sink = *owned;
    kml->set_shape_sink(std::move(owned));
    const auto bytes = [](const image_buffer &image)
    { return std::string(image.buffer().cdata(), image.buffer().size()); };
    // Only the message draws into the new sink; the first placemark then differs from the default pin.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Two icons in the sink mean that the document was drawn once more, one icon per placemark.
    // The pump has to run inside the loop, since the arrival takes effect only when the message is
    // delivered on this thread.
    while (sink.icons.size() != 2 && std::chrono::steady_clock::now() < give_up)
    {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sink.icons.size(), 2u) << "drawn again after the arrival";
    EXPECT_NE(bytes(sink.icons[0].image), bytes(sink.icons[1].image));
    EXPECT_EQ(server.count("/late.png"), 1);
    // Taking the arrivals also resets them, so false here shows that the message handler had
    // already collected this one and a further message would not draw again.
    EXPECT_FALSE(kml->take_arrived_icons()) << "the message took the arrival";
}

TEST_F(ObjectTreeTest, FileUrlsBecomePathsKeepingPlusSigns)
{
    // The cases fix these rules: the scheme is matched without regard to case; percent pairs are
    // decoded as UTF-8, so %e3%81%82 is the single character U+3042; "+" is not a space; a "%"
    // without two hex digits after it stays; and text that isn't a file URL comes back unchanged,
    // with its "%20" kept.
    const struct
    {
        const wchar_t *in, *out;
    } cases[] = {
        {L"file:///tmp/a%20b.shp", L"/tmp/a b.shp"},          {L"file:///tmp/a+b.shp", L"/tmp/a+b.shp"},
        {L"FILE:///tmp/%e3%81%82.kml", L"/tmp/\u3042.kml"},   {L"file:///tmp/100%", L"/tmp/100%"},
        {L"http://host/a%20b.kml", L"http://host/a%20b.kml"}, {L"/plain/path.kmz", L"/plain/path.kmz"}};
    for (const auto &c : cases)
        EXPECT_EQ(std_file_url_to_path(c.in), c.out) << c.in;
}

TEST_F(ObjectTreeTest, NewDocumentsSavesAndTheSaveQuestions)
{
    // No answer is pushed, so the save dialog further down ends as cancelled. The object still
    // records the run, which lets the test look at the proposed file name.
    platform::ui::scripted_dialogs dialogs;
    ASSERT_TRUE(run(L"kmlNew"));
    ASSERT_TRUE(run(L"kmlNew"));
    ASSERT_TRUE(run(L"kmlNew"));
    ASSERT_EQ(manager->kml_list.size(), 3u);
    // The first name carries no number and the count starts at (2), so three new documents end at
    // (3). New documents go to the back of the list.
    auto it = manager->kml_list.begin();
    EXPECT_EQ((*it++)->root_name(), L"New object");
    EXPECT_EQ((*it++)->root_name(), L"New object(2)");
    EXPECT_EQ((*it)->root_name(), L"New object(3)");
    // The last new document is selected; saving a document without a path asks for one.
    EXPECT_TRUE(update(L"kmlSave").enabled);
    ASSERT_TRUE(run(L"kmlSave"));
    ASSERT_EQ(dialogs.file_runs().size(), 1u);
    // The dialog proposes no name for a document without a path; its cancel saves nothing.
    EXPECT_TRUE(dialogs.file_runs()[0].file_name.empty());
    EXPECT_TRUE(manager->kml_list.back()->filename().empty());
    write_kml("walks.kml");
    ASSERT_NE(manager->LoadKml(path("walks.kml"), true), nullptr);
    // Two modified documents; Cancel on the first stops at once.
    for (const auto &kml : manager->kml_list)
        kml->modify(false);
    // One modified document at each end of the list: the front one has no path, the back one came
    // from a file. Only these two can raise a question.
    manager->kml_list.front()->modify(true);
    manager->kml_list.back()->modify(true);
    // A single answer is scripted. If the manager went on to the second document after the cancel,
    // that box would be recorded too and the count of texts would be 2.
    boxes() = {{platform::IDCANCEL}, {}};
    EXPECT_FALSE(manager->QueryClose());
    EXPECT_EQ(boxes().texts.size(), 1u);
    boxes() = {{platform::IDCANCEL}, {}};
    // Closing the program goes through the module and must give the same refusal as the manager's
    // own QueryClose.
    EXPECT_FALSE(module->OnQueryTerminate());
    // Removing all documents asks only whether to remove them.
    boxes() = {{platform::IDYES}, {}};
    // Both documents are still modified, yet only the question about removing is asked. The
    // comparison with a vector of one text would fail if a save question came as well.
    ASSERT_TRUE(run(L"kmlDeleteAll"));
    EXPECT_EQ(boxes().texts, std::vector<std::wstring>{L"Do you want to remove all KML objects?"});
    EXPECT_TRUE(manager->kml_list.empty());
}

TEST_F(ObjectTreeTest, ADocumentReadFromTheWebIsSavedAsANewFile)
{
    http_test::clear_proxies();
    const std::string cache = at("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    http_test::server server;
    ASSERT_TRUE(server.ok());
    server.set("/walks.kml", http_test::route{200, {}, kKmlText});
    const std::string address = server.url("/walks.kml");
    // The address travels as a pathname and is kept as the document's file name. Saving must
    // therefore tell an address from a file, or it would try to write to the address.
    const CStdShapeMgr::KmlPtr kml = manager->LoadKml(pathname(wide(address).c_str()), true);
    ASSERT_NE(kml, nullptr) << (boxes().texts.empty() ? std::wstring() : boxes().texts[0]);
    EXPECT_EQ(std::wstring(kml->filename().c_str()), wide(address));
    platform::ui::scripted_dialogs dialogs;
    platform::ui::scripted_dialogs::file_attempt attempt;
    attempt.folder = wide(folder.string());
    attempt.typed_name = L"copy.kmz";
    dialogs.push(platform::ui::scripted_dialogs::file_script{{attempt}, false});
    // The save command works on the document of the selected item, so the selection has to be made
    // first.
    tree().SelectItem(item_of(kml->feature().get()).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlSave"));
    ASSERT_EQ(dialogs.file_runs().size(), 1u);
    EXPECT_TRUE(dialogs.file_runs()[0].file_name.empty()) << "no name is proposed for an address";
    EXPECT_TRUE(fs::exists(at("copy.kmz")));
    // After the save the document belongs to the new file, and its address is gone. That is also
    // why the later test step uses "save as" to get a second dialog.
    EXPECT_TRUE(kml->filename() == path("copy.kmz")) << kml->filename().c_str();

    // Save as with a typed ".kml", which the filter list offers beside ".kmz": plain KML is
    // written under that name.
    attempt.typed_name = L"marks-saved.kml";
    dialogs.push(platform::ui::scripted_dialogs::file_script{{attempt}, false});
    ASSERT_TRUE(run(L"kmlSaveAs"));
    ASSERT_EQ(dialogs.file_runs().size(), 2u);
    ASSERT_EQ(dialogs.file_runs()[1].filters.size(), 2u);
    EXPECT_EQ(dialogs.file_runs()[1].filters[1].patterns, L"*.kml");
    // The typed ending decides the format. The name must not get a second ending from the filter
    // that stands first in the list.
    EXPECT_FALSE(fs::exists(at("marks-saved.kml.kmz")));
    ASSERT_TRUE(fs::exists(at("marks-saved.kml")));
    std::ifstream written(at("marks-saved.kml"));
    std::string start(5, '\0');
    // Five bytes are enough to tell the formats apart: plain KML starts with "<?xml", while a .kmz
    // is a zip archive and starts with "PK".
    written.read(start.data(), 5);
    EXPECT_EQ(start, "<?xml");
}

TEST_F(ObjectTreeTest, WithTheManagerSwitchedOffTheModuleLeavesEverythingAlone)
{
    module->settings->enable_shape_manager = false;
    EXPECT_FALSE(run(L"kmlNew"));
    EXPECT_TRUE(manager->kml_list.empty());
    write_kml("a.kml");
    std::vector<CStringW> files{CStringW(wide(at("a.kml")).c_str())};
    // The call reports success but leaves the vector alone, so the file is still there for another
    // receiver.
    EXPECT_TRUE(module->OnDropFiles(files));
    EXPECT_EQ(files.size(), 1u);
    // The document is put into the list by hand, because the commands that would create one are
    // switched off. It is marked as modified so that the closing question would come if the
    // setting were ignored.
    manager->kml_list.push_back(new KML::Kml);
    manager->kml_list.back()->feature() = new KML::Document;
    manager->kml_list.back()->modify(true);
    EXPECT_TRUE(module->OnQueryTerminate());
    EXPECT_TRUE(boxes().texts.empty());
    // Started at true so that the false below proves that the module wrote the answer itself.
    bool handled = true;
    module->OnRegisteredMessage(manager->notify_msg, 0, 0, handled);
    EXPECT_FALSE(handled);
    // Switched on again, the question comes.
    module->settings->enable_shape_manager = true;
    boxes() = {{platform::IDNO}, {}};
    // A "no" lets the program close without saving. The same document that was passed over in
    // silence now raises exactly one question, so it is the setting that made the difference.
    EXPECT_TRUE(module->OnQueryTerminate());
    EXPECT_EQ(boxes().texts.size(), 1u);
    module->OnRegisteredMessage(manager->notify_msg, 0, 0, handled);
    EXPECT_TRUE(handled);
}

TEST_F(ObjectTreeTest, SavedDocumentsReopenWithTheExpandedFoldersOpen)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    ASSERT_NE(kml, nullptr);
    KML::Feature *hills = find(kml->feature().get(), L"Hills");
    ASSERT_NE(hills, nullptr);
    EXPECT_FALSE(hills->open);
    const CORVATreeItem item = item_of(hills);
    ASSERT_TRUE(item);
    // Expanding changes only the tree at this point. The open flag reaches the file because saving
    // through the manager carries the tree's expanded state over to the features, which a direct
    // save of the document could not know.
    tree().Expand(item.m_hTreeItem, platform::TVE_EXPAND);
    kml->modify(true);
    ASSERT_TRUE(manager->SaveKml(kml));
    EXPECT_FALSE(kml->is_modified());
    const std::string saved = shp_test::read(at("walks.kml"));
    EXPECT_NE(saved.find("<open>1</open>"), std::string::npos) << saved;
    // The file is read into a separate document without the manager or the tree, so the flag found
    // there can come only from the file.
    KML::Kml again;
    ASSERT_TRUE(again.load(path("walks.kml"), nullptr));
    KML::Feature *reopened = find(again.feature().get(), L"Hills");
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->open);
}

TEST_F(ObjectTreeTest, ACancelledCoordinateQuestionLoadsNothingAndSaysNothing)
{
    write_shape("bare", false);
    // The script holds one function per expected dialog and has to be set before the load, because
    // the load runs the dialog and doesn't return until it is closed.
    table.set_modal_script(
        {[&](platform::HWND dialog) { table.send(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0); }});
    EXPECT_EQ(manager->LoadShape(path("bare.shp"), true), nullptr);
    EXPECT_TRUE(manager->shape_list.empty());
    EXPECT_TRUE(boxes().texts.empty());
    EXPECT_FALSE(manager->IsModified());
    // The cancel must not leave a projection file behind, or the next load of this set would no
    // longer ask.
    EXPECT_FALSE(fs::exists(at("bare.prj")));
}

// A set whose projection file names a system this program does not know (Web Mercator): the
// question shows that no projection file will be written over it, and a Cancel says which set was
// not opened and why, instead of dropping it without a word. A set without one is still asked for
// silently, its box ticked (the file chosen is written then).
TEST_F(ObjectTreeTest, ACancelledQuestionForAnUnknownProjectionNamesTheSetThatWasNotOpened)
{
    const std::string mercator =
        "PROJCS[\"WGS_84_Pseudo_Mercator\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID["
        "\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
        "0.0174532925199433]],PROJECTION[\"Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER["
        "\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
        "UNIT[\"Meter\",1.0]]";
    write_shape("web", false);
    write("web.prj", mercator);
    write_shape("bare", false);
    // The starting values are ones that the expected outcome can't produce: a check box reports 0,
    // 1 or 2, not -1, and the box of the first set must turn out disabled. If the dialog never
    // opened, the checks below fail.
    struct seen
    {
        int checked = -1;
        bool enabled = true;
    } web, bare;
    // Builds a dialog script that fills one of the two records. The parameter refers to web or
    // bare, which live in the test body and outlast the dialogs, so the returned function may keep
    // using it.
    const auto look = [&](seen &into)
    {
        return [&](platform::HWND dialog)
        {
            const platform::HWND box = table.child_by_id(dialog, 3020);
            // The box is read before the cancel is sent, as the dialog and its controls may be
            // gone afterwards.
            into.checked = static_cast<int>(table.send(box, platform::BM_GETCHECK, 0, 0));
            into.enabled = table.is_enabled(box);
            table.send(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
        };
    };
    table.set_modal_script({look(web)});
    EXPECT_EQ(manager->LoadShape(path("web.shp"), true), nullptr);
    table.set_modal_script({look(bare)});
    EXPECT_EQ(manager->LoadShape(path("bare.shp"), true), nullptr);
    EXPECT_TRUE(manager->shape_list.empty());
    EXPECT_EQ(web.checked, 0) << "a projection file that is there is never written over";
    EXPECT_FALSE(web.enabled);
    EXPECT_EQ(bare.checked, 1);
    // Two cancels, one message. The set without a projection file stays silent, so the count would
    // be 2 if both were named.
    ASSERT_EQ(boxes().texts.size(), 1u) << "only the set with a projection file is named";
    EXPECT_EQ(boxes().texts[0], std::wstring(path("web.shp").c_str()) +
                                    L" was not opened: its projection file " + path("web.prj").c_str() +
                                    L" names a coordinate system this program does not know, and none was "
                                    L"chosen in its place.");
    EXPECT_EQ(shp_test::read(at("web.prj")), mercator) << "the file is left as it was";
}

TEST_F(ObjectTreeTest, CheckBoxesShowAndHideByKind)
{
    write_kml("walks.kml");
    write_shape("points");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    CStdShapeMgr::ShapePtr shape = manager->LoadShape(path("points.shp"), true);
    ASSERT_NE(kml, nullptr);
    ASSERT_NE(shape, nullptr);
    const CObjectPane &pane = manager->pane();
    // The shapefile root hides every shapefile and nothing else.
    notify(ORVA_TVN_CHECKCHANGED, pane.shp_root.m_hTreeItem, false);
    EXPECT_FALSE(shape->IsVisible());
    EXPECT_TRUE(kml->feature()->visibility);
    notify(ORVA_TVN_CHECKCHANGED, pane.shp_root.m_hTreeItem, true);
    EXPECT_TRUE(shape->IsVisible());
    // One placemark: only it, and the document's states follow.
    KML::Feature *top = find(kml->feature().get(), L"Top");
    KML::Feature *foot = find(kml->feature().get(), L"Foot");
    notify(ORVA_TVN_CHECKCHANGED, item_of(top).m_hTreeItem, false);
    EXPECT_FALSE(top->visibility);
    EXPECT_TRUE(foot->visibility);
    // State 1 is the unchecked box and 2 the checked one, as in the standard tree control.
    EXPECT_EQ(tree().GetTreeItemState(item_of(top)), 1);
    // The folder above is mixed now (state 3 of the tri-state boxes).
    const unsigned folder_state =
        tree().GetItemState(item_of(find(kml->feature().get(), L"Hills")).m_hTreeItem,
                            platform::TVIS_STATEIMAGEMASK) >>
        12;
    EXPECT_NE(folder_state, 2u);
    // Selecting the KML root empties the property pane; a placemark fills it.
    tree().SelectItem(item_of(foot).m_hTreeItem);
    // The selection is made on the control and its notification is sent to the pane by hand; the
    // property pane is checked only after both steps.
    notify(platform::TVN_SELCHANGEDW);
    EXPECT_EQ(ui->property_ctrl().shown_item(), foot);
    tree().SelectItem(pane.kml_root.m_hTreeItem);
    notify(platform::TVN_SELCHANGEDW);
    EXPECT_EQ(ui->property_ctrl().shown_item(), nullptr);
    paint_pane("ObjectTreeTest.ObjectPaneWithKmlAndShapefile");
}

TEST_F(ObjectTreeTest, RightClicksChooseTheMenuByTheItem)
{
    write_kml("walks.kml");
    write_shape("points");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    CStdShapeMgr::ShapePtr shape = manager->LoadShape(path("points.shp"), true);
    ASSERT_NE(kml, nullptr);
    ASSERT_NE(shape, nullptr);
    tree().Expand(manager->pane().shp_root.m_hTreeItem, platform::TVE_EXPAND);
    std::vector<std::vector<std::wstring>> menus;
    // Records what the menu would show and returns 0, so nothing is chosen and no command runs.
    // Separators report the id 0 and submenus -1; both are skipped, since they have no command to
    // look up.
    platform::ui::set_popup_menu_answer(
        [&](platform::HMENU handle, platform::POINT, platform::HWND) -> unsigned
        {
            std::vector<std::wstring> names;
            CMenu *menu = CMenu::FromHandle(handle);
            for (int i = 0; i < menu->GetMenuItemCount(); ++i)
                if (const unsigned command = menu->GetMenuItemID(i); command != 0 && command != unsigned(-1))
                    names.push_back(std::wstring(mgr.FindCommandInfo(command)->name.GetString()));
            menus.push_back(names);
            return 0;
        });
    // The click notification carries no position, so the cursor is put over the item first and the
    // pane has to find the item from there. The recorded menus are cleared at the start, so one
    // click can be judged alone.
    const auto click = [&](const CORVATreeItem &item)
    {
        menus.clear();
        // An item below a closed parent has no rectangle to ask for, so its ancestors are opened
        // before the rectangle is requested.
        for (CORVATreeItem parent = item.GetParent(); parent; parent = parent.GetParent())
            tree().Expand(parent.m_hTreeItem, platform::TVE_EXPAND);
        RECT rect{};
        *reinterpret_cast<HTREEITEM *>(&rect) = item.m_hTreeItem;
        // The tree expects the item handle in the first bytes of the rectangle that it then
        // overwrites with the answer. The 1 asks for the rectangle of the text alone, so the point
        // two pixels inside lies on the label and not on the indent or the icon.
        tree().SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
        POINT screen{rect.left + 2, rect.top + 2};
        tree().ClientToScreen(&screen);
        table.set_cursor_pos(screen);
        return notify(platform::NM_RCLICK);
    };
    // The first command of a menu is enough to tell these menus apart, as the seven expected names
    // differ.
    const struct
    {
        CORVATreeItem item;
        const wchar_t *first;
    } cases[] = {{manager->pane().kml_root, L"kmlLoad"},
                 {manager->pane().shp_root, L"shpLoad"},
                 {manager->pane().lp_root, L"lpDataLoad"},
                 {item_of(kml->feature().get()), L"kmlSave"},
                 {item_of(find(kml->feature().get(), L"Hills")), L"kmlNewFolder"},
                 {item_of(find(kml->feature().get(), L"Top")), L"kmlMoveMark"},
                 {item_of(shape.get()), L"shpCoordinateSystem"}};
    for (const auto &c : cases)
    {
        ASSERT_TRUE(c.item) << c.first;
        EXPECT_EQ(click(c.item), 1);
        ASSERT_EQ(menus.size(), 1u) << c.first;
        ASSERT_FALSE(menus[0].empty());
        EXPECT_EQ(menus[0][0], c.first);
        // A right click also selects the item, so the commands of the menu act on what was clicked
        // and not on the earlier selection.
        EXPECT_EQ(tree().GetSelectedItem(), c.item) << c.first;
    }
    // A legend entry of the shapefile is selected but has no menu.
    ASSERT_FALSE(shape->legend_items().empty());
    const CORVATreeItem legend = item_of(shape->legend_items().front().get());
    ASSERT_TRUE(legend);
    click(legend);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(tree().GetSelectedItem(), legend);
    // Empty space below the items: no menu, the selection stays.
    const CORVATreeItem before = tree().GetSelectedItem();
    menus.clear();
    CRect client;
    tree().GetClientRect(&client);
    // Two pixels above the lower edge. This works as long as the opened items are shorter than the
    // tree's window, so that no item lies under the point.
    POINT below{client.left + 5, client.bottom - 2};
    tree().ClientToScreen(&below);
    table.set_cursor_pos(below);
    notify(platform::NM_RCLICK);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(tree().GetSelectedItem(), before);
}

TEST_F(ObjectTreeTest, FoldersAndDeletionAndEmbeddedPaths)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    ASSERT_NE(kml, nullptr);
    // Loading marks the document as modified, so the flag is cleared here; otherwise the later
    // check could not show that the new folders set it.
    kml->modify(false);
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    ASSERT_NE(hills, nullptr);
    tree().SelectItem(item_of(hills).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlNewFolder"));
    // The new folder is selected; the next goes beside it.
    const auto *made = dynamic_cast<const KML::Feature *>(tree().GetSelectedItem().GetRawItemPtr());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, L"New folder");
    EXPECT_TRUE(made->open);
    // The first new folder is selected now, so the parent is selected again; with the selection
    // left there, the second folder would go into the first.
    tree().SelectItem(item_of(hills).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlNewFolder"));
    ASSERT_NE(hills->find_feature(L"New folder"), nullptr);
    ASSERT_NE(hills->find_feature(L"New folder(2)"), nullptr);
    EXPECT_TRUE(kml->is_modified());
    // The second argument is the key of a resource text, not the name itself: "newFolder" stands
    // for "New folder". With that name and "(2)" taken in Hills the next is "(3)", while directly
    // under the document it is still free.
    EXPECT_EQ(manager->UniqueChildName(hills, L"newFolder"), L"New folder(3)");
    EXPECT_EQ(manager->UniqueChildName(dynamic_cast<KML::Container *>(kml->feature().get()), L"newFolder"),
              L"New folder")
        << "only direct children count";

    // Attached files: the embedded paths go, an emptied element goes, one with other data stays.
    KML::Feature *top = find(kml->feature().get(), L"Top");
    // Both paths go into one ExtendedData element with two entries, so the placemark gets a single
    // element for all its attachments.
    CStdShapeMgr::SetEmbeddedPaths(top, {L"/data/a.pdf", L"/data/b.shp"});
    ASSERT_EQ(top->extended_data.size(), 1u);
    EXPECT_EQ(top->extended_data.front()->custom_data.size(), 2u);
    intrusive_ptr<KML::Data> other(new KML::Data);
    other->name = L"height";
    // An element that mixes an ordinary value with an embedded entry. Setting an empty list of
    // paths must strip the entry but keep the element, whereas the element made above held nothing
    // else and goes entirely.
    intrusive_ptr<KML::ExtendedData> kept(new KML::ExtendedData);
    kept->data.push_back(other);
    kept->custom_data.push_back(new KML::CustomData(KML::CustomData::m_embeded_tag));
    top->extended_data.push_back(kept);
    CStdShapeMgr::SetEmbeddedPaths(top, {});
    ASSERT_EQ(top->extended_data.size(), 1u);
    // Compared by address: the surviving element is the very object put in, not a copy made
    // without the entry.
    EXPECT_EQ(top->extended_data.front(), kept);
    EXPECT_TRUE(kept->custom_data.empty());

    // A saved attachment passes xmllint and keeps the namespace declaration.
    CStdShapeMgr::SetEmbeddedPaths(top, {L"/data/a b.pdf"});
    ASSERT_TRUE(kml->save(path("attached.kml"), nullptr, L"doc.kml"));
    const std::string saved = shp_test::read(at("attached.kml"));
    EXPECT_NE(saved.find("xmlns:Rivora-Embeded=\"urn:rivora:kml:embedded\""), std::string::npos) << saved;
    // The exit code is 0 only if xmllint is installed and reads the file as well-formed XML. The
    // quotes keep a path with spaces in one piece.
    EXPECT_EQ(std::system(("xmllint --noout '" + at("attached.kml") + "' 2>/dev/null").c_str()), 0);

    // Deleting a placemark asks once and leaves the document's other features.
    boxes() = {{platform::IDYES}, {}};
    tree().SelectItem(item_of(top).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlDelete"));
    EXPECT_EQ(find(kml->feature().get(), L"Top"), nullptr);
    EXPECT_NE(find(kml->feature().get(), L"Foot"), nullptr);
    EXPECT_FALSE(item_of(top));
    EXPECT_EQ(boxes().texts, std::vector<std::wstring>{L"Do you want to delete Top?"});
    // The modified document's root asks to save first; Cancel keeps it.
    boxes() = {{platform::IDYES, platform::IDCANCEL}, {}};
    tree().SelectItem(item_of(kml->feature().get()).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlDelete"));
    EXPECT_EQ(boxes().texts.size(), 2u);
    EXPECT_EQ(manager->kml_list.size(), 1u);
}

// --- The mark dialogs ------------------------------------------------------------------------------

TEST_F(ObjectTreeTest, TheIconFolderScanOrdersStandardIconsFirst)
{
    const std::string icons = at("icons");
    const std::string png = shp_test::read(std::string(ORVA_STD_TEST_PNG));
    ASSERT_FALSE(png.empty());
    shp_test::write(icons + "/http/maps.example.org/mapfiles/kml/paddle/A.png", png);
    shp_test::write(icons + "/http/maps.example.org/mapfiles/kml/pushpin/red-pushpin.png", png);
    shp_test::write(icons + "/my.png", png);
    shp_test::write(icons + "/Zed.png", png);
    shp_test::write(icons + "/alpha.png", png);
    // Neither this file nor the text file may appear in the result, where exactly three plain
    // icons and two standard ones are expected.
    shp_test::write(icons + "/x.tiff", "not a picture");
    shp_test::write(icons + "/notes.txt", "text");
    // A link back to the folder itself. If the scan followed it, it would not come to an end by
    // itself or would list the same icons again under "loop".
    fs::create_directory_symlink(icons, icons + "/loop");
    std::vector<KmlIconEntry> entries;
    int images = 0;
    std_scan_icon_folder(
        pathname(wide(icons).c_str()), L"maps.example.org", [&](const image_buffer &) { return images++; },
        entries);
    std_sort_icon_entries(entries);
    std::vector<std::pair<std::wstring, int>> got;
    for (const KmlIconEntry &entry : entries)
        got.emplace_back(entry.href.GetString(), entry.key);
    // Sorted by key first, the smaller one ahead: the pushpin with 6, the paddle with 8, then the
    // icons outside the standard folders, which share the largest 32-bit value. Among equal keys
    // the name decides without regard to case, so "Zed" comes after "my", although a capital Z has
    // the lower code.
    const std::vector<std::pair<std::wstring, int>> expected{
        {L"http://maps.example.org/mapfiles/kml/pushpin/red-pushpin.png", 6},
        {L"http://maps.example.org/mapfiles/kml/paddle/A.png", 8},
        {L"alpha.png", 2147483647},
        {L"my.png", 2147483647},
        {L"Zed.png", 2147483647}};
    EXPECT_EQ(got, expected);
    // Without the standard host the copies are plain web icons.
    entries.clear();
    std_scan_icon_folder(
        pathname(wide(icons).c_str()), L"", [&](const image_buffer &) { return images++; }, entries);
    for (const KmlIconEntry &entry : entries)
        EXPECT_EQ(entry.key, 2147483647) << entry.href.GetString();
}

TEST_F(ObjectTreeTest, TheIconChooserListsTheDefaultIconFirstAndAnswersTheSelection)
{
    const std::string icons = at("icons");
    const std::string png = shp_test::read(std::string(ORVA_STD_TEST_PNG));
    shp_test::write(icons + "/http/maps.example.org/mapfiles/kml/paddle/A.png", png);
    shp_test::write(icons + "/my.png", png);
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    // The last argument is the icon in use now, which the dialog has to show as selected when it
    // opens.
    CKmlIconDialog chooser(kml, pathname(wide(icons).c_str()), L"my.png");
    chooser.standard_host = L"maps.example.org";
    std::vector<std::wstring> texts;
    bool ok_with_selection = false;
    table.set_modal_script(
        {[&](platform::HWND dialog)
         {
             auto *list = table.model_as<platform::ui::listview_model>(table.child_by_id(dialog, 3001));
             // A failed assertion here leaves only this function, not the test, so the results are
             // carried out in variables and checked after DoModal.
             ASSERT_NE(list, nullptr);
             for (int i = 0; i < list->count(); ++i)
                 texts.push_back(list->text(table, i, 0));
             // The current reference is selected.
             ok_with_selection = (list->state(2) & platform::LVIS_SELECTED) != 0 &&
                                 table.is_enabled(table.child_by_id(dialog, platform::IDOK));
             EXPECT_FALSE(ORVA::shell_test::write_dialog_png(table, dialog).empty());
             // No OK command is sent, so the IDOK from DoModal shows that this click confirmed the
             // dialog. It is on row 1, and so the result is A.png and not the icon selected at
             // first.
             list->click(table, 1, true);
             table.run_waiting();
         }});
    EXPECT_EQ(chooser.DoModal(), platform::IDOK);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"(default)", L"A.png", L"my.png"}));
    EXPECT_TRUE(ok_with_selection);
    // The list shows the bare file name, but the answer is the full reference that belongs into
    // the document.
    EXPECT_EQ(chooser.result, L"http://maps.example.org/mapfiles/kml/paddle/A.png");
}

TEST_F(ObjectTreeTest, ImportRecordsAndTheirPreview)
{
    csv_file_reader empty_lines;
    // Twelve line ends and nothing else: empty lines count neither as records nor as fields.
    const std::wstring blank(12, L'\n');
    empty_lines.from_string(blank.c_str());
    const KmlImportPreview none = std_read_import_preview(empty_lines);
    EXPECT_EQ(none.fields, 0);
    EXPECT_TRUE(none.records.empty());

    csv_file_reader reader;
    reader.from_string(L"Top,35.5,135.5,high\n\nFoot,35.4,135.6\n");
    const KmlImportPreview preview = std_read_import_preview(reader);
    // The count of fields is that of the longest record: Top has four and Foot three. The blank
    // line between them is dropped, which leaves two records.
    EXPECT_EQ(preview.fields, 4);
    EXPECT_EQ(preview.records.size(), 2u);

    // Each entry is the column of one part, in the order name, first coordinate, second
    // coordinate, description. A -1 in the last place means that no description is taken.
    const int fields[4] = {0, 1, 2, 3};
    const CoordinateSystem geographic(CoordinateSystemGeogGrs, 0);
    KmlImportedMark mark;
    EXPECT_FALSE(std_import_record({L"Far", L"91", L"135"}, fields, geographic, mark)) << "latitude 91";
    EXPECT_FALSE(std_import_record({L"", L"35", L"135"}, fields, geographic, mark)) << "no name";
    EXPECT_FALSE(std_import_record({L"Bad", L"35x", L"135"}, fields, geographic, mark));
    // The second coordinate would be column 2, but the record ends after column 1. A missing
    // description column is allowed, as the three-column record "Foot" of the import tests shows,
    // but a missing coordinate is not.
    EXPECT_FALSE(std_import_record({L"Short", L"35"}, fields, geographic, mark));
    // A longitude beyond 180 is wrapped and not refused: 200 - 360 gives -160. The mark holds
    // radians, which the checks turn back into degrees. Latitude has no such wrap, which is why 91
    // fails above.
    ASSERT_TRUE(std_import_record({L"Wrap", L"35", L"200", L"text"}, fields, geographic, mark));
    EXPECT_NEAR(mark.position.longitude * 180 / M_PI, -160, 1e-9);
    EXPECT_NEAR(mark.position.latitude * 180 / M_PI, 35, 1e-9);
    EXPECT_EQ(mark.name, L"Wrap");
    EXPECT_EQ(mark.description, L"text");
    // A projected record goes in as (Y, X): the plane zone's origin comes out at its origin.
    const CoordinateSystem plane(CoordinateSystemProjJprJgd, 9);
    ASSERT_TRUE(std_import_record({L"Origin", L"0", L"0"}, {0, 1, 2, -1}, plane, mark));
    EXPECT_NEAR(mark.position.latitude * 180 / M_PI, 36, 1e-6);
    EXPECT_NEAR(mark.position.longitude * 180 / M_PI, 139 + 50.0 / 60, 1e-6);
    EXPECT_TRUE(mark.description.IsEmpty());
    // The value 1000 stands in the column of the second coordinate and must act as the northing.
    // One kilometre north is about 0.009 degrees of latitude, so the result is near 36.009, and
    // the longitude doesn't change.
    ASSERT_TRUE(std_import_record({L"North", L"0", L"1000"}, {0, 1, 2, -1}, plane, mark));
    EXPECT_GT(mark.position.latitude * 180 / M_PI, 36.008) << "the Y field is the first value (northing)";
    EXPECT_NEAR(mark.position.longitude * 180 / M_PI, 139 + 50.0 / 60, 1e-6);
    EXPECT_FALSE(std_import_record({L"Off", L"1e308", L"-1e308"}, {0, 1, 2, -1}, plane, mark))
        << "a plane point with no place on the globe";

    // The second argument is the number of columns in the file. Two parts on one column are
    // refused, and so is column 3 of a file with columns 0 to 2. The order is free, and of the
    // four parts the description may be left at -1.
    EXPECT_FALSE(CKmlImportDialog::valid_fields({0, 1, 1, -1}, 3));
    EXPECT_FALSE(CKmlImportDialog::valid_fields({0, 1, 3, -1}, 3));
    EXPECT_TRUE(CKmlImportDialog::valid_fields({2, 0, 1, -1}, 3));
    EXPECT_FALSE(CKmlImportDialog::valid_fields({-1, -1, -1, -1}, 4));
}

TEST_F(ObjectTreeTest, AnImportFileOfEmptyRecordsSaysSoWithoutADialog)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    // The same twelve empty lines as in the preview test, now as a file. The import has to stop at
    // the empty preview, with one message instead of a dialog that has no columns to offer.
    write("blank.csv", std::string(12, '\n'));
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    EXPECT_FALSE(manager->ImportMarks(hills, path("blank.csv")));
    ASSERT_EQ(boxes().texts.size(), 1u);
    EXPECT_EQ(boxes().texts[0], wide(at("blank.csv")) + L" is not a CSV file of the expected form.");
    EXPECT_FALSE(table.modal_script_pending());
}

TEST_F(ObjectTreeTest, ImportedMarksCarryTheDialogsIconAndNoLabelStyle)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    write("marks.csv", "One,35.1,135.1,first\nTwo,35.2,135.2\nBad,95,135\n");
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    // Sets the system that the dialog starts with. The numbers of the file are then read as
    // degrees, which also makes 95 in the last line an impossible latitude.
    module->settings->import_coordinate_system[0] = CoordinateSystemGeogGrs;
    // Starts at true, so the check after the import fails if the dialog function never ran.
    bool ok_enabled_on_same_field = true;
    table.set_modal_script(
        {[&](platform::HWND dialog)
         {
             EXPECT_FALSE(ORVA::shell_test::write_dialog_png(table, dialog).empty());
             // The preview: an empty first column, then one per field; numbers right-aligned.
             auto *rows = table.model_as<platform::ui::listview_model>(table.child_by_id(dialog, 3001));
             ASSERT_NE(rows, nullptr);
             // The preview shows the faulty record too: three lines give three rows. The record is
             // left out only when the marks are made, and that does not turn the import into a
             // failure.
             EXPECT_EQ(rows->count(), 3);
             ASSERT_EQ(rows->columns().size(), 5u);
             EXPECT_EQ(rows->text(table, 0, 1), L"One");
             // The two lowest bits of the column format hold the alignment, and the mask keeps
             // other format flags out of the comparison.
             EXPECT_EQ(rows->columns()[2].format & 3, platform::LVCFMT_RIGHT);
             EXPECT_EQ(rows->columns()[1].format & 3, platform::LVCFMT_LEFT);
             // A latitude/longitude system names the X and Y fields so.
             EXPECT_EQ(table.stored_text(table.child_by_id(dialog, 3091)), L"Latitude");
             // X and Y on one field keep OK disabled.
             const platform::HWND y_list = table.child_by_id(dialog, 3075);
             // Setting the selection of a combo box from code sends no change notification, so it
             // is sent by hand. Without it the dialog would not check the fields again.
             table.send(y_list, platform::CB_SETCURSEL, 1, 0);
             table.send(dialog, platform::WM_COMMAND, platform::MAKEWPARAM(3075, platform::CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(y_list));
             ok_enabled_on_same_field = table.is_enabled(table.child_by_id(dialog, platform::IDOK));
             table.send(y_list, platform::CB_SETCURSEL, 2, 0);
             table.send(dialog, platform::WM_COMMAND, platform::MAKEWPARAM(3075, platform::CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(y_list));
             EXPECT_TRUE(table.is_enabled(table.child_by_id(dialog, platform::IDOK)));
             table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
         }});
    ASSERT_TRUE(manager->ImportMarks(hills, path("marks.csv")));
    EXPECT_FALSE(ok_enabled_on_same_field);
    auto *one = dynamic_cast<KML::Placemark *>(hills->find_feature(L"One").get());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->description, L"first");
    EXPECT_EQ(hills->find_feature(L"Bad"), nullptr);
    ASSERT_EQ(one->style_selectors.size(), 1u);
    auto *style = dynamic_cast<KML::Style *>(one->style_selectors.front().get());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->icon_style, nullptr);
    EXPECT_TRUE(style->icon_style->hotspot_given);
    EXPECT_EQ(style->icon_style->hotspot.xunits, KML::units_pixels);
    EXPECT_EQ(style->label_style, nullptr);
    EXPECT_EQ(style->balloon_style, nullptr);
    EXPECT_TRUE(kml->is_modified());
    // The columns chosen in the dialog are kept in the settings, where the next import can start
    // from them: the name in column 0 and the second coordinate in column 2.
    EXPECT_EQ(module->settings->import_fields[0], 0);
    EXPECT_EQ(module->settings->import_fields[2], 2);
}

// A spreadsheet's soft line break (U+000B) and a stray U+0001 in the fields: the marks come in
// with spaces in their place, the import says how many, and the document saves and reads back.
TEST_F(ObjectTreeTest, ImportedCharactersXmlCannotHoldBecomeSpacesAndTheDocumentSaves)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    // The literal is broken after \x0B because a hex escape takes in as many hex digits as follow,
    // and the "b" of "break" is one. The text has three unsuitable characters, one in the name and
    // two in the description, which is the number the message must give.
    write("soft.csv", "Soft\x0B"
                      "break,35.1,135.1,one\x01two\x0B"
                      "three\nPlain,35.2,135.2,text\n");
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    ASSERT_NE(hills, nullptr);
    module->settings->import_coordinate_system[0] = CoordinateSystemGeogGrs;
    const int fields[4] = {0, 1, 2, 3};
    // The columns are fixed in the settings beforehand, so that the dialog can simply be confirmed
    // and the fourth column becomes the description.
    std::copy(std::begin(fields), std::end(fields), std::begin(module->settings->import_fields));
    table.set_modal_script(
        {[&](platform::HWND dialog) { table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0); }});
    ASSERT_TRUE(manager->ImportMarks(hills, path("soft.csv")));
    ASSERT_EQ(boxes().texts.size(), 1u);
    EXPECT_EQ(boxes().texts[0],
              L"In " + wide(at("soft.csv")) +
                  L", 3 characters that a KML document cannot hold were replaced by spaces.");
    // The name is looked up with the space already in place, so the replacement happens before the
    // mark is made and not during the save.
    auto *soft = dynamic_cast<KML::Placemark *>(hills->find_feature(L"Soft break").get());
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->description, L"one two three");
    ASSERT_NE(hills->find_feature(L"Plain"), nullptr);

    ASSERT_TRUE(kml->save(path("saved.kml"), nullptr, nullptr))
        << CStringA(kml->get_error_message()).GetString();
    // Reading the file into a fresh document proves that the saved XML is well-formed, and the
    // description shows that nothing was replaced a second time.
    KML::Kml again;
    ASSERT_TRUE(again.load(path("saved.kml"), nullptr)) << CStringA(again.get_error_message()).GetString();
    auto *hills_again = dynamic_cast<KML::Container *>(find(again.feature().get(), L"Hills"));
    ASSERT_NE(hills_again, nullptr);
    auto *soft_again = dynamic_cast<KML::Placemark *>(hills_again->find_feature(L"Soft break").get());
    ASSERT_NE(soft_again, nullptr);
    EXPECT_EQ(soft_again->description, L"one two three");
}

TEST_F(ObjectTreeTest, TheAttributeDialogOfAFolderAndItsChecks)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    auto *hills = find(kml->feature().get(), L"Hills");
    tree().SelectItem(item_of(hills).m_hTreeItem);
    // Counts the icon controls that are switched off. A folder has no icon of its own, so all 18
    // must be disabled, while the controls checked below stay usable.
    int disabled = 0;
    table.set_modal_script(
        {[&](platform::HWND dialog)
         {
             for (const unsigned control : CKmlAttributeDialog::kIconControls)
                 disabled += table.is_enabled(table.child_by_id(dialog, static_cast<int>(control))) ? 0 : 1;
             EXPECT_FALSE(ORVA::shell_test::write_dialog_png(table, dialog).empty());
             EXPECT_TRUE(table.is_enabled(table.child_by_id(dialog, 3000)));
             EXPECT_TRUE(table.is_enabled(table.child_by_id(dialog, 3078)));
             // An empty name is refused: the message, the focus on the name, the dialog stays.
             table.set_window_text(table.child_by_id(dialog, 3000), L"");
             table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
             // The refusal must leave the dialog open, or the second OK with a proper name would
             // have nowhere to go. Both steps run in one dialog function, as the dialog opens
             // once.
             EXPECT_TRUE(table.exists(dialog));
             EXPECT_EQ(table.get_focus(), table.child_by_id(dialog, 3000));
             table.set_window_text(table.child_by_id(dialog, 3000), L"Mountains");
             table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
         }});
    ASSERT_TRUE(run(L"kmlEditAttribute"));
    EXPECT_EQ(disabled, 18);
    ASSERT_EQ(boxes().texts.size(), 1u);
    EXPECT_EQ(boxes().texts[0], L"(no name)");
    // The feature is changed in place: the same pointer has the new name, and the tree item still
    // found through it shows the new text.
    EXPECT_EQ(hills->name, L"Mountains");
    EXPECT_EQ(tree().GetItemText(item_of(hills).m_hTreeItem), L"Mountains");
    EXPECT_TRUE(kml->is_modified());
}

TEST_F(ObjectTreeTest, AddingAMarkGivesItAStyleAndSelectsIt)
{
    write_kml("walks.kml");
    CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    std::string shot;
    bool refused = false;
    table.set_modal_script({[&](platform::HWND dialog)
                            {
                                EXPECT_EQ(table.stored_text(table.child_by_id(dialog, 3000)), L"New mark");
                                // A hot spot beyond the picture is refused with the range message.
                                table.set_window_text(table.child_by_id(dialog, 3079), L"999");
                                table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
                                refused = table.exists(dialog) && boxes().texts.size() == 1;
                                table.set_window_text(table.child_by_id(dialog, 3079), L"0");
                                table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0);
                            }});
    // The position is in radians, about 35 degrees north and 135 degrees east. The call returns
    // true only once the dialog has been confirmed.
    ASSERT_TRUE(manager->AddMark(hills, latlon(0.61, 2.36)));
    EXPECT_TRUE(refused);
    auto *mark = dynamic_cast<KML::Placemark *>(hills->find_feature(L"New mark").get());
    ASSERT_NE(mark, nullptr);
    auto *point = dynamic_cast<KML::Point *>(mark->geometry.get());
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->coordinates.size(), 1u);
    EXPECT_EQ(point->coordinates[0].altitude, 0);
    EXPECT_DOUBLE_EQ(point->coordinates[0].latitude, 0.61);
    ASSERT_EQ(mark->style_selectors.size(), 1u);
    auto *style = dynamic_cast<KML::Style *>(mark->style_selectors.front().get());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->icon_style, nullptr);
    EXPECT_EQ(style->icon_style->hotspot.xunits, KML::units_pixels);
    EXPECT_TRUE(style->icon_style->hotspot_given);
    EXPECT_NE(style->label_style, nullptr);
    ASSERT_NE(style->balloon_style, nullptr);
    // The style has a balloon part, but its text is empty; the imported marks get neither this
    // part nor a label style.
    EXPECT_TRUE(style->balloon_style->text.IsEmpty());
    EXPECT_EQ(tree().GetSelectedItem(), item_of(mark));
    EXPECT_TRUE(kml->is_modified());
    // The next one is "(2)".
    table.set_modal_script({[&](platform::HWND dialog)
                            {
                                EXPECT_EQ(table.stored_text(table.child_by_id(dialog, 3000)), L"New mark(2)");
                                table.send(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
                            }});
    EXPECT_FALSE(manager->AddMark(hills, latlon(0.6, 2.3)));
    // Top, Foot and the one confirmed mark. The cancelled second dialog, which had already
    // proposed a free name, leaves nothing behind.
    EXPECT_EQ(hills->features.size(), 3u);
}

// --- The map tools ---------------------------------------------------------------------------------

// A balloon whose browser only records, so that balloons open on the core.
class std_quiet_browser final : public KML::balloon_browser
{
public:
    // Reports success without loading anything, so the balloon carries on as if its page had been
    // opened.
    bool navigate(const wchar_t *) override { return true; }
    // The completion function is dropped and not called, so whatever a balloon would do with the
    // result of a script doesn't happen in these tests.
    void run_script(const wchar_t *, script_done) override {}
};
class std_test_balloon final : public KML::CBalloonDialog
{
protected:
    std::unique_ptr<KML::balloon_browser> create_browser() override
    {
        return std::make_unique<std_quiet_browser>();
    }
    // A fixed area makes the balloon's placement independent of the screen that the test runs on.
    platform::RECT work_area() const override { return {0, 0, 1024, 768}; }
};
std::unique_ptr<KML::CBalloonDialog> make_std_test_balloon()
{
    return std::make_unique<std_test_balloon>();
}

class MapToolTest : public ObjectTreeTest
{
protected:
    // Window point (x, y) of the map lies at kLat0 - y * kScale, kLon0 + x * kScale (radians);
    // the placemark "Top" lies at (100, 100).
    static constexpr double kScale = 1e-5;
    static constexpr double kDeg = M_PI / 180;
    // Solved from the rule above for Top at (100, 100): the latitude at the upper edge is that of
    // Top plus 100 pixels, and the longitude at the left edge is that of Top minus 100. Foot is
    // 0.1 degree away in both directions, about 175 pixels, so it falls near (275, 275), and (400,
    // 250) is empty ground.
    const double kLat0 = 35.5 * kDeg + 100 * kScale;
    const double kLon0 = 135.5 * kDeg - 100 * kScale;

    void SetUp() override
    {
        ObjectTreeTest::SetUp();
        // The factory is shared by all documents of the process, so the earlier one is kept and
        // put back in TearDown.
        m_previous_factory = KML::Kml::set_balloon_factory(&make_std_test_balloon);
        recorded->ground.enabled = true;
        recorded->ground.origin = latlonalt(kLat0, kLon0, 0);
        recorded->ground.radians_per_pixel = kScale;
        handlers = module->handler_mgr();
        ASSERT_NE(handlers, nullptr);
    }
    // Undone in reverse: the running tool ends first, then the balloons are closed while their
    // documents and the manager still exist, then the factory goes back. The base teardown comes
    // last, as it takes the objects down that the steps before it use.
    void TearDown() override
    {
        if (handlers != nullptr)
            handlers->terminate_handler();
        for (const auto &kml : manager->kml_list)
            kml->hide_balloon();
        KML::Kml::set_balloon_factory(m_previous_factory);
        ObjectTreeTest::TearDown();
    }
    bool send(unsigned message, WPARAM wparam, LPARAM lparam)
    {
        bool handled = false;
        handlers->wndproc(message, wparam, lparam, handled);
        return handled;
    }
    bool click(int x, int y)
    {
        // The single "|" is deliberate: with "||" a button press that was handled would keep the
        // release from being sent, and the tool would be left in the middle of a click. The result
        // is true if either message was handled.
        return send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                    platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y))) |
               send(platform::WM_LBUTTONUP, 0,
                    platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    }
    // The cursor module resource the tool sets over a window point; the cross when it set none.
    int cursor_at(int x, int y)
    {
        // The cross is set first, so a cursor left from an earlier query can't pass for the tool's
        // answer.
        platform::ui::set_module_cursor(LoadCrossCursor());
        POINT screen{x, y};
        host->ClientToScreen(&screen);
        table.set_cursor_pos(screen);
        send(platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(host->m_hWnd),
             platform::MAKELPARAM(platform::HTCLIENT, platform::WM_MOUSEMOVE));
        return table.module_cursor().second;
    }
    // Gives the id in the same form as cursor_at by setting the cursor and reading it back. It
    // changes the current cursor, which does no harm because cursor_at resets it before it asks.
    static int table_cursor_id(platform::HCURSOR cursor)
    {
        platform::ui::window_table *current = platform::ui::window_table::current();
        platform::ui::set_module_cursor(cursor);
        return current->module_cursor().second;
    }

    CORVAHandlerMgr *handlers = nullptr;

private:
    KML::Kml::balloon_factory m_previous_factory = nullptr;
};

TEST_F(MapToolTest, TheAttributeSearchOpensTheFirstDocumentsBalloonAndEndsWithEscape)
{
    write_kml("walks.kml");
    write_kml("again.kml");
    // Both documents have the same content, so their Top marks lie on the same spot and the click
    // could hit either. That makes the order of the search visible.
    const CStdShapeMgr::KmlPtr first = manager->LoadKml(path("walks.kml"), true);
    const CStdShapeMgr::KmlPtr second = manager->LoadKml(path("again.kml"), true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(update(L"searchAttribute").check, 0);
    EXPECT_TRUE(update(L"searchAttribute").enabled);
    ASSERT_TRUE(run(L"searchAttribute"));
    EXPECT_EQ(update(L"searchAttribute").check, 1);
    ASSERT_NE(handlers->active_handler(), nullptr);
    // Empty ground: no balloon, the tool runs on.
    EXPECT_FALSE(click(400, 250));
    EXPECT_EQ(first->balloon(), nullptr);
    EXPECT_EQ(second->balloon(), nullptr);
    EXPECT_NE(handlers->active_handler(), nullptr);
    // The placemark: the first document in traversal order shows it, with the manager for links.
    EXPECT_TRUE(click(100, 100));
    ASSERT_NE(first->balloon(), nullptr);
    EXPECT_EQ(first->balloon()->handler(), static_cast<KML::KMLFileHandler *>(manager));
    EXPECT_EQ(second->balloon(), nullptr);
    // The finger only over something to click, and only while the main window is active.
    const int finger_id = table_cursor_id(LoadFingerCursor());
    table.set_active_window(frame->m_hWnd);
    EXPECT_EQ(cursor_at(100, 100), finger_id);
    EXPECT_NE(cursor_at(400, 250), finger_id);
    // Same point as in the first query, but without an active window of the program the finger
    // must not appear.
    table.set_active_window(nullptr);
    EXPECT_NE(cursor_at(100, 100), finger_id);
    // Escape ends the tool and leaves the property pane empty.
    tree().SelectItem(item_of(find(first->feature().get(), L"Top")).m_hTreeItem);
    notify(platform::TVN_SELCHANGEDW);
    // The pane is filled on purpose before Escape; otherwise the empty pane afterwards would prove
    // nothing.
    EXPECT_NE(ui->property_ctrl().shown_item(), nullptr);
    // 27 is the virtual key code of Escape.
    send(platform::WM_KEYDOWN, 27, 1);
    EXPECT_EQ(handlers->active_handler(), nullptr);
    EXPECT_EQ(ui->property_ctrl().shown_item(), nullptr);
    EXPECT_EQ(update(L"searchAttribute").check, 0);
}

TEST_F(MapToolTest, MarksAreAddedAndMovedByClicksAndTheToolsEndBeforeTheirFolderGoes)
{
    write_kml("walks.kml");
    const CStdShapeMgr::KmlPtr kml = manager->LoadKml(path("walks.kml"), true);
    ASSERT_NE(kml, nullptr);
    auto *hills = dynamic_cast<KML::Container *>(find(kml->feature().get(), L"Hills"));
    tree().SelectItem(item_of(hills).m_hTreeItem);
    EXPECT_TRUE(update(L"kmlAddMark").enabled);
    // The command starts the tool for the selected container. The tool keeps that target and shows
    // its command as checked until it ends.
    ASSERT_TRUE(run(L"kmlAddMark"));
    EXPECT_EQ(manager->ActiveAddMarkTarget().get(), hills);
    EXPECT_EQ(update(L"kmlAddMark").check, 1);
    // The command again ends the tool.
    ASSERT_TRUE(run(L"kmlAddMark"));
    EXPECT_EQ(manager->ActiveAddMarkTarget(), nullptr);
    // A click adds the mark once the dialog is confirmed.
    ASSERT_TRUE(run(L"kmlAddMark"));
    table.set_modal_script(
        {[&](platform::HWND dialog) { table.send(dialog, platform::WM_COMMAND, platform::IDOK, 0); }});
    // The click lies away from the existing marks. The new mark is looked for only after the pump,
    // once the messages that the click left waiting have been delivered and the dialog has been
    // confirmed.
    click(200, 50);
    pump();
    auto *mark = dynamic_cast<KML::Placemark *>(hills->find_feature(L"New mark").get());
    ASSERT_NE(mark, nullptr);
    auto *point = dynamic_cast<KML::Point *>(mark->geometry.get());
    ASSERT_NE(point, nullptr);
    // The click at (200, 50) must give the ground position under it: 50 pixels down from the upper
    // edge and 200 to the right of the left one, by the rule at the head of this class.
    EXPECT_NEAR(point->coordinates[0].latitude, kLat0 - 50 * kScale, 1e-12);
    EXPECT_NEAR(point->coordinates[0].longitude, kLon0 + 200 * kScale, 1e-12);
    EXPECT_EQ(manager->ActiveAddMarkTarget(), nullptr) << "one mark a run";

    // Moving a point placemark.
    auto *top = dynamic_cast<KML::Placemark *>(find(kml->feature().get(), L"Top"));
    // Adding the mark has modified the document, so the flag is cleared to show that the move sets
    // it again.
    kml->modify(false);
    tree().SelectItem(item_of(top).m_hTreeItem);
    EXPECT_TRUE(update(L"kmlMoveMark").enabled);
    ASSERT_TRUE(run(L"kmlMoveMark"));
    EXPECT_EQ(manager->ActiveMoveMarkTarget().get(), top);
    // No dialog script is set for this click, as a move only changes the position and asks
    // nothing.
    click(300, 20);
    pump();
    auto *top_point = dynamic_cast<KML::Point *>(top->geometry.get());
    EXPECT_NEAR(top_point->coordinates[0].latitude, kLat0 - 20 * kScale, 1e-12);
    EXPECT_TRUE(kml->is_modified());
    // A point without a coordinate starts nothing.
    top_point->coordinates.clear();
    ASSERT_TRUE(run(L"kmlMoveMark"));
    EXPECT_EQ(handlers->active_handler(), nullptr);

    // Deleting the folder the add-mark tool works on ends the tool first.
    tree().SelectItem(item_of(hills).m_hTreeItem);
    ASSERT_TRUE(run(L"kmlAddMark"));
    ASSERT_EQ(manager->ActiveAddMarkTarget().get(), hills);
    boxes() = {{platform::IDYES}, {}};
    // The tool still has this folder as its target when the folder goes. It must be ended before
    // the removal, or the next click would add a mark to a folder that is no longer part of the
    // document.
    ASSERT_TRUE(run(L"kmlDelete"));
    EXPECT_EQ(handlers->active_handler(), nullptr);
    EXPECT_EQ(find(kml->feature().get(), L"Hills"), nullptr);
}
} // namespace
} // namespace ORVA::shell_tests
