// The overview map control and its pane: the fifteen projections, painting the re-projected world
// picture with the graticule, the line and the cross, panning and zooming, the reference and
// location steps, and the projection commands.
#include <orva/ui/index_map.h>

#include <orva/geometry/sphere.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORVA
{
namespace
{
// Setters here change fields and flag bits and invalidate the window; the drawing waits for
// paint(). There the size and scroll are settled, then the map picture is projected afresh,
// shifted or kept, and a second picture takes a copy of it with the line on top. Hit tests reuse
// the scroll, client size and map size that the last paint stored, so they work once a picture
// exists. The control reports location clicks and context menus to its parent as WM_NOTIFY
// messages, and the pane turns them into camera moves and a popup. In the other direction, the
// pane's idle pass copies the ground at the 3-D view's centre into the control as its cross.
constexpr wchar_t kIndexMapClass[] = L"ORVAIndexMapCtrl";
// Matches CORVAUIManagerImpl::kEarthRadius. The pane's on_click subtracts it from the camera's
// radius to get a height, whereas rebuild_line_points divides the radius out again.
constexpr double kIndexMapSphere = 6370000.0;
constexpr double kMeridian = 3.141592653588793; // just inside pi, so the piece stays on its side
constexpr platform::ui::COLORREF kCrossColour = platform::ui::RGB(164, 0, 0);
constexpr platform::ui::COLORREF kGraticuleColour = platform::ui::RGB(64, 64, 64);
constexpr platform::ui::COLORREF kEquatorColour = platform::ui::RGB(64, 0, 0);
constexpr unsigned kIndexMapResource = 100;
constexpr double kDegree = M_PI / 180.0;

bool im_same(const point2i &a, const point2i &b)
{
    return a.x == b.x && a.y == b.y;
}

// Stays silent when there is no current window table.
void im_beep()
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->message_beep(platform::MB_ICONWARNING);
}

angle_2<double> im_angle(double radians)
{
    return angle_2<double>{radians};
}

// The world picture's pixel (b, g, r) at column x, row y from the top; black outside.
struct world_sampler
{
    const unsigned char *pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytes = 3;
    uint32_t stride = 0;
    // When set, memory row 0 is the picture's bottom row, so at() flips y: with a height of 100, y
    // = 0 reads row 99.
    bool bottom_up = true;

    void at(int x, int y, int out[3]) const
    {
        // One pixel beyond the picture takes its edge; further out is black.
        if (x < -1 || x > width || y < -1 || y > height)
        {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        // Needs a width and height of at least 1, because std::clamp is undefined when its upper
        // bound lies below the lower one.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const int row = bottom_up ? height - 1 - y : y;
        // The casts to size_t come before the multiplications, so the byte offset into a large
        // picture is not computed in int.
        const unsigned char *p = pixels + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytes;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
};
} // namespace

// --- projections ---------------------------------------------------------------------------------

namespace
{
using im_variant = std::variant<proj_latlon, proj_mercator, proj_miller, proj_azeq, proj_aitoff, proj_wagner_ix,
                                proj_lambert_azea, proj_lambert_conic, proj_hammer, proj_mollweide, proj_sinusoidal,
                                proj_eckert_iv, proj_eckert_vi, proj_bonne, proj_goode>;

// hw and hh are half the map's width and height in pixels, and ref is in radians. The reference
// longitude turns the map in the types that take lon0; the reference latitude reaches three types,
// azeq, azea and conic. Goode takes neither, which is why set_reference_mode refuses it.
im_variant im_make(int type, int hw, int hh, const latlon &ref)
{
    const double w = hw, h = hh;
    const angle_2<double> lon0 = im_angle(ref.longitude), lat0 = im_angle(ref.latitude);
    switch (type)
    {
    case PROJ_MERCATOR:
        return im_variant(std::in_place_type<proj_mercator>, w, h, lon0);
    case PROJ_MILLER:
        return im_variant(std::in_place_type<proj_miller>, w, h, lon0);
    case PROJ_AZEQ:
        return im_variant(std::in_place_type<proj_azeq>, w, h, lat0, lon0, M_PI);
    case PROJ_AITOFF:
        return im_variant(std::in_place_type<proj_aitoff>, w, h, lon0);
    case PROJ_WAGNER_IX:
        return im_variant(std::in_place_type<proj_wagner_ix>, w, h, lon0);
    case PROJ_LAMBERT_AZEA:
        return im_variant(std::in_place_type<proj_lambert_azea>, w, h, lat0, lon0);
    case PROJ_LAMBERT_CONIC:
    {
        // The cone's two fixed angles move to the reference point's hemisphere: a reference at 10
        // degrees south gives -45 and -29 degrees. The equator counts as north.
        const double sign = ref.latitude < 0 ? -1.0 : 1.0;
        return im_variant(std::in_place_type<proj_lambert_conic>, w, h, im_angle(sign * 45 * kDegree),
                          im_angle(sign * 29 * kDegree), lat0, lon0);
    }
    case PROJ_HAMMER:
        return im_variant(std::in_place_type<proj_hammer>, w, h, lon0);
    case PROJ_MOLLWEIDE:
        return im_variant(std::in_place_type<proj_mollweide>, w, h, lon0);
    case PROJ_SINUSOIDAL:
        return im_variant(std::in_place_type<proj_sinusoidal>, w, h, lon0);
    case PROJ_ECKERT_IV:
        return im_variant(std::in_place_type<proj_eckert_iv>, w, h, lon0);
    case PROJ_ECKERT_VI:
        return im_variant(std::in_place_type<proj_eckert_vi>, w, h, lon0);
    case PROJ_BONNE:
        // The 45 degrees are fixed here, so a new reference point changes this map by its
        // longitude alone.
        return im_variant(std::in_place_type<proj_bonne>, w, h, im_angle(45 * kDegree), lon0);
    case PROJ_GOODE:
        return im_variant(std::in_place_type<proj_goode>, w, h);
    // A type without a case above ends here too. The division is done in integers before the cast:
    // hw = 501 gives 1002 / 4 = 250, not 250.5.
    default:
        // Half height half the half width, whatever the map's height is.
        return im_variant(std::in_place_type<proj_latlon>, w, static_cast<double>((2 * hw) / 4), lon0);
    }
}
} // namespace

index_map_projection::index_map_projection(int type, int hw, int hh, const latlon &reference)
    : m_proj(im_make(type, hw, hh, reference))
{
}

// The reference points into this object, so a caller must keep the index_map_projection alive
// while using it, as paint() does with its local variable.
const proj_map &index_map_projection::get() const noexcept
{
    // The lambda states its return type because std::visit needs one common result type for the
    // different alternatives.
    return std::visit([](const auto &p) -> const proj_map & { return p; }, m_proj);
}

// --- control -------------------------------------------------------------------------------------

CORVAIndexMapCtrl::CORVAIndexMapCtrl()
{
    m_line_style.style = 0;
    m_line_style.width = 2;
    m_line_style.colour = {0, 0, 255, 255};
    // Windows accepts a system colour index plus one in place of a brush handle for a window
    // class.
    const auto background =
        reinterpret_cast<platform::ui::HBRUSH>(static_cast<intptr_t>(platform::COLOR_WINDOW + 1));
    shell_draw::ensure_window_class(kIndexMapClass, kORVAControlClassStyle, background);
}

CORVAIndexMapCtrl::~CORVAIndexMapCtrl()
{
    // The window goes while this object is still a CORVAIndexMapCtrl; in the base destructor its
    // last messages could no longer reach this class's WindowProc.
    if (m_hWnd != nullptr && IsWindow())
        DestroyWindow();
    m_map.DeleteObject();
    m_overlay.DeleteObject();
}

bool CORVAIndexMapCtrl::Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
{
    shell_draw::ensure_window_class(kIndexMapClass, kORVAControlClassStyle,
                                    reinterpret_cast<platform::ui::HBRUSH>(
                                        static_cast<intptr_t>(platform::COLOR_WINDOW + 1)));
    return CreateEx(0, kIndexMapClass, L"", style, rect, parent, id);
}

bool CORVAIndexMapCtrl::set_projection_type(int type)
{
    // An unknown type is refused, while the current type counts as success without a redraw. The
    // line's computed points survive a change, since they are latitudes and longitudes rather than
    // pixels.
    if (type < 0 || type >= PROJ_COUNT)
        return false;
    if (type != m_type)
    {
        m_type = type;
        // Set even without a window, so that the first paint projects with the new type.
        m_flags |= kRenderAll;
        if (m_hWnd != nullptr)
            Invalidate(false);
    }
    return true;
}

bool CORVAIndexMapCtrl::set_reference_mode(bool on)
{
    if (on == is_reference_mode() || m_type == PROJ_GOODE)
        return false;
    // Switching one mode on clears the other in the same step, so a click cannot mean both. The
    // caller learns from the result whether the mode changed.
    m_flags = on ? (m_flags | kReferenceMode) & ~kLocationMode : m_flags & ~kReferenceMode;
    return true;
}

bool CORVAIndexMapCtrl::set_location_mode(bool on)
{
    if (on == is_location_mode())
        return false;
    m_flags = on ? (m_flags | kLocationMode) & ~kReferenceMode : m_flags & ~kLocationMode;
    return true;
}

bool CORVAIndexMapCtrl::set_location(const latlon &location)
{
    // Written as a negated range test so that a latitude that is not a number is refused as well.
    if (!(location.latitude >= -M_PI / 2 && location.latitude <= M_PI / 2))
        return false;
    // Brings the longitude into the range above -pi up to and including pi. fmod keeps the sign,
    // so both ends need a correction: 270 degrees becomes -90, and -180 becomes 180.
    double lon = std::fmod(location.longitude, 2 * M_PI);
    if (lon > M_PI)
        lon -= 2 * M_PI;
    else if (lon <= -M_PI)
        lon += 2 * M_PI;
    const latlon wrapped(location.latitude, lon);
    // The pane sets the location on its idle passes, so an unchanged position must not cause a
    // repaint.
    if (!(wrapped == m_location))
    {
        m_location = wrapped;
        if (m_hWnd != nullptr)
            Invalidate(false);
    }
    return true;
}

bool CORVAIndexMapCtrl::enable_location(bool on)
{
    const int before = m_flags;
    m_flags = on ? m_flags | kLocationShown : m_flags & ~kLocationShown;
    // No render flag is needed: the cross is drawn straight onto the window after the picture, so
    // repainting is enough to add or remove it.
    if (before != m_flags && m_hWnd != nullptr)
        Invalidate(false);
    return true;
}

bool CORVAIndexMapCtrl::show_latlon_line(bool on)
{
    const int before = m_flags;
    m_flags = on ? m_flags | kGraticule : m_flags & ~kGraticule;
    if (before != m_flags)
    {
        // The graticule is drawn into the map picture itself, so hiding it means projecting the
        // pixels beneath it again.
        m_flags |= kRenderAll;
        if (m_hWnd != nullptr)
            Invalidate(false);
    }
    return true;
}

bool CORVAIndexMapCtrl::set_line(const latlon_line_t &line)
{
    m_line = line;
    // Empty points tell draw_overlay to compute them again from the new line. The map picture
    // stays valid, so just the overlay is flagged.
    m_line_points.clear();
    m_flags |= kDrawOverlay;
    if (m_hWnd != nullptr)
        Invalidate(false);
    return true;
}

bool CORVAIndexMapCtrl::clear_line()
{
    if (m_line.empty())
        return true;
    // The computed points may stay behind, because paint() tests m_line before drawing and
    // set_line empties them before a new line is used.
    m_line.clear();
    m_flags |= kDrawOverlay;
    if (m_hWnd != nullptr)
        Invalidate(false);
    return true;
}

bool CORVAIndexMapCtrl::set_line_close(bool on)
{
    const int before = m_flags;
    m_flags = on ? m_flags | kLineClosed : m_flags & ~kLineClosed;
    if (before != m_flags)
    {
        // Closing adds a piece from the last point back to the first and opening removes it, so
        // the points must be computed again.
        m_line_points.clear();
        m_flags |= kDrawOverlay;
        if (m_hWnd != nullptr)
            Invalidate(false);
    }
    return true;
}

bool CORVAIndexMapCtrl::set_line_style(const shape_line_style &style)
{
    m_line_style = style;
    // The style affects the pen but not the computed points, which are kept; without a line there
    // is nothing to redraw.
    if (!m_line.empty())
    {
        m_flags |= kDrawOverlay;
        if (m_hWnd != nullptr)
            Invalidate(false);
    }
    return true;
}

void CORVAIndexMapCtrl::set_world_image(const image_buffer &image)
{
    m_world = image;
    // State 0 means not tried yet, 1 a usable picture and 2 none. Setting an empty image gives 2,
    // so load_world_image does not fall back to the built-in picture afterwards. The window is not
    // invalidated here; the change shows with the next paint.
    m_image_state = image.empty() ? 2 : 1;
    if (image.empty())
        m_map.DeleteObject();
    m_flags |= kRenderAll;
}

// --- co-ordinates ----------------------------------------------------------------------------------

point_2<double> CORVAIndexMapCtrl::window_to_plane(const CPoint &p) const
{
    // Plane co-ordinates start at the map's centre with y upwards. m_scroll is the map point at
    // the window's centre, counted from the map's left and bottom edges. With a 400 x 200 window,
    // an 800 x 400 map and a scroll of (400, 200), the window point (200, 100) gives (0, 0) and
    // (0, 0) gives (-200, 100).
    return {static_cast<double>(p.x - m_client.cx / 2 + m_scroll.x - m_width / 2),
            static_cast<double>(m_client.cy / 2 - p.y + m_scroll.y - m_height / 2)};
}

bool CORVAIndexMapCtrl::plane_to_window(const point_2<double> &plane, CPoint &out) const
{
    // Converting an infinite or undefined value to int has no defined result, so such points are
    // refused before the casts.
    if (!std::isfinite(plane.x) || !std::isfinite(plane.y))
        return false;
    // The halves are integer divisions exactly as in window_to_plane; both must stay alike, or odd
    // sizes would shift drawing against hit testing by a pixel.
    out.x = static_cast<int>(plane.x + m_client.cx / 2 - m_scroll.x + m_width / 2);
    out.y = static_cast<int>(m_client.cy / 2 + m_scroll.y - m_height / 2 - plane.y);
    return true;
}

bool CORVAIndexMapCtrl::get_location_from_point(const CPoint &point, latlon &out) const
{
    // Before the first successful paint there is no scroll or size to measure against. Later the
    // result also fails where xy2bl finds no position for the point, and the callers answer that
    // with a beep.
    if (m_map.bits() == nullptr || m_width <= 0)
        return false;
    const index_map_projection proj(m_type, m_width / 2, m_height / 2, m_reference);
    return proj.get().xy2bl(window_to_plane(point), out);
}

bool CORVAIndexMapCtrl::window_point(const latlon &position, CPoint &out) const
{
    if (m_width <= 0)
        return false;
    const index_map_projection proj(m_type, m_width / 2, m_height / 2, m_reference);
    point_2<double> plane;
    return proj.get().bl2xy(position, plane) && plane_to_window(plane, out);
}

void CORVAIndexMapCtrl::compute_size(const CSize &client)
{
    // The map is at least as wide as the window, but a width reached by zooming is kept: a width
    // of 900 in a 500-pixel window stays 900, while 300 becomes 500.
    m_width = std::max(m_width, static_cast<int>(client.cx));
    // The height is not known yet, so the probe takes half the width for both halves; it serves
    // just to ask the projection for its height, which is then raised to the window's if smaller.
    const index_map_projection probe(m_type, m_width / 2, m_width / 2, m_reference);
    m_height = std::max(static_cast<int>(probe.get().calc_height(m_width)), static_cast<int>(client.cy));
}

// --- painting ------------------------------------------------------------------------------------

bool CORVAIndexMapCtrl::load_world_image()
{
    // One attempt is made and its outcome remembered, so a missing picture is not looked up again
    // at each paint.
    if (m_image_state != 0)
        return m_image_state == 1;
    image_buffer image;
    // The sampler reads three colour bytes per pixel, which rules out palette and 16-bit pictures.
    const bool loaded = image.load(view_module_handle(), kIndexMapResource, L"JPG", 0) && !image.empty() &&
                        (image.bi()->biBitCount == 24 || image.bi()->biBitCount == 32);
    if (loaded)
        m_world = image;
    m_image_state = loaded ? 1 : 2;
    return loaded;
}

bool CORVAIndexMapCtrl::make_map_image(const CSize &client)
{
    if (client.cx <= 0 || client.cy <= 0 || !load_world_image())
        return false;
    // A picture of the right size is kept with its old pixels; the caller has to render over it.
    if (m_map.bits() != nullptr && m_map.size() == client)
        return true;
    m_map.DeleteObject();
    return m_map.create32(client);
}

void CORVAIndexMapCtrl::render_region(const proj_map &proj, int x0, int y0, int x1, int y1)
{
    // The rectangle is in window pixels with x1 and y1 excluded, and is clipped to the picture
    // below. paint() must have stored the new scroll and client size before calling, since
    // window_to_plane reads them.
    if (m_map.bits() == nullptr || m_world.empty())
        return;
    const BITMAPINFOHEADER *wi = m_world.bi();
    world_sampler world;
    world.pixels = m_world.pixels();
    world.width = wi->biWidth;
    // A negative height in the bitmap header means that the rows are stored from the top down.
    world.height = wi->biHeight < 0 ? -wi->biHeight : wi->biHeight;
    world.bottom_up = wi->biHeight > 0;
    world.bytes = wi->biBitCount / 8;
    world.stride = m_world.scanline_bytes();
    // The source picture is itself treated as a plain latitude and longitude map centred on
    // longitude 0, which turns a position into a picture pixel.
    const proj_latlon picture(world.width / 2, world.height / 2, im_angle(0));
    const CSize size = m_map.size();
    auto *bits = static_cast<uint8_t *>(m_map.bits());
    const uint32_t stride = m_map.stride();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int>(size.cx));
    y1 = std::min(y1, static_cast<int>(size.cy));
    for (int y = y0; y < y1; ++y)
    {
        // The map picture is stored bottom row first, so window row 0 is the last row in memory.
        uint8_t *row = bits + static_cast<size_t>(size.cy - 1 - y) * stride;
        for (int x = x0; x < x1; ++x)
        {
            uint8_t *p = row + static_cast<size_t>(x) * 4;
            latlon position;
            point_2<double> xy;
            // Each pixel is traced backwards, from window to position to source picture, so there
            // are no holes; pixels outside the projected world become black.
            if (!proj.xy2bl(window_to_plane(CPoint(x, y)), position) || !picture.bl2xy(position, xy))
            {
                p[0] = p[1] = p[2] = 0;
                p[3] = 0;
                continue;
            }
            // Pixel centres of the picture sit at half-pixel offsets.
            const double u = xy.x + world.width / 2.0 - 0.5;
            const double v = world.height / 2.0 - xy.y - 0.5;
            // floor, not a cast, because u can be slightly negative: -0.5 must give column -1 with
            // a fraction of 0.5. A cast would give column 0 and a negative weight.
            const int ix = static_cast<int>(std::floor(u)), iy = static_cast<int>(std::floor(v));
            const int wx = static_cast<int>((u - ix) * 256), wy = static_cast<int>((v - iy) * 256);
            int c00[3], c10[3], c01[3], c11[3];
            world.at(ix, iy, c00);
            world.at(ix + 1, iy, c10);
            world.at(ix, iy + 1, c01);
            world.at(ix + 1, iy + 1, c11);
            for (int c = 0; c < 3; ++c)
            {
                // The weights are in 256ths in each direction, so the final sum carries a factor
                // of 65536, which the shift removes. With wx = 128 and colours 100 and 200, top is
                // 38400; with an equal bottom the result is 38400 * 256 >> 16 = 150. The largest
                // sum, 255 * 65536, fits in an int.
                const int top = c00[c] * (256 - wx) + c10[c] * wx;
                const int bottom = c01[c] * (256 - wx) + c11[c] * wx;
                p[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy) >> 16);
            }
            p[3] = 0;
        }
    }
}

void CORVAIndexMapCtrl::draw_line_seg(platform::ui::CDC &dc, const proj_map &proj, bool straight, const latlon &a,
                                      const latlon &b, int depth) const
{
    // Draws a curve by halving the piece until its ends lie less than two pixels apart in both
    // directions, then joining them. A piece that the projection reports as interrupted is not
    // joined but halved further, so that the parts on either side are still drawn and the gap
    // stays open.
    const bool interrupted = proj.is_interrupted(a, b);
    if (!interrupted)
    {
        point_2<double> pa, pb;
        // One end that cannot be projected drops the entire piece, which is why callers pass short
        // pieces.
        if (!proj.bl2xy(a, pa) || !proj.bl2xy(b, pb))
            return;
        CPoint wa, wb;
        if (!plane_to_window(pa, wa) || !plane_to_window(pb, wb))
            return;
        const int cx = m_client.cx, cy = m_client.cy;
        // Both ends beyond the same window edge end the recursion early. The test looks at the
        // ends alone, so a long piece bulging into the window would be lost.
        if ((wa.x < 0 && wb.x < 0) || (wa.y < 0 && wb.y < 0) || (wa.x >= cx && wb.x >= cx) ||
            (wa.y >= cy && wb.y >= cy))
            return;
        // The depth limit stops pieces whose ends stay far apart on the map however often they are
        // halved.
        if (depth > 20 || (std::abs(wa.x - wb.x) < 2 && std::abs(wa.y - wb.y) < 2))
        {
            dc.MoveTo(wa.x, wa.y);
            dc.LineTo(wb.x, wb.y);
            return;
        }
    }
    else if (depth > 10)
        return;
    latlon middle;
    // The graticule uses plain averages because a parallel other than the equator is not a great
    // circle; the great-circle middle of two points on it would lie nearer the pole.
    if (straight)
        middle = latlon((a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2);
    else
        sphere_3{{0, 0, 0}, kIndexMapSphere}.point_along_great_circle(a, b, middle, 0.5);
    draw_line_seg(dc, proj, straight, a, middle, depth + 1);
    draw_line_seg(dc, proj, straight, middle, b, depth + 1);
}

void CORVAIndexMapCtrl::draw_graticule(const proj_map &proj)
{
    if ((m_flags & kGraticule) == 0 || m_map.bits() == nullptr)
        return;
    platform::ui::CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    // The old bitmap is kept and selected again at the end, because a GDI bitmap should not stay
    // selected in a device context that goes away.
    platform::ui::CGdiObject *previous = dc.SelectObject(&m_map);
    platform::ui::CPen grey(platform::ui::PS_SOLID, 0, kGraticuleColour);
    platform::ui::CPen equator(platform::ui::PS_SOLID, 0, kEquatorColour);
    // One-degree pieces keep the loss small where draw_line_seg drops a piece. The parallels
    // include both poles, and the meridians include both -180 and 180 degrees, which can be
    // opposite edges of the map.
    for (int lat = -90; lat <= 90; lat += 15)
    {
        dc.SelectObject(lat == 0 ? &equator : &grey);
        for (int lon = -180; lon < 180; ++lon)
            draw_line_seg(dc, proj, true, latlon(lat * kDegree, lon * kDegree), latlon(lat * kDegree, (lon + 1) * kDegree),
                          0);
    }
    dc.SelectObject(&grey);
    for (int lon = -180; lon <= 180; lon += 15)
        for (int lat = -90; lat < 90; ++lat)
            draw_line_seg(dc, proj, true, latlon(lat * kDegree, lon * kDegree), latlon((lat + 1) * kDegree, lon * kDegree),
                          0);
    dc.SelectObject(previous);
    // GDI may hold drawing calls back in a batch, and the picture's bytes are read directly
    // afterwards, so the batch must be finished first.
    platform::ui::GdiFlush();
}

bool CORVAIndexMapCtrl::rebuild_line_points()
{
    m_line_points.clear();
    const sphere_3 sphere{{0, 0, 0}, kIndexMapSphere};
    std::vector<point_3<double>> points;
    const size_t n = m_line.size();
    // Four points give three pieces when open and four when closed; the modulo below leads the
    // last one back to point 0. A single point gives no piece, so nothing is drawn for it.
    const size_t pairs = (m_flags & kLineClosed) != 0 && n > 1 ? n : (n > 0 ? n - 1 : 0);
    if (n > 0)
    {
        const vector_3<double> first{0, 0, 0};
        (void)first;
        latlon start = m_line[0];
        m_line_points.push_back(start);
    }
    for (size_t i = 0; i < pairs; ++i)
        sphere.great_circle_points(m_line[i], m_line[(i + 1) % n], points);
    for (const point_3<double> &p : points)
    {
        // Dividing by the length leaves the direction, whose z gives the latitude. A point at the
        // sphere's centre has length 0 and yields no finite latitude, which the next test catches.
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const latlon q(std::asin(p.z / length), std::atan2(p.y, p.x));
        if (!std::isfinite(q.latitude) || !std::isfinite(q.longitude))
        {
            // The line itself is dropped with its points, so paint() shows the plain map and does
            // not repeat the failing computation.
            m_line.clear();
            m_line_points.clear();
            return false;
        }
        m_line_points.push_back(q);
    }
    // This pass also checks the first point, which was taken from the line as it came, and brings
    // the longitudes to the form that the 180-degree test in draw_overlay relies on.
    for (latlon &q : m_line_points)
    {
        if (!std::isfinite(q.latitude) || !std::isfinite(q.longitude))
        {
            m_line.clear();
            m_line_points.clear();
            return false;
        }
        q.longitude = proj_map::adjust_lambda(im_angle(q.longitude)).value;
    }
    return true;
}

bool CORVAIndexMapCtrl::draw_overlay(const proj_map &proj, const CSize &client)
{
    // Cleared before the work, so a failed overlay is not tried again until something flags it
    // anew; meanwhile paint() shows the map without the line.
    m_flags &= ~kDrawOverlay;
    if (m_line_points.empty() && !rebuild_line_points())
        return false;
    if (m_overlay.bits() == nullptr || m_overlay_size != client)
    {
        m_overlay.DeleteObject();
        if (!m_overlay.create32(client))
            return false;
        m_overlay_size = client;
    }
    if (m_map.bits() == nullptr)
        return false;
    // Copying the map erases the previous line. Both pictures must have the client's size and
    // 32-bit pixels, so that their rows are equally long.
    std::memcpy(m_overlay.bits(), m_map.bits(), static_cast<size_t>(m_map.stride()) * client.cy);
    platform::ui::CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    platform::ui::CGdiObject *previous = dc.SelectObject(&m_overlay);
    const color_4<uint8_t> &c = m_line_style.colour;
    // Widths above 2 are drawn as 2, and the colour's alpha is not used.
    platform::ui::CPen pen(platform::ui::PS_SOLID, std::min(m_line_style.width, 2), platform::ui::RGB(c.r, c.g, c.b));
    dc.SelectObject(&pen);
    for (size_t i = 0; i + 1 < m_line_points.size(); ++i)
    {
        const latlon &p = m_line_points[i], &q = m_line_points[i + 1];
        // Neighbouring points more than 180 degrees of longitude apart are taken to be joined the
        // short way round, across the meridian at the map's back.
        if (std::abs(p.longitude - q.longitude) <= M_PI)
        {
            draw_line_seg(dc, proj, false, p, q, 0);
            continue;
        }
        // The piece crosses the 180-degree meridian: both halves end on it at the latitude where
        // the great circle meets it.
        const bool p_east = p.longitude > 0;
        // dp and dq are the longitude distances of the two ends from the meridian. From 175 to
        // -170 degrees they are 5 and 10 degrees, so the crossing is looked up at 5 / 15, a third
        // of the way.
        const double dp = p_east ? M_PI - p.longitude : p.longitude + M_PI;
        const double dq = p_east ? q.longitude + M_PI : M_PI - q.longitude;
        // The mean serves when both ends practically lie on the meridian, where dp / (dp + dq)
        // would divide by nearly nothing.
        double crossing = (p.latitude + q.latitude) / 2;
        if (dp + dq >= 1e-12)
        {
            latlon at;
            sphere_3{{0, 0, 0}, kIndexMapSphere}.point_along_great_circle(p, q, at, dp / (dp + dq));
            crossing = at.latitude;
        }
        // The halves end on opposite signs of the meridian: with p in the east, p's half ends at
        // +180 degrees and q's half starts at -180. With one shared sign, one half would run right
        // across the map.
        const double p_side = p_east ? kMeridian : -kMeridian;
        draw_line_seg(dc, proj, false, p, latlon(crossing, p_side), 0);
        draw_line_seg(dc, proj, false, latlon(crossing, -p_side), q, 0);
    }
    dc.SelectObject(previous);
    platform::ui::GdiFlush();
    return true;
}

void CORVAIndexMapCtrl::show(platform::ui::CDC &dc, const CORVADIBSection &image)
{
    if (image.bits() == nullptr)
        return;
    StretchDIBits(dc.GetSafeHdc(), 0, 0, image.size().cx, image.size().cy, 0, 0, image.size().cx, image.size().cy,
                  image.bits(), &image.bi(), platform::ui::DIB_RGB_COLORS, platform::ui::SRCCOPY);
}

void CORVAIndexMapCtrl::draw_cross(platform::ui::CDC &dc, const proj_map &proj)
{
    point_2<double> plane;
    CPoint at;
    if (!proj.bl2xy(m_location, plane) || !plane_to_window(plane, at))
        return;
    // Seven pixels to either side of the centre pixel make arms of 15. The cross goes to the
    // window and not into a picture, so moving it costs no projection.
    dc.FillSolidRect(at.x - 7, at.y, 15, 1, kCrossColour);
    dc.FillSolidRect(at.x, at.y - 7, 1, 15, kCrossColour);
}

void CORVAIndexMapCtrl::paint()
{
    CRect rect;
    GetClientRect(&rect);
    const CSize client(rect.Width(), rect.Height());
    point2i scroll = m_requested;
    // The size comes first because the scroll limits depend on it.
    compute_size(client);
    // Keeps the window inside the map: a 400-pixel window on a 1000-pixel map allows 200 to 800.
    // When both are equally wide the one value left is the centre. The inner max keeps the upper
    // limit from falling below the lower, as std::clamp requires.
    scroll.x = std::clamp(scroll.x, static_cast<int>(client.cx / 2), std::max(static_cast<int>(client.cx / 2), m_width - static_cast<int>(client.cx / 2)));
    scroll.y = std::clamp(scroll.y, static_cast<int>(client.cy / 2), std::max(static_cast<int>(client.cy / 2), m_height - static_cast<int>(client.cy / 2)));
    // The old scroll and client size are kept to measure the shift below, while the fields must
    // already hold the new values for the drawing calls.
    const point2i previous = m_scroll;
    const CSize previous_client = m_client;
    m_scroll = scroll;
    m_client = client;
    const index_map_projection projection(m_type, m_width / 2, m_height / 2, m_reference);
    const proj_map &proj = projection.get();

    bool drawn = true;
    if ((m_flags & kRenderAll) != 0)
    {
        m_flags &= ~kRenderAll;
        // The overlay is a copy of the map picture plus the line, so it is out of date as soon as
        // the map changes.
        m_flags |= kDrawOverlay;
        if (!make_map_image(client))
            drawn = false;
        else
        {
            render_region(proj, 0, 0, client.cx, client.cy);
            draw_graticule(proj);
        }
    }
    else if (!im_same(scroll, previous) || !(client == previous_client))
    {
        m_flags |= kDrawOverlay;
        if (m_map.bits() == nullptr || !(client == m_map.size()))
            drawn = make_map_image(client);
        if (drawn)
        {
            const int dx = scroll.x - previous.x;
            const int dy = previous.y - scroll.y; // window rows grow downwards
            // Pixels can be reused when the window kept its size and the old and new views still
            // overlap.
            if (client == previous_client && std::abs(dx) < client.cx && std::abs(dy) < client.cy)
            {
                // One block move of the rows and columns still shown; only the strips that came
                // into view are projected again.
                auto *bits = static_cast<uint8_t *>(m_map.bits());
                const uint32_t stride = m_map.stride();
                // Rows are read from a copy, since moving them in place could overwrite rows that
                // are still to be read.
                std::vector<uint8_t> copy(bits, bits + static_cast<size_t>(stride) * client.cy);
                for (int y = 0; y < client.cy; ++y)
                {
                    const int from_y = y + dy;
                    if (from_y < 0 || from_y >= client.cy)
                        continue;
                    uint8_t *dst = bits + static_cast<size_t>(client.cy - 1 - y) * stride;
                    const uint8_t *src = copy.data() + static_cast<size_t>(client.cy - 1 - from_y) * stride;
                    // With a width of 400 and dx = 30, columns 30 to 399 move to 0 to 369 and the
                    // strip from 370 is projected below. With dx = -30, columns 0 to 369 move to
                    // 30 to 399 and the strip is 0 to 29.
                    const int x_from = std::max(0, -dx), x_to = std::min(static_cast<int>(client.cx), client.cx - dx);
                    if (x_to > x_from)
                        std::memmove(dst + static_cast<size_t>(x_from) * 4, src + static_cast<size_t>(x_from + dx) * 4,
                                     static_cast<size_t>(x_to - x_from) * 4);
                }
                if (dx > 0)
                    render_region(proj, client.cx - dx, 0, client.cx, client.cy);
                else if (dx < 0)
                    render_region(proj, 0, 0, -dx, client.cy);
                if (dy > 0)
                    render_region(proj, 0, client.cy - dy, client.cx, client.cy);
                else if (dy < 0)
                    render_region(proj, 0, 0, client.cx, -dy);
            }
            else
                render_region(proj, 0, 0, client.cx, client.cy);
            // The new strips hold bare world pixels, so the lines are drawn over the whole
            // picture; on the moved part they fall on the lines already there.
            draw_graticule(proj);
        }
    }

    shell_draw::paint_window(*this, [&](platform::ui::CDC &dc) {
        if (!drawn || m_map.bits() == nullptr)
            return;
        if (m_line.empty())
        {
            m_flags &= ~kDrawOverlay;
            show(dc, m_map);
        }
        else
        {
            // Without the flag, the overlay of an earlier paint is still right and is shown again
            // as it is.
            bool overlay_ok = m_overlay.bits() != nullptr;
            if ((m_flags & kDrawOverlay) != 0)
                overlay_ok = draw_overlay(proj, client);
            // The line is tested again because draw_overlay can empty it when its points turn out
            // not to be finite.
            show(dc, overlay_ok && !m_line.empty() ? m_overlay : m_map);
        }
        if ((m_flags & kLocationShown) != 0)
            draw_cross(dc, proj);
    });
}

// --- input ---------------------------------------------------------------------------------------

void CORVAIndexMapCtrl::on_lbutton_down(CPoint point)
{
    // In either mode the press does not capture the mouse; the release then finds no capture and
    // carries out the step instead of ending a pan.
    if (is_reference_mode() || is_location_mode())
        return;
    // The pan is measured from the press, not from the previous move, so a stretch stopped by the
    // scroll limits does not add up to an offset.
    m_pan_mouse = point2i{point.x, point.y};
    m_pan_scroll = m_scroll;
    m_flags |= kPanning;
    SetCapture();
    platform::ui::set_module_cursor(LoadGripOnCursor());
}

void CORVAIndexMapCtrl::on_mouse_move(CPoint point)
{
    if ((m_flags & kPanning) == 0)
        return;
    // Another window has taken the mouse, so the release may not arrive here and the pan ends now.
    if (GetCapture() != this)
    {
        m_flags &= ~kPanning;
        return;
    }
    // The map follows the mouse: from a press at (100, 100) to (130, 90), the scroll falls by 30
    // in x and by 10 in y. The signs differ because scroll.y counts upwards and window rows
    // downwards.
    const point2i requested{m_pan_scroll.x + m_pan_mouse.x - point.x, m_pan_scroll.y + point.y - m_pan_mouse.y};
    if (!im_same(requested, m_scroll))
    {
        m_requested = requested;
        Invalidate(false);
    }
}

void CORVAIndexMapCtrl::on_lbutton_up(CPoint point)
{
    if (GetCapture() == this)
    {
        // The release that ends a pan returns at once, so it cannot count as a click on the map.
        m_flags &= ~kPanning;
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->release_capture();
        platform::ui::set_module_cursor(LoadGripOffCursor());
        return;
    }
    if (is_reference_mode())
        reference_step(point);
    else if (is_location_mode())
        location_step(point);
}

void CORVAIndexMapCtrl::on_mouse_wheel(int delta)
{
    CRect rect;
    GetClientRect(&rect);
    const int before = m_width;
    // Turning the wheel towards the user enlarges the map by a tenth, the other way shrinks it:
    // 1000 becomes 1100 or 900. The steps are not exact inverses, since 1100 shrinks to 990.
    int width = delta < 0 ? m_width + m_width / 10 : m_width - m_width / 10;
    width = std::max(width, static_cast<int>(rect.Width()));
    if (width >= kMaxWidth)
        width = kMaxWidth;
    // Nothing to do at a limit, and before the first paint there is no width to scale from.
    if (width == before || before <= 0)
        return;
    m_width = width;
    // Scaling the scroll with the width keeps the same map point at the window's centre: 500 of
    // 1000 becomes 550 of 1100. The product is formed in 64 bits to avoid overflow. The new height
    // and the scroll limits follow in paint().
    m_requested = point2i{static_cast<int>(static_cast<int64_t>(m_scroll.x) * width / before),
                          static_cast<int>(static_cast<int64_t>(m_scroll.y) * width / before)};
    m_flags |= kRenderAll;
    Invalidate(false);
}

void CORVAIndexMapCtrl::on_size(int cx, int cy)
{
    m_flags |= kRenderAll;
    // Moving the scroll by half the growth keeps the map point in the window's lower left corner:
    // from 400 to 500 pixels wide, a scroll of 600 becomes 650, and the left edge stays at map
    // column 400. paint() may still limit the result.
    m_requested = point2i{m_scroll.x + (cx - static_cast<int>(m_client.cx)) / 2,
                          m_scroll.y + (cy - static_cast<int>(m_client.cy)) / 2};
    Invalidate(false);
}

bool CORVAIndexMapCtrl::on_set_cursor(unsigned hit)
{
    // The closed hand stays while a pan holds the mouse, whatever part of a window lies beneath
    // it.
    if ((m_flags & kPanning) != 0 && GetCapture() == this)
        return platform::ui::set_module_cursor(LoadGripOnCursor()), true;
    if (hit != platform::HTCLIENT)
        return false;
    if (is_reference_mode())
        platform::ui::set_module_cursor(LoadLPlusCursor());
    else if (is_location_mode())
        platform::ui::set_module_cursor(LoadFingerCursor());
    else
        platform::ui::set_module_cursor(LoadGripOffCursor());
    return true;
}

void CORVAIndexMapCtrl::reference_step(const CPoint &point)
{
    latlon position;
    // A click off the map leaves the mode on, so the user can try again.
    if (!get_location_from_point(point, position))
    {
        im_beep();
        return;
    }
    set_reference_mode(false);
    if (position == m_reference)
        return;
    m_reference = position;
    // The scroll that puts the reference point at the window's centre.
    const index_map_projection proj(m_type, m_width / 2, m_height / 2, m_reference);
    point_2<double> plane;
    // The inverse of window_to_plane for the window's centre: on an 800 x 400 map the plane point
    // (0, 0) asks for a scroll of (400, 200). If the point cannot be projected, the earlier
    // request stands.
    if (proj.get().bl2xy(m_reference, plane))
        m_requested = point2i{static_cast<int>(plane.x + m_width / 2), static_cast<int>(plane.y + m_height / 2)};
    m_flags |= kRenderAll;
    Invalidate(false);
}

void CORVAIndexMapCtrl::location_step(const CPoint &point)
{
    // The mode lasts for one click and is off before the parent hears of it, so the handler sees
    // the control back in its normal state.
    set_location_mode(false);
    // The pane reads the point from directly behind the header, so the two must stay adjacent and
    // in this order. SendMessage returns after the message is handled, which lets the record live
    // on the stack.
    struct
    {
        platform::ui::NMHDR header;
        platform::POINT point;
    } notify{};
    notify.header.hwndFrom = m_hWnd;
    notify.header.idFrom = static_cast<platform::UINT_PTR>(GetDlgCtrlID());
    notify.header.code = platform::NM_CLICK;
    notify.point = platform::POINT{point.x, point.y};
    if (CWnd *parent = GetParent())
        parent->SendMessage(platform::WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
}

LRESULT CORVAIndexMapCtrl::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    // The words are read as signed, because a captured mouse can be left of or above the window:
    // 0xFFF6 means -10, not 65526.
    const CPoint point(static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF));
    switch (message)
    {
    case platform::WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash of window colour before the
        // picture is drawn.
        return 1;
    case platform::WM_PAINT:
        paint();
        return 0;
    case platform::WM_SIZE:
        CWnd::WindowProc(message, wparam, lparam);
        on_size(static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF));
        return 0;
    case platform::WM_CONTEXTMENU:
        if (CWnd *parent = GetParent())
        {
            platform::ui::NMHDR header{};
            header.hwndFrom = m_hWnd;
            header.idFrom = static_cast<platform::UINT_PTR>(GetDlgCtrlID());
            header.code = platform::NM_RCLICK;
            parent->SendMessage(platform::WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        }
        return 0;
    case platform::WM_LBUTTONDOWN:
        on_lbutton_down(point);
        return 0;
    case platform::WM_LBUTTONUP:
        on_lbutton_up(point);
        return 0;
    case platform::WM_MOUSEMOVE:
        on_mouse_move(point);
        return 0;
    case platform::WM_MOUSEWHEEL:
        // The wheel's turn is the signed high word of wparam; without the cast, a turn towards the
        // user would look positive.
        on_mouse_wheel(static_cast<int16_t>((wparam >> 16) & 0xFFFF));
        return 1;
    case platform::WM_TIMER:
        return 0;
    case platform::WM_SETCURSOR:
        if (on_set_cursor(static_cast<unsigned>(lparam & 0xFFFF)))
            return 1;
        break;
    case platform::WM_ENTERMENULOOP:
    case platform::WM_EXITMENULOOP:
        // The 3-D view stops drawing live while a menu of the map is open.
        if (CORVAFrameWnd *frame = CORVAFrameWnd::main_frame())
            if (CORVAViewHost *host = frame->view_host())
                host->set_live_rendering(message == platform::WM_EXITMENULOOP);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

// --- pane ----------------------------------------------------------------------------------------

CORVAIndexMapPane::CORVAIndexMapPane(CORVAModule &module) : CORVADockablePane(module) {}

CORVAIndexMapPane::~CORVAIndexMapPane()
{
    if (m_ctrl.m_hWnd != nullptr)
        m_ctrl.DestroyWindow();
}

// Finds the command's place in kUIManagerCommandNames by comparing registered ids, or -1. OnCmdMsg
// uses the first PROJ_COUNT places directly as projection types, so the order of the names must
// match the type values.
int CORVAIndexMapPane::command_index(unsigned id) const
{
    if (id == 0)
        return -1;
    // The projections in type order, then "projLatLonLine", "projLocation" and "projReference".
    for (int i = 0; i < PROJ_COUNT + 3; ++i)
    {
        const ORVACommandInfo *info = module().mgr().FindCommandInfo(&module(), kUIManagerCommandNames[i]);
        if (info != nullptr && info->id == id)
            return i;
    }
    return -1;
}

bool CORVAIndexMapPane::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    const int index = command_index(id);
    // A non-null info asks who would handle the command rather than to run it, so that question
    // goes to the base class, as do ids that are not the map's.
    if (index < 0 || info != nullptr)
        return CORVADockablePane::OnCmdMsg(id, code, extra, info);
    // For an update request, extra carries the command's user-interface object; the branches below
    // then set its state and change nothing in the map.
    auto *ui = code == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI *>(extra) : nullptr;
    if (code != CN_COMMAND && ui == nullptr)
        return false;
    if (index < PROJ_COUNT)
    {
        if (ui != nullptr)
            ui->SetCheck(m_ctrl.get_projection_type() == index ? 1 : 0);
        else
            m_ctrl.set_projection_type(index);
        return true;
    }
    switch (index - PROJ_COUNT)
    {
    case 0: // graticule
        if (ui != nullptr)
            ui->SetCheck(m_ctrl.is_latlon_line_visible() ? 1 : 0);
        else
            m_ctrl.show_latlon_line(!m_ctrl.is_latlon_line_visible());
        return true;
    case 1: // location mode
        if (ui != nullptr)
            ui->SetCheck(m_ctrl.is_location_mode() ? 1 : 0);
        else
            m_ctrl.set_location_mode(!m_ctrl.is_location_mode());
        return true;
    default: // reference mode
        if (ui != nullptr)
        {
            // The state is tested for the update and again for the command itself, so a command
            // arriving while the reference is disabled has no effect.
            ui->Enable(m_ctrl.is_reference_enabled());
            ui->SetCheck(m_ctrl.is_reference_mode() ? 1 : 0);
        }
        else if (m_ctrl.is_reference_enabled())
            m_ctrl.set_reference_mode(!m_ctrl.is_reference_mode());
        return true;
    }
}

void CORVAIndexMapPane::refresh_cross()
{
    // This runs at idle time, so a hidden pane leaves before the search for the ground point.
    if (!IsWindowVisible() || m_ctrl.m_hWnd == nullptr)
        return;
    const bool before = m_ctrl.is_location_enabled();
    bool found = false;
    CORVAView *host = module().active_view();
    view3d *view = module().active_view3d().get();
    if (host != nullptr && view != nullptr && host->m_hWnd != nullptr)
    {
        CRect client;
        host->GetClientRect(&client);
        latlonalt ground;
        int pane = -1;
        // Looks for the ground under the centre of the 3-D view. When none is found, the cross is
        // hidden until a later pass finds some.
        if (view->window_to_latlonalt_any(platform::POINT{client.Width() / 2, client.Height() / 2}, &ground, &pane,
                                          false))
        {
            // The position is set before the cross is switched on, so it does not first appear at
            // its old place.
            m_ctrl.set_location(ground);
            found = true;
        }
    }
    if (found != before)
        m_ctrl.enable_location(found);
}

void CORVAIndexMapPane::on_click(const CPoint &point)
{
    latlon position;
    if (!m_ctrl.get_location_from_point(point, position))
    {
        im_beep();
        return;
    }
    view3d *view = module().active_view3d().get();
    if (view == nullptr)
        return;
    camera_location camera;
    if (!view->get_camera_location(&camera, -2))
        return;
    // The camera keeps its height above the sphere while it turns to the clicked place: a radius
    // of 6371000 gives a height of 1000. Pane -2 is the main view, both for reading the camera and
    // for moving it.
    view->look_at_point(position, camera.pose.radius - kIndexMapSphere, true, false, -2);
}

void CORVAIndexMapPane::on_right_click()
{
    // The module's popup "projection": its resource file first, then the menu configuration.
    CORVAFrameWnd *frame = module().frame();
    if (frame == nullptr)
        return;
    CMenu menu;
    if (!module().LoadPopupMenu(menu, module().get_resource_mgr(), L"projection"))
        return;
    // The NM_RCLICK record carries no position, so the popup takes the screen point of the message
    // being handled, or (0, 0) when there is none.
    const MSG current = AfxGetCurrentMessage() != nullptr ? *AfxGetCurrentMessage() : MSG{};
    CPoint screen(current.pt.x, current.pt.y);
    frame->ShowPopupMenu(menu, screen.x, screen.y, 1, false);
}

LRESULT CORVAIndexMapPane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
    {
        const LRESULT result = CORVADockablePane::WindowProc(message, wparam, lparam);
        // Returning -1 from WM_CREATE makes Windows abandon the window, so a pane without its map
        // control does not come into being.
        if (result == -1)
            return -1;
        if (!m_ctrl.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN | platform::WS_BORDER,
                           CRect(0, 0, 0, 0), this, m_ctrl_id))
            return -1;
        m_ctrl.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0);
        return result;
    }
    case platform::WM_SIZE:
    {
        const LRESULT result = CORVADockablePane::WindowProc(message, wparam, lparam);
        // A size message can come before the control has its window.
        if (m_ctrl.m_hWnd != nullptr)
        {
            CRect client;
            GetClientRect(&client);
            m_ctrl.MoveWindow(client, true);
        }
        return result;
    }
    case platform::WM_NOTIFY:
    {
        const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
        if (header != nullptr && header->hwndFrom == m_ctrl.m_hWnd)
        {
            if (header->code == platform::NM_CLICK)
            {
                // The point lies directly behind the header, as location_step packs it.
                const auto *point = reinterpret_cast<const platform::POINT *>(header + 1);
                on_click(CPoint(point->x, point->y));
                return 0;
            }
            if (header->code == platform::NM_RCLICK)
            {
                on_right_click();
                return 0;
            }
        }
        break;
    }
    case platform::WM_IDLEUPDATECMDUI:
        refresh_cross();
        break;
    case platform::WM_WINDOWPOSCHANGED:
    {
        const LRESULT result = CORVADockablePane::WindowProc(message, wparam, lparam);
        const auto *pos = reinterpret_cast<const platform::ui::WINDOWPOS *>(lparam);
        // The flag marks a change that shows the pane, so plain moves and resizes leave the
        // control's mode alone.
        if (pos != nullptr && (pos->flags & platform::SWP_SHOWWINDOW) != 0)
            m_ctrl.reset_mode();
        return result;
    }
    default:
        break;
    }
    return CORVADockablePane::WindowProc(message, wparam, lparam);
}
} // namespace ORVA
