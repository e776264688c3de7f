// The everyday commands of the 3-D view: the show switches, scrolling modes, elevation and
// land-use modes, pane layouts, lighting, and the commands that hand over to the host (exit,
// settings, refresh). The message map is built on first use, because the ids exist only once the
// module manager has registered the command table.
#include "std_command_ids.h"
#include "std_module.h"
#include "std_scale.h"

#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/scale_box.h>
#include <orva/ui/tool_value_boxes.h>

#include <platform/ui/cursors.h>

#include <iterator>
#include <mutex>
#include <vector>

using ORVA::CCmdUI;

namespace
{
// These masks apply to view_options::flags. Each is a single bit, so a command can change its own
// switch and leave the others alone.
constexpr uint32_t kShowLatLonLine = 0x40;
constexpr uint32_t kShowCompass = 0x100;
constexpr uint32_t kShowScale = 0x4000;
constexpr uint32_t kGripScroll = 0x8000;
constexpr uint32_t kSyncPanes = 0x20000;
constexpr uint32_t kElevationColor = 0x800000;
constexpr uint32_t kShowWideMap = 0x2000000;
constexpr uint32_t kShowLookAt = 0x4000000;
// Stands for the active pane in calls to the view. It is not a pane's own id, so it cannot be
// compared with the ids that OnSyncView gets from pane_id_from_index.
constexpr int kActivePane = -2;

// The land-use display of viewLandUseNone, viewLandUseGLCC, viewLandUse100 and viewLandUse10.
int std_landuse_of(unsigned id) noexcept
{
    // The command and its update handler both use this mapping, so the tick matches what was set.
    // Any id not listed, viewLandUseNone among them, gives 0.
    if (id == StdCmd::viewLandUseGLCC)
        return 5;
    if (id == StdCmd::viewLandUse100)
        return 9;
    if (id == StdCmd::viewLandUse10)
        return 12;
    return 0;
}

// Layout 0 is the undivided view. cancelSplit has no case of its own and arrives there by the last
// line, and OnUpdateSplit relies on 0 meaning that nothing is split.
int std_layout_of(unsigned id) noexcept
{
    if (id == StdCmd::splitHorizontally)
        return 1;
    if (id == StdCmd::splitVertically)
        return 2;
    return id == StdCmd::splitQuads ? 3 : 0;
}

// The lighting mode of lighting.unuse, .eye, .sun and .position; -1 for lightingMode itself.
int std_lighting_of(unsigned id) noexcept
{
    // Callers must test for -1 before they use the result as a mode, because lightingMode is the
    // button that shows the mode and does not set one.
    if (id == StdCmd::lightingUnuse)
        return 0;
    if (id == StdCmd::lightingEye)
        return 1;
    if (id == StdCmd::lightingSun)
        return 2;
    return id == StdCmd::lightingPosition ? 3 : -1;
}
} // namespace

// Returns the same map on each call. The first call copies the current ids into the table for
// good, so it must not come before the ids are registered; later changes to the ids would not be
// seen.
const ORVA::AFX_MSGMAP *CStdModule::GetMessageMap() const
{
    // Static, because the map handed out points into this storage for the rest of the run.
    static std::vector<ORVA::AFX_MSGMAP_ENTRY> entries;
    static ORVA::AFX_MSGMAP map;
    // If building throws, call_once lets the next call try again, and assign then starts the table
    // afresh. Many entries below are ranges whose two ends are the same id: a range handler is
    // passed the id, so one method can serve several separate commands.
    static std::once_flag once;
    std::
        call_once(once,
                  []
                  {
                      using ThisClass = CStdModule;
                      using namespace StdCmd;
                      // clang-format off
        const ORVA::AFX_MSGMAP_ENTRY table[] = {
            ON_COMMAND(exitApp, OnExitApp)
            ON_COMMAND(about, OnAbout)
            ON_COMMAND_RANGE(showHelp1, showHelp9, OnShowHelp)
            ON_UPDATE_COMMAND_UI_RANGE(showHelp1, showHelp9, OnUpdateShowHelp)
            ON_COMMAND_RANGE(showLatLonLine, showLatLonLine, OnShowFlag)
            ON_COMMAND_RANGE(showCompass, showCompass, OnShowFlag)
            ON_COMMAND_RANGE(showScale, showScale, OnShowFlag)
            ON_COMMAND_RANGE(showWideMap, showWideMap, OnShowFlag)
            ON_COMMAND_RANGE(showLookAt, showLookAt, OnShowFlag)
            ON_UPDATE_COMMAND_UI_RANGE(showLatLonLine, showLatLonLine, OnUpdateShowFlag)
            ON_UPDATE_COMMAND_UI_RANGE(showCompass, showCompass, OnUpdateShowFlag)
            ON_UPDATE_COMMAND_UI_RANGE(showScale, showScale, OnUpdateShowFlag)
            ON_UPDATE_COMMAND_UI_RANGE(showWideMap, showWideMap, OnUpdateShowFlag)
            ON_UPDATE_COMMAND_UI_RANGE(showLookAt, showLookAt, OnUpdateShowFlag)
            ON_COMMAND_RANGE(gripScroll, gripScroll, OnScrollKind)
            ON_COMMAND_RANGE(dragScroll, dragScroll, OnScrollKind)
            ON_UPDATE_COMMAND_UI_RANGE(gripScroll, gripScroll, OnUpdateScrollKind)
            ON_UPDATE_COMMAND_UI_RANGE(dragScroll, dragScroll, OnUpdateScrollKind)
            ON_COMMAND(viewVehicle, OnViewVehicle)
            ON_UPDATE_COMMAND_UI(viewVehicle, OnUpdateViewVehicle)
            ON_COMMAND_RANGE(viewDEMnone, viewDEM4, OnDemLevel)
            ON_UPDATE_COMMAND_UI_RANGE(viewDEMnone, viewDEM4, OnUpdateDemLevel)
            ON_COMMAND_RANGE(viewLandUseNone, viewLandUse10, OnLanduse)
            ON_UPDATE_COMMAND_UI_RANGE(viewLandUseNone, viewLandUse10, OnUpdateLanduse)
            ON_COMMAND_RANGE(viewElevationColor, viewElevationColor, OnShowFlag)
            ON_UPDATE_COMMAND_UI(viewElevationColor, OnUpdateElevationColor)
            ON_COMMAND(refresh, OnRefresh)
            ON_UPDATE_COMMAND_UI(refresh, OnUpdateBound)
            ON_COMMAND_RANGE(splitHorizontally, cancelSplit, OnLayout)
            ON_UPDATE_COMMAND_UI_RANGE(splitHorizontally, splitQuads, OnUpdateLayout)
            ON_UPDATE_COMMAND_UI(cancelSplit, OnUpdateSplit)
            ON_COMMAND_RANGE(syncPanes, syncPanes, OnShowFlag)
            ON_UPDATE_COMMAND_UI(syncPanes, OnUpdateSyncPanes)
            ON_COMMAND(syncView, OnSyncView)
            ON_UPDATE_COMMAND_UI(syncView, OnUpdateSplit)
            ON_COMMAND_RANGE(measureDistance, measureDistance, OnMeasureTool)
            ON_COMMAND_RANGE(measureArea, measureArea, OnMeasureTool)
            ON_COMMAND_RANGE(crossSection, crossSection, OnMeasureTool)
            ON_UPDATE_COMMAND_UI_RANGE(measureDistance, measureDistance, OnUpdateMeasureTool)
            ON_UPDATE_COMMAND_UI_RANGE(measureArea, measureArea, OnUpdateMeasureTool)
            ON_UPDATE_COMMAND_UI_RANGE(crossSection, crossSection, OnUpdateMeasureTool)
            ON_COMMAND(searchAddress, OnSearchAddress)
            ON_UPDATE_COMMAND_UI(searchAddress, OnUpdateSearchAddress)
            ON_COMMAND(searchRoute, OnSearchRoute)
            ON_UPDATE_COMMAND_UI(searchRoute, OnUpdateSearchRoute)
            ON_COMMAND_RANGE(searchRouteByLength, searchRouteUseImpassable, OnRouteOption)
            ON_UPDATE_COMMAND_UI_RANGE(searchRouteByLength, searchRouteUseImpassable, OnUpdateRouteOption)
            ON_COMMAND(searchRouteClear, OnSearchRouteClear)
            ON_UPDATE_COMMAND_UI(searchRouteClear, OnUpdateSearchRouteClear)
            ON_COMMAND(config, OnConfig)
            ON_COMMAND(ugCliffAlpha, OnCliffSwitch)
            ON_UPDATE_COMMAND_UI(ugCliffAlpha, OnUpdateCliffSwitch)
            ON_COMMAND_RANGE(lightingMode, lightingMode, OnLighting)
            ON_COMMAND_RANGE(lightingUnuse, lightingUnuse, OnLighting)
            ON_COMMAND_RANGE(lightingEye, lightingEye, OnLighting)
            ON_COMMAND_RANGE(lightingSun, lightingSun, OnLighting)
            ON_COMMAND_RANGE(lightingPosition, lightingPosition, OnLighting)
            ON_UPDATE_COMMAND_UI_RANGE(lightingMode, lightingMode, OnUpdateLighting)
            ON_UPDATE_COMMAND_UI_RANGE(lightingUnuse, lightingUnuse, OnUpdateLighting)
            ON_UPDATE_COMMAND_UI_RANGE(lightingEye, lightingEye, OnUpdateLighting)
            ON_UPDATE_COMMAND_UI_RANGE(lightingSun, lightingSun, OnUpdateLighting)
            ON_UPDATE_COMMAND_UI_RANGE(lightingPosition, lightingPosition, OnUpdateLighting)
            ON_COMMAND_RANGE(onlineMap, onlineMap, OnOnlineMap)
            ON_COMMAND_RANGE(onlineMap1, onlineMap8, OnOnlineMap)
            ON_UPDATE_COMMAND_UI_RANGE(onlineMap, onlineMap, OnUpdateOnlineMap)
            ON_UPDATE_COMMAND_UI_RANGE(onlineMap1, onlineMap8, OnUpdateOnlineMap)
            ON_NOTIFY(ORVA::kValueBoxNotify, scale, OnScaleNotify)
            ON_UPDATE_COMMAND_UI(scale, OnUpdateScale)
            ON_NOTIFY(ORVA::kValueBoxNotify, zScale, OnZScaleNotify)
            ON_UPDATE_COMMAND_UI(zScale, OnUpdateZScale)
            ON_NOTIFY(ORVA::CORVARatioCtrl::kChanged, surfaceAlpha, OnSurfaceAlphaNotify)
            ON_UPDATE_COMMAND_UI(surfaceAlpha, OnUpdateSurfaceAlpha)
            ON_COMMAND(setCurrentTime, OnSetCurrentTime)
            ON_UPDATE_COMMAND_UI(setCurrentTime, OnUpdateTimeItems)
            ON_COMMAND(searchAttribute, OnSearchAttribute)
            ON_UPDATE_COMMAND_UI(searchAttribute, OnUpdateSearchAttribute)
            {0, 0, 0, 0, ORVA::AfxSig_end, {.v_v = nullptr}, nullptr}};
                      // clang-format on
                      entries.assign(std::begin(table), std::end(table));
                      // The table must already hold its end marker here, since AppendToolEntries
                      // inserts in front of the last element.
                      AppendToolEntries(entries);
                      append_more_entries(entries);
                      // Comes last, because adding entries can move the vector's storage and would
                      // leave data() pointing at freed memory. Nothing may be added to the vector
                      // after this.
                      map = {&ORVA::CCmdTarget::GetThisMessageMap, entries.data()};
                  });
    return &map;
}

// Links a command to its flag for both OnShowFlag and OnUpdateShowFlag. An unknown id gives 0,
// which toggles nothing and shows no tick. A new show switch needs a case here as well as its
// entries in the message map.
uint32_t CStdModule::show_bit_of(unsigned id) noexcept
{
    using namespace StdCmd;
    if (id == showLatLonLine)
        return kShowLatLonLine;
    if (id == showCompass)
        return kShowCompass;
    if (id == showScale)
        return kShowScale;
    if (id == showWideMap)
        return kShowWideMap;
    if (id == showLookAt)
        return kShowLookAt;
    if (id == viewElevationColor)
        return kElevationColor;
    return id == syncPanes ? kSyncPanes : 0;
}

// A plain pointer that may be null; the handlers fetch it anew each time instead of keeping it.
ORVA::view3d *CStdModule::view() const noexcept
{
    return active_view3d().get();
}

// Copies the view's options so that a handler can change one field and write the whole set back.
// On true there is a view, which is why callers then use view() without another test. On false the
// caller's options are untouched.
bool CStdModule::read_options(ORVA::view_options &options) const
{
    ORVA::view3d *v = view();
    const ORVA::view_options *current = v != nullptr ? v->get_view_options() : nullptr;
    if (current == nullptr)
        return false;
    options = *current;
    return true;
}

void CStdModule::OnExitApp()
{
    if (ORVA::CORVAApp *app = ORVA::ORVAGetApp())
        app->OnAppExit();
}

void CStdModule::OnShowFlag(unsigned id)
{
    ORVA::view_options options;
    if (!read_options(options))
        return;
    // Exclusive or flips just the one bit: flags of 0x140 with the compass bit 0x100 become 0x40,
    // so the compass goes off and the latitude and longitude line stays.
    options.flags ^= show_bit_of(id);
    view()->set_view_options(options);
}

// Without a view the tick is left as it is.
void CStdModule::OnUpdateShowFlag(CCmdUI *ui)
{
    ORVA::view_options options;
    if (read_options(options))
        ui->SetCheck((options.flags & show_bit_of(ui->m_nID)) != 0 ? 1 : 0);
}

void CStdModule::OnScrollKind(unsigned id)
{
    ORVA::view_options options;
    if (!read_options(options))
        return;
    // Sets or clears the bit instead of toggling it, so choosing the current mode again does not
    // switch to the other one.
    if (id == StdCmd::gripScroll)
        options.flags |= kGripScroll;
    else
        options.flags &= ~kGripScroll;
    view()->set_view_options(options);
    // Camera kind 0 also ends a vehicle ride, during which the scrolling mode would have no
    // effect.
    view()->set_camera_kind(0, kActivePane);
}

void CStdModule::OnUpdateScrollKind(CCmdUI *ui)
{
    ORVA::view_options options;
    // While riding a vehicle the scrolling mode is not in force: the marks stay as they are.
    if (!read_options(options) || view()->get_camera_kind(kActivePane) != 0)
        return;
    const bool grip = (options.flags & kGripScroll) != 0;
    // The two items share one bit: with it set, gripScroll is ticked and dragScroll is not; with
    // it clear, the reverse.
    ui->SetCheck((ui->m_nID == StdCmd::gripScroll ? grip : !grip) ? 1 : 0);
}

// The command can only end a ride, not start one; its update handler enables it just while the
// camera kind is 1.
void CStdModule::OnViewVehicle()
{
    if (ORVA::view3d *v = view())
        v->set_camera_kind(0, kActivePane);
}

void CStdModule::OnUpdateViewVehicle(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    const bool riding = v != nullptr && v->get_camera_kind(kActivePane) == 1;
    ui->SetCheck(riding ? 1 : 0);
    ui->Enable(riding);
}

void CStdModule::OnDemLevel(unsigned id)
{
    // Both ids are cast to int before the subtraction so that viewDEMnone, if it lies before
    // viewDEM0, yields a negative level. With consecutive ids it gives -1 and viewDEM3 gives 3.
    if (ORVA::view3d *v = view())
        v->set_pane_elevation_category(static_cast<int>(id) - static_cast<int>(StdCmd::viewDEM0),
                                       kActivePane);
}

void CStdModule::OnUpdateDemLevel(CCmdUI *ui)
{
    // Must use the same subtraction as OnDemLevel, or the tick would land on another level.
    if (ORVA::view3d *v = view())
        ui->SetCheck(v->get_pane_elevation_category(kActivePane) ==
                             static_cast<int>(ui->m_nID) - static_cast<int>(StdCmd::viewDEM0)
                         ? 1
                         : 0);
}

void CStdModule::OnLanduse(unsigned id)
{
    if (ORVA::view3d *v = view())
        v->set_pane_landuse_level(std_landuse_of(id), kActivePane);
}

void CStdModule::OnUpdateLanduse(CCmdUI *ui)
{
    if (ORVA::view3d *v = view())
        ui->SetCheck(v->get_pane_landuse_level(kActivePane) == std_landuse_of(ui->m_nID) ? 1 : 0);
}

// The shared handler sets the tick and this one adds the enabling: the item is available only
// while the pane's texture category is -1. The command itself runs through OnShowFlag.
void CStdModule::OnUpdateElevationColor(CCmdUI *ui)
{
    OnUpdateShowFlag(ui);
    ORVA::view3d *v = view();
    ui->Enable(v != nullptr && v->get_pane_texture_category(kActivePane) == -1);
}

void CStdModule::OnRefresh()
{
    // The wait cursor lasts until the function returns, so it covers the whole purge.
    const platform::ui::wait_cursor wait;
    if (ORVA::view3d *v = view())
        v->purge_all();
}

// Leaves the refresh item's state alone; OnRefresh copes with a missing view by itself.
void CStdModule::OnUpdateBound(CCmdUI * /*ui*/) {}

// Serves the whole range from splitHorizontally to cancelSplit. The range for the ticks stops at
// splitQuads, because cancelSplit is greyed by OnUpdateSplit and gets no tick.
void CStdModule::OnLayout(unsigned id)
{
    if (ORVA::view3d *v = view())
        v->set_layout(std_layout_of(id));
}

void CStdModule::OnUpdateLayout(CCmdUI *ui)
{
    if (ORVA::view3d *v = view())
        ui->SetCheck(v->get_layout() == std_layout_of(ui->m_nID) ? 1 : 0);
}

// Used for cancelSplit and syncView, both of which make sense only with more than one pane.
void CStdModule::OnUpdateSplit(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    ui->Enable(v != nullptr && v->get_layout() != 0);
}

// One call sets the tick from the flag, the other enables the item only in a split view. Without a
// view the item is greyed and its tick left alone.
void CStdModule::OnUpdateSyncPanes(CCmdUI *ui)
{
    OnUpdateShowFlag(ui);
    OnUpdateSplit(ui);
}

void CStdModule::OnConfig()
{
    mgr().open_config_dialog();
}

void CStdModule::OnCliffSwitch()
{
    ORVA::view_options options;
    if (!read_options(options))
        return;
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    options.wall_alpha_enabled = options.wall_alpha_enabled != 0 ? 0 : 1;
    view()->set_view_options(options);
}

void CStdModule::OnUpdateCliffSwitch(CCmdUI *ui)
{
    ORVA::view_options options;
    if (read_options(options))
        ui->SetCheck(options.wall_alpha_enabled != 0 ? 1 : 0);
}

void CStdModule::OnLighting(unsigned id)
{
    const int mode = std_lighting_of(id);
    ORVA::view_options options;
    // The lightingMode button gives -1 and stops here, as does choosing the mode already in force,
    // which spares the view a needless update.
    if (mode < 0 || !read_options(options) || options.light_mode == mode)
        return;
    // The cast is sound only after the test above: -1 would turn into 65535.
    options.light_mode = static_cast<uint16_t>(mode);
    view()->set_view_options(options);
}

void CStdModule::OnUpdateLighting(CCmdUI *ui)
{
    ORVA::view_options options;
    if (!read_options(options))
        return;
    const int mode = std_lighting_of(ui->m_nID);
    // The lightingMode button has mode -1 and so gets no tick; it shows the state by its picture
    // instead.
    ui->SetCheck(mode >= 0 && options.light_mode == mode ? 1 : 0);
    // The lightingMode button shows the picture of the command of the current mode.
    if (mode < 0 && frame() != nullptr)
    {
        // A mode other than 1, 2 or 3 falls back to the picture of lightingUnuse.
        const unsigned shown = options.light_mode == 1   ? StdCmd::lightingEye
                               : options.light_mode == 2 ? StdCmd::lightingSun
                               : options.light_mode == 3 ? StdCmd::lightingPosition
                                                         : StdCmd::lightingUnuse;
        frame()->update_toolbar_image(ui, static_cast<int>(shown));
    }
}

void CStdModule::OnScaleNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result)
{
    *result = 0;
    ORVA::view3d *v = view();
    if (v == nullptr || header == nullptr)
        return;
    // The cast relies on the message map, which sends only kValueBoxNotify of the scale item here;
    // that notification starts with the plain header.
    const int scale = reinterpret_cast<const ORVA::NMVALUEBOX_INT *>(header)->value;
    ORVA::camera_location camera;
    camera.pose.fov = 60;
    platform::RECT rect{};
    if (!v->get_camera_location(&camera, kActivePane) || !v->get_pane_rect(&rect, kActivePane))
        return;
    // The scale is turned into a camera radius using the pane's height and field of view.
    // OnUpdateScale does the reverse with the same two inputs, so the two must change together.
    // Position, tilt and heading are kept.
    camera.pose.radius = StdScaleDistance(rect.bottom - rect.top, camera.pose.fov, scale);
    v->set_camera_location(camera.pose, true, false, 1000, kActivePane, true);
}

void CStdModule::OnUpdateScale(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    // Bit 0x10 of the camera flags decides whether the scale can be edited. The value below is
    // refreshed even while the item is greyed.
    ui->Enable(v != nullptr && (v->get_camera_flags(kActivePane) & 0x10) != 0);
    // The item shows the scale of the active pane.
    ORVA::camera_location camera;
    camera.pose.fov = 60;
    platform::RECT rect{};
    if (v == nullptr || frame() == nullptr || !v->get_camera_location(&camera, kActivePane) ||
        !v->get_pane_rect(&rect, kActivePane))
        return;
    const int scale = StdScaleOf(rect.bottom - rect.top, camera.pose.fov, camera.pose.radius);
    // A scale below 1 is not shown, and the item keeps its last value.
    if (scale < 1)
        return;
    // The cast gives null when the frame has no such item or has one of another type, and the
    // update is then skipped.
    if (auto *item = dynamic_cast<ORVA::CORVAScaleCmdItem *>(frame()->GetCustomCmdItem(ui)))
        item->UpdateValue(scale);
}

// Reports through result whether the value was accepted: 0 when the view took it, 1 when there is
// no view, no header, or a value that was refused.
void CStdModule::OnZScaleNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result)
{
    ORVA::view3d *v = view();
    if (v == nullptr || header == nullptr)
    {
        *result = 1;
        return;
    }
    // The view takes 0 to 100, and only while the pane's camera allows it.
    const platform::ui::wait_cursor wait;
    // The sign is tested before the cast to unsigned below, since -5 would become 4294967291.
    const int level = reinterpret_cast<const ORVA::NMVALUEBOX_INT *>(header)->value;
    *result = level >= 0 && v->set_zscale(static_cast<unsigned>(level), kActivePane) ? 0 : 1;
}

void CStdModule::OnUpdateZScale(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    // Depends on another camera flag, 0x200, than the scale item. The value is still passed on
    // while the item is greyed, as long as there are a view and a frame.
    ui->Enable(v != nullptr && (v->get_camera_flags(kActivePane) & 0x200) != 0);
    if (v == nullptr || frame() == nullptr)
        return;
    if (auto *item = dynamic_cast<ORVA::CORVAZScaleCmdItem *>(frame()->GetCustomCmdItem(ui)))
        item->UpdateValue(v->get_zscale(kActivePane));
}

// The result stays 1 on every path, whether or not the ratio was applied.
void CStdModule::OnSurfaceAlphaNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result)
{
    *result = 1;
    ORVA::view3d *v = view();
    if (v == nullptr || header == nullptr)
        return;
    // Opacity and the view's alpha run in opposite directions: a ratio of 0.75 sets an alpha of
    // 0.25, and a ratio of 1 sets 0.
    const auto *ratio = reinterpret_cast<const ORVA::NMORVARATIO *>(header);
    // The item's ratio is the opacity; closing the slider with the mouse only ends the editing.
    if (!ratio->closed_by_mouse)
        v->set_pane_alpha(1.0f - ratio->value, kActivePane);
}

void CStdModule::OnUpdateEnabled(CCmdUI *ui)
{
    ui->Enable(true);
}

void CStdModule::OnSetCurrentTime()
{
    // The module passes itself as the owner, the same identity that OnUpdateTimeItems compares
    // with time.owner.
    if (ORVA::view3d *v = view())
        v->end_time_override(this);
}

void CStdModule::OnUpdateTimeItems(CCmdUI *ui)
{
    // The tests below run from left to right, so time.owner is looked at only after the view has
    // filled in the time.
    ORVA::view3d *v = view();
    ORVA::view_time time;
    // Another component holding the view's time keeps the time items off.
    ui->Enable(v != nullptr && v->get_view_time(&time) && (time.owner == nullptr || time.owner == this));
}

void CStdModule::OnSyncView()
{
    ORVA::view3d *v = view();
    if (v == nullptr)
        return;
    // The real id of the active pane, needed for the comparison in the loop, where kActivePane
    // would match no pane.
    const int active = v->get_active_pane();
    ORVA::camera_location camera;
    camera.pose.fov = 60;
    if (!v->get_camera_location(&camera, kActivePane))
        return;
    // Goes over the four possible panes. Hidden ones are skipped, as is the active one, which is
    // the source: in a view split into four the other three receive its camera.
    for (int index = 0; index < 4; ++index)
    {
        const int pane = ORVA::view3d::pane_id_from_index(index);
        if (pane != active && v->is_pane_visible(pane))
            v->set_camera_location(camera.pose, false, false, 0, pane, true);
    }
}
