// The module's branch of the settings sheet.
#include "std_config_pages.h"
#include "std_module.h"

#include <orva/ui/app.h>

// Returns an empty item until both fixed pages exist. Without an application object the layer
// manager is passed as null, and the branch gets no layer pages.
ORVA::CTreeItem CStdModule::OnAddConfigPages(ORVA::CORVAPropertySheet *sheet, const ORVA::CTreeItem &parent)
{
    if (!display_page || !folder_page)
        return {};
    const StdPageContext pages{*this, settings, std_resource_mgr()};
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    return StdAddConfigPages(sheet, parent, pages, *display_page, *folder_page, layer_pages,
                             app != nullptr ? app->layer_mgr().get() : nullptr);
}
