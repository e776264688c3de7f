// The built-in UI manager: its command table, the three panes, the location values driven from
// idle time, the outline of the main view's range in the wide pane, the hooks modules register,
// the stock icons and the image lists it builds for modules.
#include <orva/ui/ui_manager.h>

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/sphere.h>
#include <orva/image_buffer.h>
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/view.h>
#include <orva/ui/view_resources.h>

#include <platform/window_host.h>
#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace ORVA
{
// Creates the property, legend and index map panes and keeps what they show current from idle
// time. OnIdleUpdateCmdUI drives this: it refreshes the location values, with a one-shot timer for
// what idle misses, projects the view's corners onto the globe, and applies the show or hide
// request that the legend methods left in m_pending_legend. OnCreate builds the default image list
// before the panes take icons from it, and registers this object with the view as a handler until
// OnDestroy. The names below pair by position with m_command_ids, so their order matters.
const wchar_t *const kUIManagerCommandNames[kUIManagerCommandCount] = {
    L"projLatLon",      L"projMercator",   L"projMiller",         L"projAzEq",
    L"projAitoff",      L"projWagnerix",   L"projLambertAzEa",    L"projLambertConic",
    L"projHammer",      L"projMollweide",  L"projSinusoidal",     L"projEckertIV",
    L"projEckertVI",    L"projBonne",      L"projGoode",          L"projLatLonLine",
    L"projLocation",    L"projReference",  L"legendSetting",      L"graph.setAxisRange",
    L"graph.resetAxisRange"};

namespace
{
constexpr uint32_t kPropertyPaneStyle = 0x56001440;
constexpr uint32_t kLegendPaneStyle = 0x56000040;
constexpr uint32_t kIndexMapPaneStyle = 0x46002840;
constexpr int kWidePaneMask = 16;
// Position of legendSetting in kUIManagerCommandNames, counted from 0; it has to follow when names
// are inserted or moved before it.
constexpr int kLegendSettingIndex = 18;
constexpr platform::ui::COLORREF kStockMaskColour = platform::ui::RGB(192, 192, 192);
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;
// Serves both as the shortest gap between two location passes and as the period of the timer that
// makes up for a skipped one.
constexpr uint32_t kLocationIntervalMs = 30;

// Maps each channel from 0..255 to 0..1, so the alpha of 128 used by the default colours becomes
// about 0.502.
color_4<float> ui_mgr_unit(const color_4<uint8_t> &c)
{
    return {static_cast<float>(c.r / 255.0), static_cast<float>(c.g / 255.0), static_cast<float>(c.b / 255.0),
            static_cast<float>(c.a / 255.0)};
}

// A 32-bit bitmap resource of the module (a BMP file image) as a bitmap of the drawing layer;
// false when the module has none or it cannot be decoded.
bool ui_mgr_load_bitmap(platform::HINSTANCE instance, int id, CBitmap &bitmap)
{
    scoped_resource_module switched(instance);
    image_buffer image;
    if (!image.load(instance, static_cast<unsigned>(id), reinterpret_cast<const wchar_t *>(2), 0) || image.empty())
        return false;
    const BITMAPINFOHEADER *bi = image.bi();
    // The copy below takes four bytes a pixel, so other depths are refused. A negative height is
    // valid and means rows stored top-down; zero is not.
    if (bi->biBitCount != 32 || bi->biWidth <= 0 || bi->biHeight == 0)
        return false;
    platform::ui::dib_layout layout;
    layout.width = bi->biWidth;
    // A height of -15 becomes 15 rows with bottom_up false. The bitmap thus keeps the row order of
    // the source, and the pixels can be copied in one block without flipping.
    layout.height = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
    layout.bits_per_pixel = 32;
    layout.bottom_up = bi->biHeight > 0;
    void *bits = nullptr;
    if (!bitmap.CreateDIB(layout, nullptr, &bits) || bits == nullptr)
        return false;
    std::memcpy(bits, image.pixels(), static_cast<size_t>(image.scanline_bytes()) * layout.height);
    return true;
}

bool ui_mgr_same_line(const latlon_line_t &a, const latlon_line_t &b)
{
    // The sizes must match first, since the loop indexes both lines by the length of a. Points are
    // compared exactly and in order, so the same outline started at another corner counts as
    // different.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// The cursor in the client co-ordinates of the window.
CPoint ui_mgr_cursor_in(const CWnd &window)
{
    // Without a window table the screen point stays (0, 0) and is still converted to client
    // co-ordinates.
    CPoint point(0, 0);
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        const platform::POINT screen = table->cursor_pos();
        point = CPoint(screen.x, screen.y);
    }
    window.ScreenToClient(&point);
    return point;
}
} // namespace

CORVAUIManagerImpl::CORVAUIManagerImpl(CORVAModuleMgr &mgr)
    : CORVAUIManager(L"uimgr", mgr, view_module_handle()), m_property_pane(*this), m_legend_pane(*this),
      m_index_map_pane(*this)
{
    m_prefs.first_marker_colour = {255, 0, 0, 128};
    m_prefs.second_marker_colour = {0, 255, 0, 128};
    m_prefs.line_style.style = 0;
    m_prefs.line_style.width = 3;
    m_prefs.line_style.colour = {0, 0, 255, 128};

    // Each row holds the address of an id, not its value, so ids assigned after construction are
    // seen through the table. The rows point into this object and are valid as long as it stays
    // where it is.
    for (int i = 0; i < kUIManagerCommandCount; ++i)
        m_command_table[i] = {&m_command_ids[i], kUIManagerCommandNames[i], nullptr};
    // The null row marks the end; the table therefore needs kUIManagerCommandCount + 1 rows.
    m_command_table[kUIManagerCommandCount] = {nullptr, nullptr, nullptr};
    m_control_ids[0] = &m_index_map_ctrl_id;
    m_control_ids[1] = &m_property_ctrl_id;
    m_control_ids[2] = nullptr;
    // The command stays 0 here and is filled in by GetCommandImageDef, as the id may not be
    // assigned yet.
    m_image_table[0] = {0, 2, -1};
    m_image_table[1] = {0, -1, -1};
}

CORVAUIManagerImpl::~CORVAUIManagerImpl()
{
    // The markers and the outline are detached before the panes go. A pane is destroyed here just
    // when its window still exists, and the timers are killed last so that none remains for this
    // object.
    m_small_images.DeleteImageList();
    m_first_marker.detach();
    m_second_marker.detach();
    m_outline.detach();
    m_traversables.clear();
    if (m_index_map_pane.m_hWnd != nullptr)
        m_index_map_pane.DestroyWindow();
    if (m_legend_pane.m_hWnd != nullptr)
        m_legend_pane.DestroyWindow();
    if (m_property_pane.m_hWnd != nullptr)
        m_property_pane.DestroyWindow();
    mgr().kill_all_timers(this);
}

const ORVACommandNameDef *CORVAUIManagerImpl::GetCommandNameDef()
{
    return m_command_table;
}

unsigned *const *CORVAUIManagerImpl::GetControlIds()
{
    return m_control_ids;
}

CORVAModule::CommandImageDef *CORVAUIManagerImpl::GetCommandImageDef()
{
    // Copied on each call, so the row carries the id that legendSetting has at that moment.
    m_image_table[0].command = m_command_ids[kLegendSettingIndex];
    return m_image_table;
}

CORVAModule::CDefaultImageData CORVAUIManagerImpl::GetDefaultImageData()
{
    CDefaultImageData data;
    data.instance = view_module_handle();
    data.bitmap = kDefaultImagesBitmap;
    // With no entries the list consists of the bitmap's icons alone, and build_image_list copies
    // nothing from the default list, which is the very list OnCreate builds from this data.
    data.count = 0;
    data.entries = nullptr;
    return data;
}

// --- creation --------------------------------------------------------------------------------------

bool CORVAUIManagerImpl::OnCreate()
{
    // This has to come first: the property pane takes icon 1 and the legend pane icon 3 from this
    // list.
    if (!build_image_list(default_image_list(), GetDefaultImageData()))
        return false;
    const intrusive_ptr<view3d> &view = active_view3d();
    // Hands the view the values collected by add_location_value so far.
    if (view)
        for (glpanel_value *value : m_location_values.values())
            view->add_location_value(value);

    // The property pane: 300 by 400 at 96 dots per inch, scaled by the screen's vertical dpi.
    const int dpi = shell_draw::screen_dpi();
    // Adding 48, half of 96, rounds to the nearest pixel: at 100 dpi the width is 30048 / 96 =
    // 313, where the exact value is 312.5.
    const CRect property_rect(0, 0, (dpi * 300 + 48) / 96, (dpi * 400 + 48) / 96);
    if (m_property_pane.Create(view_resource_mgr().getString(L"propertyPane"), property_rect, new_control_id(),
                               kPropertyPaneStyle, 0, true, 0, 0) == 0)
        return false;
    m_property_pane.SetIcon(default_image_list(), 1);
    m_property_pane.EnableDocking(CBRS_ALIGN_ANY);
    // EnableDocking or a restored state may leave the pane docked already; it is docked here if it
    // is not.
    if (!m_property_pane.IsDocked())
        m_property_pane.DockPane();

    // The multi-legend pane, hidden until a module shows a legend.
    if (!m_legend_pane.Create(kLegendPaneStyle, 0))
        return false;
    m_legend_pane.EnableDocking(CBRS_ALIGN_ANY);
    m_legend_pane.SetIcon(default_image_list(), 3);
    // Later changes of visibility go through m_pending_legend and apply_legend_visibility.
    m_legend_pane.ShowPane(false, false, false);
    if (!m_legend_pane.IsDocked())
        m_legend_pane.DockPane();

    m_index_map_pane.set_ctrl_id(m_index_map_ctrl_id);
    if (!m_index_map_pane.Create(view_resource_mgr().getString(L"titleIndexMap"), CRect(0, 0, 360, 180),
                                 kIndexMapPaneStyle, 0, true, 0, 0))
        return false;
    m_index_map_pane.EnableDocking(CBRS_ALIGN_ANY);
    // The floating frame measures 480 by 240, which replaces the 360 by 180 given at creation and
    // keeps the same 2:1 shape.
    m_index_map_pane.FloatPane(CRect(200, 200, 680, 440));

    if (view)
    {
        // The view now holds pointers to this object, which OnDestroy has to clear again.
        view->set_context_menu_handler(this);
        view->set_zscale_changed_handler(this);
    }

    m_first_marker.create();
    m_first_marker.set_marker_type(point_marker_plus, 24);
    m_first_marker.set_color(ui_mgr_unit(m_prefs.first_marker_colour), ui_mgr_unit(m_prefs.first_marker_colour));
    m_first_marker.set_pane_mask(kWidePaneMask);
    m_second_marker.create();
    m_second_marker.set_marker_type(point_marker_plus, 16);
    m_second_marker.set_color(ui_mgr_unit(m_prefs.second_marker_colour), ui_mgr_unit(m_prefs.second_marker_colour));
    m_second_marker.set_pane_mask(kWidePaneMask);
    m_outline.create();
    // A closed line joins the last corner to the first, so compute_view_range does not repeat the
    // first one at the end.
    m_outline.set_close(true);
    m_outline.set_linestyle(m_prefs.line_style);
    m_outline.set_pane_mask(kWidePaneMask);
    return true;
}

bool CORVAUIManagerImpl::OnPostCreate(int pass)
{
    // The toolbars are loaded in the first pass alone; later passes do nothing, and neither does a
    // missing frame.
    if (pass == 0)
        if (CORVAFrameWnd *f = frame())
            f->load_toolbars();
    return true;
}

bool CORVAUIManagerImpl::OnDestroy()
{
    // The settings documents stay open until the exit.
    if (const intrusive_ptr<view3d> &view = active_view3d())
    {
        // After this the view no longer calls on_context_menu or on_zscale_changed of an object
        // about to go away.
        view->set_context_menu_handler(nullptr);
        view->set_zscale_changed_handler(nullptr);
    }
    return true;
}

bool CORVAUIManagerImpl::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    // The index map pane gets the first chance; a command it handles does not reach the base
    // class.
    if (m_index_map_pane.OnCmdMsg(id, code, extra, info))
        return true;
    return CORVAUIManager::OnCmdMsg(id, code, extra, info);
}

// --- idle ----------------------------------------------------------------------------------------

void CORVAUIManagerImpl::OnIdleUpdateCmdUI()
{
    update_location_values();
    update_view_range();
    apply_legend_visibility();
}

// Runs at most once per kLocationIntervalMs, however often idle time or the timer calls it. A call
// that comes too soon arms the timer instead, so the latest pointer or camera position is still
// picked up.
void CORVAUIManagerImpl::update_location_values()
{
    const uint64_t now = platform::GetTickCount();
    view3d *view = active_view3d().get();
    if (now - m_last_location_update < kLocationIntervalMs)
    {
        // Too soon after the last pass: the pointer's last move or the camera's last step would
        // otherwise show only once something else wakes the idle processing.
        if (view != nullptr && m_location_timer == 0 && !std::exchange(m_location_timer_pass, false))
            m_location_timer = set_timer(kLocationIntervalMs);
        return;
    }
    m_last_location_update = now;
    m_location_timer_pass = false;
    CORVAView *host = active_view();
    if (view == nullptr)
        return;
    // The cursor stays (0, 0) when there is no host window to convert it for.
    CPoint cursor(0, 0);
    if (host != nullptr && host->m_hWnd != nullptr)
        cursor = ui_mgr_cursor_in(*host);
    latlonalt ground(0, 0, 0);
    int pane = -1;
    const bool hit = view->window_to_latlonalt_any(platform::POINT{cursor.x, cursor.y}, &ground, &pane, false);
    bool changed = false;
    // The update call stands left of the || so that it runs for each location value; the other way
    // round, the first change would skip the rest. Values of other types are passed over.
    for (glpanel_value *value : m_location_values.values())
        if (auto *location = dynamic_cast<CORVALocationValue *>(value))
            changed = location->update(*this, ground, hit, pane) || changed;
    if (changed)
    {
        view->count_location_change();
        view->refresh_location_panel();
    }
    // An animated move draws its own frames but wakes no idle processing: the values follow it to
    // its end, where the panel is drawn once more with the camera's final place.
    if (m_location_timer == 0 && (changed || view->is_animating()))
        m_location_timer = set_timer(kLocationIntervalMs);
}

bool CORVAUIManagerImpl::OnTimer(unsigned id)
{
    // An id of 0 is refused because m_location_timer is 0 when no timer is running.
    if (id == 0 || id != m_location_timer)
        return false;
    // Makes the timer one-shot. The member is cleared before the update, which can then arm a new
    // timer if something changed or the view is animating.
    kill_timer(id);
    m_location_timer = 0;
    update_location_values();
    // Set after the update, because a full pass clears this flag and would wipe a value set
    // earlier.
    m_location_timer_pass = true;
    return true;
}

// Gives the camera's target in first, its position in second, and the ground points under the
// pane's corners. It returns false without a view or a camera location; true with empty corners is
// a normal result and means there is no outline to draw.
bool CORVAUIManagerImpl::compute_view_range(latlon_line_t &corners, latlon &first, latlon &second) const
{
    corners.clear();
    view3d *view = const_cast<CORVAUIManagerImpl *>(this)->active_view3d().get();
    if (view == nullptr)
        return false;
    camera_location camera;
    if (!view->get_camera_location(&camera, -2))
        return false;
    second = camera.pose.position;
    latlonalt target;
    g2bl(camera.target, target);
    first = target;
    const double distance = camera.pose.radius;
    // The eye is on or below the surface, so no rays are cast; the two points are still valid.
    if (distance <= kEarthRadius)
        return true;
    platform::RECT rect{0, 0, 0, 0};
    double matrix[16];
    if (!view->get_pane_rect(&rect, -2) || !view->get_window_to_world_matrix(matrix, -2))
        return true;
    vector_3<double> unit;
    bl2g(camera.pose.position, unit);
    // The position gives a unit direction from the earth's centre, and the radius scales it to the
    // eye point.
    const point_3<double> eye{unit.x * distance, unit.y * distance, unit.z * distance};
    const sphere_3 earth{{0, 0, 0}, kEarthRadius};
    // The corners run round the rectangle: left top, right top, right bottom, left bottom. Another
    // order could make the closed outline cross itself.
    const double corner_x[4] = {double(rect.left), double(rect.right), double(rect.right), double(rect.left)};
    const double corner_y[4] = {double(rect.top), double(rect.top), double(rect.bottom), double(rect.bottom)};
    for (int i = 0; i < 4; ++i)
    {
        const double v[4] = {corner_x[i], corner_y[i], 0.5, 1.0};
        double out[4] = {0, 0, 0, 0};
        // The matrix is stored row by row and multiplies a column vector; out[3] is the
        // homogeneous divisor.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[r] += matrix[4 * r + c] * v[c];
        point_3<double> p;
        // A divisor that is zero, tiny or negative gives no usable point in front of the eye, so
        // NaN takes its place instead of the result of the division.
        if (out[3] < 1e-10)
        {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            p = {nan, nan, nan};
        }
        else
            p = {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
        point_3<double> hits[2];
        const int count = earth.intersect_segment(eye, p, hits);
        // The first corner that misses the globe ends the search, and the corners already found
        // are kept. If the left top one misses, the list stays empty.
        if (count == 0)
            break;
        point_3<double> nearest = hits[0];
        // A ray through the globe enters and leaves it; the hit nearer the eye is the visible
        // side. Squared distances are enough to compare.
        if (count == 2)
        {
            const auto d2 = [&](const point_3<double> &q) {
                return (q.x - eye.x) * (q.x - eye.x) + (q.y - eye.y) * (q.y - eye.y) + (q.z - eye.z) * (q.z - eye.z);
            };
            if (d2(hits[1]) < d2(hits[0]))
                nearest = hits[1];
        }
        latlonalt ground;
        g2bl(nearest, ground);
        corners.push_back(latlon(ground.latitude, ground.longitude));
    }
    return true;
}

void CORVAUIManagerImpl::update_view_range()
{
    // Nothing is computed while pane 4, where the range is drawn, is hidden.
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view || !view->is_pane_visible(4))
        return;
    latlon_line_t corners;
    latlon first(0, 0), second(0, 0);
    if (!compute_view_range(corners, first, second))
        return;
    // The markers are moved on each pass, while the outline is rebuilt just when its corners
    // differ from those kept in m_corners.
    m_first_marker.set_point(view, first);
    m_second_marker.set_point(view, second);
    if (ui_mgr_same_line(corners, m_corners))
        return;
    m_corners = corners;
    if (m_corners.empty())
        m_outline.clear();
    else
        m_outline.set_line(view, m_corners);
}

void CORVAUIManagerImpl::apply_legend_visibility()
{
    // The request is 0 for none, 1 for show and 2 for hide. While the pane has no window the
    // request is kept, not dropped.
    if (m_pending_legend == 0 || m_legend_pane.m_hWnd == nullptr)
        return;
    const bool show = m_pending_legend == 1;
    m_pending_legend = 0;
    // ShowPane is skipped when the pane is already in the wanted state.
    if (m_legend_pane.IsVisible() != show)
        m_legend_pane.ShowPane(show, false, false);
}

// --- hooks ---------------------------------------------------------------------------------------

void CORVAUIManagerImpl::add_tree_item_handler(IORVATreeCtrl_ItemHandler *handler)
{
    m_tree_handlers.push_back(handler);
}

bool CORVAUIManagerImpl::add_kml_traversable(IORVAKmlTraversable *traversable)
{
    // Null and a traversable registered before both give false, and the set is left as it was.
    return traversable != nullptr && m_traversables.insert(traversable).second;
}

bool CORVAUIManagerImpl::remove_kml_traversable(IORVAKmlTraversable *traversable)
{
    return m_traversables.erase(traversable) != 0;
}

void CORVAUIManagerImpl::add_folder_setting(CORVAProfileData *setting)
{
    // Null and repeated settings are ignored; the others keep the order in which they were added.
    if (setting != nullptr && std::find(m_folder_settings.begin(), m_folder_settings.end(), setting) ==
                                  m_folder_settings.end())
        m_folder_settings.push_back(setting);
}

void CORVAUIManagerImpl::remove_folder_setting(CORVAProfileData *setting)
{
    std::erase(m_folder_settings, setting);
}

bool CORVAUIManagerImpl::traverse_kml(IORVAKmlTraverseHandler *handler)
{
    if (handler == nullptr)
        return false;
    // A traversable that returns false stops the walk for those after it. The result is still
    // true, since false is kept for a null handler.
    for (IORVAKmlTraversable *traversable : m_traversables)
        if (!traversable->traverse(handler))
            break;
    return true;
}

// --- legends -------------------------------------------------------------------------------------

bool CORVAUIManagerImpl::add_legend(CORVALegendConnectorSinkImpl *sink, bool show, bool flag1, bool flag2)
{
    if (m_legend_pane.m_hWnd == nullptr || sink == nullptr)
        return false;
    m_legend_pane.AddLegend(sink->connector(), flag1, flag2);
    // With show false an earlier request stays as it is; adding a legend does not hide the pane.
    if (show)
        m_pending_legend = 1;
    return true;
}

bool CORVAUIManagerImpl::remove_legend(CORVALegendConnectorSinkImpl *sink, bool hide)
{
    if (m_legend_pane.m_hWnd == nullptr || sink == nullptr)
        return false;
    m_legend_pane.RemoveLegend(sink->connector());
    // Only an emptied pane goes, at the next idle update.
    if (hide && m_legend_pane.empty())
        m_pending_legend = 2;
    return true;
}

bool CORVAUIManagerImpl::show_legend(CORVALegendConnectorSinkImpl *sink, bool show)
{
    if (m_legend_pane.m_hWnd == nullptr || sink == nullptr)
        return false;
    // Acts on the one legend at once and leaves m_pending_legend, and so the pane itself, alone.
    return m_legend_pane.ShowLegend(sink->connector(), show);
}

bool CORVAUIManagerImpl::show_legend_pane(bool show)
{
    if (m_legend_pane.m_hWnd == nullptr)
        return false;
    // Takes effect at the next idle update. Of several requests made before it the last one wins:
    // a hide followed by a show leaves the pane visible.
    m_pending_legend = show ? 1 : 2;
    return true;
}

void CORVAUIManagerImpl::redraw_legend_pane()
{
    m_legend_pane.RedrawLegendCtrl();
}

// --- wide pane -----------------------------------------------------------------------------------

bool CORVAUIManagerImpl::set_wide_pane_prefs(const WidePanePrefs &prefs)
{
    const auto same = [](const color_4<uint8_t> &a, const color_4<uint8_t> &b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    // Each setting is compared with the stored one and passed on just when it differs, so m_prefs
    // must not be overwritten until all comparisons are done.
    if (!same(prefs.first_marker_colour, m_prefs.first_marker_colour))
        m_first_marker.set_color(ui_mgr_unit(prefs.first_marker_colour), ui_mgr_unit(prefs.first_marker_colour));
    if (!same(prefs.second_marker_colour, m_prefs.second_marker_colour))
        m_second_marker.set_color(ui_mgr_unit(prefs.second_marker_colour), ui_mgr_unit(prefs.second_marker_colour));
    if (prefs.line_style.style != m_prefs.line_style.style || prefs.line_style.width != m_prefs.line_style.width ||
        !same(prefs.line_style.colour, m_prefs.line_style.colour))
        m_outline.set_linestyle(prefs.line_style);
    m_prefs = prefs;
    return true;
}

// --- images --------------------------------------------------------------------------------------

CImageList &CORVAUIManagerImpl::small_images()
{
    // Loaded on first use. If the bitmap cannot be loaded the list stays empty, the caller gets
    // that empty list, and the next call tries again.
    if (m_small_images.IsEmpty())
    {
        CBitmap bitmap;
        if (ui_mgr_load_bitmap(view_module_handle(), kSmallImagesBitmap, bitmap) &&
            m_small_images.Create(kIconWidth, kIconHeight, platform::ui::ILC_COLOR32 | platform::ui::ILC_MASK, 0, 1))
            m_small_images.Add(&bitmap, kStockMaskColour);
    }
    return m_small_images;
}

bool CORVAUIManagerImpl::build_image_list(CImageList &list, const CDefaultImageData &data)
{
    // With neither bitmap nor entries this is a success, and the list is not created.
    if (data.bitmap == -1 && data.count <= 0)
        return true;
    int needed = 0;
    // The highest target decides the slots, not the number of entries: targets 0 and 5 need 6.
    for (int i = 0; i < data.count && data.entries != nullptr; ++i)
        needed = std::max(needed, data.entries[i].target + 1);
    CBitmap bitmap;
    if (data.bitmap != -1)
    {
        if (!ui_mgr_load_bitmap(data.instance, data.bitmap, bitmap))
            return false;
        // The icons in the strip are added on top and an incomplete one is dropped: a strip 70
        // pixels wide counts 4, so with the 6 slots above the list gets 10.
        needed += bitmap.GetBitmapDimension().cx / kIconWidth;
    }
    if (!list.Create(kIconWidth, kIconHeight, platform::ui::ILC_COLOR32 | platform::ui::ILC_MASK, needed, 1))
        return false;
    if (data.bitmap != -1)
        list.Add(&bitmap, kStockMaskColour);
    if (needed > 0)
    {
        // The count is raised after Add so that each target exists before it is copied to; Add
        // alone provides just the slots of the strip. An entry whose target lies within the strip
        // replaces that icon.
        list.SetImageCount(needed);
        // The sources are indices into the default list, which must therefore be built before a
        // list with entries.
        for (int i = 0; i < data.count && data.entries != nullptr; ++i)
            list.Copy(data.entries[i].target, default_image_list(), data.entries[i].source);
    }
    return true;
}

void CORVAUIManagerImpl::add_location_value(CORVALocationValue *value)
{
    // The value joins those that OnCreate gives to the view and that update_location_values
    // refreshes.
    m_location_values.add(value);
}

// --- the renderer's handlers ---------------------------------------------------------------------

bool CORVAUIManagerImpl::on_context_menu(int pane, const point2i &screen_point)
{
    // The exception stops here and does not unwind through the renderer that made the call. It is
    // caught by pointer, so Delete has to release it; the menu then counts as not handled.
    try
    {
        return mgr().OnViewContextMenu(static_cast<unsigned>(pane), CPoint(screen_point.x, screen_point.y));
    }
    catch (CException *e)
    {
        e->Delete();
        return false;
    }
}

void CORVAUIManagerImpl::on_zscale_changed(int pane, int zscale)
{
    // Same barrier as in on_context_menu, but there is no result to report, so a failed
    // notification just ends.
    try
    {
        mgr().OnZScaleChanged(static_cast<unsigned>(pane), zscale);
    }
    catch (CException *e)
    {
        e->Delete();
    }
}
} // namespace ORVA
