// The pane dialogs: a dockable pane whose client is a dialog made from a module's template, with
// the texts of the module's resource file through the template substitution (dialog_template.h).
#pragma once

#include <orva/resource_mgr.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dialog_template.h>
#include <orva/ui/panes.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
} // namespace ORVA
