// The objects the view library's framework makes when it loads, in this order: its table of
// localised texts, the user-interface configuration, the system configuration, the plane-zone
// extents of the coordinate-system dialog, the icon factory, the map of shared menu handles and
// the cancel exception. They are destroyed in the reverse order when it unloads. The folders
// over the framework make their own (the laser point loads' import dialog, the editable graph's
// empty list, the angle input's default hemisphere letters, the KML icon folder) with their code.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/menu.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/view_statics.h>

#include <platform/ui/dc.h>

#include "view_resource_table.h"

#include <algorithm>
#include <numbers>

namespace ORVA
{
namespace
{
resource_mgr g_view_resources(L"orvaview.res.xml", view_resource_table());
CORVAConfig g_ui_config;
ORVASysConf g_sys_conf;

constexpr double kDegreeInRadians = std::numbers::pi / 180.0;

constexpr latlon_range plane_zone_degrees(double south, double west, double north, double east)
{
    return latlon_range(south * kDegreeInRadians, west * kDegreeInRadians, north * kDegreeInRadians,
                        east * kDegreeInRadians);
}

// South, west, north, east of zones I to XIX.
constinit const latlon_range g_plane_zone_bounds[kPlaneZoneCount] = {
    plane_zone_degrees(27, 128.2, 35, 130.7),     plane_zone_degrees(30.1, 129.7, 34.1, 132.2),
    plane_zone_degrees(33.8, 130.6, 36.5, 133.5), plane_zone_degrees(32.5, 132, 34.6, 135),
    plane_zone_degrees(34.1, 133.1, 35.9, 135.5), plane_zone_degrees(33.2, 134.8, 36.4, 137),
    plane_zone_degrees(34.2, 136.1, 37.9, 137.9), plane_zone_degrees(34.2, 137.3, 38.7, 139.8),
    plane_zone_degrees(27.9, 138.5, 38, 141.2),   plane_zone_degrees(37.6, 139.4, 41.7, 142.2),
    plane_zone_degrees(41.3, 138.9, 44.5, 141.4), plane_zone_degrees(41.6, 140.9, 45.7, 143.6),
    plane_zone_degrees(41.6, 142.8, 45.7, 149),   plane_zone_degrees(21.9, 140.7, 28.1, 143.1),
    plane_zone_degrees(25.9, 126.5, 27.5, 128.5), plane_zone_degrees(23.5, 122.8, 26.1, 125.6),
    plane_zone_degrees(23.9, 129.9, 26.1, 132.1), plane_zone_degrees(19.9, 135.9, 28.1, 136.9),
    plane_zone_degrees(23.9, 153.1, 28.1, 154.1)};

// The kernel's icons (image_buffer::create_icon) are the drawing layer's while the library is
// loaded.
struct icon_factory_installer
{
    icon_factory_installer() noexcept { platform::ui::install_icon_factory(); }
} g_icon_factory_installer;
// The one implementation of each shared menu handle (toolbar drop-down menus).
std::unordered_map<platform::HMENU, CORVAMenuImpl *> g_menu_handles;

// Thrown by pointer and never deleted, so throwing it needs no allocation.
CORVACancelException g_cancel_exception(false);
} // namespace

resource_mgr &view_resource_mgr() noexcept
{
    return g_view_resources;
}

CORVAConfig &uiConfig() noexcept
{
    return g_ui_config;
}

ORVASysConf &ORVAGetSysConf() noexcept
{
    return g_sys_conf;
}

const latlon_range *plane_zone_bounds() noexcept
{
    return g_plane_zone_bounds;
}

std::unordered_map<platform::HMENU, CORVAMenuImpl *> &menu_handle_map() noexcept
{
    return g_menu_handles;
}

CORVACancelException *view_cancel_exception() noexcept
{
    return &g_cancel_exception;
}

unsigned AMGetErrorTextW(platform::HRESULT code, wchar_t *buffer, unsigned count)
{
    if (buffer == nullptr || count == 0)
        return 0;
    CStringW text;
    text.Format(L"Error: 0x%lx", static_cast<uint32_t>(code));
    return orva_copy_message(text.GetString(), buffer, count);
}
} // namespace ORVA
