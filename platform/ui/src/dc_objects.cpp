// The GDI objects of the drawing context: owners and handles, pens, brushes, bitmaps over
// memory with their flush, regions, and the stock objects.
#include "dc_internal.h"

#include <platform/window_host.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace platform::ui
{
namespace
{
// Cairo draws nothing larger than this per side.
constexpr int64_t dc_cairo_max_side = 32767;

// Bitmaps with drawing that has not yet landed in their memory, with the thread that drew: a
// flush lands the drawing of its own thread, as each thread's drawing is its own.
std::mutex &dc_pending_lock()
{
    // Guards the map of pending bitmaps, which marking, flushing and destroying a bitmap reach
    // from different threads. The static is built on first use, which the language makes
    // thread-safe.
    static std::mutex lock;
    return lock;
}
// Holds at most one entry per bitmap. The pointers hold no reference, so a bitmap must take itself
// out before it dies.
std::map<bitmap_object *, std::thread::id> &dc_pending_bitmaps()
{
    static std::map<bitmap_object *, std::thread::id> pending;
    return pending;
}

// Cairo reports failure with an error surface, never a null pointer; this turns it into null so
// that callers can test simply. The caller owns the result.
cairo_surface_t *dc_new_rgb_surface(int width, int height)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

template <class Object> Object *dc_object_of(HGDIOBJ handle, gdi_kind kind) noexcept
{
    // The kind is const and set by each record's constructor, which is what makes the static_cast
    // valid. A null or foreign handle gives null.
    return handle != nullptr && handle->kind == kind ? static_cast<Object *>(handle) : nullptr;
}

// Stock objects with permanent owners of the right class.
struct dc_stock_table
{
    // Indexed by the stock constants; numbers that the constructor does not fill stay null, and
    // stock_object then returns null for them.
    gdi_object *objects[DEFAULT_GUI_FONT + 1] = {};
    dc_stock_table()
    {
        auto brush = [&](int index, UINT style, COLORREF color) {
            auto *b = new brush_object;
            b->style = style;
            b->color = color;
            // With the stock flag set, gdi_hold and gdi_release do nothing, so the object is never
            // freed by counting.
            b->stock = true;
            auto *owner = new CBrush;
            // The wrapper is linked by hand in both directions, because Attach does not set the
            // owner of a stock object. FromHandle can thus return this permanent wrapper.
            owner->m_hObject = b;
            b->owner = owner;
            objects[index] = b;
        };
        auto pen = [&](int index, int style, COLORREF color) {
            auto *p = new pen_object;
            p->style = style;
            p->color = color;
            p->stock = true;
            auto *owner = new CPen;
            owner->m_hObject = p;
            p->owner = owner;
            objects[index] = p;
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
        brush(NULL_BRUSH, BS_NULL, 0);
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
        pen(NULL_PEN, PS_NULL, 0);
        for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT})
        {
            // The user-interface face at 9 points, the size of the system's dialogs.
            LOGFONTW lf{};
            // A negative height asks for the character height without internal leading: 9 points
            // at 96 dots per inch are 9 * 96 / 72 = 12 pixels.
            lf.lfHeight = -12;
            lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            lf.lfCharSet = DEFAULT_CHARSET;
            std::wcscpy(lf.lfFaceName, L"MS UI Gothic");
            auto *owner = new CFont;
            owner->CreateFontIndirect(&lf);
            // From here on holding and releasing leave the font alone, as with the stock pens and
            // brushes.
            owner->m_hObject->stock = true;
            objects[index] = owner->m_hObject;
        }
    }
};

const dc_stock_table &dc_stock()
{
    // Never deleted, so stock handles stay valid while other statics are destroyed at exit. The
    // table's constructor must not call stock_object(), as that would enter this initialisation
    // again.
    static const dc_stock_table *table = new dc_stock_table;
    return *table;
}
} // namespace

void gdi_hold(gdi_object *object) noexcept
{
    // Relaxed order is enough for adding a reference, since the caller must already have access to
    // a living object.
    if (object != nullptr && !object->stock)
        object->references.fetch_add(1, std::memory_order_relaxed);
}

void gdi_release(gdi_object *object) noexcept
{
    // fetch_sub returns the old count, so 1 means that this was the last reference. The
    // acquire-release order makes the writes of other holders visible before the delete.
    if (object != nullptr && !object->stock && object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

gdi_object *stock_object(int index)
{
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return dc_stock().objects[index];
}

// The pointer is borrowed; as a stock object it needs no release.
font_object *default_font() { return static_cast<font_object *>(stock_object(DEFAULT_GUI_FONT)); }

// --- Owners ---------------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Takes over the caller's reference without adding one, so a new record with its count of 1
// belongs to the wrapper. On false the caller still has it. An ordinary object has one owner at a
// time, while a stock object may be attached to several wrappers and keeps its permanent owner.
bool CGdiObject::Attach(HGDIOBJ object) noexcept
{
    if (m_hObject != nullptr || object == nullptr || (object->owner != nullptr && !object->stock))
        return false;
    m_hObject = object;
    if (!object->stock)
        object->owner = this;
    return true;
}

// Hands the wrapper's reference to the caller, who must release it or attach it elsewhere.
HGDIOBJ CGdiObject::Detach() noexcept
{
    HGDIOBJ object = m_hObject;
    // A wrapper that merely borrowed a stock object is not its owner and must leave that link
    // intact.
    if (object != nullptr && object->owner == this)
        object->owner = nullptr;
    m_hObject = nullptr;
    return object;
}

// True means that the wrapper has let go, not that the object is gone: with a context still
// holding it, the count falls from 2 to 1 and the object lives on.
bool CGdiObject::DeleteObject() noexcept
{
    // Detaching first clears the back link, so an object that survives in a context does not point
    // to a destroyed wrapper.
    HGDIOBJ object = Detach();
    if (object == nullptr)
        return false;
    gdi_release(object);
    return true;
}

CGdiObject *CGdiObject::FromHandle(HGDIOBJ object) noexcept { return object != nullptr ? object->owner : nullptr; }
// The kind is checked before the downcast, and a detached object gives null because its owner is
// null. The variants below do the same for their own kinds.
CPen *CPen::FromHandle(HGDIOBJ object) noexcept
{
    return object != nullptr && object->kind == gdi_kind::pen ? static_cast<CPen *>(object->owner) : nullptr;
}
CBrush *CBrush::FromHandle(HGDIOBJ object) noexcept
{
    return object != nullptr && object->kind == gdi_kind::brush ? static_cast<CBrush *>(object->owner) : nullptr;
}
CFont *CFont::FromHandle(HGDIOBJ object) noexcept
{
    return object != nullptr && object->kind == gdi_kind::font ? static_cast<CFont *>(object->owner) : nullptr;
}
CBitmap *CBitmap::FromHandle(HGDIOBJ object) noexcept
{
    return object != nullptr && object->kind == gdi_kind::bitmap ? static_cast<CBitmap *>(object->owner) : nullptr;
}
CRgn *CRgn::FromHandle(HGDIOBJ object) noexcept
{
    return object != nullptr && object->kind == gdi_kind::region ? static_cast<CRgn *>(object->owner) : nullptr;
}

// --- Pens and brushes -----------------------------------------------------------------------------

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    LOGBRUSH brush{BS_SOLID, color, 0};
    return CreatePen(style, width, &brush);
}

// The style argument packs line style, end cap, join and pen type into one word; each mask takes
// out its part.
bool CPen::CreatePen(int style, int width, const LOGBRUSH *brush, int style_count, const DWORD *styles)
{
    if (m_hObject != nullptr || brush == nullptr)
        return false;
    auto *pen = new pen_object;
    pen->style = style & PS_STYLE_MASK;
    pen->end_cap = style & PS_ENDCAP_MASK;
    pen->join = style & PS_JOIN_MASK;
    pen->geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // A geometric pen is at least 1 wide, while a cosmetic one may keep 0. Negative widths are
    // raised to the same limits.
    pen->width = std::max(width, pen->geometric ? 1 : 0);
    pen->color = brush->lbColor;
    // A hollow brush makes the whole pen invisible. Because this comes before the dash test, such
    // a pen copies no dashes.
    if (brush->lbStyle == BS_NULL)
        pen->style = PS_NULL;
    if (pen->style == PS_USERSTYLE && styles != nullptr)
        for (int i = 0; i < style_count; ++i)
            pen->user_dashes.push_back(static_cast<double>(styles[i]));
    return Attach(pen);
}

brush_object::~brush_object()
{
    if (pattern != nullptr)
        cairo_surface_destroy(pattern);
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH b{BS_SOLID, color, 0};
    return CreateBrushIndirect(&b);
}

bool CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    // A negative hatch becomes a huge unsigned number in the cast, so the upper bound in
    // CreateBrushIndirect rejects it too.
    LOGBRUSH b{BS_HATCHED, color, static_cast<uintptr_t>(hatch)};
    return CreateBrushIndirect(&b);
}

bool CBrush::CreateBrushIndirect(const LOGBRUSH *b)
{
    // Pattern styles lie above BS_HATCHED and are refused here; they are made by
    // CreatePatternBrush.
    if (m_hObject != nullptr || b == nullptr || b->lbStyle > BS_HATCHED ||
        (b->lbStyle == BS_HATCHED && b->lbHatch > static_cast<uintptr_t>(HS_DIAGCROSS)))
        return false;
    auto *brush = new brush_object;
    brush->style = b->lbStyle;
    brush->color = b->lbColor;
    brush->hatch = static_cast<int>(b->lbHatch);
    return Attach(brush);
}

// The brush takes a snapshot: later drawing into the bitmap, or deleting it, does not change the
// brush.
bool CBrush::CreatePatternBrush(CBitmap *bitmap)
{
    auto *source = bitmap != nullptr ? dc_object_of<bitmap_object>(bitmap->m_hObject, gdi_kind::bitmap) : nullptr;
    if (m_hObject != nullptr || source == nullptr)
        return false;
    source->prepare();
    cairo_surface_t *copy = dc_new_rgb_surface(source->width, source->height);
    if (copy == nullptr)
        return false;
    cairo_t *cr = cairo_create(copy);
    cairo_pattern_t *p = cairo_pattern_create_for_surface(source->surface);
    // The pattern is the picture, upright.
    cairo_matrix_t m = source->surface_matrix();
    // A Cairo pattern matrix maps from the target to the source, hence the inverse. For bottom-up
    // memory the flip is its own inverse: with a height of 10, y 0.5 goes to 9.5 and back.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    auto *brush = new brush_object;
    brush->style = BS_PATTERN;
    brush->pattern = copy;
    return Attach(brush);
}

// --- Bitmaps --------------------------------------------------------------------------------------

bitmap_object::~bitmap_object()
{
    {
        // An entry left in the map would give GdiFlush a dangling pointer. The lock ends with this
        // block, before the surfaces are destroyed.
        std::lock_guard<std::mutex> hold(dc_pending_lock());
        dc_pending_bitmaps().erase(this);
    }
    // Both surfaces may point into own_memory or the keeper's memory. Those members are destroyed
    // only after this body, so the pixels outlive the surfaces.
    if (alpha_view != nullptr)
        cairo_surface_destroy(alpha_view);
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

cairo_matrix_t bitmap_object::surface_matrix() const noexcept
{
    cairo_matrix_t m;
    // The flip is y' = height - y, which acts on edges, not row numbers: the top edge 0 goes to
    // height.
    if (bottom_up)
        cairo_matrix_init(&m, 1, 0, 0, -1, 0, height);
    else
        cairo_matrix_init_identity(&m);
    return m;
}

namespace
{
// Returns 0x00RRGGBB, the layout of an RGB24 surface pixel, from a row of 1, 16 or 24 bits. The
// 32-bit case never comes here, as such a DIB has no shadow.
uint32_t dc_read_dib_pixel(const bitmap_object &b, const uint8_t *row, int x) noexcept
{
    switch (b.dib_bits)
    {
    case 1: {
        // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted right by 5.
        const int index = (row[x / 8] >> (7 - x % 8)) & 1;
        const uint8_t *q = b.palette[index];
        return static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16);
    }
    case 16: {
        // Low byte first, five bits per colour with blue lowest; the top bit is ignored.
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        // Repeating the high bits in the low ones spreads 0 to 31 over the full range: 31 gives
        // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        auto expand = [](unsigned c) { return (c << 3) | (c >> 2); };
        return expand(v & 31) | (expand((v >> 5) & 31) << 8) | (expand((v >> 10) & 31) << 16);
    }
    default: // 24
        return static_cast<uint32_t>(row[3 * x]) | (static_cast<uint32_t>(row[3 * x + 1]) << 8) |
               (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    }
}

// The counterpart of dc_read_dib_pixel. It loses precision below 24 bits, which is why flush()
// marks the shadow stale.
void dc_write_dib_pixel(const bitmap_object &b, uint8_t *row, int x, uint32_t v) noexcept
{
    const unsigned blue = v & 0xFF, green = (v >> 8) & 0xFF, red = (v >> 16) & 0xFF;
    switch (b.dib_bits)
    {
    case 1: {
        auto distance = [&](const uint8_t *q) {
            const int db = int(blue) - q[0], dg = int(green) - q[1], dr = int(red) - q[2];
            return db * db + dg * dg + dr * dr;
        };
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        // Takes the nearer palette entry by squared distance, entry 0 on a tie. With black and
        // white, grey 100 is 30000 from black and 72075 from white, so it becomes black. Only one
        // bit changes, as the byte holds seven other pixels.
        if (distance(b.palette[1]) < distance(b.palette[0]))
            row[x / 8] |= bit;
        else
            row[x / 8] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 16: {
        // The low three bits are dropped: 200 is stored as 25 and reads back as 206. Storing 206
        // gives 25 again, so repeated round trips do not drift.
        const unsigned w = (blue >> 3) | ((green >> 3) << 5) | ((red >> 3) << 10);
        row[2 * x] = static_cast<uint8_t>(w);
        row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        break;
    }
    default:
        row[3 * x] = static_cast<uint8_t>(blue);
        row[3 * x + 1] = static_cast<uint8_t>(green);
        row[3 * x + 2] = static_cast<uint8_t>(red);
        break;
    }
}
} // namespace

void bitmap_object::prepare()
{
    // A compatible bitmap has no memory besides its surface, so there is nothing to bring up to
    // date.
    if (!is_dib())
        return;
    // Only a stale shadow is reloaded. One that is not stale may hold drawing not yet flushed,
    // which a reload would overwrite.
    if (has_shadow() && shadow_stale)
    {
        cairo_surface_flush(surface);
        uint8_t *shadow = cairo_image_surface_get_data(surface);
        const int shadow_stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
        {
            const uint8_t *row = memory + static_cast<size_t>(y) * stride;
            auto *out = reinterpret_cast<uint32_t *>(shadow + static_cast<size_t>(y) * shadow_stride);
            for (int x = 0; x < width; ++x)
                out[x] = dc_read_dib_pixel(*this, row, x);
        }
        shadow_stale = false;
    }
    // The program may have written the pixels since the last drawing.
    cairo_surface_mark_dirty(surface);
}

// Notes a rectangle that flush() must land and registers the bitmap for the current thread. The
// rectangle counts memory rows, not picture rows, so flush() needs no flip.
void bitmap_object::mark(RECT r)
{
    // Counted before the early returns, so compatible bitmaps such as window pictures count too,
    // and so do drawings that fall outside.
    ++drawings;
    if (!is_dib())
        return;
    // Clipping here lets flush() index the memory without checks of its own.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Bounds the list: with 32 rectangles stored, the next one merges all into a single box. The
    // box may include undrawn pixels, which flush() then writes back from the shadow as well.
    if (dirty.size() >= 32)
    {
        // Many small drawings: one rectangle around all of them.
        CRect all(r);
        for (const RECT &d : dirty)
            all.UnionRect(all, d);
        dirty.assign(1, all);
    }
    else
        dirty.push_back(r);
    // A thread that ends lands what it drew.
    thread_local struct flush_at_exit
    {
        ~flush_at_exit() { GdiFlush(); }
    } at_exit;
    (void)&at_exit;
    std::lock_guard<std::mutex> hold(dc_pending_lock());
    // A later mark from another thread replaces the entry, so the bitmap is landed by the thread
    // that marked it last.
    dc_pending_bitmaps()[this] = std::this_thread::get_id();
}

void bitmap_object::flush()
{
    // Makes a repeated flush free, and leaves the shadow valid when nothing was drawn.
    if (dirty.empty())
        return;
    cairo_surface_flush(surface);
    // The surface lies directly over a 32-bit DIB, so the colours are already in place. Only the
    // fourth byte, which Cairo leaves undefined in RGB24, is set to 0.
    if (dib_bits == 32)
    {
        for (const RECT &r : dirty)
            for (int y = r.top; y < r.bottom; ++y)
            {
                uint8_t *row = memory + static_cast<size_t>(y) * stride;
                for (int x = r.left; x < r.right; ++x)
                    row[4 * x + 3] = 0;
            }
    }
    else
    {
        const uint8_t *shadow = cairo_image_surface_get_data(surface);
        const int shadow_stride = cairo_image_surface_get_stride(surface);
        // Converts drawn rectangles only, so memory outside them is left as the program wrote it.
        for (const RECT &r : dirty)
            for (int y = r.top; y < r.bottom; ++y)
            {
                uint8_t *row = memory + static_cast<size_t>(y) * stride;
                const auto *in = reinterpret_cast<const uint32_t *>(shadow + static_cast<size_t>(y) * shadow_stride);
                for (int x = r.left; x < r.right; ++x)
                    dc_write_dib_pixel(*this, row, x, in[x]);
            }
        // Conversion may change colours (palette, 5 bits): read the memory back before the next drawing.
        shadow_stale = true;
    }
    dirty.clear();
}

// Lands the calling thread's drawing in two steps: its bitmaps are taken out of the map under the
// lock, then converted without it. Other threads can go on marking during the conversion.
bool GdiFlush()
{
    std::vector<bitmap_object *> mine;
    {
        std::lock_guard<std::mutex> hold(dc_pending_lock());
        auto &pending = dc_pending_bitmaps();
        const std::thread::id self = std::this_thread::get_id();
        for (auto i = pending.begin(); i != pending.end();)
            if (i->second == self)
            {
                mine.push_back(i->first);
                // erase() returns the next entry; incrementing the erased iterator would be
                // invalid.
                i = pending.erase(i);
            }
            else
                ++i;
    }
    for (bitmap_object *b : mine)
        b->flush();
    return true;
}

// The context is ignored, since every compatible bitmap is RGB24 with dib_bits 0. Cairo zeroes the
// new surface, so the picture starts black.
bool CBitmap::CreateCompatibleBitmap(CDC *, int width, int height)
{
    if (m_hObject != nullptr || width <= 0 || height <= 0 || width > dc_cairo_max_side || height > dc_cairo_max_side)
        return false;
    cairo_surface_t *s = dc_new_rgb_surface(width, height);
    if (s == nullptr)
        return false;
    auto *b = new bitmap_object;
    b->width = width;
    b->height = height;
    b->surface = s;
    return Attach(b);
}

bool CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bits_per_pixel, const void *bits)
{
    // Creation comes last in the condition, so a refused format leaves the wrapper empty. Both
    // depths are stored as RGB24, and GetBitmap later reports 32 bits for either.
    if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32) || !CreateCompatibleBitmap(nullptr, width, height))
        return false;
    // Without bits the bitmap stays black, and that counts as success.
    if (bits == nullptr)
        return true;
    auto *b = static_cast<bitmap_object *>(m_hObject);
    uint8_t *data = cairo_image_surface_get_data(b->surface);
    const int s = cairo_image_surface_get_stride(b->surface);
    const auto *in = static_cast<const uint8_t *>(bits);
    // Rows of the caller's bits are padded to 16 bits.
    const size_t in_stride = ((static_cast<size_t>(bits_per_pixel) * width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t *row = in + in_stride * y;
        auto *out = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * s);
        // A set bit becomes white and a clear one black, with the highest bit leftmost.
        for (int x = 0; x < width; ++x)
            if (bits_per_pixel == 1)
                out[x] = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0xFFFFFF : 0;
            else
                std::memcpy(&out[x], row + 4 * x, 4);
    }
    cairo_surface_mark_dirty(b->surface);
    return true;
}

// Builds a bitmap over the caller's memory, or over zeroed memory of its own if none is given.
// 32-bit pixels are drawn in place; the other depths get a shadow surface that prepare() and
// flush() convert.
bool CBitmap::CreateDIB(const dib_layout &layout, void *memory, void **bits, std::shared_ptr<const void> keeper)
{
    // Cleared before any check, so the caller sees null after each kind of failure.
    if (bits != nullptr)
        *bits = nullptr;
    const int bpp = layout.bits_per_pixel;
    if (m_hObject != nullptr || (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32) || layout.width <= 0 ||
        layout.height <= 0 || layout.width > dc_cairo_max_side || layout.height > dc_cairo_max_side)
        return false;
    // Cairo draws 32-bit rows in place only from memory aligned to its words.
    if (bpp == 32 && memory != nullptr && reinterpret_cast<uintptr_t>(memory) % 4 != 0)
        return false;
    // Bits are rounded up to bytes, then to a multiple of 4: 3 pixels at 24 bits take 9 bytes,
    // stored as 12. The 64-bit type matters for the total size below, which can reach 131068 *
    // 32767, more than an int holds.
    const int64_t stride = ((static_cast<int64_t>(bpp) * layout.width + 7) / 8 + 3) & ~int64_t{3};
    auto *b = new (std::nothrow) bitmap_object;
    if (b == nullptr)
        return false;
    b->width = layout.width;
    b->height = layout.height;
    b->dib_bits = bpp;
    b->bottom_up = layout.bottom_up;
    b->stride = static_cast<int>(stride);
    // The record, not the wrapper, holds the keeper, so the memory stays alive while a context
    // still uses the bitmap.
    b->keeper = std::move(keeper);
    std::memcpy(b->palette, layout.palette, sizeof b->palette);
    try
    {
        if (memory == nullptr)
        {
            b->own_memory.assign(static_cast<size_t>(stride * layout.height), 0);
            memory = b->own_memory.data();
        }
        b->memory = static_cast<uint8_t *>(memory);
        if (bpp == 32)
        {
            // Two views of the same bytes: this one ignores the fourth byte and is drawn into, the
            // ARGB32 one reads it as alpha.
            b->surface = cairo_image_surface_create_for_data(b->memory, CAIRO_FORMAT_RGB24, b->width, b->height,
                                                             b->stride);
            b->alpha_view = cairo_image_surface_create_for_data(b->memory, CAIRO_FORMAT_ARGB32, b->width,
                                                                b->height, b->stride);
        }
        else
        {
            b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b->width, b->height);
            // Starts stale, so the first prepare() fills the shadow from the memory.
            b->shadow_stale = true;
        }
    }
    catch (const std::bad_alloc &)
    {
        // A plain delete is right because nothing else has a reference yet; the destructor copes
        // with surfaces that are still null.
        delete b;
        return false;
    }
    // Cairo signals a failed creation by status only, so both surfaces are tested before the
    // bitmap is handed out.
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS ||
        (b->alpha_view != nullptr && cairo_surface_status(b->alpha_view) != CAIRO_STATUS_SUCCESS))
    {
        delete b;
        return false;
    }
    if (bits != nullptr)
        *bits = b->memory;
    return Attach(b);
}

bool CBitmap::GetBitmap(BITMAP *info) const noexcept
{
    auto *b = dc_object_of<bitmap_object>(m_hObject, gdi_kind::bitmap);
    if (b == nullptr || info == nullptr)
        return false;
    info->bmType = 0;
    info->bmWidth = b->width;
    info->bmHeight = b->height;
    info->bmPlanes = 1;
    // A compatible bitmap reports 32 bits and 4 bytes per pixel, but its bmBits is null, as only a
    // DIB exposes memory.
    info->bmBitsPixel = static_cast<uint16_t>(b->is_dib() ? b->dib_bits : 32);
    info->bmWidthBytes = b->is_dib() ? b->stride : 4 * b->width;
    info->bmBits = b->memory;
    return true;
}

CSize CBitmap::GetBitmapDimension() const noexcept
{
    auto *b = dc_object_of<bitmap_object>(m_hObject, gdi_kind::bitmap);
    return b != nullptr ? CSize(b->width, b->height) : CSize();
}

// --- Regions --------------------------------------------------------------------------------------

region_object::~region_object()
{
    if (region != nullptr)
        cairo_region_destroy(region);
}

// Classifies by the number of rectangles: none is empty, one is simple, more are complex. An L
// shape needs two, so it is complex.
int region_type(const cairo_region_t *region) noexcept
{
    if (region == nullptr)
        return RGN_ERROR;
    const int n = cairo_region_num_rectangles(region);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace
{
// Takes the region in either case: on failure it is destroyed here, so callers never clean up.
bool dc_attach_region(CRgn &owner, cairo_region_t *region)
{
    if (owner.m_hObject != nullptr || cairo_region_status(region) != CAIRO_STATUS_SUCCESS)
    {
        cairo_region_destroy(region);
        return false;
    }
    auto *r = new region_object;
    r->region = region;
    return owner.Attach(r);
}

// The pixels of the box (left, top, width by height) whose centres a fill of the path that
// build makes covers, as a region.
template <class Build> cairo_region_t *dc_region_of_fill(int left, int top, int width, int height, Build build)
{
    // An empty box returns this empty region, and build is never called.
    cairo_region_t *region = cairo_region_create();
    if (width <= 0 || height <= 0)
        return region;
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t *cr = cairo_create(mask);
    // Without antialiasing a pixel is either covered or not, so the test against 128 below has no
    // partial values to judge.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Lets build use its own coordinates, while the mask covers just the box.
    cairo_translate(cr, -left, -top);
    build(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const uint8_t *data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t *row = data + static_cast<size_t>(y) * stride;
        // The loop advances by runs, not single pixels. With left 10, covered pixels 3 to 6 become
        // one span at x 13 of width 4, and x continues at 7.
        for (int x = 0; x < width;)
        {
            if (row[x] < 128)
            {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && row[end] >= 128)
                ++end;
            const cairo_rectangle_int_t span{left + x, top + y, end - x, 1};
            cairo_region_union_rectangle(region, &span);
            x = end;
        }
    }
    cairo_surface_destroy(mask);
    return region;
}
} // namespace

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners may come in any order: (10, 5, 0, 0) gives the same 10 by 5 box as (0, 0, 10, 5).
    // Right and bottom are exclusive.
    const cairo_rectangle_int_t r{std::min(left, right), std::min(top, bottom), std::abs(right - left),
                                  std::abs(bottom - top)};
    return dc_attach_region(*this, cairo_region_create_rectangle(&r));
}

bool CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    auto *r = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    if (r == nullptr)
        return false;
    const cairo_rectangle_int_t box{std::min(left, right), std::min(top, bottom), std::abs(right - left),
                                    std::abs(bottom - top)};
    // Only the region inside the record is replaced, so the handle stays the same. The wrapper
    // must already have a region, unlike in CreateRectRgn.
    cairo_region_destroy(r->region);
    r->region = cairo_region_create_rectangle(&box);
    return true;
}

bool CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    const int l = std::min(left, right), t = std::min(top, bottom);
    const int w = std::abs(right - left), h = std::abs(bottom - top);
    return dc_attach_region(*this, dc_region_of_fill(l, t, w, h, [&](cairo_t *cr) {
                                cairo_save(cr);
                                // A unit circle is moved to the centre of the box and stretched by
                                // half its sides: a width of 10 gives a radius of 5. The path
                                // survives cairo_restore, which brings back only the matrix.
                                cairo_translate(cr, l + w / 2.0, t + h / 2.0);
                                cairo_scale(cr, std::max(w, 1) / 2.0, std::max(h, 1) / 2.0);
                                cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
                                cairo_restore(cr);
                            }));
}

bool CRgn::CreatePolygonRgn(const POINT *points, int count, int fill_mode)
{
    // Too few points still succeed, with an empty region.
    if (points == nullptr || count < 2)
        return dc_attach_region(*this, cairo_region_create());
    // Finds the box around the points, which sizes the mask. Points all on one vertical or
    // horizontal line give a box without area and so an empty region.
    int l = points[0].x, t = points[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i)
    {
        l = std::min(l, points[i].x);
        r = std::max(r, points[i].x);
        t = std::min(t, points[i].y);
        b = std::max(b, points[i].y);
    }
    return dc_attach_region(*this, dc_region_of_fill(l, t, r - l, b - t, [&](cairo_t *cr) {
                                // The rule matters where the outline overlaps itself: winding
                                // fills the middle of a five-pointed star, even-odd leaves it
                                // open.
                                cairo_set_fill_rule(cr, fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                                             : CAIRO_FILL_RULE_EVEN_ODD);
                                cairo_move_to(cr, points[0].x, points[0].y);
                                for (int i = 1; i < count; ++i)
                                    cairo_line_to(cr, points[i].x, points[i].y);
                                cairo_close_path(cr);
                            }));
}

bool CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    const int l = std::min(left, right), t = std::min(top, bottom);
    const int r = std::max(left, right), b = std::max(top, bottom);
    // The full width and height of the corner ellipses, limited to the box. For a box of 100 by 60
    // with corners of 20 by 10, the bars cover x 10 to 90 and y 5 to 55.
    const int w = std::clamp(width, 0, r - l), h = std::clamp(height, 0, b - t);
    // The cross of two rectangles and an ellipse in each corner.
    if (!CreateRectRgn(l + w / 2, t, r - w / 2, b))
        return false;
    CRgn part;
    part.CreateRectRgn(l, t + h / 2, r, b - h / 2);
    CombineRgn(this, &part, RGN_OR);
    // Without rounding the two bars already cover the whole box.
    if (w == 0 || h == 0)
        return true;
    for (const POINT corner : {POINT{l, t}, POINT{r - w, t}, POINT{l, b - h}, POINT{r - w, b - h}})
    {
        CRgn ellipse;
        ellipse.CreateEllipticRgn(corner.x, corner.y, corner.x + w, corner.y + h);
        CombineRgn(this, &ellipse, RGN_OR);
    }
    return true;
}

// Returns an empty vector both for an empty region and for a wrapper without one; right and bottom
// are exclusive.
std::vector<RECT> CRgn::GetRects() const
{
    std::vector<RECT> rects;
    const auto *self = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    if (self == nullptr)
        return rects;
    const int count = cairo_region_num_rectangles(self->region);
    rects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(self->region, i, &r);
        rects.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return rects;
}

int CRgn::CombineRgn(CRgn *a, CRgn *b, int mode)
{
    auto *self = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    auto *ra = a != nullptr ? dc_object_of<region_object>(a->m_hObject, gdi_kind::region) : nullptr;
    auto *rb = b != nullptr ? dc_object_of<region_object>(b->m_hObject, gdi_kind::region) : nullptr;
    // The target must already hold a region, which the result replaces. RGN_COPY needs only the
    // first source; the range test keeps unknown modes out of the switch.
    if (self == nullptr || ra == nullptr || (mode != RGN_COPY && rb == nullptr) || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    // Working on a copy allows the target to be one of the sources too, as CreateRoundRectRgn
    // does; the old region is destroyed only after the operation.
    cairo_region_t *result = cairo_region_copy(ra->region);
    switch (mode)
    {
    case RGN_AND:
        cairo_region_intersect(result, rb->region);
        break;
    case RGN_OR:
        cairo_region_union(result, rb->region);
        break;
    case RGN_XOR:
        cairo_region_xor(result, rb->region);
        break;
    case RGN_DIFF:
        cairo_region_subtract(result, rb->region);
        break;
    // Only RGN_COPY gets here, and the copy is already the result.
    default:
        break;
    }
    cairo_region_destroy(self->region);
    self->region = result;
    return region_type(result);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    auto *self = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    if (self == nullptr)
        return RGN_ERROR;
    cairo_region_translate(self->region, dx, dy);
    return region_type(self->region);
}

bool CRgn::PtInRegion(int x, int y) const noexcept
{
    auto *self = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    return self != nullptr && cairo_region_contains_point(self->region, x, y);
}

int CRgn::GetRgnBox(LPRECT rect) const noexcept
{
    auto *self = dc_object_of<region_object>(m_hObject, gdi_kind::region);
    // On an error the caller's rectangle is left untouched.
    if (self == nullptr || rect == nullptr)
        return RGN_ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(self->region, &e);
    *rect = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    return region_type(self->region);
}
} // namespace platform::ui

// --- Window pictures ------------------------------------------------------------------------------


namespace platform::ui
{
namespace
{
// The map owns the pictures, one per window, and the lock guards the map. Drawing into a returned
// picture happens outside that lock.
struct dc_window_pictures
{
    std::mutex lock;
    std::map<HWND, std::unique_ptr<CBitmap>> pictures;
};
dc_window_pictures &dc_pictures()
{
    // Never deleted, so it can still be used while other statics are destroyed at exit.
    static dc_window_pictures *all = new dc_window_pictures;
    return *all;
}
} // namespace

// Returns the window's picture, made on first use and replaced when the client size changes. The
// map keeps ownership, so the pointer holds only until a resize or release_window_picture; callers
// should fetch it anew.
CBitmap *window_picture(HWND window)
{
    window_host *host = get_window_host();
    RECT client{};
    if (host == nullptr || window == nullptr || !host->client_rect(window, client))
        return nullptr;
    // A client area of 0 by 0 still gets a picture of 1 by 1, because CreateCompatibleBitmap
    // refuses empty sizes.
    const int w = std::max(client.right - client.left, 1), h = std::max(client.bottom - client.top, 1);
    dc_window_pictures &all = dc_pictures();
    std::lock_guard<std::mutex> hold(all.lock);
    // Looking up a new window inserts a null entry, which stays if the creation below fails.
    // window_picture_version therefore checks for null.
    std::unique_ptr<CBitmap> &picture = all.pictures[window];
    if (picture != nullptr && picture->GetBitmapDimension() == CSize(w, h))
        return picture.get();
    auto fresh = std::make_unique<CBitmap>();
    // If no new bitmap can be made, the old picture is returned in its old size, or null for a new
    // window.
    if (!fresh->CreateCompatibleBitmap(nullptr, w, h))
        return picture.get();
    if (picture != nullptr)
    {
        // The old pixels stay where they fit.
        auto *from = static_cast<bitmap_object *>(picture->m_hObject);
        cairo_t *cr = cairo_create(static_cast<bitmap_object *>(fresh->m_hObject)->surface);
        // Both pictures share the top left corner: growing from 100 to 150 wide leaves the 50 new
        // columns black, shrinking cuts off the right.
        cairo_set_source_surface(cr, from->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Destroys the old wrapper. A context that has the old bitmap selected holds its own reference
    // and keeps those pixels alive.
    picture = std::move(fresh);
    return picture.get();
}

picture_version window_picture_version(HWND window)
{
    dc_window_pictures &all = dc_pictures();
    std::lock_guard<std::mutex> hold(all.lock);
    const auto it = all.pictures.find(window);
    if (it == all.pictures.end() || it->second == nullptr || it->second->m_hObject == nullptr)
        return {};
    const auto *b = static_cast<const bitmap_object *>(it->second->m_hObject);
    // Both parts are needed: drawing raises the count, while a resize brings a new bitmap whose
    // count starts at 0. A window without a picture gives the empty version.
    return {b, b->drawings.load()};
}

void release_window_picture(HWND window)
{
    dc_window_pictures &all = dc_pictures();
    std::lock_guard<std::mutex> hold(all.lock);
    // Does nothing for a window without an entry.
    all.pictures.erase(window);
}

size_t window_picture_count()
{
    dc_window_pictures &all = dc_pictures();
    std::lock_guard<std::mutex> hold(all.lock);
    return all.pictures.size();
}
} // namespace platform::ui
