// The built-in UI manager, the module "uimgr": the shared user-interface services every module
// reaches through CORVAModule::ui_mgr. It owns the property pane, the multi-legend pane and the
// overview map pane, the location values of the view's location panel, the hooks a plug-in
// registers (tree item handlers, the shape manager, KML traversables), the stock icons, and the
// outline of the main view's range drawn into the view's wide pane. It is always the first module:
// the first to see every event and the last to be deleted. Plug-ins call its operations through
// CORVAUIManager, so their order is part of the plug-in interface.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/scene/view3d.h>
#include <orva/ui/index_map.h>
#include <orva/ui/legend_connector.h>
#include <orva/ui/location_values.h>
#include <orva/ui/module.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/property_pages.h>

#include <list>
#include <set>
#include <vector>

namespace ORVA
{
class CORVAPropertyCtrl;
class CORVAPropertyPane;
class CORVAProfileData;
class IORVATreeCtrl_ItemHandler;

class LPData;
namespace KML
{
class Kml;
}
namespace SHP
{
class Shape;
}

// What a module registers to manage the vector data loaded into the map (KML documents,
// shapefiles, laser point data); the UI manager only keeps it. The operations' order is part of
// the plug-in interface.
class IORVAShapeManager
{
public:
    virtual ~IORVAShapeManager() = default;
    virtual const std::list<intrusive_ptr<KML::Kml>> &GetKmlList() const = 0;
    virtual const std::list<intrusive_ptr<SHP::Shape>> &GetShapeList() const = 0;
    virtual const std::list<intrusive_ptr<LPData>> &GetLPDataList() const = 0;
    // type "KML", "SHP" or "LP" (exact case); true when the file was loaded.
    virtual bool LoadFile(const wchar_t *path, const wchar_t *type) = 0;
    // Asks to save each modified document; false when the user cancelled.
    virtual bool QueryClose() = 0;
    virtual void RemoveAll() = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
};

// Told about every KML document a traversal meets; false stops the walk.
class IORVAKmlTraverseHandler
{
public:
    virtual ~IORVAKmlTraverseHandler() = default;
    virtual bool visit(const intrusive_ptr<KML::Kml> &document) = 0;
};

// A holder of KML documents that walks them for a handler; false stops the walk.
class IORVAKmlTraversable
{
public:
    virtual ~IORVAKmlTraversable() = default;
    virtual bool traverse(IORVAKmlTraverseHandler *handler) = 0;
};

// How the view's range shows in the wide pane: the two markers' colours (red, green, blue,
// alpha bytes) and the outline's line.
struct WidePanePrefs
{
    WidePanePrefs() noexcept
    {
        line_style.style = 0;
        line_style.width = 1;
    }
    WidePanePrefs(const WidePanePrefs &) noexcept = default;
    WidePanePrefs(WidePanePrefs &&) noexcept = default;
    WidePanePrefs &operator=(const WidePanePrefs &) noexcept = default;
    WidePanePrefs &operator=(WidePanePrefs &&) noexcept = default;

    color_4<uint8_t> first_marker_colour;
    color_4<uint8_t> second_marker_colour;
    shape_line_style line_style;
};

class CORVAUIManager : public CORVAModule
{
public:
    virtual void add_tree_item_handler(IORVATreeCtrl_ItemHandler *handler) = 0;                 // 1
    virtual std::vector<IORVATreeCtrl_ItemHandler *> &tree_item_handlers() = 0;                 // 2
    virtual CORVAPropertyCtrl &property_ctrl() = 0;                                             // 3
    virtual CORVAPropertyPane &property_pane() = 0;                                             // 4
    virtual CORVAIndexMapCtrl &index_map_ctrl() = 0;                                            // 5
    virtual void set_shape_manager(IORVAShapeManager *manager) = 0;                             // 6
    virtual IORVAShapeManager *shape_manager() = 0;                                             // 7
    virtual bool add_kml_traversable(IORVAKmlTraversable *traversable) = 0;                     // 8
    virtual bool remove_kml_traversable(IORVAKmlTraversable *traversable) = 0;                  // 9
    virtual bool traverse_kml(IORVAKmlTraverseHandler *handler) = 0;                            // 10
    virtual bool add_legend(CORVALegendConnectorSinkImpl *sink, bool show, bool flag1, bool flag2) = 0; // 11
    virtual bool remove_legend(CORVALegendConnectorSinkImpl *sink, bool hide) = 0;              // 12
    virtual bool show_legend(CORVALegendConnectorSinkImpl *sink, bool show) = 0;                // 13
    virtual bool show_legend_pane(bool show) = 0;                                               // 14
    virtual void redraw_legend_pane() = 0;                                                      // 15
    virtual CORVAMultiLegendPane &multi_legend_pane() = 0;                                      // 16
    virtual void set_wide_pane_flag(bool on) = 0;                                               // 17
    virtual bool wide_pane_flag() = 0;                                                          // 18
    virtual WidePanePrefs &wide_pane_prefs() = 0;                                               // 19
    virtual bool set_wide_pane_prefs(const WidePanePrefs &prefs) = 0;                           // 20
    virtual CImageList &small_images() = 0;                                                     // 21
    virtual void add_location_value(CORVALocationValue *value) = 0;                             // 22
    virtual bool build_image_list(CImageList &list, const CDefaultImageData &data) = 0;         // 23
    // The folder settings that modules register for the settings sheet's folder page, in the
    // order they came; a setting is listed once and must be removed before it is destroyed.
    virtual void add_folder_setting(CORVAProfileData *setting) = 0;                             // 24
    virtual std::vector<CORVAProfileData *> &folder_settings() = 0;                             // 25
    virtual void remove_folder_setting(CORVAProfileData *setting) = 0;                          // 26

protected:
    CORVAUIManager(const wchar_t *name, CORVAModuleMgr &mgr, platform::HINSTANCE instance)
        : CORVAModule(name, mgr, instance)
    {
    }
};

// The UI manager's commands, from 40000 in this order; the index map pane takes the projection
// and map commands, the legend pane and the graph panes the last three.
inline constexpr int kUIManagerCommandCount = 21;
extern const wchar_t *const kUIManagerCommandNames[kUIManagerCommandCount];

class CORVAUIManagerImpl : public CORVAUIManager,
                           public view3d_context_menu_handler,
                           public view3d_zscale_changed_handler
{
public:
    // The stock bitmaps of this library: 172 icons of 16 x 15 pixels, and 7 more.
    static constexpr int kDefaultImagesBitmap = 102;
    static constexpr int kSmallImagesBitmap = 103;
    static constexpr double kEarthRadius = 6370000.0;

    explicit CORVAUIManagerImpl(CORVAModuleMgr &mgr);
    ~CORVAUIManagerImpl() override;

    // Module operations.
    bool OnCreate() override;
    bool OnPostCreate(int pass) override;
    bool OnDestroy() override;
    void OnIdleUpdateCmdUI() override;
    bool OnTimer(unsigned id) override;
    CDefaultImageData GetDefaultImageData() override;
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;

    // The interface.
    void add_tree_item_handler(IORVATreeCtrl_ItemHandler *handler) override;
    std::vector<IORVATreeCtrl_ItemHandler *> &tree_item_handlers() override { return m_tree_handlers; }
    CORVAPropertyCtrl &property_ctrl() override { return m_property_pane.prop_ctrl(); }
    CORVAPropertyPane &property_pane() override { return m_property_pane; }
    CORVAIndexMapCtrl &index_map_ctrl() override { return m_index_map_pane.ctrl(); }
    void set_shape_manager(IORVAShapeManager *manager) override { m_shape_manager = manager; }
    IORVAShapeManager *shape_manager() override { return m_shape_manager; }
    bool add_kml_traversable(IORVAKmlTraversable *traversable) override;
    bool remove_kml_traversable(IORVAKmlTraversable *traversable) override;
    bool traverse_kml(IORVAKmlTraverseHandler *handler) override;
    bool add_legend(CORVALegendConnectorSinkImpl *sink, bool show, bool flag1, bool flag2) override;
    bool remove_legend(CORVALegendConnectorSinkImpl *sink, bool hide) override;
    bool show_legend(CORVALegendConnectorSinkImpl *sink, bool show) override;
    bool show_legend_pane(bool show) override;
    void redraw_legend_pane() override;
    CORVAMultiLegendPane &multi_legend_pane() override { return m_legend_pane; }
    void set_wide_pane_flag(bool on) override { m_wide_pane_flag = on; }
    bool wide_pane_flag() override { return m_wide_pane_flag; }
    WidePanePrefs &wide_pane_prefs() override { return m_prefs; }
    bool set_wide_pane_prefs(const WidePanePrefs &prefs) override;
    CImageList &small_images() override;
    void add_location_value(CORVALocationValue *value) override;
    bool build_image_list(CImageList &list, const CDefaultImageData &data) override;
    void add_folder_setting(CORVAProfileData *setting) override;
    std::vector<CORVAProfileData *> &folder_settings() override { return m_folder_settings; }
    void remove_folder_setting(CORVAProfileData *setting) override;

    // The renderer's handlers.
    bool on_context_menu(int pane, const point2i &screen_point) override;
    void on_zscale_changed(int pane, int zscale) override;

    // The corners of the main view's visible ground (pane -2) with the look-at point (first) and
    // the camera's point (second); false when the camera is not found.
    bool compute_view_range(latlon_line_t &corners, latlon &first, latlon &second) const;

    CLocationValueMgr &location_values() noexcept { return m_location_values; }
    CORVAIndexMapPane &index_map_pane() noexcept { return m_index_map_pane; }
    const latlon_line_t &view_range_corners() const noexcept { return m_corners; }
    const gls_polyline &view_range_outline() const noexcept { return m_outline; }
    int pending_legend_visibility() const noexcept { return m_pending_legend; }
    // The ids of the commands in table order (-1 when filtered out).
    const unsigned *command_ids() const noexcept { return m_command_ids; }

protected:
    const ORVACommandNameDef *GetCommandNameDef() override;
    unsigned *const *GetControlIds() override;
    CommandImageDef *GetCommandImageDef() override;

private:
    void update_location_values();
    void update_view_range();
    void apply_legend_visibility();

    CLocationValueMgr m_location_values;
    uint64_t m_last_location_update = 0;
    // The one-shot timer that brings a later pass of the location values: after a pass skipped as
    // too soon, and while the camera moves on its own; 0 when none runs.
    unsigned m_location_timer = 0;
    // Set by the timer's own pass: the idle pass that its timer message wakes right after it finds
    // the values just brought up to date, and must not ask for the timer again (with nothing else
    // happening, timer and idle pass would wake each other every interval).
    bool m_location_timer_pass = false;
    std::vector<IORVATreeCtrl_ItemHandler *> m_tree_handlers;
    CORVAPropertyPane m_property_pane;
    CORVAMultiLegendPane m_legend_pane;
    CORVAIndexMapPane m_index_map_pane;
    IORVAShapeManager *m_shape_manager = nullptr;
    bool m_wide_pane_flag = true;
    std::set<IORVAKmlTraversable *> m_traversables;
    WidePanePrefs m_prefs;
    gls_polyline m_outline;
    latlon_line_t m_corners;
    gls_point m_first_marker;
    gls_point m_second_marker;
    CImageList m_small_images;
    int m_pending_legend = 0;
    std::vector<CORVAProfileData *> m_folder_settings;

    unsigned m_command_ids[kUIManagerCommandCount] = {};
    unsigned m_property_ctrl_id = 0;
    unsigned m_index_map_ctrl_id = 0;
    ORVACommandNameDef m_command_table[kUIManagerCommandCount + 1] = {};
    unsigned *m_control_ids[3] = {};
    CommandImageDef m_image_table[2] = {};
};
} // namespace ORVA
