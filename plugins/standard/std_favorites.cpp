// The favourites' menu entries and the saved view of a pane.
#include "std_favorites.h"

#include "std_command_ids.h"
#include "std_module.h"

#include <orva/geodata/dataset.h>
#include <orva/scene/view3d.h>
#include <orva/ui/menu.h>
#include <orva/ui/module_mgr.h>


namespace
{
// Rebuilds the favourites entries of a popup menu and converts between a pane of the 3-D view and
// a saved view. The menu part clears its own commands before inserting, so it can run again and
// again on the same menu. The view part is a pair: one function reads camera, layer categories and
// elevation level from a pane, the other writes them back. Categories are kept by name in the
// saved view but by index in the pane, and the datasets translate between the two. No state is
// kept here between calls.
constexpr unsigned kFavMenuNone = 14;
constexpr unsigned kFavMenuOthers = 16;

// The index counts from zero: 0 gives favoriteItem1 and 15 gives favoriteItem16. Nothing is
// checked here, so callers must stay below StdFavorites::kMenuItems.
unsigned std_favorite_command(size_t index)
{
    // favoriteItem1 to favoriteItem16 are consecutive rows of the command table.
    return StdCmd::favoriteItem1 + static_cast<unsigned>(index);
}
} // namespace

ORVA::CStringW StdDoubleAmpersands(const wchar_t *text)
{
    ORVA::CStringW out;
    // A null text gives an empty string. "R&D" becomes "R&&D".
    for (const wchar_t *p = text; p != nullptr && *p != L'\0'; ++p)
    {
        out += *p;
        if (*p == L'&')
            out += L'&';
    }
    return out;
}

void StdBuildFavoriteMenu(ORVA::CMenu &menu, unsigned position, const StdFavorites &favorites,
                          const ORVA::CORVAModuleMgr &mgr)
{
    // Removal goes by command, so the old entries are found wherever they stand. It has to come
    // before the insertions, which use the same commands, and position therefore counts in the
    // menu as it is after the removal.
    menu.RemoveMenu(StdCmd::favoriteItem, platform::MF_BYCOMMAND);
    for (size_t i = 0; i < StdFavorites::kMenuItems; ++i)
        menu.RemoveMenu(std_favorite_command(i), platform::MF_BYCOMMAND);
    // With 20 favourites this is 16 and the extra entry follows at position + 16; with 5 it is 5
    // and the function returns before that entry.
    const size_t shown = std::min(StdFavorites::kMenuItems, favorites.items.size());
    if (shown == 0)
    {
        // Its update rule disables the entry: there is no first favourite.
        menu.InsertMenu(position, platform::MF_BYPOSITION | platform::MF_STRING, StdCmd::favoriteItem1,
                        std_resource_mgr().getString(kFavMenuNone));
        return;
    }
    // Entry i carries the command of items[i], so a change in the order of the list calls for a
    // rebuild of the menu.
    for (size_t i = 0; i < shown; ++i)
        menu.InsertMenu(position + static_cast<unsigned>(i), platform::MF_BYPOSITION | platform::MF_STRING,
                        std_favorite_command(i), StdDoubleAmpersands(favorites.items[i].name));
    if (favorites.items.size() <= StdFavorites::kMenuItems)
        return;
    ORVA::CStringW text;
    const ORVA::ORVACommandInfo *info = mgr.FindCommandInfo(StdCmd::favoriteItem);
    // A dynamic caption goes in exactly as it stands. Only the static caption, or the resource
    // text used when that is empty or the command is unknown, has its ampersands doubled.
    if (info != nullptr && !info->dynamic_caption.IsEmpty())
        text = info->dynamic_caption;
    else
    {
        ORVA::CStringW caption = info != nullptr ? info->caption : ORVA::CStringW();
        if (caption.IsEmpty())
            caption = std_resource_mgr().getString(kFavMenuOthers);
        text = StdDoubleAmpersands(caption);
    }
    menu.InsertMenu(position + static_cast<unsigned>(shown), platform::MF_BYPOSITION | platform::MF_STRING,
                    StdCmd::favoriteItem, text);
}

namespace
{
// The lowest vector category shown in the pane, -1 for none.
int std_pane_vector_category(ORVA::view3d &view, int pane)
{
    // Bit n of the mask stands for category n: a mask of binary 10100 gives 2. A saved view holds
    // one vector category, so higher bits are not recorded.
    const uint16_t layers = view.get_pane_vector_layers(pane);
    for (int bit = 0; bit < 16; ++bit)
        if ((layers & (1u << bit)) != 0)
            return bit;
    return -1;
}

ORVA::CStringW std_category_name(const ORVA::dataset_interface *dataset, int category)
{
    // The -1 for "none" ends up here as an empty name, which std_category_of turns back into -1.
    if (dataset == nullptr || category < 0 || static_cast<size_t>(category) >= dataset->category_count())
        return {};
    const wchar_t *name = dataset->category_name(category);
    return name != nullptr ? ORVA::CStringW(name) : ORVA::CStringW();
}

int std_category_of(const ORVA::dataset_interface *dataset, const ORVA::CStringW &name)
{
    if (dataset == nullptr || name.IsEmpty())
        return -1;
    return dataset->find_category(name);
}
} // namespace

bool StdTakeView(ORVA::CORVAViewParameter &out, ORVA::dataset_manager_interface *datasets,
                 const ORVA::intrusive_ptr<ORVA::view3d> &view, int pane)
{
    if (!view)
        return false;
    ORVA::camera_location location;
    // The output is assigned only at the end, so a failure here leaves the caller's saved view
    // untouched.
    if (!view->get_camera_location(&location, pane))
        return false;
    ORVA::camera_parameter3d camera;
    // The altitude slot of the saved location carries the pose's radius. StdMoveToView copies it
    // back into the radius, so the two functions must change together.
    camera.location = ORVA::latlonalt(location.pose.position.latitude, location.pose.position.longitude,
                                      location.pose.radius);
    camera.tilt = location.pose.tilt;
    camera.heading = location.pose.heading;
    camera.fovy = location.pose.fov;
    ORVA::CStringW texture, vector;
    // Without datasets both names stay empty, while camera and elevation level are still taken.
    if (datasets != nullptr)
    {
        texture = std_category_name(datasets->texture_dataset().get(), view->get_pane_texture_category(pane));
        vector = std_category_name(datasets->vector_dataset().get(), std_pane_vector_category(*view, pane));
    }
    out = ORVA::CORVAViewParameter(camera, texture, vector, view->get_pane_elevation_category(pane));
    return true;
}

bool StdMoveToView(const ORVA::CORVAViewParameter &saved, ORVA::dataset_manager_interface *datasets,
                   const ORVA::intrusive_ptr<ORVA::view3d> &view, bool animate, int pane)
{
    if (!saved || !view)
        return false;
    if (datasets != nullptr)
    {
        view->set_pane_texture_category(std_category_of(datasets->texture_dataset().get(), saved.texture_category()),
                                        pane);
        const int vector = std_category_of(datasets->vector_dataset().get(), saved.vector_category());
        // The texture category above is set even for -1, but a negative vector index leaves the
        // pane's vector layers as they are.
        if (vector >= 0)
            datasets->attributes().show_vector(view, vector, ORVA::svflags_show,
                                               static_cast<ORVA::view3d_pane_id>(pane), false);
    }
    view->set_pane_elevation_category(saved.dem_level(), pane);
    const ORVA::camera_parameter3d &camera = saved.camera();
    ORVA::camera_pose pose;
    pose.position = ORVA::latlon(camera.location.latitude, camera.location.longitude);
    pose.radius = camera.location.altitude;
    pose.tilt = camera.tilt;
    pose.heading = camera.heading;
    pose.fov = camera.fovy;
    // The result is that of the camera move alone; the layer and elevation settings made above
    // stay in place even when it is false.
    return view->set_camera_location(pose, animate, false, 1000, pane, true);
}
