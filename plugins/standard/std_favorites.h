// Favourites: named saved views of the 3-D scene, kept in the user settings document, listed in a
// menu, taken from and applied to a pane of the view.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/view_parameters.h>
#include <orva/string_type.h>

#include <vector>

namespace ORVA
{
class CMenu;
class CORVAModuleMgr;
class view3d;
class dataset_manager_interface;
namespace xml
{
class CConfiguration;
}
} // namespace ORVA

struct StdFavorite
{
    ORVA::CORVAViewParameter view;
    ORVA::CStringW name;
};

class StdFavorites
{
public:
    // The menu shows at most this many favourites by name.
    static constexpr size_t kMenuItems = 16;
    // Names are typed with at most this many characters.
    static constexpr int kNameLimit = 25;

    std::vector<StdFavorite> items;
    // The favourite shown at start-up, -1 for none.
    int initial = -1;
    bool modified = false;

    // Reads the "favorites" section: false (and an empty list) without one. Elements with a
    // missing or unreadable attribute are left out; a name met again keeps its first place and
    // takes the later view.
    bool Load(const ORVA::xml::CConfiguration &user);
    // Writes the list when it was modified; false when the section cannot be had.
    bool Save(ORVA::xml::CConfiguration &user);

    // The first favourite of the name (exact comparison), -1 for none.
    int find(const wchar_t *name) const;
    // Gives an existing favourite of the name the view, else appends one; marks the list modified.
    void put(const ORVA::CORVAViewParameter &view, const ORVA::CStringW &name);
    // Removes a favourite; the initial index follows.
    void remove(int index);
    // Exchanges two favourites; the initial index follows the favourite it named.
    void swap(int first, int second);
};

// Every '&' doubled, so that a menu shows it as written.
ORVA::CStringW StdDoubleAmpersands(const wchar_t *text);

// Rebuilds the favourites entries of a popup menu at position: the placeholder and the sixteen
// favourite commands leave the menu, then the names of the first sixteen favourites come in, or a
// single "none" entry, and after them the more-favourites entry when there are more.
void StdBuildFavoriteMenu(ORVA::CMenu &menu, unsigned position, const StdFavorites &favorites,
                          const ORVA::CORVAModuleMgr &mgr);

// The pane's current camera and display as a saved view; false when the view cannot tell.
bool StdTakeView(ORVA::CORVAViewParameter &out, ORVA::dataset_manager_interface *datasets,
                 const ORVA::intrusive_ptr<ORVA::view3d> &view, int pane);
// Shows the saved categories and terrain level in the pane and moves its camera there, animated
// when asked; false for an invalid saved view or without a view.
bool StdMoveToView(const ORVA::CORVAViewParameter &saved, ORVA::dataset_manager_interface *datasets,
                   const ORVA::intrusive_ptr<ORVA::view3d> &view, bool animate, int pane);
