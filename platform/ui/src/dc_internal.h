// The records behind the handles of the drawing context, shared by its sources.
#pragma once

#include <platform/ui/dc.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <memory>
#include <vector>

namespace platform::ui
{
enum class gdi_kind
{
    pen,
    brush,
    font,
    bitmap,
    region
};

// Counted: every owner and every context that has it selected holds it once.
struct gdi_object
{
    explicit gdi_object(gdi_kind k) noexcept : kind(k) {}
    virtual ~gdi_object() = default;
    gdi_object(const gdi_object &) = delete;
    gdi_object &operator=(const gdi_object &) = delete;

    const gdi_kind kind;
    std::atomic<int> references{1};
    CGdiObject *owner = nullptr;
    bool stock = false;
};

void gdi_hold(gdi_object *object) noexcept;
void gdi_release(gdi_object *object) noexcept;

struct pen_object final : gdi_object
{
    pen_object() noexcept : gdi_object(gdi_kind::pen) {}
    int style = PS_SOLID; // PS_STYLE_MASK part
    int end_cap = PS_ENDCAP_ROUND;
    int join = PS_JOIN_ROUND;
    bool geometric = false;
    int width = 1;
    COLORREF color = 0;
    std::vector<double> user_dashes;
};

struct brush_object final : gdi_object
{
    brush_object() noexcept : gdi_object(gdi_kind::brush) {}
    ~brush_object() override;
    UINT style = BS_SOLID;
    int hatch = 0;
    COLORREF color = 0;
    cairo_surface_t *pattern = nullptr; // BS_PATTERN: an RGB24 copy
};

struct font_object final : gdi_object
{
    font_object() noexcept : gdi_object(gdi_kind::font) {}
    ~font_object() override;
    LOGFONTW log{};
    PangoFontDescription *description = nullptr;
    // Filled on first use with a context: ascent and descent in pixels.
    bool measured = false;
    int ascent = 0;
    int descent = 0;
    int average_width = 0;
    int max_width = 0;
    // A character width asked for (lfWidth) condenses or widens the glyphs by this factor.
    double x_scale = 1.0;
};

struct bitmap_object final : gdi_object
{
    bitmap_object() noexcept : gdi_object(gdi_kind::bitmap) {}
    ~bitmap_object() override;

    int width = 0;
    int height = 0;
    // 0 for a bitmap like the screen's (an RGB24 surface of its own).
    int dib_bits = 0;
    bool bottom_up = false;
    std::shared_ptr<const void> keeper; // holds the caller's memory
    uint8_t *memory = nullptr;          // the DIB's pixels
    int stride = 0;
    std::vector<uint8_t> own_memory;
    uint8_t palette[2][4] = {};
    // The surface drawn into: over the memory for 32 bits, else a shadow.
    cairo_surface_t *surface = nullptr;
    // Over the memory of a 32-bit DIB, read with its alpha as a source of AlphaBlend.
    cairo_surface_t *alpha_view = nullptr;
    // The shadow no longer shows the memory (after a flush, or at creation).
    bool shadow_stale = false;
    // Drawn rectangles in surface rows since the last flush.
    std::vector<RECT> dirty;
    // Counts the drawings into the bitmap, so that a reader can tell a picture that changed.
    std::atomic<uint64_t> drawings{0};

    bool is_dib() const noexcept { return dib_bits != 0; }
    bool has_shadow() const noexcept { return dib_bits != 0 && dib_bits != 32; }
    // Before drawing into or reading from the surface.
    void prepare();
    // Surface coordinates to picture coordinates and back (the flip of bottom-up memory).
    cairo_matrix_t surface_matrix() const noexcept;
    void mark(RECT surface_rect);
    void flush();
};

struct region_object final : gdi_object
{
    region_object() noexcept : gdi_object(gdi_kind::region) {}
    ~region_object() override;
    cairo_region_t *region = nullptr;
};

int region_type(const cairo_region_t *region) noexcept;

// The attributes of a context that SaveDC keeps.
struct dc_attributes
{
    pen_object *pen = nullptr;
    brush_object *brush = nullptr;
    font_object *font = nullptr;
    bitmap_object *bitmap = nullptr;
    cairo_region_t *clip = nullptr; // device coordinates; null: no clip
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT text_align = 0;
    int fill_mode = ALTERNATE;
    int stretch_mode = 1;
    POINT brush_org{0, 0};
    POINT viewport_org{0, 0};
    POINT window_org{0, 0};
    int graphics_mode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};
    POINT position{0, 0};
};

struct dc_object
{
    dc_object();
    ~dc_object();
    dc_object(const dc_object &) = delete;
    dc_object &operator=(const dc_object &) = delete;

    dc_attributes a;
    std::vector<dc_attributes> saved;
    CDC *owner = nullptr;   // the CDC that has it attached
    CDC *wrapper = nullptr; // made by CDC::FromHandle
    bitmap_object *own_bitmap = nullptr; // the 1 by 1 bitmap selected at creation
    cairo_t *cr = nullptr;                // over the selected bitmap's surface
    // The path being built, or the one ended, in surface coordinates.
    bool in_path = false;
    cairo_path_t *path = nullptr;
    // The job of a printer context (printer.cpp); null for every other context.
    struct print_state *print = nullptr;

    void set_bitmap(bitmap_object *bitmap);
    void set_clip(cairo_region_t *clip); // takes the region
    void copy_attributes_hold(const dc_attributes &from); // holds the objects of from
    void release_attributes(dc_attributes &attributes) noexcept;
};

// Ends a printer context's job (dropping an open document) and frees it.
void destroy_print_state(print_state *state) noexcept;
int printer_device_caps(const print_state &state, int index) noexcept;

// The user-to-device transform of logical coordinates: the surface flip, the viewport and
// window origins and the world transform.
cairo_matrix_t logical_matrix(const dc_object &dc) noexcept;
cairo_matrix_t device_matrix(const dc_object &dc) noexcept; // without the logical part
// Applies the clip region to cr (in surface space).
void apply_clip(const dc_object &dc, cairo_t *cr);
// Sets a colour as the source of cr.
void set_source_color(cairo_t *cr, COLORREF color);
// Records the extents of what cr is about to draw (in user space of cr) as drawn.
void mark_user_extents(dc_object &dc, cairo_t *cr, double x1, double y1, double x2, double y2);

// Stock objects, made once and never freed.
gdi_object *stock_object(int index);

// The Pango layout of a text in a font on cr with grey antialiasing; the caller unrefs it.
PangoLayout *make_text_layout(cairo_t *cr, const font_object *font, std::string_view utf8);
// The default font of contexts (the stock GUI font).
font_object *default_font();
void measure_font(font_object &font);
} // namespace platform::ui

namespace platform::ui
{
// One drawing operation on a context: the bitmap prepared, cr's state saved, the clip region
// applied and the device matrix set; the state is restored at the end.
class dc_paint
{
public:
    dc_paint(dc_object &dc, cairo_t *cr);
    ~dc_paint();
    dc_paint(const dc_paint &) = delete;
    dc_paint &operator=(const dc_paint &) = delete;

    dc_object &dc;
    cairo_t *const cr;
    // Picture coordinates (pixels of the bitmap, top-down).
    void use_device() noexcept;
    // Logical coordinates.
    void use_logical() noexcept;
    // Marks the box (in cr's current user space) as drawn.
    void mark(double x1, double y1, double x2, double y2);
    void mark_fill();
    void mark_stroke();
};

// Runs draw once for an operation, honouring the mix mode of the pen: drawn directly for
// R2_COPYPEN, through a coverage surface that is then mixed into the bitmap for the others.
void dc_draw(dc_object &dc, void (*draw)(dc_paint &, void *), void *context);
template <class F> void dc_draw(dc_object &dc, F &&f)
{
    dc_draw(dc, [](dc_paint &p, void *c) { (*static_cast<F *>(c))(p); }, &f);
}

// A brush as a pattern in picture coordinates, locked to the brush origin; null for a hollow one.
cairo_pattern_t *brush_pattern(const dc_attributes &a, const brush_object *brush);
// The selected brush as cr's source, locked to the brush origin; false for a hollow brush.
bool set_brush_source(dc_paint &p, const brush_object *brush);
} // namespace platform::ui
