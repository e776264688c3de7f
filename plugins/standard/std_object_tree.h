// The object tree of the standard plug-in: the manager of the vector data the user loads into the
// map (KML and KMZ documents, shapefiles, laser point data) and the dockable object pane that
// lists them. The manager owns the loaded objects and the pane; it loads, replaces, creates, saves
// and removes objects, asks to save modified documents before the program ends, and opens the
// files a balloon links to. Other modules reach it through the UI manager's shape manager and KML
// traversal.
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/pathname.h>
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/project_module.h>
#include <orva/ui/shape_item_tree.h>
#include <orva/ui/ui_manager.h>

#include <list>
#include <utility>
#include <vector>

class CStdModule;
class CStdShapeMgr;
class CKmlAttributeDialog;

namespace ORVA
{
namespace KML
{
class Feature;
class Container;
class Placemark;
} // namespace KML
} // namespace ORVA

// The object tree: a shape item tree that is its own item handler, with the module's images.
class CObjectTreeCtrl : public ORVA::CORVAShapeItemTreeCtrl
{
public:
    CObjectTreeCtrl();

    // The images of the ten entries: documents, folders (open, closed), shapefiles, points, the
    // three glyph kinds (none) and laser point data.
    static const ORVA::IconIndices &icon_indices() noexcept;
};

class CObjectPane : public ORVA::CORVATreePaneT<CObjectTreeCtrl>
{
public:
    CObjectPane(CStdShapeMgr &owner, CStdModule &module);
    ~CObjectPane() override;

    bool OnCreate() override;
    void OnPaneActivate() override;
    // The tree's notifications go to the module's routing, where the manager sees them first.
    bool OnCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info) override;

    ORVA::CORVATreeItem kml_root;
    ORVA::CORVATreeItem shp_root;
    ORVA::CORVATreeItem lp_root;

private:
    CStdShapeMgr &m_owner;
};

class CStdShapeMgr : public ORVA::CCmdTarget,
                     public ORVA::IORVAShapeManager,
                     public ORVA::IORVAKmlTraversable,
                     public ORVA::KML::KMLFileHandler
{
public:
    using KmlPtr = ORVA::intrusive_ptr<ORVA::KML::Kml>;
    using ShapePtr = ORVA::intrusive_ptr<ORVA::SHP::Shape>;
    using LPDataPtr = ORVA::intrusive_ptr<ORVA::LPData>;

    explicit CStdShapeMgr(CStdModule &module);
    ~CStdShapeMgr() override;
    CStdShapeMgr(const CStdShapeMgr &) = delete;
    CStdShapeMgr &operator=(const CStdShapeMgr &) = delete;

    // IORVAShapeManager
    const std::list<KmlPtr> &GetKmlList() const override { return kml_list; }
    const std::list<ShapePtr> &GetShapeList() const override { return shape_list; }
    const std::list<LPDataPtr> &GetLPDataList() const override { return lpdata_list; }
    bool LoadFile(const wchar_t *path, const wchar_t *type) override;
    bool QueryClose() override;
    void RemoveAll() override;
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }

    // IORVAKmlTraversable
    bool traverse(ORVA::IORVAKmlTraverseHandler *handler) override;

    // KMLFileHandler: ".kml", ".kmz" and ".shp" links are queued and loaded once the balloon's
    // own handling has returned to the message loop.
    bool OpenLinkedFile(const wchar_t *address) override;

    // For the module.
    bool DropFiles(std::vector<ORVA::CStringW> &files);
    void OpenPendingLinkedFiles();
    // Builds again the shapes of the documents whose web icons have arrived since their last draw.
    void DrawArrivedIcons();
    // The notify message's wparam: 0 opens the pending links, this one draws arrived icons.
    static constexpr ORVA::WPARAM kIconsArrived = 1;

    // An empty document whose arrived web icons come back as the notify message.
    KmlPtr NewKml() const;
    // Loading; with quiet false the view moves to the new object.
    KmlPtr LoadKml(const ORVA::pathname &path, bool quiet);
    ShapePtr LoadShape(const ORVA::pathname &path, bool quiet);
    bool LoadLPData(const ORVA::pathname &path, ORVA::LPData::CLoadState &state, bool quiet);

    KmlPtr FindKmlOf(const ORVA::KML::Feature *feature) const;
    bool SaveKml(const KmlPtr &document);
    bool SaveKmlAs(const KmlPtr &document);
    bool QuerySaveKml(const KmlPtr &document);
    void SyncOpenStates(const KmlPtr &document);
    void RemoveAllKml();
    void RemoveAllShapes();
    void RemoveAllLPData();

    // Feature editing.
    bool AddMark(ORVA::KML::Container *container, const ORVA::latlon &position);
    ORVA::CStringW UniqueChildName(const ORVA::KML::Container *container, const wchar_t *key) const;
    static void ApplyMarkStyle(ORVA::KML::Placemark *placemark, const CKmlAttributeDialog &dialog);
    static void SetEmbeddedPaths(ORVA::KML::Feature *feature, const std::vector<ORVA::CStringW> &paths);
    bool StopMarkHandlerFor(const ORVA::KML::Feature *feature);
    ORVA::intrusive_ptr<ORVA::KML::Feature> ActiveAddMarkTarget() const;
    ORVA::intrusive_ptr<ORVA::KML::Feature> ActiveMoveMarkTarget() const;
    // Reads the mark file, asks the import dialog and adds one point mark per usable record.
    bool ImportMarks(ORVA::KML::Container *container, const ORVA::pathname &file);

    // The tree item of a document's root feature below kml_root (empty when there is none).
    ORVA::CORVATreeItem DocumentItem(const ORVA::KML::Kml &document);
    // The property item of the tree's selected item, or null.
    ORVA::CORVAPropertyItemImpl *SelectedObject();
    void ShowSelectedProperty();

    CStdModule &module() const noexcept { return m_module; }
    CObjectPane &pane() noexcept { return m_pane; }
    CObjectTreeCtrl &tree() noexcept { return m_pane.m_treeCtrl; }

    CObjectPane m_pane;
    unsigned notify_msg = 0;
    std::list<std::pair<ORVA::pathname, ORVA::CStringW>> pending_links;
    std::list<KmlPtr> kml_list;
    std::list<ShapePtr> shape_list;
    std::list<LPDataPtr> lpdata_list;
    ORVA::CoordinateSystem shape_cs;
    bool modified = false;

protected:
    const ORVA::AFX_MSGMAP *GetMessageMap() const override;

private:
    void ShowPane();
    void RepaintTree();
    bool ask(unsigned id, const wchar_t *argument, unsigned type) const;
    // The main frame's map view window, or null.
    ORVA::CWnd *view_window() const;
    void update_view_window() const;
    ORVA::KML::Feature *selected_feature();

    void OnKmlLoad();
    void OnKmlNew();
    void OnKmlSave();
    void OnKmlSaveAs();
    void OnUpdateKmlSave(ORVA::CCmdUI *ui);
    void OnKmlDelete();
    void OnUpdateKmlFeature(ORVA::CCmdUI *ui);
    void OnKmlDeleteAll();
    void OnUpdateKmlDeleteAll(ORVA::CCmdUI *ui);
    void OnKmlShowAttribute();
    void OnUpdateKmlShowAttribute(ORVA::CCmdUI *ui);
    void OnKmlEditAttribute();
    void OnKmlNewFolder();
    void OnUpdateKmlContainer(ORVA::CCmdUI *ui);
    void OnKmlAddMark();
    void OnUpdateKmlAddMark(ORVA::CCmdUI *ui);
    void OnKmlMoveMark();
    void OnUpdateKmlMoveMark(ORVA::CCmdUI *ui);
    void OnKmlImportMark();
    void OnShpLoad();
    void OnShpDeleteAll();
    void OnUpdateShpDeleteAll(ORVA::CCmdUI *ui);
    void OnShpDelete();
    void OnUpdateShpSelected(ORVA::CCmdUI *ui);
    void OnShpCoordinateSystem();
    void OnLpDataLoad();
    void OnLpDataDeleteAll();
    void OnUpdateLpDataDeleteAll(ORVA::CCmdUI *ui);
    void OnLpDataDelete();
    void OnUpdateLpDataSelected(ORVA::CCmdUI *ui);
    void OnAlways(ORVA::CCmdUI *ui);

    void OnTreeCheck(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnTreeSelChanged(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnTreeRClick(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnTreeDblClk(platform::ui::NMHDR *header, ORVA::LRESULT *result);

    CStdModule &m_module;
};

// The text of a plug-in resource key with one argument in its {0}.
ORVA::CStringW std_format_key(unsigned id, const wchar_t *argument);
// A "file:" address as a path ("file://" + path or "file:///..."), "%XX" decoded, a '+' kept;
// other texts unchanged.
ORVA::CStringW std_file_url_to_path(const ORVA::CStringW &text);
