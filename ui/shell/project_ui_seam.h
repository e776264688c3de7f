// What the project module takes from the UI manager: the module's default image list, the state
// images of the tree's check boxes and radio buttons, and the property pane that shows the
// selected item. Without a UI manager (a module manager that has none) the module goes without.
#pragma once

#include <platform/ui/dc.h>

namespace ORVA
{
class CORVAModule;
class CORVAPropertyCtrl;
class CORVAPropertyItemImpl;

namespace project_ui
{
// Builds the module's default image list; false stops the module's creation.
bool build_image_list(CORVAModule &module);
platform::ui::CImageList *state_images(CORVAModule &module);
CORVAPropertyCtrl *property_ctrl(CORVAModule &module);
// The property pane shows the item (nothing for null).
void show_property(CORVAModule &module, CORVAPropertyItemImpl *item);
} // namespace project_ui
} // namespace ORVA
