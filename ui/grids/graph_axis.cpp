// Chart axes: the model with its defaults, the setters of the handle, the value-pixel mapping,
// fitting to the plot, the guide series and the label texts.
#include <orva/desktop_utils.h>
#include <orva/ui/graph_ctrl.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
// Every guide loop stops after this many guides.
constexpr int kMaxGuides = 10000;
// Automatic precision stops here.
constexpr int kMaxAutomaticPrecision = 15;

shape_line_style default_line_style()
{
    shape_line_style style;
    style.style = 0;
    style.width = 1;
    const COLORREF face = platform::ui::window_table::current() != nullptr
                              ? platform::ui::window_table::current()->sys_color(platform::COLOR_BTNFACE)
                              : platform::ui::RGB(240, 240, 240);
    style.colour = color_4<uint8_t>{platform::ui::GetRValue(face), platform::ui::GetGValue(face),
                                    platform::ui::GetBValue(face), 255};
    return style;
}

bool same_style(const shape_line_style &a, const shape_line_style &b)
{
    return a.style == b.style && a.width == b.width && a.colour.r == b.colour.r && a.colour.g == b.colour.g &&
           a.colour.b == b.colour.b && a.colour.a == b.colour.a;
}

// Pixels are rounded away from zero: any fraction above 0.00000001 moves to the next pixel. Far
// values are held inside what a pixel coordinate can carry.
int outward(double a)
{
    if (!(a == a))
        return 0;
    a = std::clamp(a, -1.0e9, 1.0e9);
    return a >= 0 ? static_cast<int>(std::floor(a + 0.99999999)) : static_cast<int>(std::ceil(a - 0.99999999));
}

template <class T> bool store(const graph_object_impl *impl, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    impl->request_redraw();
    return true;
}

bool set_font(graph_object_impl *impl, graph_font &font, const wchar_t *face, double size, int escapement)
{
    const int32_t tenths = static_cast<int32_t>(size * 10);
    escapement = std::clamp(escapement, -900, 900);
    const wchar_t *name = face != nullptr ? face : L"";
    if (font.size == tenths && font.escapement == escapement && !font.bold && font.face.CompareNoCase(name) == 0)
        return true;
    font.size = tenths;
    font.escapement = escapement;
    font.bold = 0;
    font.face = name;
    impl->request_redraw();
    return true;
}
} // namespace

// ---- The model ----

gobject_axis_impl::gobject_axis_impl(graph_data_container *owner, int direction)
    : graph_object_impl(owner), direction(direction), title_font(direction == 1 ? 900 : 0),
      guide_line_style(default_line_style()), axis_line_style(default_line_style()),
      emphasis_guide_line_style(default_line_style())
{
}

void gobject_axis_impl::visible_range(double &low, double &high)
{
    low = origin;
    high = origin + range;
}

bool gobject_axis_impl::set_reverse_mode(bool) { return false; }
bool gobject_axis_impl::is_reverse_mode() const { return false; }

bool gobject_axis_impl::set_log_scale(bool log)
{
    store(this, log_scale, log);
    return true;
}
bool gobject_axis_impl::is_log_scale() const { return log_scale; }
int gobject_axis_impl::last_guide_pixel(graph_draw_context *) { return 0; }
void gobject_axis_impl::draw_front(graph_draw_context *) {}
int gobject_axis_impl::g2p(const graph_draw_context *, double) { return 0; }
double gobject_axis_impl::p2g(const graph_draw_context *, int) { return 0; }
int gobject_axis_impl::g2ps(const graph_draw_context *, double length) { return outward(length * scale); }

bool gobject_axis_impl::hit_test(POINT point)
{
    return display_axis && hit_rect.left < hit_rect.right && hit_rect.top < hit_rect.bottom &&
           point.x >= hit_rect.left && point.x < hit_rect.right && point.y >= hit_rect.top &&
           point.y < hit_rect.bottom;
}

double gobject_axis_impl::first_guide() const
{
    if (absolute_time)
        return origin;
    return origin - std::fmod(origin, pitch);
}

void gobject_axis_impl::for_each_guide(double end, const std::function<bool(double, double)> &f) const
{
    if (!(pitch > 0))
        return;
    double value = first_guide();
    double previous = value;
    for (int n = 0; n < kMaxGuides && value <= end; ++n)
    {
        if (!f(value, previous))
            return;
        const double next = value + pitch;
        if (next == value)
            return;
        previous = value;
        value = next;
    }
}

CStringW gobject_axis_impl::format_time(double value, double previous) const
{
    const dt now = systime(time_base.value() + static_cast<int64_t>(milliseconds_per_unit * value)).localtime();
    const dt before =
        systime(time_base.value() + static_cast<int64_t>(milliseconds_per_unit * previous)).localtime();
    CStringW text;
    if (now.day != before.day || value == previous)
        text.Format(L"%02d/%02d\n", now.month, now.day);
    CStringW clock;
    if (pitch * milliseconds_per_unit < 60000)
        clock.Format(L"%02d:%02d:%02d", now.hour, now.minute, now.second);
    else
        clock.Format(L"%02d:%02d", now.hour, now.minute);
    text += clock;
    return text;
}

CStringW gobject_axis_impl::format_value(int mode, double value, double previous,
                                         const guide_text_context *context) const
{
    if (absolute_time)
        return format_time(value, previous);
    if (text_handler != nullptr)
    {
        const bool usable = context != nullptr && context->max_label.cx != 0 && context->max_label.cy != 0 &&
                            context->pitch_pixels != 0;
        CStringW text;
        const gobject_axis self(const_cast<gobject_axis_impl *>(this));
        if (text_handler->get_guide_text(self, mode, value, previous, usable ? context : nullptr, text))
            return text;
    }
    int precision = guide_precision;
    if (log_scale)
    {
        const double exponent = -std::floor(value);
        if (exponent > precision)
            precision = static_cast<int>(exponent);
        value = std::pow(10.0, value);
    }
    CStringW text;
    text.Format(L"%.*f", precision, value * guide_text_scale);
    return text;
}

CStringW gobject_axis_impl::display_title_text() const
{
    if (!unit.IsEmpty() && title.Find(L'(') < 0)
    {
        CStringW text;
        text.Format(L"%s(%s)", static_cast<const wchar_t *>(title), static_cast<const wchar_t *>(unit));
        return text;
    }
    return title;
}

SIZE gobject_axis_impl::max_label_extent(const graph_draw_context *context)
{
    SIZE size{0, 0};
    if (absolute_time)
        return measure_text_block(size, context, guide_font, L"99:99:99");
    if (text_handler != nullptr)
    {
        CStringW text;
        const gobject_axis self(this);
        if (text_handler->get_guide_text(self, 1, 0, 0, nullptr, text))
            return measure_text_block(size, context, guide_font, text);
    }
    SIZE largest{0, 0};
    for_each_guide(first_guide() + range, [&](double value, double previous) {
        const CStringW label = format_value(0, value, previous, nullptr);
        if (!label.IsEmpty())
        {
            SIZE s;
            measure_text_block(s, context, guide_font, label);
            largest.cx = std::max(largest.cx, s.cx);
            largest.cy = std::max(largest.cy, s.cy);
        }
        return true;
    });
    return largest;
}

// ---- Horizontal and vertical mapping ----

void gobject_axis_impl::fit_to_side(double side)
{
    if (range_mode == axis_range_fit)
    {
        // A range of 0 gives no scale: the axis keeps the one it had.
        if (range != 0)
            scale = side / range;
    }
    else if (scale_span != 0)
    {
        scale = std::min<double>(side, scale_pixels) / scale_span;
        if (scale != 0)
            range = side / scale;
    }
}

void gobject_x_axis_impl::fit_to_plot(graph_draw_context *context)
{
    fit_to_side(context->plot.right - context->plot.left);
}

void gobject_y_axis_impl::fit_to_plot(graph_draw_context *context)
{
    fit_to_side(context->plot.bottom - context->plot.top);
}

int gobject_x_axis_impl::g2p(const graph_draw_context *context, double value)
{
    const RECT &plot = context->plot;
    if (!reverse)
    {
        const double v = usefulness != axis_plain ? value + pitch / 2 : value;
        return outward(plot.left - scale * origin + scale * v);
    }
    const double v = usefulness != axis_plain ? value - pitch / 2 : value;
    return outward(plot.right + scale * origin - scale * v);
}

double gobject_x_axis_impl::p2g(const graph_draw_context *context, int pixel)
{
    const RECT &plot = context->plot;
    if (!reverse)
    {
        const double v = (pixel - (plot.left - scale * origin)) / scale;
        return usefulness != axis_plain ? v - pitch / 2 : v;
    }
    const double v = (std::trunc(scale * origin) + plot.right - pixel) / scale;
    return usefulness != axis_plain ? v + pitch / 2 : v;
}

int gobject_y_axis_impl::g2p(const graph_draw_context *context, double value)
{
    const RECT &plot = context->plot;
    if (!reverse)
        return outward(scale * origin + plot.bottom - scale * value);
    return outward(plot.top - scale * origin + scale * value);
}

double gobject_y_axis_impl::p2g(const graph_draw_context *context, int pixel)
{
    const RECT &plot = context->plot;
    if (!reverse)
        return (scale * origin + plot.bottom - pixel) / scale;
    return (pixel - (plot.top - scale * origin)) / scale;
}

void gobject_x_axis_impl::visible_range(double &low, double &high)
{
    low = origin;
    high = origin + range;
    if (usefulness != axis_plain)
    {
        low -= pitch / 2;
        high -= pitch / 2;
    }
    high += pitch;
}

bool gobject_x_axis_impl::set_reverse_mode(bool on)
{
    store(this, reverse, on);
    return true;
}

bool gobject_y_axis_impl::set_reverse_mode(bool on)
{
    store(this, reverse, on);
    return true;
}

int gobject_x_axis_impl::last_guide_pixel(graph_draw_context *context)
{
    int last = 0;
    bool found = false;
    for_each_guide(guide_end(), [&](double value, double) {
        const int x = g2p(context, value);
        if (x >= context->plot.left && x <= context->plot.right && (!found || x > last))
        {
            last = x;
            found = true;
        }
        return true;
    });
    return last;
}

// ---- The handle ----

gobject_axis::gobject_axis(gobject_axis_impl *impl) : graph_object(impl) {}

gobject_axis_impl *gobject_axis::axis() const noexcept { return static_cast<gobject_axis_impl *>(m_impl.get()); }

bool gobject_axis::set_origin(double origin)
{
    if (empty())
        return false;
    store(axis(), axis()->origin, origin);
    return true;
}
double gobject_axis::get_origin() const { return empty() ? 0 : axis()->origin; }

bool gobject_axis::set_range(double range, double pitch)
{
    if (empty())
        return false;
    gobject_axis_impl *a = axis();
    bool changed = false;
    if (a->range != range)
    {
        a->range = range;
        changed = true;
    }
    // Every guide loop needs a positive pitch: a pitch that is not above 0 keeps the one before.
    if (pitch > 0 && a->pitch != pitch)
    {
        a->pitch = pitch;
        changed = true;
    }
    if (changed)
        a->request_redraw();
    return true;
}

bool gobject_axis::get_range(double &range, double &pitch) const
{
    if (empty())
        return false;
    range = axis()->range;
    pitch = axis()->pitch;
    return true;
}

bool gobject_axis::set_pitch(double pitch)
{
    if (empty() || !(pitch > 0))
        return false;
    store(axis(), axis()->pitch, pitch);
    return true;
}
double gobject_axis::get_pitch() const { return empty() ? 0 : axis()->pitch; }

bool gobject_axis::set_scale(int pixels, double span)
{
    if (empty())
        return false;
    gobject_axis_impl *a = axis();
    const double scale = pixels / span;
    if (scale != a->scale)
    {
        a->scale = scale;
        a->scale_span = span;
        a->scale_pixels = pixels;
        a->request_redraw();
    }
    return true;
}

bool gobject_axis::set_scale(double scale)
{
    if (empty())
        return false;
    store(axis(), axis()->scale, scale);
    return true;
}
double gobject_axis::get_scale() const { return empty() ? 1.0 : axis()->scale; }

bool gobject_axis::set_reverse_mode(bool reverse) { return !empty() && axis()->set_reverse_mode(reverse); }
bool gobject_axis::is_reverse_mode() const { return !empty() && axis()->is_reverse_mode(); }

bool gobject_axis::set_default_origin(double origin)
{
    if (empty())
        return false;
    axis()->default_origin = origin;
    return true;
}
double gobject_axis::get_default_origin() const { return empty() ? 1.0 : axis()->default_origin; }

bool gobject_axis::set_default_range(double range, double pitch)
{
    if (empty())
        return false;
    axis()->default_range = range;
    axis()->default_pitch = pitch;
    return true;
}

bool gobject_axis::get_default_range(double &range, double &pitch) const
{
    if (empty())
        return false;
    range = axis()->default_range;
    pitch = axis()->default_pitch;
    return true;
}

bool gobject_axis::enable_edit_range(bool enable)
{
    if (empty())
        return false;
    axis()->edit_range_enabled = enable;
    return true;
}
bool gobject_axis::is_edit_range_enabled() const { return !empty() && axis()->edit_range_enabled; }

bool gobject_axis::set_log_scale(bool log) { return !empty() && axis()->set_log_scale(log); }
bool gobject_axis::is_log_scale() const { return !empty() && axis()->is_log_scale(); }

bool gobject_axis::set_title(const wchar_t *title)
{
    if (empty())
        return false;
    const wchar_t *text = title != nullptr ? title : L"";
    if (axis()->title.Compare(text) != 0)
    {
        axis()->title = text;
        axis()->request_redraw();
    }
    return true;
}
CStringW gobject_axis::get_title() const { return empty() ? CStringW() : axis()->title; }

bool gobject_axis::set_unit(const wchar_t *unit)
{
    if (empty())
        return false;
    const wchar_t *text = unit != nullptr ? unit : L"";
    if (axis()->unit.Compare(text) != 0)
    {
        axis()->unit = text;
        axis()->request_redraw();
    }
    return true;
}
const wchar_t *gobject_axis::get_unit() const { return empty() ? L"" : static_cast<const wchar_t *>(axis()->unit); }

bool gobject_axis::set_tooltip_unit(const wchar_t *unit)
{
    if (empty())
        return false;
    axis()->tooltip_unit = unit != nullptr ? unit : L"";
    axis()->tooltip_unit_set = unit != nullptr;
    return true;
}

const wchar_t *gobject_axis::get_tooltip_unit() const
{
    if (empty())
        return L"";
    return axis()->tooltip_unit_set ? static_cast<const wchar_t *>(axis()->tooltip_unit)
                                    : static_cast<const wchar_t *>(axis()->unit);
}

#define ORVA_AXIS_FLAG(setter, getter, field)                                                                \
    bool gobject_axis::setter(bool on)                                                                       \
    {                                                                                                        \
        if (empty())                                                                                         \
            return false;                                                                                    \
        store(axis(), axis()->field, on);                                                                    \
        return true;                                                                                         \
    }                                                                                                        \
    bool gobject_axis::getter() const { return !empty() && axis()->field; }

ORVA_AXIS_FLAG(set_display_title, get_display_title, display_title)
ORVA_AXIS_FLAG(set_display_guide, get_display_guide, display_guide)
ORVA_AXIS_FLAG(set_display_guide_line, get_display_guide_line, display_guide_line)
ORVA_AXIS_FLAG(set_display_emphasis_guide_line, get_display_emphasis_guide_line, display_emphasis_guide_line)
ORVA_AXIS_FLAG(set_display_axis, get_display_axis, display_axis)
#undef ORVA_AXIS_FLAG

bool gobject_axis::set_title_font(const wchar_t *face, double size, int escapement)
{
    return !empty() && set_font(axis(), axis()->title_font, face, size, escapement);
}

bool gobject_axis::set_guide_font(const wchar_t *face, double size, int escapement)
{
    return !empty() && set_font(axis(), axis()->guide_font, face, size, escapement);
}

bool gobject_axis::set_title_text_color(COLORREF colour)
{
    if (empty())
        return false;
    store(axis(), axis()->title_text_color, colour);
    return true;
}

bool gobject_axis::set_guide_text_color(COLORREF colour)
{
    if (empty())
        return false;
    store(axis(), axis()->guide_text_color, colour);
    return true;
}

bool gobject_axis::set_guide_text_align(axis_text_align align)
{
    if (empty())
        return false;
    store(axis(), axis()->guide_text_align, align);
    return true;
}

bool gobject_axis::set_guide_precision(int precision, bool automatic)
{
    if (empty())
        return false;
    gobject_axis_impl *a = axis();
    if (automatic)
    {
        // The precision grows until no two neighbouring guides read the same.
        for (; precision < kMaxAutomaticPrecision; ++precision)
        {
            bool repeated = false;
            CStringW before;
            bool first = true;
            a->for_each_guide(a->guide_end(), [&](double value, double) {
                CStringW text;
                text.Format(L"%.*f", precision, value);
                if (!first && text == before)
                {
                    repeated = true;
                    return false;
                }
                first = false;
                before = text;
                return true;
            });
            if (!repeated)
                break;
        }
    }
    store(a, a->guide_precision, static_cast<int32_t>(precision));
    return true;
}
int gobject_axis::get_guide_precision() const { return empty() ? 0 : axis()->guide_precision; }

bool gobject_axis::set_guide_text_handler(guide_text_handler *handler)
{
    if (empty())
        return false;
    axis()->text_handler = handler;
    return true;
}

bool gobject_axis::set_guide_text_scale(double scale)
{
    if (empty())
        return false;
    store(axis(), axis()->guide_text_scale, scale);
    return true;
}
double gobject_axis::get_guide_text_scale() const { return empty() ? 1.0 : axis()->guide_text_scale; }

bool gobject_axis::set_align(axis_align align)
{
    if (empty())
        return false;
    axis()->align = align;
    return true;
}
axis_align gobject_axis::get_align() const { return empty() ? axis_align_near : axis()->align; }

bool gobject_axis::set_range_mode(axis_range_mode mode)
{
    if (empty())
        return false;
    store(axis(), axis()->range_mode, mode);
    return true;
}
axis_range_mode gobject_axis::get_range_mode() const { return empty() ? axis_range_fit : axis()->range_mode; }

bool gobject_axis::set_scroll_range(double min, double max)
{
    if (empty())
        return false;
    axis()->scroll_min = min;
    axis()->scroll_max = max;
    return true;
}

bool gobject_axis::get_scroll_range(double &min, double &max) const
{
    if (empty())
        return false;
    min = axis()->scroll_min;
    max = axis()->scroll_max;
    return true;
}

bool gobject_axis::set_axis_usefulness(axis_usefulness usefulness)
{
    if (empty())
        return false;
    store(axis(), axis()->usefulness, usefulness);
    return true;
}

bool gobject_axis::set_absolute_time(bool on, const systime &base, double milliseconds_per_unit)
{
    if (empty())
        return false;
    gobject_axis_impl *a = axis();
    bool changed = false;
    if (a->absolute_time != on)
    {
        a->absolute_time = on;
        changed = true;
    }
    if (a->time_base.value() != base.value())
    {
        a->time_base = base;
        changed = true;
    }
    if (a->milliseconds_per_unit != milliseconds_per_unit)
    {
        a->milliseconds_per_unit = milliseconds_per_unit;
        changed = true;
    }
    if (changed)
        a->request_redraw();
    return true;
}

bool gobject_axis::set_zero_line(bool shown, COLORREF colour, bool in_front)
{
    if (empty())
        return false;
    gobject_axis_impl *a = axis();
    const bool changed = a->zero_line != shown || a->zero_line_color != colour || a->zero_line_in_front != in_front;
    a->zero_line = shown;
    a->zero_line_color = colour;
    a->zero_line_in_front = in_front;
    if (changed)
        a->request_redraw();
    return true;
}

namespace
{
bool set_style(gobject_axis_impl *a, shape_line_style &field, const shape_line_style &style)
{
    if (!same_style(field, style))
    {
        field = style;
        a->request_redraw();
    }
    return true;
}

shape_line_style empty_style()
{
    shape_line_style style;
    style.style = 0;
    style.width = 1;
    return style;
}
} // namespace

bool gobject_axis::set_guide_line_style(const shape_line_style &style)
{
    return !empty() && set_style(axis(), axis()->guide_line_style, style);
}
bool gobject_axis::set_guide_line_emphasis_style(const shape_line_style &style)
{
    return !empty() && set_style(axis(), axis()->emphasis_guide_line_style, style);
}
bool gobject_axis::set_axis_line_style(const shape_line_style &style)
{
    return !empty() && set_style(axis(), axis()->axis_line_style, style);
}
shape_line_style gobject_axis::get_guide_line_style() const
{
    return empty() ? empty_style() : axis()->guide_line_style;
}
shape_line_style gobject_axis::get_guide_line_emphasis_style() const
{
    return empty() ? empty_style() : axis()->emphasis_guide_line_style;
}
shape_line_style gobject_axis::get_axis_line_style() const
{
    return empty() ? empty_style() : axis()->axis_line_style;
}

CStringW gobject_axis::get_display_title_text() const { return empty() ? CStringW() : axis()->display_title_text(); }

CStringW gobject_axis::get_value_string(double value) const
{
    return empty() ? CStringW() : axis()->format_value(0, value, value, nullptr);
}

int gobject_axis::g2p(double value) const
{
    if (empty() || axis()->owner == nullptr)
        return 0;
    const graph_draw_context context = axis()->owner->current_context();
    return axis()->g2p(&context, value);
}

int gobject_axis::g2ps(double length) const
{
    if (empty() || axis()->owner == nullptr)
        return 0;
    const graph_draw_context context = axis()->owner->current_context();
    return axis()->g2ps(&context, length);
}

double gobject_axis::p2g(int pixel) const
{
    if (empty() || axis()->owner == nullptr)
        return 0;
    const graph_draw_context context = axis()->owner->current_context();
    return axis()->p2g(&context, pixel);
}
} // namespace ORVA
