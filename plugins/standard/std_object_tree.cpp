// The object tree manager: loading, replacing, creating, saving and removing the vector data of
// the map, the balloon links it opens, and its commands.
#include "std_object_tree.h"

#include "std_command_ids.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/encoding.h>
#include <orva/frame.h>
#include <orva/geodata/window_port.h>
#include <orva/scene/view3d.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/view.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <iterator>
#include <mutex>

using namespace ORVA;

namespace
{
// Message keys of the plug-in's resource table.
enum : unsigned
{
    kStrFilterKML = 77,
    kStrFilterKMZ = 78,
    kStrLoadingKML = 79,
    kStrEmptyKML = 80,
    kStrFilterSHP = 81,
    kStrLoadingShape = 82,
    kStrShapeTree = 84,
    kStrLpDataTree = 85,
    kStrQueryDeleteSHPAll = 87,
    kStrQueryDeleteSHP = 88,
    kStrNewObject = 89,
    kStrQuerySave = 90,
    kStrQueryDeleteKMLAll = 91,
    kStrFilterLPData = 97,
    kStrLoadingLPData = 110,
    kStrQueryDeleteLPDataAll = 111,
    kStrQueryDeleteLPData = 112,
    kStrShapeProjectionRefused = 139,
};

// Upper end of the range 0 to 500 that the KML, shape and LP loaders give their progress display,
// whatever the size of the file.
constexpr int kProgressSteps = 500;

// A null text has no prefix. A text shorter than the prefix fails too, because wcsncmp stops at
// its terminating zero, which differs from the prefix character there.
bool std_tree_starts_with(const wchar_t *text, const wchar_t *prefix)
{
    return text != nullptr && std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

// Tells addresses that cannot be written back from paths that can: SaveKml and SaveKmlAs ask it
// before they use a document's file name as a target.
bool std_tree_is_web(const pathname &path)
{
    return std_tree_starts_with(path.c_str(), L"http://") || std_tree_starts_with(path.c_str(), L"https://");
}

// Gives 0 to 15 for a hexadecimal digit of either case, for example 15 for 'F', and -1 for
// anything else, so the caller can tell a real escape from a stray percent sign.
int std_tree_hex(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

void std_tree_message(const CStringW &text)
{
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
}

// What a delete question calls an item: its name, else its file's name as the tree shows it, else
// its kind (the name of the tree branch that holds it).
CStringW std_delete_name(const CStringW &name, const pathname &file, unsigned kind)
{
    if (!name.IsEmpty())
        return name;
    if (!file.empty())
        return CStringW(file.filename().c_str());
    return std_resource_mgr().getString(kind);
}

// Puts the path on the first line and the reason on the second, so that a message from a batch of
// files still says which file it is about.
CStringW std_tree_error(const pathname &path, const CStringW &reason)
{
    CStringW text;
    text.Format(L"%s\n%s", path.c_str(), reason.GetString());
    return text;
}
} // namespace

// A null argument is replaced by an empty text, so the formatter always receives exactly one
// argument and the placeholder never meets a null pointer.
CStringW std_format_key(unsigned id, const wchar_t *argument)
{
    const wchar_t *args[] = {argument != nullptr ? argument : L""};
    return std_resource_mgr().formatString(id, args, 1);
}

CStringW std_file_url_to_path(const CStringW &text)
{
    if (text.GetLength() < 7 || text.Left(7).CompareNoCase(L"file://") != 0)
        return text;
    // The browser hands the address over percent-encoded; only "%XX" is an escape here, so a file
    // named "a+b.shp" keeps its '+'.
    std::string bytes;
    const CStringW rest = text.Mid(7);
    // Decoding works on UTF-8 bytes because one character may need several escapes: "%C3%A9" gives
    // the two bytes C3 and A9, which become a single letter only when the whole string is
    // converted back at the end.
    const CStringA utf8 = UnicodeToUTF8(rest.GetString(), rest.GetLength());
    const char *p = utf8.GetString();
    for (int i = 0; i < utf8.GetLength(); ++i)
    {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. The
        // second digit is read only when the first one is valid.
        const int high = p[i] == '%' && i + 2 < utf8.GetLength() ? std_tree_hex(p[i + 1]) : -1;
        const int low = high >= 0 ? std_tree_hex(p[i + 2]) : -1;
        if (high >= 0 && low >= 0)
        {
            // For "%20" this is 2 * 16 + 0 = 32, a space. Adding 2 here and 1 in the loop header
            // steps over all three characters of the escape.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            bytes += p[i];
    }
    return UTF8ToUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

// --- The tree and the pane -------------------------------------------------------------------------

const IconIndices &CObjectTreeCtrl::icon_indices() noexcept
{
    // A static object, because the constructor hands its address to the base class, and that
    // address must outlast the call.
    static const IconIndices indices{{29, 29, 28, 23, 30, 31, -1, -1, -1, 37}};
    return indices;
}

CObjectTreeCtrl::CObjectTreeCtrl() : CORVAShapeItemTreeCtrl(nullptr, &icon_indices())
{
    SetItemHandler(this);
}

// The manager holds the pane as a member and passes itself while it is still being constructed, so
// the constructor may only bind the reference and must not call the manager.
CObjectPane::CObjectPane(CStdShapeMgr &owner, CStdModule &module)
    : CORVATreePaneT<CObjectTreeCtrl>(module), m_owner(owner)
{
}

CObjectPane::~CObjectPane() = default;

// Creates the three fixed branches under which all loaded data hangs. Until this has run,
// kml_root, shp_root and lp_root are empty, which is why the manager tests them before it touches
// the tree.
bool CObjectPane::OnCreate()
{
    if (!CORVATreePane_Base::OnCreate())
        return false;
    CStdModule &module = m_owner.module();
    CORVAUIManager *ui = module.ui_mgr();
    SetImageList(&module.default_image_list(), ui != nullptr ? &ui->small_images() : nullptr, 28, 23);
    const CORVATreeItem root = m_treeCtrl.GetRootItem();
    // The keys and the items run in parallel: 83 names the KML branch, 84 (kStrShapeTree) the
    // shape branch and 85 (kStrLpDataTree) the LP branch. Change the order of one array only
    // together with the other.
    const unsigned keys[] = {83, 84, 85};
    CORVATreeItem *items[] = {&kml_root, &shp_root, &lp_root};
    for (int i = 0; i < 3; ++i)
    {
        // The branches carry a null object. SelectedObject therefore returns null for them, and
        // the notification handlers recognise them by comparing items instead.
        const CStringW text = std_resource_mgr().getString(keys[i]);
        *items[i] = root.InsertItem(text.GetString(), nullptr, 27, 27);
        // State image 0 means no state image, so a new branch starts without a check box.
        m_treeCtrl.SetItemState(items[i]->m_hTreeItem, 0, platform::TVIS_STATEIMAGEMASK);
    }
    return true;
}

// Puts the tree's current selection back into the property control on activation, since coming
// back to the pane does not by itself change the selection and so sends no selection notification.
void CObjectPane::OnPaneActivate()
{
    m_owner.ShowSelectedProperty();
    CORVATreePane_Base::OnPaneActivate();
}

// Commands and tree notifications go to the module first, and CStdModule::OnCmdMsg offers them to
// the manager first. That is how the manager's message map sees them; the pane's own handling gets
// only what is left.
bool CObjectPane::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    if (m_owner.module().OnCmdMsg(id, code, extra, info))
        return true;
    return CORVATreePaneT<CObjectTreeCtrl>::OnCmdMsg(id, code, extra, info);
}

// --- The manager -----------------------------------------------------------------------------------

CStdShapeMgr::CStdShapeMgr(CStdModule &module) : m_pane(*this, module), m_module(module)
{
    // Type -1 means that no coordinate system is known, the same value LoadShape tests for. The
    // member later holds the last system used and fills in the next coordinate system dialog.
    shape_cs.type = -1;
    shape_cs.zone = 0;
}

// The balloons are hidden in the body because the list and its documents still exist here; the
// members are destroyed only after it.
CStdShapeMgr::~CStdShapeMgr()
{
    for (const KmlPtr &kml : kml_list)
        kml->hide_balloon();
}

// Loads one file by its type tag, "KML", "SHP" or "LP", matched exactly. A null argument or
// another tag gives false. The load is quiet, so the view does not move, but error messages still
// appear.
bool CStdShapeMgr::LoadFile(const wchar_t *path, const wchar_t *type)
{
    if (path == nullptr || type == nullptr)
        return false;
    // Copied into a string so that the comparisons below look at the characters and not at the
    // pointers.
    const std::wstring tag(type);
    if (tag == L"KML")
        return LoadKml(pathname(path), true) != nullptr;
    if (tag == L"SHP")
        return LoadShape(pathname(path), true) != nullptr;
    if (tag == L"LP")
    {
        LPData::CLoadState state;
        // A single file is also the last of its batch, so it is marked before loading, as
        // OnLpDataLoad does for the final file of a selection.
        state.set_last();
        return LoadLPData(pathname(path), state, true);
    }
    return false;
}

// Asks about each modified KML document in turn. The first Cancel, or a Yes whose save does not
// succeed, stops the round and returns false, which OnQueryTerminate passes on. Documents saved
// before that point stay saved.
bool CStdShapeMgr::QueryClose()
{
    // A copy: a save may not change the list, but the question must not see a list in motion.
    const std::list<KmlPtr> documents = kml_list;
    for (const KmlPtr &kml : documents)
        if (!QuerySaveKml(kml))
            return false;
    return true;
}

// Each of the three removals sets the modified flag when it removes something, so the flag has to
// be cleared after them and not before.
void CStdShapeMgr::RemoveAll()
{
    RemoveAllKml();
    RemoveAllShapes();
    RemoveAllLPData();
    SetModified(false);
}

// Shows every KML document to the handler until one visit returns false, which also becomes the
// result. A null handler counts as a completed walk.
bool CStdShapeMgr::traverse(IORVAKmlTraverseHandler *handler)
{
    if (handler == nullptr)
        return true;
    // The walk uses a copy, so a handler that adds or removes documents cannot invalidate the
    // iterator, and each document stays alive until the walk ends.
    const std::list<KmlPtr> documents = kml_list;
    for (const KmlPtr &kml : documents)
        if (!handler->visit(kml))
            return false;
    return true;
}

// Accepts a link to a kml, kmz or shp file and only queues it; false means the address is not of
// these kinds. Loading waits for the posted message, because LoadKml hides all balloons and this
// call may come from one that is still handling the click.
bool CStdShapeMgr::OpenLinkedFile(const wchar_t *address)
{
    if (address == nullptr || *address == 0)
        return false;
    CStringW file(address);
    CStringW anchor;
    // The address is split at the first '#': "a.kml#p1" gives the file "a.kml" and the anchor
    // "p1". This comes before percent decoding, so a '#' written as "%23" stays part of the file
    // name.
    const int hash = file.Find(L'#');
    if (hash >= 0)
    {
        anchor = file.Mid(hash + 1);
        file = file.Left(hash);
    }
    // A "file:" address becomes the path it names once, here, for every suffix; web addresses
    // stay addresses (the loaders read them within the kernel's download limits).
    const pathname path(std_file_url_to_path(file));
    const pathname suffix = path.suffix();
    if (pathname::compare(suffix, L"kml") != 0 && pathname::compare(suffix, L"kmz") != 0 &&
        pathname::compare(suffix, L"shp") != 0)
        return false;
    pending_links.emplace_back(path, anchor);
    // The zero in the first parameter asks OnRegisteredMessage to open the pending links, as
    // opposed to kIconsArrived. Without a frame nothing is posted, and the link stays queued until
    // a later message of this kind empties the queue.
    if (CWnd *main = m_module.frame())
        main->PostMessage(notify_msg, 0, 0);
    return true;
}

// All KML documents of the manager are made here, whether loaded or new, so that each one can
// report icons that arrive after it was first drawn.
CStdShapeMgr::KmlPtr CStdShapeMgr::NewKml() const
{
    KmlPtr kml(new KML::Kml);
    // The arrival is told on a fetching thread: it only posts, by the window's handle, which the
    // window table checks (a window gone takes no message).
    CWnd *main = m_module.frame();
    const HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
    const unsigned message = notify_msg;
    // The callback captures copies of the handle and the message number and not the manager, so it
    // does not depend on the manager's lifetime. A document made before create_object_pane has
    // registered the message gets no callback.
    if (window != nullptr && message != 0)
        kml->set_icon_arrival([window, message] { ORVA::PostMessageW(window, message, kIconsArrived, 0); });
    return kml;
}

// Runs on the window's thread in answer to kIconsArrived. The message does not say which document
// it concerns, so all are asked, and only those with newly arrived icons rebuild their shapes.
void CStdShapeMgr::DrawArrivedIcons()
{
    for (const KmlPtr &kml : kml_list)
        if (kml->take_arrived_icons())
            kml->create_shape(m_module.active_view3d());
}

void CStdShapeMgr::OpenPendingLinkedFiles()
{
    std::list<std::pair<pathname, CStringW>> links;
    // The queue is emptied before the first load. The loaders let events be processed while they
    // work, so OpenLinkedFile may add links or this method may run again; the local list keeps the
    // loop valid and loads each link once.
    links.swap(pending_links);
    for (const auto &link : links)
    {
        // OpenLinkedFile lets only shp, kml and kmz into the queue, so whatever is not a shapefile
        // goes to the KML loader. The loads are not quiet: the view moves to the linked data.
        if (pathname::compare(link.first.suffix(), L"shp") == 0)
            LoadShape(link.first, false);
        else
            LoadKml(link.first, false);
    }
}

// Takes the files it knows out of the list and leaves the others there for the caller. A file is
// taken by its suffix alone, so one that then fails to load is not handed back. The result is true
// in all cases.
bool CStdShapeMgr::DropFiles(std::vector<CStringW> &files)
{
    std::vector<CStringW> documents, shapes;
    for (auto it = files.begin(); it != files.end();)
    {
        // A name of four characters or fewer has no room for anything before a suffix such as
        // ".kml", so it is left in the list.
        if (it->GetLength() <= 4)
        {
            ++it;
            continue;
        }
        const CStringW tail = it->Right(4);
        if (tail.CompareNoCase(L".kml") == 0 || tail.CompareNoCase(L".kmz") == 0)
            documents.push_back(*it);
        else if (tail.CompareNoCase(L".shp") == 0)
            shapes.push_back(*it);
        else
        {
            ++it;
            continue;
        }
        // The erase returns the position of the next file, which is why this path has no
        // increment.
        it = files.erase(it);
    }
    KmlPtr last_kml;
    // Dropped files are loaded quietly so that the view does not jump from one to the next. A
    // failed load returns null and leaves the last successful document remembered.
    for (const CStringW &path : documents)
        if (KmlPtr kml = LoadKml(pathname(path), true))
            last_kml = kml;
    ShapePtr last_shape;
    for (const CStringW &path : shapes)
        if (ShapePtr shape = LoadShape(pathname(path), true))
            last_shape = shape;
    // The view moves once, and a KML document takes precedence over a shapefile: dropping a.kml,
    // b.kml and c.shp ends at b.kml if all of them load.
    const intrusive_ptr<view3d> &view = m_module.active_view3d();
    if (last_kml != nullptr)
        last_kml->lookat(view, true);
    else if (last_shape != nullptr)
        last_shape->lookat(view, true);
    return true;
}

void CStdShapeMgr::ShowPane()
{
    if (m_pane.IsWindow())
        m_pane.ShowPane(true, false, true);
}

// Paints the tree at once instead of waiting for the message loop, because the loaders go on
// working on the same thread after they have added their item.
void CStdShapeMgr::RepaintTree()
{
    if (tree().IsWindow())
        tree().UpdateWindow();
}

// A document is found in the tree by the address of its top feature, not by its name. The result
// is empty when the pane was not created, the document has no feature or it is not in the tree, so
// callers must test it.
CORVATreeItem CStdShapeMgr::DocumentItem(const KML::Kml &document)
{
    if (!m_pane.kml_root || document.feature() == nullptr)
        return {};
    return m_pane.kml_root.FindItem(document.feature().get());
}

// Loads into a new document and touches the list and the tree only after success, so a failed load
// leaves an earlier copy of the same file in place. On failure it shows a message and returns
// null; quiet only keeps the view from moving.
CStdShapeMgr::KmlPtr CStdShapeMgr::LoadKml(const pathname &path_in, bool quiet)
{
    pathname path = path_in;
    // Removes the seven characters of the prefix, so that the file name compared with the list
    // further down is the bare path.
    if (std_tree_starts_with(path.c_str(), L"file://"))
        path = path.substr(7);
    for (const KmlPtr &kml : kml_list)
        kml->hide_balloon();
    const platform::ui::wait_cursor wait;
    KmlPtr kml = NewKml();
    CORVAFrameProgress progress(std_format_key(kStrLoadingKML, path.filename().c_str()), 0, kProgressSteps,
                                true);
    progress.EnableDoEvents(true);
    if (!kml->load(path, &progress))
    {
        // The progress display is ended before the message box opens; otherwise it would stay up
        // for as long as the box waits for an answer.
        progress.End();
        std_tree_message(std_tree_error(path, kml->get_error_message()));
        return nullptr;
    }
    // A file can load without yielding a feature. It is refused, because the tree item, the saving
    // commands and DocumentItem all depend on the top feature.
    if (kml->feature() == nullptr)
    {
        progress.End();
        std_tree_message(std_format_key(kStrEmptyKML, path.c_str()));
        return nullptr;
    }
    ShowPane();
    // Drops earlier copies of the same file before the new one is added. A document without a file
    // name, such as one made by OnKmlNew, is never taken for a copy.
    for (auto it = kml_list.begin(); it != kml_list.end();)
    {
        if ((*it)->filename() != path || (*it)->filename().empty())
        {
            ++it;
            continue;
        }
        // The tree item goes first, while the old document still holds the feature by which the
        // item is found; the erase then gives up the list's reference.
        if (CORVATreeItem item = DocumentItem(**it))
            tree().DeleteItem(item.m_hTreeItem);
        (*it)->hide_balloon();
        it = kml_list.erase(it);
    }
    kml_list.push_back(kml);
    SetModified(true);
    if (m_pane.kml_root)
    {
        if (CORVATreeItem item = kml->refresh_tree(m_pane.kml_root))
        {
            tree().UpdateState(item);
            tree().Expand(m_pane.kml_root.m_hTreeItem, platform::TVE_EXPAND);
        }
        RepaintTree();
    }
    kml->create_shape(m_module.active_view3d());
    if (!quiet)
        kml->lookat(m_module.active_view3d(), true);
    progress.End();
    return kml;
}

// Loads a shapefile, asks for a coordinate system if it brings none that is usable, and then
// replaces any earlier set of the same file. Both a failed load and a cancelled dialog return null
// before the list or the tree is changed.
CStdShapeMgr::ShapePtr CStdShapeMgr::LoadShape(const pathname &path, bool quiet)
{
    const platform::ui::wait_cursor wait;
    ShapePtr shape(new SHP::Shape);
    shape->set_save_projection(true);
    shape->set_save_attributes(true);
    {
        CORVAFrameProgress progress(std_format_key(kStrLoadingShape, path.filename().c_str()), 0,
                                    kProgressSteps, true);
        progress.EnableDoEvents(true);
        const bool loaded = shape->load(path, &progress);
        // Ended explicitly and not left to the end of the block, so that it is gone before the
        // error message below appears.
        progress.End();
        if (!loaded)
        {
            std_tree_message(std_tree_error(path, shape->get_error_message()));
            return nullptr;
        }
    }
    // Records of kinds the globe cannot show are named, so that none is lost without a word.
    if (!quiet && !shape->skipped().empty())
        std_tree_message(shape->skipped_message());
    // Type -1 means the load found no usable system. The dialog starts with shape_cs, the system
    // of the last shapefile, so several files of one kind need the choice only once and then a
    // confirmation.
    if (shape->get_cs().type == -1)
    {
        CORVACoordinateSystemDialog dialog(m_module.frame());
        dialog.init(shape_cs);
        dialog.filename = path;
        // The box shows what happens: a projection file that is there is never written over.
        dialog.save_projection = shape->has_projection_file() ? 0 : 1;
        if (dialog.DoModal() != platform::IDOK)
        {
            // Nothing was changed: the files beside the shapefile stay as they are.
            shape->set_save_projection(false);
            shape->set_save_attributes(false);
            // The set came with a coordinate system, one this program does not know: without
            // a word the user would not learn why the set is missing.
            if (shape->has_projection_file())
            {
                pathname projection = path;
                projection.append_suffix(L".prj", true);
                std_tree_message(std_resource_mgr().formatString(kStrShapeProjectionRefused, path.c_str(),
                                                                 projection.c_str()));
            }
            return nullptr;
        }
        // Remembered for the next dialog. The other branch does the same with a system read from
        // the file, so the proposal follows the last shapefile loaded, however its system was
        // found.
        shape_cs = dialog.result();
        shape->set_cs(shape_cs);
    }
    else
        shape_cs = shape->get_cs();
    ShowPane();
    // This replacement runs after the dialog, so cancelling keeps the earlier set. The new shape
    // is not in the list yet and cannot match itself.
    for (auto it = shape_list.begin(); it != shape_list.end();)
    {
        if ((*it)->filename() != shape->filename())
        {
            ++it;
            continue;
        }
        // A shape is itself the object of its tree item and is looked up directly, unlike a KML
        // document, which is found through its top feature.
        if (m_pane.shp_root)
            if (CORVATreeItem item = m_pane.shp_root.FindItem(it->get()))
                tree().DeleteItem(item.m_hTreeItem);
        it = shape_list.erase(it);
    }
    shape_list.push_back(shape);
    SetModified(true);
    shape->create_shape(m_module.active_view3d());
    shape->set_tree_ctrl(tree());
    shape->init_legend();
    if (m_pane.shp_root)
    {
        if (CORVATreeItem item = shape->refresh_tree(m_pane.shp_root))
        {
            tree().UpdateState(item);
            tree().Expand(m_pane.shp_root.m_hTreeItem, platform::TVE_EXPAND);
        }
        RepaintTree();
    }
    if (!quiet)
        shape->lookat(m_module.active_view3d(), true);
    return shape;
}

// The load state belongs to the caller and is shared by all files of a batch; the caller must mark
// it as last before passing the final file. Apart from that, the order is that of the other
// loaders: load, then replace, then show.
bool CStdShapeMgr::LoadLPData(const pathname &path, LPData::CLoadState &state, bool quiet)
{
    const platform::ui::wait_cursor wait;
    LPDataPtr data(new LPData);
    {
        CORVAFrameProgress progress(std_format_key(kStrLoadingLPData, path.filename().c_str()), 0,
                                    kProgressSteps, true);
        progress.EnableDoEvents(true);
        const bool loaded = data->load(path, state, &progress);
        progress.End();
        if (!loaded)
        {
            // A load the user cancelled ends without a message, and so does one that gives no
            // reason.
            if (!state.is_canceled() && !data->get_error_message().IsEmpty())
                std_tree_message(std_tree_error(path, data->get_error_message()));
            return false;
        }
    }
    ShowPane();
    for (auto it = lpdata_list.begin(); it != lpdata_list.end();)
    {
        if ((*it)->filename() != data->filename())
        {
            ++it;
            continue;
        }
        if (m_pane.lp_root)
            if (CORVATreeItem item = m_pane.lp_root.FindItem(it->get()))
                tree().DeleteItem(item.m_hTreeItem);
        it = lpdata_list.erase(it);
    }
    lpdata_list.push_back(data);
    SetModified(true);
    data->create_shape(m_module.active_view3d());
    if (m_pane.lp_root)
    {
        if (CORVATreeItem item = data->refresh_tree(m_pane.lp_root))
        {
            tree().UpdateState(item);
            tree().Expand(m_pane.lp_root.m_hTreeItem, platform::TVE_EXPAND);
        }
        RepaintTree();
    }
    if (!quiet)
        data->lookat(m_module.active_view3d(), true);
    return true;
}

// Finds the document that contains a feature, at any depth as far as is_descendant reports it.
// Null comes back for a null feature or one that no listed document holds, and SaveKml and
// SaveKmlAs accept that null.
CStdShapeMgr::KmlPtr CStdShapeMgr::FindKmlOf(const KML::Feature *feature) const
{
    if (feature == nullptr)
        return nullptr;
    for (const KmlPtr &kml : kml_list)
        if (kml->is_descendant(feature))
            return kml;
    return nullptr;
}

// Only Yes gives true, so No and closing the box both count as a refusal. Without an argument the
// text is used as it is and not run through the formatter.
bool CStdShapeMgr::ask(unsigned id, const wchar_t *argument, unsigned type) const
{
    const CStringW text =
        argument != nullptr ? std_format_key(id, argument) : std_resource_mgr().getString(id);
    return ORVAMessageBox(text.GetString(), type) == platform::IDYES;
}

// True means the caller may go on: the document was unmodified, was saved or the user chose No.
// Cancel gives false, and so does Yes followed by a cancelled file dialog, because SaveKmlAs then
// returns false.
bool CStdShapeMgr::QuerySaveKml(const KmlPtr &document)
{
    if (document == nullptr || !document->is_modified())
        return true;
    const CStringW name = document->root_name();
    const int answer = ORVAMessageBox(std_format_key(kStrQuerySave, name.GetString()).GetString(),
                                      platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDYES)
        return SaveKml(document);
    return answer == platform::IDNO;
}

bool CStdShapeMgr::SaveKml(const KmlPtr &document)
{
    if (document == nullptr)
        return false;
    const pathname path = document->filename();
    // A new document has no path yet and a web address cannot be written to, so both go through
    // the file dialog.
    if (path.empty() || std_tree_is_web(path))
        return SaveKmlAs(document);
    // The expanded state of the folders lives in the tree control while the user works. It must be
    // copied into the features before saving, or the file would keep the old state.
    SyncOpenStates(document);
    // "doc.kml" is the customary name of the main document inside a KMZ archive.
    if (document->save(path, nullptr, L"doc.kml"))
        return true;
    std_tree_message(document->get_error_message());
    return false;
}

bool CStdShapeMgr::SaveKmlAs(const KmlPtr &document)
{
    if (document == nullptr)
        return false;
    // The name is noted before saving so that a change made by the save can be seen afterwards and
    // the tree label brought into line.
    const CStringW before = document->root_name();
    pathname proposed = document->filename();
    if (std_tree_is_web(proposed))
        proposed = pathname();
    else if (std_tree_starts_with(proposed.c_str(), L"file://"))
        proposed = proposed.substr(7);
    const CStringW filter = std_resource_mgr().getString(kStrFilterKMZ);
    CORVAFileDialogEx dialog(0, L"kmz", proposed.empty() ? nullptr : proposed.c_str(), filter.GetString(),
                             CORVAFileDialogEx::kAppendExtension);
    // The folder goes into the dialog as the starting point and is read back after it. It reaches
    // the settings only on OK, so cancelling keeps the remembered folder; without settings the
    // dialog starts with an empty one.
    pathname folder;
    if (m_module.settings)
        folder = m_module.settings->default_kml_folder;
    if (dialog.DoModal(folder) != platform::IDOK)
        return false;
    if (m_module.settings)
        m_module.settings->default_kml_folder = folder;
    const pathname target = dialog.GetPathName();
    SyncOpenStates(document);
    if (!document->save(target, nullptr, L"doc.kml"))
    {
        std_tree_message(document->get_error_message());
        return false;
    }
    const CStringW after = document->root_name();
    if (after != before)
        if (CORVATreeItem item = DocumentItem(*document))
            tree().SetItemText(item.m_hTreeItem, after.GetString());
    return true;
}

namespace
{
// Copies the expanded state of an item, its following siblings and everything below them into the
// features. Siblings are handled by the loop and levels by recursion, so the call depth equals the
// depth of the tree.
void std_tree_sync_open(CObjectTreeCtrl &tree, const CORVATreeItem &item)
{
    for (CORVATreeItem child = item; child; child = child.GetNextSibling())
    {
        // An item without children cannot be expanded, so its stored flag is left as it was.
        if (!tree.ItemHasChildren(child.m_hTreeItem))
            continue;
        // An item whose object is not a feature gets no flag, but its children are still visited.
        if (auto *feature = dynamic_cast<KML::Feature *>(child.GetRawItemPtr()))
            feature->open = (tree.GetItemState(child.m_hTreeItem, platform::TVIS_EXPANDED) &
                             platform::TVIS_EXPANDED) != 0;
        std_tree_sync_open(tree, child.GetChild());
    }
}
} // namespace

void CStdShapeMgr::SyncOpenStates(const KmlPtr &document)
{
    if (document == nullptr)
        return;
    // The document's own item is handled here and the recursion starts at its first child.
    // Starting the recursion at the item itself would run on through its siblings, which are the
    // other documents of the branch.
    const CORVATreeItem item = DocumentItem(*document);
    if (!item || !tree().ItemHasChildren(item.m_hTreeItem))
        return;
    if (auto *feature = dynamic_cast<KML::Feature *>(item.GetRawItemPtr()))
        feature->open =
            (tree().GetItemState(item.m_hTreeItem, platform::TVIS_EXPANDED) & platform::TVIS_EXPANDED) != 0;
    std_tree_sync_open(tree(), item.GetChild());
}

void CStdShapeMgr::RemoveAllKml()
{
    // Nothing is removed if StopMarkHandlerFor returns false. An empty list also returns here, so
    // the modified flag is not set when there was nothing to remove.
    if (kml_list.empty() || !StopMarkHandlerFor(nullptr))
        return;
    for (const KmlPtr &kml : kml_list)
    {
        // Tree items are deleted while the documents are still in the list, because each item is
        // found through its document's feature.
        if (CORVATreeItem item = DocumentItem(*kml))
            tree().DeleteItem(item.m_hTreeItem);
        kml->hide_balloon();
    }
    kml_list.clear();
    if (m_pane.kml_root)
        tree().UpdateState(m_pane.kml_root);
    SetModified(true);
}

void CStdShapeMgr::RemoveAllShapes()
{
    // Leaving early keeps the modified flag as it was when there is nothing to remove.
    if (shape_list.empty())
        return;
    for (const ShapePtr &shape : shape_list)
        if (m_pane.shp_root)
            if (CORVATreeItem item = m_pane.shp_root.FindItem(shape.get()))
                tree().DeleteItem(item.m_hTreeItem);
    shape_list.clear();
    if (m_pane.shp_root)
        tree().UpdateState(m_pane.shp_root);
    SetModified(true);
}

void CStdShapeMgr::RemoveAllLPData()
{
    if (lpdata_list.empty())
        return;
    // As with the shapes, the items leave the tree before the list is cleared, since the lookup
    // needs the address of each data set.
    for (const LPDataPtr &data : lpdata_list)
        if (m_pane.lp_root)
            if (CORVATreeItem item = m_pane.lp_root.FindItem(data.get()))
                tree().DeleteItem(item.m_hTreeItem);
    lpdata_list.clear();
    if (m_pane.lp_root)
        tree().UpdateState(m_pane.lp_root);
    SetModified(true);
}

// The pointer is borrowed: whoever keeps it beyond a deletion must take a reference of its own, as
// the delete commands do. It is null without a tree window, without a selection and for the three
// branches.
CORVAPropertyItemImpl *CStdShapeMgr::SelectedObject()
{
    if (!tree().IsWindow())
        return nullptr;
    const CORVATreeItem item = tree().GetSelectedItem();
    return item ? item.GetRawItemPtr() : nullptr;
}

// A dynamic_cast of null gives null, so no selection, a selected branch and a selected shapefile
// all lead to the same result.
KML::Feature *CStdShapeMgr::selected_feature()
{
    return dynamic_cast<KML::Feature *>(SelectedObject());
}

// Called for each selection change and each activation of the pane. With nothing suitable selected
// it passes a null object, so the property control does not go on showing the previous one.
void CStdShapeMgr::ShowSelectedProperty()
{
    if (CORVAUIManager *ui = m_module.ui_mgr())
        ui->property_ctrl().SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(SelectedObject()));
}

CWnd *CStdShapeMgr::view_window() const
{
    return m_module.active_view();
}

// Has the map view paint its pending changes at once. It does nothing while there is no view or
// the view has no window.
void CStdShapeMgr::update_view_window() const
{
    if (CWnd *view = view_window(); view != nullptr && view->IsWindow())
        view->UpdateWindow();
}

// --- Commands ----------------------------------------------------------------------------------------

const AFX_MSGMAP *CStdShapeMgr::GetMessageMap() const
{
    // The returned map points into the vector's storage, so both are static and the vector is
    // never changed after the first call. The once flag keeps a second caller from filling it
    // again.
    static std::vector<AFX_MSGMAP_ENTRY> entries;
    static AFX_MSGMAP map;
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            using ThisClass = CStdShapeMgr;
            using namespace StdCmd;
            // The same control id that create_object_pane gives to the pane, so the notification
            // entries below match this tree only.
            const unsigned tree = CStdModule::object_tree_ctrl_id;
            // clang-format off
        const AFX_MSGMAP_ENTRY table[] = {
            ON_COMMAND(kmlLoad, OnKmlLoad)
            ON_UPDATE_COMMAND_UI(kmlLoad, OnAlways)
            ON_COMMAND(kmlNew, OnKmlNew)
            ON_UPDATE_COMMAND_UI(kmlNew, OnAlways)
            ON_COMMAND(kmlSave, OnKmlSave)
            ON_UPDATE_COMMAND_UI(kmlSave, OnUpdateKmlSave)
            ON_COMMAND(kmlSaveAs, OnKmlSaveAs)
            ON_UPDATE_COMMAND_UI(kmlSaveAs, OnUpdateKmlSave)
            ON_COMMAND(kmlDelete, OnKmlDelete)
            ON_UPDATE_COMMAND_UI(kmlDelete, OnUpdateKmlFeature)
            ON_COMMAND(kmlDeleteAll, OnKmlDeleteAll)
            ON_UPDATE_COMMAND_UI(kmlDeleteAll, OnUpdateKmlDeleteAll)
            ON_COMMAND(kmlShowAttribute, OnKmlShowAttribute)
            ON_UPDATE_COMMAND_UI(kmlShowAttribute, OnUpdateKmlShowAttribute)
            ON_COMMAND(kmlEditAttribute, OnKmlEditAttribute)
            ON_UPDATE_COMMAND_UI(kmlEditAttribute, OnUpdateKmlFeature)
            ON_COMMAND(kmlNewFolder, OnKmlNewFolder)
            ON_UPDATE_COMMAND_UI(kmlNewFolder, OnUpdateKmlContainer)
            ON_COMMAND(kmlAddMark, OnKmlAddMark)
            ON_UPDATE_COMMAND_UI(kmlAddMark, OnUpdateKmlAddMark)
            ON_COMMAND(kmlMoveMark, OnKmlMoveMark)
            ON_UPDATE_COMMAND_UI(kmlMoveMark, OnUpdateKmlMoveMark)
            ON_COMMAND(kmlImportMark, OnKmlImportMark)
            ON_UPDATE_COMMAND_UI(kmlImportMark, OnUpdateKmlContainer)
            ON_COMMAND(shpLoad, OnShpLoad)
            ON_UPDATE_COMMAND_UI(shpLoad, OnAlways)
            ON_COMMAND(shpDeleteAll, OnShpDeleteAll)
            ON_UPDATE_COMMAND_UI(shpDeleteAll, OnUpdateShpDeleteAll)
            ON_COMMAND(shpDelete, OnShpDelete)
            ON_UPDATE_COMMAND_UI(shpDelete, OnUpdateShpSelected)
            ON_COMMAND(shpCoordinateSystem, OnShpCoordinateSystem)
            ON_UPDATE_COMMAND_UI(shpCoordinateSystem, OnUpdateShpSelected)
            ON_COMMAND(lpDataLoad, OnLpDataLoad)
            ON_UPDATE_COMMAND_UI(lpDataLoad, OnAlways)
            ON_COMMAND(lpDataDeleteAll, OnLpDataDeleteAll)
            ON_UPDATE_COMMAND_UI(lpDataDeleteAll, OnUpdateLpDataDeleteAll)
            ON_COMMAND(lpDataDelete, OnLpDataDelete)
            ON_UPDATE_COMMAND_UI(lpDataDelete, OnUpdateLpDataSelected)
            ON_NOTIFY(ORVA_TVN_CHECKCHANGED, tree, OnTreeCheck)
            ON_NOTIFY(platform::TVN_SELCHANGEDW, tree, OnTreeSelChanged)
            ON_NOTIFY(platform::NM_RCLICK, tree, OnTreeRClick)
            ON_NOTIFY(platform::NM_DBLCLK, tree, OnTreeDblClk)
            {0, 0, 0, 0, AfxSig_end, {.v_v = nullptr}, nullptr}};
            // clang-format on
            entries.assign(std::begin(table), std::end(table));
            // Commands without an entry in the table continue with the map of CCmdTarget. The
            // AfxSig_end row marks the end of the table and must stay last.
            map = {&CCmdTarget::GetThisMessageMap, entries.data()};
        });
    return &map;
}

// Shared by the three load commands and the new document command. They need neither a selection
// nor loaded data, so the state of the item is left alone.
void CStdShapeMgr::OnAlways(CCmdUI *) {}

// The chosen folder is remembered as soon as the dialog is confirmed, even if the load that
// follows fails.
void CStdShapeMgr::OnKmlLoad()
{
    const CStringW filter = std_resource_mgr().getString(kStrFilterKML);
    CORVAFileDialog dialog(1, L"kmz", nullptr, filter.GetString());
    pathname folder;
    if (m_module.settings)
        folder = m_module.settings->default_kml_folder;
    if (dialog.DoModal(folder) != platform::IDOK)
        return;
    if (m_module.settings)
        m_module.settings->default_kml_folder = folder;
    LoadKml(dialog.GetPathName(), false);
}

void CStdShapeMgr::OnKmlNew()
{
    ShowPane();
    const CStringW base = std_resource_mgr().getString(kStrNewObject);
    CStringW name = base;
    // Numbering starts at 2 because the plain name counts as the first: if "X" and "X(2)" are
    // taken, the result is "X(3)". The list is finite, so a free name is always reached.
    for (unsigned n = 2;; ++n)
    {
        const bool taken = std::any_of(kml_list.begin(), kml_list.end(),
                                       [&](const KmlPtr &kml) { return kml->root_name() == name; });
        if (!taken)
            break;
        name.Format(L"%s(%u)", base.GetString(), n);
    }
    // The document has no file name. Its first save therefore goes through SaveKmlAs, and LoadKml
    // never replaces it.
    KmlPtr kml = NewKml();
    intrusive_ptr<KML::Document> document(new KML::Document);
    document->name = name;
    // The top feature must be in place before the tree is refreshed, because the document is found
    // in the tree by that feature.
    kml->feature() = document;
    kml_list.push_back(kml);
    SetModified(true);
    if (m_pane.kml_root)
        if (CORVATreeItem item = kml->refresh_tree(m_pane.kml_root))
        {
            tree().UpdateState(item);
            // The new document becomes the selection, so the commands that work on the selected
            // feature apply to it straight away.
            tree().SelectItem(item.m_hTreeItem);
            tree().Expand(m_pane.kml_root.m_hTreeItem, platform::TVE_EXPAND);
        }
}

// Saves the whole document that holds the selected feature, not just the feature. Without such a
// document SaveKml receives null and returns without a message.
void CStdShapeMgr::OnKmlSave()
{
    SaveKml(FindKmlOf(selected_feature()));
}

void CStdShapeMgr::OnKmlSaveAs()
{
    SaveKmlAs(FindKmlOf(selected_feature()));
}

void CStdShapeMgr::OnUpdateKmlSave(CCmdUI *ui)
{
    ui->Enable(FindKmlOf(selected_feature()) != nullptr);
}

void CStdShapeMgr::OnUpdateKmlFeature(CCmdUI *ui)
{
    ui->Enable(selected_feature() != nullptr);
}

void CStdShapeMgr::OnKmlDeleteAll()
{
    if (ask(kStrQueryDeleteKMLAll, nullptr, platform::MB_YESNO | platform::MB_ICONQUESTION))
        RemoveAllKml();
}

void CStdShapeMgr::OnUpdateKmlDeleteAll(CCmdUI *ui)
{
    ui->Enable(!kml_list.empty());
}

void CStdShapeMgr::OnShpLoad()
{
    const CStringW filter = std_resource_mgr().getString(kStrFilterSHP);
    CORVAFileDialog dialog(1, L"shp", nullptr, filter.GetString());
    pathname folder;
    if (m_module.settings)
        folder = m_module.settings->default_shp_folder;
    if (dialog.DoModal(folder) != platform::IDOK)
        return;
    if (m_module.settings)
        m_module.settings->default_shp_folder = folder;
    LoadShape(dialog.GetPathName(), false);
}

void CStdShapeMgr::OnShpDeleteAll()
{
    if (ask(kStrQueryDeleteSHPAll, nullptr, platform::MB_YESNO | platform::MB_ICONQUESTION))
        RemoveAllShapes();
}

void CStdShapeMgr::OnUpdateShpDeleteAll(CCmdUI *ui)
{
    ui->Enable(!shape_list.empty());
}

void CStdShapeMgr::OnShpDelete()
{
    // Only the item of a shapefile itself passes the cast; other selections, such as an entry of
    // its legend, end the command.
    auto *shape = dynamic_cast<SHP::Shape *>(SelectedObject());
    if (shape == nullptr)
        return;
    const CStringW name = std_delete_name(shape->Name(), shape->filename(), kStrShapeTree);
    if (!ask(kStrQueryDeleteSHP, name.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION))
        return;
    // Holds a reference until the function returns. Without it the shape could be destroyed when
    // the tree item or the list entry goes, while its address is still in use here.
    const ShapePtr keep(shape);
    if (CORVATreeItem item = m_pane.shp_root.FindItem(shape))
        tree().DeleteItem(item.m_hTreeItem);
    shape_list.remove(keep);
    tree().UpdateState(m_pane.shp_root);
    SetModified(true);
}

void CStdShapeMgr::OnUpdateShpSelected(CCmdUI *ui)
{
    ui->Enable(dynamic_cast<SHP::Shape *>(SelectedObject()) != nullptr);
}

void CStdShapeMgr::OnShpCoordinateSystem()
{
    auto *shape = dynamic_cast<SHP::Shape *>(SelectedObject());
    if (shape == nullptr)
        return;
    CORVACoordinateSystemDialog dialog(m_module.frame());
    // Starts with the system of this shape and not with the last one used, unlike the dialog in
    // LoadShape.
    dialog.init(shape->get_cs());
    dialog.filename = shape->filename();
    dialog.save_projection = shape->has_projection_file() ? 0 : 1;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The choice also becomes the proposal for the next shapefile that comes without a system. The
    // shape has to be created again, since its position on the globe depends on the system.
    shape_cs = dialog.result();
    shape->set_cs(shape_cs);
    shape->create_shape(m_module.active_view3d());
}

void CStdShapeMgr::OnLpDataLoad()
{
    const CStringW filter = std_resource_mgr().getString(kStrFilterLPData);
    // Several files may be chosen at once, so they are read below with GetFiles and not as a
    // single path.
    CORVAFileDialog dialog(1, L"txt", nullptr, filter.GetString(), 0x80180C | platform::OFN_ALLOWMULTISELECT);
    pathname folder;
    if (m_module.settings)
        folder = m_module.settings->default_lp_folder;
    if (dialog.DoModal(folder) != platform::IDOK)
        return;
    if (m_module.settings)
        m_module.settings->default_lp_folder = folder;
    std::list<pathname> files;
    dialog.GetFiles(files);
    LPData::CLoadState state;
    size_t index = 0;
    for (const pathname &file : files)
    {
        // The count is raised before the comparison: with three files it is 1, 2 and 3, so the
        // state is marked just before the third load. The mark has to be set before LoadLPData,
        // which hands the state to the reader.
        if (++index == files.size())
            state.set_last();
        LoadLPData(file, state, false);
    }
}

void CStdShapeMgr::OnLpDataDeleteAll()
{
    if (ask(kStrQueryDeleteLPDataAll, nullptr, platform::MB_YESNO | platform::MB_ICONQUESTION))
        RemoveAllLPData();
}

void CStdShapeMgr::OnUpdateLpDataDeleteAll(CCmdUI *ui)
{
    ui->Enable(!lpdata_list.empty());
}

void CStdShapeMgr::OnLpDataDelete()
{
    auto *data = dynamic_cast<LPData *>(SelectedObject());
    if (data == nullptr)
        return;
    const CStringW name = std_delete_name(data->Name(), data->filename(), kStrLpDataTree);
    if (!ask(kStrQueryDeleteLPData, name.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION))
        return;
    // Keeps the data set alive through the removal from the tree and the list, and is the value by
    // which the list entry is found.
    const LPDataPtr keep(data);
    if (CORVATreeItem item = m_pane.lp_root.FindItem(data))
        tree().DeleteItem(item.m_hTreeItem);
    lpdata_list.remove(keep);
    tree().UpdateState(m_pane.lp_root);
    SetModified(true);
}

void CStdShapeMgr::OnUpdateLpDataSelected(CCmdUI *ui)
{
    ui->Enable(dynamic_cast<LPData *>(SelectedObject()) != nullptr);
}

// --- Tree notifications ------------------------------------------------------------------------------

void CStdShapeMgr::OnTreeCheck(platform::ui::NMHDR *header, LRESULT *result)
{
    const platform::ui::wait_cursor wait;
    *result = 0;
    // The notification arrives as a plain header. The cast is valid because this handler is bound
    // to ORVA_TVN_CHECKCHANGED, whose structure begins with that header.
    const auto *check = reinterpret_cast<const NMORVATREECHECK *>(header);
    const CORVATreeItem item(check->item, &tree());
    const bool visible = check->check;
    if (auto *object = dynamic_cast<CORVAShapeItemImpl *>(item.GetRawItemPtr()))
    {
        // The clicked object may belong to any loaded file, so every document, shape and data set
        // is told about it. The reference keeps it alive during these calls.
        const intrusive_ptr<CORVAShapeItemImpl> shape_item(object);
        CORVATreeItem document_item;
        for (const KmlPtr &kml : kml_list)
        {
            kml->set_visible(shape_item, visible);
            // The first document that contains the feature supplies the item to refresh; once it
            // is found, the remaining documents only receive the visibility change.
            if (!document_item)
                if (auto *feature = dynamic_cast<const KML::Feature *>(object);
                    feature != nullptr && kml->is_descendant(feature))
                    document_item = DocumentItem(*kml);
        }
        for (const ShapePtr &shape : shape_list)
            shape->set_visible(shape_item, visible);
        for (const LPDataPtr &data : lpdata_list)
            data->set_visible(shape_item, visible);
        // For a KML feature the check marks are refreshed from the document's item, because the
        // folders above the feature may have to change with it. Shapes and LP data are refreshed
        // from the clicked item.
        tree().UpdateState(document_item ? document_item : item);
    }
    else if (item == m_pane.kml_root || item == m_pane.shp_root || item == m_pane.lp_root)
    {
        // A branch has no object of its own, so its check mark switches everything loaded of its
        // kind.
        if (item == m_pane.kml_root)
            for (const KmlPtr &kml : kml_list)
                kml->set_visible(visible);
        else if (item == m_pane.shp_root)
            for (const ShapePtr &shape : shape_list)
                shape->set_visible(visible);
        else
            for (const LPDataPtr &data : lpdata_list)
                data->set_visible(visible);
        tree().UpdateState(item);
    }
    update_view_window();
}

void CStdShapeMgr::OnTreeSelChanged(platform::ui::NMHDR *, LRESULT *result)
{
    *result = 0;
    ShowSelectedProperty();
}

// Selects the item under the pointer and shows the menu that fits its object. The result of 1
// tells the tree control to skip its default handling of the right click.
void CStdShapeMgr::OnTreeRClick(platform::ui::NMHDR *, LRESULT *result)
{
    *result = 1;
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr || !tree().IsWindow())
        return;
    // The position is kept twice: in client coordinates for the hit test and in screen coordinates
    // for placing the menu.
    const POINT screen = table->message_pos();
    POINT at = screen;
    tree().ScreenToClient(&at);
    const CORVATreeItem item = tree().HitTest(at);
    if (!item)
        return;
    // The selection must move before the menu opens, because the menu's commands and their
    // enabling work on the selected object and not on the clicked one.
    tree().SelectItem(item.m_hTreeItem);
    CORVAPropertyItemImpl *object = item.GetRawItemPtr();
    const wchar_t *menu_name = nullptr;
    // The order of the casts matters: a container is also a feature and must be tested first, or
    // folders would get the menu for plain features. The branches come last and are compared as
    // items, since their object is null.
    if (dynamic_cast<SHP::CORVAShapeLegendImpl *>(object) != nullptr)
        menu_name = nullptr;
    else if (dynamic_cast<SHP::Shape *>(object) != nullptr)
        menu_name = L"shpItem";
    else if (dynamic_cast<LPData *>(object) != nullptr)
        menu_name = L"lpData";
    else if (auto *container = dynamic_cast<KML::Container *>(object))
    {
        const KmlPtr kml = FindKmlOf(container);
        // The container at the top of a document gets a menu of its own; a folder further down
        // gets the general container menu.
        menu_name = kml != nullptr && kml->feature().get() == container ? L"kmlTopLevel" : L"kmlContainer";
    }
    else if (dynamic_cast<KML::Feature *>(object) != nullptr)
        menu_name = L"kmlFeature";
    else if (item == m_pane.kml_root)
        menu_name = L"kmlRoot";
    else if (item == m_pane.shp_root)
        menu_name = L"shpRoot";
    else if (item == m_pane.lp_root)
        menu_name = L"lpDataRoot";
    CORVAFrameWnd *main = m_module.frame();
    if (menu_name == nullptr || main == nullptr)
        return;
    const scoped_resource_module resources(std_module_handle());
    // The loader takes a reference and not a pointer, so an empty configuration is passed when the
    // environment has no global resources.
    static const xml::CConfiguration no_document;
    const xml::CConfiguration *global = main->environment().global_resources;
    CMenu menu;
    if (xml::CConfigMenuLoader(m_module.mgr(), std_resource_mgr(), global != nullptr ? *global : no_document,
                               &m_module)
            .LoadPopupMenu(menu, L"popupMenus", menu_name))
        main->ShowPopupMenu(menu, screen.x, screen.y, 1, false);
}

// Moves the view to the object that was double-clicked. Branches and legend entries match none of
// the casts, so for them nothing happens here.
void CStdShapeMgr::OnTreeDblClk(platform::ui::NMHDR *, LRESULT *)
{
    CORVAPropertyItemImpl *object = SelectedObject();
    const intrusive_ptr<view3d> &view = m_module.active_view3d();
    if (auto *feature = dynamic_cast<KML::Feature *>(object))
        feature->lookat(view, true);
    else if (auto *shape = dynamic_cast<SHP::Shape *>(object))
        shape->lookat(view, true);
    else if (auto *data = dynamic_cast<LPData *>(object))
        data->lookat(view, true);
}
