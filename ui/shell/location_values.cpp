// The eye and mouse rows of the location panel: captions and value texts from the library's
// resource file, the column extents, and the change detection of their updates.
#include <orva/ui/location_values.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/glfont.h>
#include <orva/scene/view3d.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ORVA
{
namespace
{
// Half a pixel at 96 dots per inch in metres (0.0254 / 192): the scale is the ground the pane's
// height shows over that height printed at 96 dots per inch.
constexpr double kHalfPixelAt96Dpi = 0.00013229166666666665;

CStringW location_text(const wchar_t *key)
{
    return view_resource_mgr().getString(key);
}

size2i location_largest_extent(const intrusive_ptr<glfont_impl> &font, std::initializer_list<const wchar_t *> keys)
{
    size2i largest{0, 0};
    if (!font)
        return largest;
    for (const wchar_t *key : keys)
    {
        const size2i e = font->get_extent(location_text(key));
        largest.width = std::max(largest.width, e.width);
        largest.height = std::max(largest.height, e.height);
    }
    return largest;
}

size2i location_extent(const intrusive_ptr<glfont_impl> &font, const wchar_t *text)
{
    return font ? font->get_extent(text) : size2i{0, 0};
}

// Rows 1 and 2 of both values: the hemisphere captions by the sign.
bool location_angle_caption(unsigned row, const latlon &p, CStringW &text)
{
    if (row == 1)
    {
        text = location_text(p.latitude >= 0 ? L"labelNorthLatitude" : L"labelSouthLatitude");
        return true;
    }
    if (row == 2)
    {
        text = location_text(p.longitude >= 0 ? L"labelEastLongitude" : L"labelWestLongitude");
        return true;
    }
    return false;
}

bool location_angle_value(unsigned row, const latlon &p, CStringW &text)
{
    if (row == 1)
    {
        glpanel_value::angle2str(text, angle_2<double>{p.latitude});
        return true;
    }
    if (row == 2)
    {
        glpanel_value::angle2str(text, angle_2<double>{p.longitude});
        return true;
    }
    return false;
}

size2i location_value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row, unsigned rows)
{
    if (row == 1 || row == 2)
        return location_extent(font, glpanel_value::max_angle_str());
    if (row == 3 || (row == 4 && rows == 6))
        return location_extent(font, L"00000000.000m");
    if (row == 5 && rows == 6)
        return location_extent(font, L"1:9999999999");
    return size2i{0, 0};
}
} // namespace

CORVALocationValue::~CORVALocationValue() = default;

view3d *CORVALocationValue::view_of(CORVAUIManager &ui_mgr) noexcept
{
    return ui_mgr.active_view3d().get();
}

// --- eye ----------------------------------------------------------------------------------------

bool CEyeLocationValue::caption(unsigned row, CStringW &text) const
{
    switch (row)
    {
    case 0:
        text = location_text(L"eyeLocation");
        return true;
    case 3:
        text = location_text(L"labelAltitude");
        return true;
    default:
        return location_angle_caption(row, m_position, text);
    }
}

bool CEyeLocationValue::value(unsigned row, CStringW &text) const
{
    if (m_position.altitude < 0)
        return false;
    if (row == 3)
    {
        glpanel_value::format(text, L"%.1fm", m_position.altitude - earth_radius);
        return true;
    }
    return location_angle_value(row, m_position, text);
}

size2i CEyeLocationValue::caption_extent(const intrusive_ptr<glfont_impl> &font) const
{
    return location_largest_extent(font, {L"labelNorthLatitude", L"labelSouthLatitude", L"labelEastLongitude",
                                          L"labelWestLongitude", L"labelAltitude"});
}

size2i CEyeLocationValue::value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const
{
    return location_value_extent(font, row, 4);
}

bool CEyeLocationValue::update(CORVAUIManager &ui_mgr, const latlonalt &, bool, int pane)
{
    return update(view_of(ui_mgr), pane);
}

bool CEyeLocationValue::update(view3d *view, int pane)
{
    latlonalt candidate(0, 0, -1);
    camera_location camera;
    if (view != nullptr && view->get_camera_location(&camera, pane))
        candidate = latlonalt(camera.pose.position, camera.pose.radius);
    if (candidate == m_position)
        return false;
    m_position = candidate;
    return true;
}

// --- mouse --------------------------------------------------------------------------------------

bool CMouseLocationValue::caption(unsigned row, CStringW &text) const
{
    switch (row)
    {
    case 0:
        text = location_text(L"mouseLocation");
        return true;
    case 3:
        text = location_text(L"labelSeaLevel");
        return true;
    case 4:
        text = location_text(L"labelDistance");
        return true;
    case 5:
        text = location_text(L"labelScale");
        return true;
    default:
        return location_angle_caption(row, m_position, text);
    }
}

bool CMouseLocationValue::value(unsigned row, CStringW &text) const
{
    if (m_position.altitude < 0)
        return false;
    switch (row)
    {
    case 3:
        glpanel_value::format(text, L"%.1fm", m_position.altitude - earth_radius);
        return true;
    case 4:
        if (m_distance < 0)
            return false;
        glpanel_value::format(text, L"%.3fm", m_distance);
        return true;
    case 5:
        if (m_scale < 0)
            return false;
        glpanel_value::format(text, L"1:%d", m_scale);
        return true;
    default:
        return location_angle_value(row, m_position, text);
    }
}

size2i CMouseLocationValue::caption_extent(const intrusive_ptr<glfont_impl> &font) const
{
    return location_largest_extent(font, {L"labelNorthLatitude", L"labelSouthLatitude", L"labelEastLongitude",
                                          L"labelWestLongitude", L"labelSeaLevel", L"labelDistance", L"labelScale"});
}

size2i CMouseLocationValue::value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const
{
    return location_value_extent(font, row, 6);
}

size2i CMouseLocationValue::extra_value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const
{
    // Room after the elevation for a z-scale note; no text is written there.
    return row == 3 ? location_extent(font, L" [x000]") : size2i{0, 0};
}

bool CMouseLocationValue::update(CORVAUIManager &ui_mgr, const latlonalt &point, bool hit, int pane)
{
    return update(view_of(ui_mgr), point, hit, pane);
}

bool CMouseLocationValue::update(view3d *view, const latlonalt &point, bool hit, int pane)
{
    latlonalt position(0, 0, -1);
    double distance = -1;
    int32_t scale = -1;
    int32_t zscale = -1;
    camera_location camera;
    camera.pose.fov = 60;
    if (hit && view != nullptr && view->get_camera_location(&camera, pane))
    {
        position = latlonalt(point, point.altitude + earth_radius);
        vector_3<double> ground_unit, eye_unit;
        bl2g(point, ground_unit);
        bl2g(camera.pose.position, eye_unit);
        const double g = point.altitude + earth_radius;
        const double e = camera.pose.radius;
        const double dx = ground_unit.x * g - eye_unit.x * e;
        const double dy = ground_unit.y * g - eye_unit.y * e;
        const double dz = ground_unit.z * g - eye_unit.z * e;
        distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        platform::RECT rect{0, 0, 0, 0};
        view->get_pane_rect(&rect, pane);
        const int height = rect.bottom - rect.top;
        if (height != 0)
            scale = static_cast<int32_t>(std::tan(camera.pose.fov * 0.5 * M_PI / 180.0) * distance /
                                         (height * kHalfPixelAt96Dpi));
        zscale = view->get_zscale(-2);
    }
    if (position == m_position && distance == m_distance && scale == m_scale && zscale == m_zscale)
        return false;
    m_position = position;
    m_distance = distance;
    m_scale = scale;
    m_zscale = zscale;
    return true;
}

// --- manager ------------------------------------------------------------------------------------

CLocationValueMgr::CLocationValueMgr()
{
    m_values.push_back(&m_eye);
    m_values.push_back(&m_mouse);
}

CLocationValueMgr::~CLocationValueMgr() = default;
} // namespace ORVA
