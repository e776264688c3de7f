// The objects the library makes when it loads, in this order after the support log: its table of
// localised texts, the index list of the draped shapes, the empty point list of shapes without
// points, and the weather preset table. The support log comes first because it is made in the
// translation unit linked before this one. While loaded, the library also serves the kernel's port
// to the view's vector layer switches.
#include <orva/geometry/lines.h>
#include <orva/resource_mgr.h>

#include "standin_effects.h"

#include <orva/geodata/view3d_port.h>
#include <orva/scene/view3d.h>

#include <cstdint>

namespace ORVA
{
namespace
{
// The library's texts: the names of the Sun and the Moon, of the two ride modes of the transport
// animation and of the weather presets.
constexpr resource_id_name_pair kSceneStrings[] = {{0, L"sun"},
                                                   {1, L"moon"},
                                                   {2, L"driversSeat"},
                                                   {3, L"demoView"},
                                                   {93, L"weatherFine"},
                                                   {94, L"weatherClear"},
                                                   {95, L"weatherSlightly"},
                                                   {96, L"weatherCloudy"},
                                                   {97, L"weatherRainy"},
                                                   {98, L"weatherSnowy"},
                                                   {0, nullptr}};
constinit const resource_initialize_data kSceneTable = {kSceneStrings, 11, 99, nullptr, 0, nullptr, 0};

resource_mgr g_scene_resources(L"orvascene.res.xml", kSceneTable);
constexpr uint32_t kDrapedIndices[3] = {0, 1, 2};
const latlon_line_t g_empty_line;
glweather_effect_impl::preset g_weather_presets[6];

bool port_set_layer(view3d *view, int bit, bool on, view3d_pane_id pane)
{
    return view != nullptr && view->set_pane_vector_layer(bit, on, pane);
}

bool port_get_layer(view3d *view, int bit, view3d_pane_id pane)
{
    return view != nullptr && view->get_pane_vector_layer(bit, pane);
}

bool port_update(view3d *view)
{
    return view != nullptr && view->update_all_panes();
}

struct vector_port_installer
{
    vector_port_installer() : previous(set_view3d_vector_port({&port_set_layer, &port_get_layer, &port_update})) {}
    ~vector_port_installer() { set_view3d_vector_port(previous); }
    view3d_vector_port previous;
} g_vector_port;
} // namespace

namespace detail
{
resource_mgr &scene_resources() noexcept
{
    return g_scene_resources;
}

const uint32_t *draped_index_list() noexcept
{
    return kDrapedIndices;
}

const latlon_line_t &empty_shape_line() noexcept
{
    return g_empty_line;
}
} // namespace detail

glweather_effect_impl::preset (&glweather_effect_impl::presets())[6]
{
    return g_weather_presets;
}
} // namespace ORVA
