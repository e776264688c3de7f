// The module object of the standard plug-in: its command table and images, its resource texts and
// its answers to the frame's events. The module manager owns it once the entry point returns it.
#pragma once

#include <orva/resource_mgr.h>
#include <orva/ui/dataset_menu.h>
#include <orva/ui/legend_connector.h>
#include <orva/scene/gls_icon.h>
#include <orva/scene/gls_linesegs.h>
#include <orva/ui/module.h>
#include <orva/ui/property_compound.h>

#include "std_favorites.h"

#include <memory>
#include <vector>

class StdSettings;
class StdDisplayPropertyPage;
class StdFolderPropertyPage;
class StdLayerPropertyPage;
class CStdShapeMgr;
class CEffectSettingPane;
struct StdTransportSettings;
namespace ORVA
{
class view3d;
struct view_options;
} // namespace ORVA

// The plug-in's resource texts, shared by every module object the library makes.
ORVA::resource_mgr &std_resource_mgr() noexcept;
const ORVA::resource_initialize_data &std_resource_table() noexcept;
// The library's own resource handle: its dialog templates, toolbar strip and flag pictures.
platform::HINSTANCE std_module_handle() noexcept;

class CStdModule : public ORVA::CORVAModule
{
public:
    // The image strip's bitmap id and the number of host images copied into the module's list.
    static constexpr int kToolbarBitmap = 100;
    static constexpr int kDefaultImagePairs = 51;
    // The view pane whose context menu the plug-in answers (the wide map).
    static constexpr unsigned kWideMapPane = 4;

    explicit CStdModule(ORVA::CORVAModuleMgr &mgr);
    ~CStdModule() override;

    bool OnCreate() override;
    bool OnPostCreate(int phase) override;
    bool OnDestroy() override;
    bool OnViewContextMenu(unsigned pane, ORVA::CPoint point) override;
    void OnInitMenuPopup(ORVA::CMenu *menu, unsigned index, bool system) override;
    CDefaultImageData GetDefaultImageData() override;
    ORVA::resource_mgr *get_resource_mgr() override;
    ORVA::CTreeItem OnAddConfigPages(ORVA::CORVAPropertySheet *sheet, const ORVA::CTreeItem &parent) override;
    bool OnCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info) override;
    bool OnDropFiles(std::vector<ORVA::CStringW> &paths) override;
    bool OnQueryTerminate() override;
    ORVA::LRESULT OnRegisteredMessage(unsigned message, ORVA::WPARAM wparam, ORVA::LPARAM lparam,
                                      bool &handled) override;
    bool OnTimer(unsigned id) override;

    // The command table the module manager registers (ended by a row with a null id pointer).
    static const ORVA::ORVACommandNameDef *command_table() noexcept;
    // The tree control id of the object pane, filled by the module manager.
    static unsigned object_tree_ctrl_id;

    // The plug-in settings, from the create event to the module's end.
    std::unique_ptr<StdSettings> settings;
    // The route search's options (bits 0, 3, 4 and 30 by command, bit 31 passed as it is), the
    // drawn route and its two flags; the route stays on the globe after its tool has ended.
    uint32_t route_search_flags = 0xC0000018;
    ORVA::gls_colored_linesegs route_lines;
    ORVA::gls_icon start_marker;
    ORVA::gls_icon goal_marker;
    // Takes the route and both flags off the globe.
    void clear_route();
    // Moves the flag, or makes it with its caption and the plug-in's PNG resource, and shows it.
    void show_route_marker(const ORVA::latlon &position, ORVA::gls_icon &icon, const ORVA::CStringW &text,
                           unsigned resource_id);
    // The settings sheet's pages: display and folders for the module's life, the layer pages
    // from one opening of the sheet to the next.
    std::unique_ptr<StdDisplayPropertyPage> display_page;
    std::unique_ptr<StdFolderPropertyPage> folder_page;
    std::vector<std::unique_ptr<StdLayerPropertyPage>> layer_pages;
    // The object tree manager, from the constructor to the destructor.
    std::unique_ptr<CStdShapeMgr> shape_manager;
    // The saved views of the favourites menu, from the user settings.
    StdFavorites favorites;
    // The effect settings pane and its record of the transport animation, with the timer that
    // drives the vehicles: made by the create event only when the settings ask for the pane.
    std::unique_ptr<CEffectSettingPane> effect_pane;
    std::unique_ptr<StdTransportSettings> transport;
    unsigned animation_timer = 0;
    bool effect_pane_placed = false;

    // Moves the active pane to the favourite; false when there is none of that index.
    bool GotoFavorite(int index, bool animate);

protected:
    const ORVA::AFX_MSGMAP *GetMessageMap() const override;
    const ORVA::ORVACommandNameDef *GetCommandNameDef() override;
    unsigned *const *GetControlIds() override;
    CommandImageDef *GetCommandImageDef() override;

private:
    // The show-flag bit that a switch command toggles (0 for other commands).
    static uint32_t show_bit_of(unsigned id) noexcept;
    ORVA::view3d *view() const noexcept;
    // A copy of the view's option record; false without a view or record.
    bool read_options(ORVA::view_options &options) const;

    void OnExitApp();
    void OnShowFlag(unsigned id);
    void OnUpdateShowFlag(ORVA::CCmdUI *ui);
    void OnScrollKind(unsigned id);
    void OnUpdateScrollKind(ORVA::CCmdUI *ui);
    void OnViewVehicle();
    void OnUpdateViewVehicle(ORVA::CCmdUI *ui);
    void OnDemLevel(unsigned id);
    void OnUpdateDemLevel(ORVA::CCmdUI *ui);
    void OnLanduse(unsigned id);
    void OnUpdateLanduse(ORVA::CCmdUI *ui);
    void OnUpdateElevationColor(ORVA::CCmdUI *ui);
    void OnRefresh();
    void OnUpdateBound(ORVA::CCmdUI *ui);
    void OnLayout(unsigned id);
    void OnUpdateLayout(ORVA::CCmdUI *ui);
    void OnUpdateSplit(ORVA::CCmdUI *ui);
    void OnUpdateSyncPanes(ORVA::CCmdUI *ui);
    void OnSyncView();
    void OnConfig();
    void OnCliffSwitch();
    void OnUpdateCliffSwitch(ORVA::CCmdUI *ui);
    void OnLighting(unsigned id);
    void OnUpdateLighting(ORVA::CCmdUI *ui);
    void OnAbout();
    void OnShowHelp(unsigned id);
    void OnUpdateShowHelp(ORVA::CCmdUI *ui);
    // The online map a command means: the last one used for onlineMap, else its position.
    unsigned online_map_index(unsigned id) const noexcept;
    void OnOnlineMap(unsigned id);
    void OnUpdateOnlineMap(ORVA::CCmdUI *ui);
    void OnScaleNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnUpdateScale(ORVA::CCmdUI *ui);
    void OnZScaleNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnUpdateZScale(ORVA::CCmdUI *ui);
    void OnSurfaceAlphaNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnUpdateEnabled(ORVA::CCmdUI *ui);
    void OnSetCurrentTime();
    void OnUpdateTimeItems(ORVA::CCmdUI *ui);
    // The object tree manager's side of the module: its registration, its pane and the search tool.
    bool shape_manager_enabled() const;
    void register_shape_manager();
    void unregister_shape_manager();
    bool create_object_pane();
    void OnSearchAttribute();
    void OnUpdateSearchAttribute(ORVA::CCmdUI *ui);

    // Favourites, position jump and the effect settings pane.
    static void AppendToolEntries(std::vector<ORVA::AFX_MSGMAP_ENTRY> &entries);
    void LoadFavorites();
    void SaveFavorites();
    void CreateEffectPane();
    void ApplyStartupView();
    // The favourites, vehicle and ride entries of a popup; true when the item was one of them.
    bool ToolMenuItem(ORVA::CMenu &menu, int position, unsigned id, bool &favorites_done);
    // Offers a command to the effect pane's transport page; true when it took it.
    bool EffectPaneCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info);
    void OnLatLonJump();
    void OnAddFavorite();
    void OnEditFavorite();
    void OnUpdateEditFavorite(ORVA::CCmdUI *ui);
    void OnSelectFavorite();
    void OnFavoriteItem(unsigned id);
    void OnUpdateFavoriteItem(ORVA::CCmdUI *ui);
    void OnEffectSetting();
    void OnUpdateEffectSetting(ORVA::CCmdUI *ui);
    // The measuring and cross-section tools (std_measure.cpp).
    void OnMeasureTool(unsigned id);
    void OnUpdateMeasureTool(ORVA::CCmdUI *ui);
    // The route search and its options (std_route.cpp).
    void OnSearchRoute();
    void OnUpdateSearchRoute(ORVA::CCmdUI *ui);
    void OnRouteOption(unsigned id);
    void OnUpdateRouteOption(ORVA::CCmdUI *ui);
    void OnSearchRouteClear();
    void OnUpdateSearchRouteClear(ORVA::CCmdUI *ui);
    // The address search (std_address.cpp).
    void OnSearchAddress();
    void OnUpdateSearchAddress(ORVA::CCmdUI *ui);

public:
    // What the owner of the land-use and GLCC legends does with the user's edits: the edited
    // colours go back into the view's land-use colour table.
    class CLanduseLegendNotify : public ORVA::IORVAPropertyLegendNotify
    {
    public:
        explicit CLanduseLegendNotify(CStdModule *module) noexcept : m_module(module) {}
        void OnLegendChanged(ORVA::CORVAPropertyLegendValue &value) override;
        bool OnInitLegendSetting(ORVA::CORVAPropertyLegendValue &value, ORVA::CORVALegendSettingDialog &dialog) override;
        void OnLegendSettingChanged(ORVA::CORVAPropertyLegendValue &value) override;
        void OnLegendClicked(ORVA::CORVAPropertyLegendValue &value) override;

    private:
        CStdModule *m_module;
    };
    // The elevation legend's owner: an edited legend becomes the view's elevation colouring.
    class CElevationLegendNotify : public ORVA::IORVAPropertyLegendNotify
    {
    public:
        explicit CElevationLegendNotify(CStdModule *module) noexcept : m_module(module) {}
        void OnLegendChanged(ORVA::CORVAPropertyLegendValue &value) override;
        bool OnInitLegendSetting(ORVA::CORVAPropertyLegendValue &value, ORVA::CORVALegendSettingDialog &dialog) override;
        void OnLegendSettingChanged(ORVA::CORVAPropertyLegendValue &value) override;
        void OnLegendClicked(ORVA::CORVAPropertyLegendValue &value) override;

    private:
        CStdModule *m_module;
    };

    // The legends listed in the multi-legend pane.
    static constexpr unsigned kLanduseLegendShown = 1;
    static constexpr unsigned kGlccLegendShown = 2;
    static constexpr unsigned kElevationLegendShown = 4;

    void OnIdleUpdateCmdUI() override;
    bool GetMessageString(unsigned command, ORVA::CStringW &text) override;

    // The builders of the texture and vector category entries (the viewTexture and viewVector
    // ranges, shared with wideMapTexture and wideMapVector).
    ORVA::CORVADatasetMenu texture_menu{1, false};
    ORVA::CORVADatasetMenu vector_menu{1, false};
    // The three legends and their notification targets; the sinks go first when the module goes.
    CLanduseLegendNotify landuse_notify{this};
    CElevationLegendNotify elevation_notify{this};
    ORVA::CORVAPropertyLegendValue landuse_legend;
    ORVA::CORVAPropertyLegendValue glcc_legend;
    ORVA::CORVAPropertyLegendValue elevation_legend;
    ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl> landuse_sink;
    ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl> glcc_sink;
    ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl> elevation_sink;
    unsigned shown_legends = 0;

    // Builds the land-use, GLCC and elevation legends (the last also handed to the view).
    void build_legends();
    // The land-use colour table with the legend's colours for its classes; false when none changed.
    bool apply_landuse_legend(const ORVA::CORVAPropertyLegendValue &value);

private:
    // Inserts the message-map entries of the commands below in front of the map's end marker.
    static void append_more_entries(std::vector<ORVA::AFX_MSGMAP_ENTRY> &entries);
    // Rebuilds a dataset range's entries at position when the popup holds its placeholder.
    void update_dataset_menu(ORVA::CMenu *menu, unsigned position, unsigned id);
    // The plug-in's popup menu of that name at a screen point.
    void show_std_popup(const wchar_t *name, ORVA::CPoint point);
    ORVA::CORVADatasetMenu *dataset_menu_of(unsigned first) noexcept;

    void OnPrint();
    void OnMovieOutput();
    void OnViewTexture(unsigned id);
    void OnUpdateViewTexture(ORVA::CCmdUI *ui);
    void OnViewVector(unsigned id);
    void OnUpdateViewVector(ORVA::CCmdUI *ui);
    void OnShowBuildings();
    void OnUpdateShowBuildings(ORVA::CCmdUI *ui);
    void OnConfigToolBar();
    void OnScrollMode();
    void OnUpdateScrollMode(ORVA::CCmdUI *ui);
    void OnUndo();
    void OnUpdateUndo(ORVA::CCmdUI *ui);
    void OnRedo();
    void OnUpdateRedo(ORVA::CCmdUI *ui);
    void OnGlobalTimeNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnGlobalTimeRClick(platform::ui::NMHDR *header, ORVA::LRESULT *result);
    void OnUpdateGlobalTime(ORVA::CCmdUI *ui);
    void OnUpdateSurfaceAlpha(ORVA::CCmdUI *ui);
};
