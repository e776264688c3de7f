// The standard plug-in's module: command images, default image data, resources and the events
// that need no other part of the plug-in.
#include "std_module.h"

#include "std_command_ids.h"
#include "std_config_pages.h"
#include "std_effect_pane.h"
#include "std_object_tree.h"
#include "std_settings.h"

#include <orva/scene/transport.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>
#include <platform/string_resources.h>

#include <iterator>
#include <mutex>

using ORVA::CORVAModule;

unsigned CStdModule::object_tree_ctrl_id = 0;

namespace
{
// Holds the address of the id variable, not its value, so the id can be filled in later; the null
// pointer ends the list.
unsigned *const kStdControlIds[] = {&CStdModule::object_tree_ctrl_id, nullptr};

// (module image, host image): the host's shared pictures copied over the module's own strip.
const CORVAModule::CDefaultImageData::entry kStdImagePairs[] = {
    {3, 41},   {4, 44},   {5, 5},    {6, 6},    {7, 7},    {8, 8},    {9, 9},    {10, 10},  {11, 11},
    {12, 12},  {13, 13},  {14, 14},  {15, 15},  {16, 16},  {17, 18},  {18, 19},  {19, 20},  {20, 21},
    {21, 22},  {22, 23},  {23, 25},  {24, 27},  {25, 17},  {26, 28},  {27, 29},  {28, 26},  {29, 30},
    {30, 31},  {31, 32},  {32, 33},  {33, 34},  {34, 35},  {35, 36},  {36, 40},  {37, 38},  {38, 39},
    {39, 24},  {40, 4},   {41, 85},  {42, 125}, {43, 126}, {44, 127}, {45, 128}, {46, 129}, {47, 130},
    {48, 131}, {49, 132}, {50, 133}, {51, 134}, {52, 136}, {53, 137}};
// GetDefaultImageData reports the header's constant as the length of this table, so a pair added
// or removed without changing the constant stops the build.
static_assert(std::size(kStdImagePairs) == CStdModule::kDefaultImagePairs);

// Packs the overlay above the low 16 bits: image 23 with overlay 3 gives 23 + 196608 = 196631. The
// image must stay below 65536, or it would run into the overlay part.
constexpr int std_overlay(int image, int overlay) noexcept
{
    return image + overlay * 65536;
}

// The image rows, filled once from the id variables: the ids exist only after registration.
CORVAModule::CommandImageDef g_std_images[78];
std::once_flag g_std_images_once;

// Copies the current values of the id variables into the shared table. A change of an id after
// this call does not reach the table.
void std_fill_images()
{
    using namespace StdCmd;
    const struct
    {
        unsigned id;
        int image;
    } rows[] = {{showLatLonLine, 9},
                {showCompass, 11},
                {showScale, 14},
                {showLookAt, 52},
                {gripScroll, 16},
                {dragScroll, 15},
                {scrollMode, 15},
                {viewVehicle, 25},
                {splitHorizontally, 20},
                {splitVertically, 19},
                {splitQuads, 21},
                {cancelSplit, 18},
                {syncPanes, 22},
                {syncView, 39},
                {measureDistance, 7},
                {measureArea, 8},
                {crossSection, 13},
                {searchAddress, 5},
                {undo, 33},
                {redo, 34},
                {searchRoute, 2},
                {searchAttribute, 24},
                {ugCliffAlpha, 36},
                {showHelp1, 12},
                {showHelp2, 12},
                {showHelp3, 12},
                {showHelp4, 12},
                {showHelp5, 12},
                {showHelp6, 12},
                {showHelp7, 12},
                {showHelp8, 12},
                {showHelp9, 12},
                {kmlDelete, 32},
                {kmlDeleteAll, 32},
                {kmlNewFolder, std_overlay(23, 3)},
                {kmlSave, 35},
                // Opening KML, shape and point-data files from the toolbar: pictures of their own in
                // the module's free positions (the object tree's icons are 23, 27 and 28).
                {kmlLoad, 29},
                {shpLoad, 30},
                {lpDataLoad, 31},
                {shpDelete, 32},
                {shpDeleteAll, 32},
                {lpDataDelete, 32},
                {lpDataDeleteAll, 32},
                {latlonJump, 26},
                {print, 6},
                {effectSetting, 1},
                {movieOutput, 38},
                {config, 40},
                {addFavorite, std_overlay(41, 4)},
                {lightingMode, 43},
                {lightingUnuse, 42},
                {lightingEye, 44},
                {lightingSun, 45},
                {lightingPosition, 43},
                {onlineMap, 46},
                {onlineMap1, 46},
                {onlineMap2, 46},
                {onlineMap3, 46},
                {onlineMap4, 46},
                {onlineMap5, 46},
                {onlineMap6, 46},
                {onlineMap7, 46},
                {onlineMap8, 46},
                {refresh, 53}};
    // The extra one keeps room for at least one end row behind the commands. A new command row
    // that would use up that room stops the build.
    static_assert(std::size(rows) + 1 <= std::size(g_std_images));
    size_t i = 0;
    for (const auto &row : rows)
        g_std_images[i++] = {row.id, row.image, -1};
    // The rest become end rows: their image of -1 is what stops the loop in OnCreate.
    for (; i < std::size(g_std_images); ++i)
        g_std_images[i] = {0, -1, -1};
}
} // namespace

platform::HINSTANCE std_module_handle() noexcept
{
    // The address of this very function tells the platform which loaded library it lies in, so the
    // handle is the plug-in's own and not the host program's. It is looked up on the first call
    // and kept.
    static const platform::HINSTANCE module =
        platform::module_of(reinterpret_cast<const void *>(&std_module_handle));
    return module;
}

CStdModule::CStdModule(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"Std", mgr, std_module_handle())
{
    // The settings pointer is still empty here, as OnCreate makes the object, so the pages cannot
    // read settings while they are being built.
    const StdPageContext pages{*this, settings, std_resource_mgr()};
    display_page = std::make_unique<StdDisplayPropertyPage>(pages);
    folder_page = std::make_unique<StdFolderPropertyPage>(pages);
    register_shape_manager();
}

CStdModule::~CStdModule()
{
    // Done in the destructor's body, while the object manager and the other members still exist;
    // they are destroyed only after it.
    unregister_shape_manager();
}

// The order matters: the base comes first, and the settings are loaded before the steps that
// follow, as the online map rows at the end read them. When the base fails, the settings stay
// empty, which OnDestroy allows for.
bool CStdModule::OnCreate()
{
    // The base builds the module's image list: the plug-in's strip with the host's shared
    // pictures copied in.
    if (!CORVAModule::OnCreate())
        return false;
    settings = std::make_unique<StdSettings>(this);
    settings->Load(active_view3d().get());
    LoadFavorites();
    CreateEffectPane();
    // The category entries of the viewTexture and viewVector ranges.
    texture_menu.init(16);
    vector_menu.init(16);
    ApplyStartupView();
    build_legends();
    // The online map rows show the type image of their map; rows without a map drop out.
    CommandImageDef *images = GetCommandImageDef();
    // The loop runs to the first row with a negative image. A row that drops out loses only its
    // command and keeps its image, so the rows behind it are still reached.
    for (CommandImageDef *row = images; row->image >= 0; ++row)
    {
        if (row->command == 0 || row->command < StdCmd::onlineMap1 || row->command > StdCmd::onlineMap8)
            continue;
        // Relies on the ids from onlineMap1 to onlineMap8 being consecutive: onlineMap3 gives
        // index 2, so it takes the third map's image, or drops out when there are only two maps.
        const size_t index = row->command - StdCmd::onlineMap1;
        if (index < settings->online_maps.size())
            row->image = settings->online_maps[index].image;
        else
            row->command = 0;
    }
    return true;
}

bool CStdModule::OnPostCreate(int phase)
{
    // Other phases and a disabled object manager count as success; only a pane that could not be
    // made gives false.
    if (phase != 0 || !shape_manager_enabled())
        return true;
    return create_object_pane();
}

bool CStdModule::OnDestroy()
{
    // The settings are empty when OnCreate ended early in the base. They are saved before the
    // base's own OnDestroy, with the view that is active at that time.
    if (settings)
        settings->Save(active_view3d().get());
    layer_pages.clear();
    SaveFavorites();
    return CORVAModule::OnDestroy();
}

const ORVA::ORVACommandNameDef *CStdModule::GetCommandNameDef()
{
    return command_table();
}

unsigned *const *CStdModule::GetControlIds()
{
    return kStdControlIds;
}

CORVAModule::CommandImageDef *CStdModule::GetCommandImageDef()
{
    // The first call fixes the ids in the table for good, so it must not come before the commands
    // are registered. Later calls return the same table, including the online map changes made by
    // OnCreate.
    std::call_once(g_std_images_once, std_fill_images);
    return g_std_images;
}

CORVAModule::CDefaultImageData CStdModule::GetDefaultImageData()
{
    CDefaultImageData data;
    data.instance = std_module_handle();
    data.bitmap = kToolbarBitmap;
    data.count = kDefaultImagePairs;
    // Points at the static table instead of copying it, so the pointer stays valid after this
    // method returns.
    data.entries = kStdImagePairs;
    return data;
}

ORVA::resource_mgr *CStdModule::get_resource_mgr()
{
    // The object is shared by the library's modules, so the receiver must not delete it.
    return &std_resource_mgr();
}

bool CStdModule::OnViewContextMenu(unsigned pane, ORVA::CPoint point)
{
    if (pane != kWideMapPane)
        return false;
    show_std_popup(L"wideMapDataset", point);
    return true;
}

void CStdModule::OnInitMenuPopup(ORVA::CMenu *menu, unsigned /*index*/, bool system)
{
    if (system || menu == nullptr)
        return;
    // From the bottom up, so that deleting keeps the positions still to visit.
    bool favorites_done = false;
    for (int position = menu->GetMenuItemCount() - 1; position >= 0; --position)
    {
        // With five items the visit goes 4, 3, 2, 1, 0: deleting the item at 3 moves only the one
        // at 4, which is already done.
        const unsigned id = menu->GetMenuItemID(position);
        // An item that opens a submenu has no command id and reports -1; it is left as it is.
        if (id == static_cast<unsigned>(-1))
            continue;
        // The favourites, vehicle and ride entries are tried first, and only an item that is none
        // of them is checked as a dataset placeholder. The flag lives outside the loop, so it
        // carries over from item to item within one popup and starts anew with the next.
        if (!ToolMenuItem(*menu, position, id, favorites_done))
            update_dataset_menu(menu, static_cast<unsigned>(position), id);
    }
}
