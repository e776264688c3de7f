// The module's favourites, position jump and effect settings pane: their part of the create and
// destroy events, the animation timer, the menu entries they rebuild, and their commands.
#include "std_command_ids.h"
#include "std_effect_pane.h"
#include "std_favorite_dialogs.h"
#include "std_favorites.h"
#include "std_latlon_jump.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/geodata/dataset.h>
#include <orva/scene/camera.h>
#include <orva/scene/transport.h>
#include <orva/scene/view3d.h>
#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu.h>
#include <orva/ui/module_mgr.h>

#include <platform/ui/cursors.h>

#include <cmath>

using ORVA::CCmdUI;

namespace
{
constexpr int kToolActivePane = -2;
constexpr unsigned kToolEffectPaneCaption = 125;
// The camera radius after a position jump, whatever the radius was before it.
constexpr double kJumpRadius = 6372000;
constexpr double kToolHalfPi = 1.5707963267948966;
// CBRS_BOTTOM, then WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN with CBRS_FLOAT_MULTI.
constexpr uint32_t kEffectPaneStyle = 0x8200;
constexpr uint32_t kEffectPaneStyle2 = 0x56000040;
constexpr uint32_t kRegularTabs = 32;
constexpr uint32_t kDefaultPaneStyle = 15;

// Gives null while there is no application object, and asks for the dataset manager only once
// there is one.
ORVA::dataset_manager_interface *std_datasets()
{
    return ORVA::ORVAGetApp() != nullptr ? ORVA::dataset_mgr().get() : nullptr;
}

// The configuration belongs to the application object; callers get its address, or null without an
// application, and must not delete it.
ORVA::xml::CConfiguration *std_user_config()
{
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    return app != nullptr ? &app->UserConfig() : nullptr;
}
} // namespace

// The vector must already end with the end marker: end() - 1 is invalid on an empty vector, and
// entries placed behind the marker would not be found by the lookup. The marker is still last
// afterwards, so further entries can be added the same way.
void CStdModule::AppendToolEntries(std::vector<ORVA::AFX_MSGMAP_ENTRY> &entries)
{
    using ThisClass = CStdModule;
    using namespace StdCmd;
    // clang-format off
    const ORVA::AFX_MSGMAP_ENTRY table[] = {
        ON_COMMAND(latlonJump, OnLatLonJump)
        ON_COMMAND(addFavorite, OnAddFavorite)
        ON_COMMAND(editFavorite, OnEditFavorite)
        ON_UPDATE_COMMAND_UI(editFavorite, OnUpdateEditFavorite)
        ON_COMMAND(favoriteItem, OnSelectFavorite)
        ON_COMMAND_RANGE(favoriteItem1, favoriteItem16, OnFavoriteItem)
        ON_UPDATE_COMMAND_UI_RANGE(favoriteItem1, favoriteItem16, OnUpdateFavoriteItem)
        ON_COMMAND(effectSetting, OnEffectSetting)
        ON_UPDATE_COMMAND_UI(effectSetting, OnUpdateEffectSetting)
    };
    // clang-format on
    // Before the end marker of the table.
    entries.insert(entries.end() - 1, std::begin(table), std::end(table));
}

void CStdModule::LoadFavorites()
{
    // The defaults are tried only when there is a user configuration and Load reports failure on
    // it.
    ORVA::xml::CConfiguration *user = std_user_config();
    if (user == nullptr || favorites.Load(*user))
        return;
    // A user without favourites of their own starts on the installation's (the shipped one shows
    // the bundled sample valley); they are written to the user's settings once changed.
    if (ORVA::CORVAApp *app = ORVA::ORVAGetApp())
        favorites.Load(app->DefaultConfig());
}

void CStdModule::SaveFavorites()
{
    if (ORVA::xml::CConfiguration *user = std_user_config())
        favorites.Save(*user);
}

bool CStdModule::GotoFavorite(int index, bool animate)
{
    // The negative test comes before the cast, because -1 as a size_t would be a huge number. The
    // result tells ApplyStartupView whether it must fall back to the categories.
    if (index < 0 || static_cast<size_t>(index) >= favorites.items.size())
        return false;
    return StdMoveToView(favorites.items[static_cast<size_t>(index)].view, std_datasets(), active_view3d(), animate,
                         kToolActivePane);
}

void CStdModule::ApplyStartupView()
{
    // A successful move to the initial favourite ends the start-up here; the texture and elevation
    // settings below apply only when there was no such move. The move is made without animation.
    if (settings != nullptr && settings->goto_initial_favorite && GotoFavorite(favorites.initial, false))
        return;
    const ORVA::intrusive_ptr<ORVA::view3d> &v = active_view3d();
    if (!v)
        return;
    if (ORVA::dataset_manager_interface *datasets = std_datasets(); datasets != nullptr && settings != nullptr)
        if (const auto textures = datasets->texture_dataset(); textures && !settings->texture_category.IsEmpty())
        {
            // The setting holds a name, which is looked up in the current texture dataset. A
            // negative result means that it has no such category, and the pane then keeps the one
            // it has.
            const int category = textures->find_category(settings->texture_category);
            if (category >= 0)
                v->set_pane_texture_category(category, kToolActivePane);
        }
    // This needs no dataset manager, so the elevation level is set even when the texture step was
    // skipped.
    if (settings != nullptr)
        v->set_pane_elevation_category(settings->dem_level, kToolActivePane);
}

// Builds the pane and the transport state as a pair: after a return from here either both exist
// or, if the window could not be made, neither does. The other methods still test for null, since
// settings may turn the pane off altogether.
void CStdModule::CreateEffectPane()
{
    if (settings == nullptr || !settings->show_effect_pane)
        return;
    effect_pane = std::make_unique<CEffectSettingPane>(*this);
    transport = std::make_unique<StdTransportSettings>();
    // Set before Create, while the pane pointer waits until the window is known to exist.
    transport->module = this;
    const ORVA::CStringW caption = std_resource_mgr().getString(kToolEffectPaneCaption);
    if (!effect_pane->Create(caption, ORVA::CRect(0, 0, 400, 300), kEffectPaneStyle, kEffectPaneStyle2, true,
                             kRegularTabs, kDefaultPaneStyle) ||
        !effect_pane->created())
    {
        // Without its window the pane has nothing to show and the vehicles nothing to drive them.
        effect_pane.reset();
        transport.reset();
        return;
    }
    // A plain pointer into effect_pane, which keeps the ownership; the transport state must not
    // use it once the pane is gone.
    transport->pane = effect_pane.get();
    effect_pane->EnableDocking(ORVA::CBRS_ALIGN_ANY);
    effect_pane->ShowPane(false, false, false);
    // The same 400 by 300 size as in Create: 600 - 200 and 500 - 200.
    effect_pane->FloatPane(ORVA::CRect(200, 200, 600, 500));
    // Hidden once more, so that the pane starts out hidden whatever floating did to its
    // visibility. OnEffectSetting is what shows it.
    effect_pane->ShowPane(false, false, false);
    effect_pane->transport_page().Prepare(*transport);
    // Allocated only after the window exists, so a failed creation takes no timer. The module and
    // the transport state hold the same id, and OnTimer compares against the module's copy.
    animation_timer = allocate_timer();
    transport->timer = animation_timer;
    CEffectSettingSheet &sheet = effect_pane->sheet();
    for (int i = 0; i < sheet.page_count(); ++i)
        sheet.page(i)->Refresh();
    // Comes after the page refreshes, so that filling the pages cannot leave Apply enabled.
    sheet.EnableApply(false);
}

// An id of 0 is refused, so a timer that was not allocated cannot match. The result is true for
// other timers as well, not just for the one handled here.
bool CStdModule::OnTimer(unsigned id)
{
    if (id != 0 && id == animation_timer && transport != nullptr)
        StdAdvanceTransport(*transport, active_view3d().get());
    return true;
}

// Offers a command to the transport page, provided that its window exists. False means that the
// page did not take it, or that there is no page to ask.
bool CStdModule::EffectPaneCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info)
{
    return effect_pane != nullptr && effect_pane->transport_page().m_hWnd != nullptr &&
           effect_pane->transport_page().OnCmdMsg(id, code, extra, info);
}

// Returns true when the entry was dealt with here and false when the caller has to treat it as an
// ordinary one. The caller keeps favorites_done across the entries of a menu: the first favourite
// entry is expanded into the whole list, and later ones fall through to false.
bool CStdModule::ToolMenuItem(ORVA::CMenu &menu, int position, unsigned id, bool &favorites_done)
{
    if (!favorites_done && (id == StdCmd::favoriteItem || id == StdCmd::favoriteItem1))
    {
        favorites_done = true;
        StdBuildFavoriteMenu(menu, static_cast<unsigned>(position), favorites, mgr());
        return true;
    }
    if (id == StdCmd::viewVehicle)
    {
        // Each pointer is tested before the next is followed. Without at least one route the
        // vehicle entry is removed from the menu by position.
        const bool has_routes = effect_pane != nullptr && transport != nullptr && transport->transport &&
                                transport->transport->get_routes() != nullptr &&
                                !transport->transport->get_routes()->empty();
        if (!has_routes)
            menu.DeleteMenu(static_cast<unsigned>(position), platform::MF_BYPOSITION);
        return true;
    }
    // The test for 0 keeps an entry without a command from matching while effectTransportRide1 is
    // itself 0.
    if (id == StdCmd::effectTransportRide1 && id != 0)
    {
        if (effect_pane != nullptr)
            effect_pane->transport_page().BuildRideMenu(menu, static_cast<unsigned>(position));
        return true;
    }
    return false;
}

void CStdModule::OnLatLonJump()
{
    const ORVA::intrusive_ptr<ORVA::view3d> &v = active_view3d();
    if (!v)
        return;
    ORVA::camera_location camera;
    // Gives the field of view a defined value before the camera is read.
    camera.pose.fov = 60;
    if (!v->get_camera_location(&camera, kToolActivePane))
        return;
    CLatLonJumpDialog dialog(frame());
    dialog.position = camera.pose.position;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // Only the position comes from the dialog. Radius, tilt and heading are reset, and the field
    // of view stays as it was read.
    camera.pose.position = dialog.position;
    camera.pose.radius = kJumpRadius;
    camera.pose.tilt = kToolHalfPi;
    camera.pose.heading = 0;
    v->set_camera_location(camera.pose, true, false, 1000, kToolActivePane, true);
}

void CStdModule::OnAddFavorite()
{
    // The view is taken before the dialog opens, so the favourite holds what was shown when the
    // command was given. If it cannot be taken, no name is asked for.
    ORVA::CORVAViewParameter view;
    if (!StdTakeView(view, std_datasets(), active_view3d(), kToolActivePane))
        return;
    CFavoriteNameDialog dialog(favorites.items, frame());
    if (dialog.DoModal() != platform::IDOK)
        return;
    favorites.put(view, dialog.name);
}

void CStdModule::OnEditFavorite()
{
    CFavoriteEditDialog dialog(favorites, settings != nullptr && settings->goto_initial_favorite, std_datasets(),
                               frame());
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The module's list is replaced only after OK; cancelling leaves it as it was.
    favorites = dialog.favorites;
}

void CStdModule::OnUpdateEditFavorite(CCmdUI *ui)
{
    ui->Enable(!favorites.items.empty());
}

void CStdModule::OnSelectFavorite()
{
    CSelectFavoriteDialog dialog(favorites.items, frame());
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The dialog hands back its selection, which is turned into an index again; a negative index
    // means that it was not found.
    const int index = favorites.find(dialog.selected);
    if (index >= 0)
        GotoFavorite(index, true);
}

void CStdModule::OnFavoriteItem(unsigned id)
{
    const platform::ui::wait_cursor wait;
    // The offset is the index: favoriteItem3 gives 2, the third favourite, provided the ids are
    // consecutive. GotoFavorite rejects an index beyond the list.
    GotoFavorite(static_cast<int>(id - StdCmd::favoriteItem1), true);
}

void CStdModule::OnUpdateFavoriteItem(CCmdUI *ui)
{
    // With three favourites the offsets 0 to 2 are enabled and 3 to 15 are greyed.
    ui->Enable(ui->m_nID - StdCmd::favoriteItem1 < favorites.items.size());
}

void CStdModule::OnEffectSetting()
{
    if (effect_pane == nullptr || effect_pane->m_hWnd == nullptr)
        return;
    if (effect_pane->IsVisible())
    {
        effect_pane->ShowPane(false, false, false);
        return;
    }
    // A docked pane keeps its place. The flag below is set in either case, so this placement is
    // tried at the first showing only.
    if (!effect_pane_placed && effect_pane->IsFloating())
        if (ORVA::CORVAFrameWnd *main = frame())
        {
            // The first time it shows, the floating pane sits at the bottom left of the frame.
            ORVA::CWnd *host = effect_pane->host_window();
            ORVA::CRect client, outer;
            main->GetClientRect(&client);
            // SetWindowPos needs screen coordinates for a floating window, and GetClientRect
            // delivers client ones.
            main->ClientToScreen(&client);
            host->GetWindowRect(&outer);
            // With the client area ending at 900 and a window 330 high, the top edge lands at 570.
            // The zero width and height are ignored because of SWP_NOSIZE.
            host->SetWindowPos(nullptr, client.left, client.bottom - outer.Height(), 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        }
    effect_pane_placed = true;
    effect_pane->ShowPane(true, false, true);
}

void CStdModule::OnUpdateEffectSetting(CCmdUI *ui)
{
    if (effect_pane != nullptr && effect_pane->m_hWnd != nullptr)
        ui->SetCheck(effect_pane->IsVisible() ? 1 : 0);
}
