// The cross-section tool's pane: a terrain profile of the drawn line over the application's
// terrain, docked with the main frame's output panes.
#include "std_cross_section.h"

#include "std_module.h"

#include <orva/ui/cross_section_pane.h>
#include <orva/ui/frame_wnd.h>

namespace
{
constexpr unsigned kCrossSectionCaption = 115;
// The crossSection command's picture in the module's image list.
constexpr int kCrossSectionImage = 13;
} // namespace

bool std_open_cross_section(ORVA::CORVAModule &module, const ORVA::latlon_line_t &line)
{
    ORVA::CORVAFrameWnd *frame = module.frame();
    auto *pane = new ORVA::CORVACrossSectionPane(module, line, nullptr, {});
    const ORVA::CStringW caption = std_resource_mgr().getString(kCrossSectionCaption);
    if (!pane->Create(caption.GetString(), &module.default_image_list(), kCrossSectionImage))
    {
        delete pane;
        return false;
    }
    if (frame == nullptr || !frame->RegisterOutputPane(pane))
    {
        // The pane deletes itself with its window.
        pane->DestroyWindow();
        return false;
    }
    return true;
}
