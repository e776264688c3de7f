// Icons of the user-interface core: made from the bytes of one icon image as an icon resource
// holds it (info header with the height of colour and mask rows together, palette, colour rows,
// AND mask), kept as a premultiplied Cairo image, and drawn by the drawing context.
#include "dc_internal.h"

#include <platform/binary_resources.h>
#include <platform/icons.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace platform::ui
{
namespace
{
// The largest side an icon image may have.
constexpr int64_t dc_icon_max_side = 1024;

// Owns its surface: create_icon makes it and DestroyIcon releases it. The width and height are the
// size the icon is drawn at, which can differ from the size of the image in the resource.
struct dc_icon
{
    int width = 0;
    int height = 0;
    cairo_surface_t *image = nullptr;
};

// Reads byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
// The casts come before the shifts so that a high top byte is not shifted into the sign of an int.
uint32_t dc_le32(const unsigned char *p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t dc_le16(const unsigned char *p) noexcept { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The icon's pixels at their own size, premultiplied; null for bytes that are no icon image.
cairo_surface_t *dc_decode_icon(const unsigned char *bytes, uint32_t length, int &width, int &height)
{
    // The length test must come before the first read, as every header field used below lies
    // within these 40 bytes.
    if (bytes == nullptr || length < 40 || dc_le32(bytes) != 40)
        return nullptr;
    // Width and height are read as signed, so a negative value fails the range test below instead
    // of turning into a huge size.
    const int64_t w = static_cast<int32_t>(dc_le32(bytes + 4));
    const int64_t both = static_cast<int32_t>(dc_le32(bytes + 8));
    const unsigned planes = dc_le16(bytes + 12), bits = dc_le16(bytes + 14);
    const uint32_t compression = dc_le32(bytes + 16), colours_used = dc_le32(bytes + 32);
    // The header counts colour and mask rows together: 64 stands for an icon 32 rows high.
    const int64_t h = both / 2;
    if (w <= 0 || h <= 0 || w > dc_icon_max_side || h > dc_icon_max_side || planes != 1 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    // Only depths up to 8 bits have a palette, and a colour count of zero means a full one, such
    // as 16 entries at 4 bits.
    const int64_t palette_count = bits <= 8 ? (colours_used != 0 ? colours_used : (int64_t{1} << bits)) : 0;
    if (palette_count > 256)
        return nullptr;
    // Rows are padded to whole 32-bit words. For 20 pixels at 4 bits, (80 + 31) / 32 * 4 gives 12
    // colour bytes, and the mask row takes 4.
    const int64_t colour_stride = ((bits * w + 31) / 32) * 4, mask_stride = ((w + 31) / 32) * 4;
    const int64_t colour_at = 40 + palette_count * 4, mask_at = colour_at + colour_stride * h;
    // The sums are 64-bit and the sides are already limited, so they cannot overflow. The mask may
    // be absent only at 32 bits, where alpha can take its place.
    const bool has_mask = mask_at + mask_stride * h <= static_cast<int64_t>(length);
    if (mask_at > static_cast<int64_t>(length) || (bits != 32 && !has_mask))
        return nullptr;
    const unsigned char *palette = bytes + 40;
    cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return nullptr;
    }
    unsigned char *out = cairo_image_surface_get_data(image);
    const int out_stride = cairo_image_surface_get_stride(image);
    bool any_alpha = false;
    // A 32-bit image whose alpha bytes are all zero is taken to have no alpha. Otherwise it would
    // come out wholly transparent; instead the mask, if present, decides.
    for (int64_t y = 0; y < h && bits == 32; ++y)
        for (int64_t x = 0; x < w; ++x)
            any_alpha = any_alpha || bytes[colour_at + (h - 1 - y) * colour_stride + 4 * x + 3] != 0;
    for (int64_t y = 0; y < h; ++y)
    {
        // Rows are stored bottom up while the surface runs top down, so output row 0 reads stored
        // row h - 1.
        const unsigned char *row = bytes + colour_at + (h - 1 - y) * colour_stride;
        const unsigned char *mask = has_mask ? bytes + mask_at + (h - 1 - y) * mask_stride : nullptr;
        auto *o = reinterpret_cast<uint32_t *>(out + y * out_stride);
        for (int64_t x = 0; x < w; ++x)
        {
            unsigned b = 0, g = 0, r = 0, a = 255;
            if (bits <= 8)
            {
                const int64_t bit = bits * x;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so
                // byte 1 is shifted by 0 and its low half is the index.
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past a shortened palette stays black rather than reading colour rows as
                // palette entries.
                if (index < palette_count)
                {
                    b = palette[4 * index];
                    g = palette[4 * index + 1];
                    r = palette[4 * index + 2];
                }
            }
            else
            {
                const unsigned char *p = row + (bits / 8) * x;
                b = p[0];
                g = p[1];
                r = p[2];
                if (bits == 32 && any_alpha)
                    a = p[3];
            }
            // A set mask bit makes the pixel transparent whatever its colour, so colours meant to
            // invert the background are not kept.
            if ((bits != 32 || !any_alpha) && mask != nullptr && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0)
                a = 0;
            // ARGB32 surfaces need channels multiplied by alpha: red 200 at alpha 128 is stored as
            // 100.
            o[x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
        }
    }
    // Cairo must be told that the pixels were written directly, behind its back.
    cairo_surface_mark_dirty(image);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return image;
}

// The premultiplied picture as straight ARGB words, rows top down.
void dc_straight_pixels(cairo_surface_t *image, int w, int h, std::vector<uint32_t> &out)
{
    // Pending drawing has to reach the memory before it is read directly.
    cairo_surface_flush(image);
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const unsigned char *rows = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = reinterpret_cast<const uint32_t *>(rows + y * stride)[x];
            const uint32_t a = p >> 24;
            // Undoes the multiplication with rounding, so a stored 100 at alpha 128 gives 199, not
            // quite the original 200. Zero alpha is handled apart to avoid dividing by zero.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
        }
}
} // namespace

namespace
{
// Raised once per icon created and lowered once per icon destroyed; atomic, so threads can do both
// at once.
std::atomic<size_t> g_live_icons{0};
} // namespace

size_t live_icon_count() noexcept
{
    return g_live_icons.load();
}

// The caller owns the result and frees it with DestroyIcon. Bytes that do not decode give null and
// leave the live count alone.
HICON create_icon(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy)
{
    int w = 0, h = 0;
    cairo_surface_t *image = dc_decode_icon(resource, length, w, h);
    if (image == nullptr)
        return nullptr;
    auto *icon = new dc_icon;
    // Each side falls back on its own to the image's size when the request is 0 or above the
    // limit.
    icon->width = cx > 0 && cx <= dc_icon_max_side ? static_cast<int>(cx) : w;
    icon->height = cy > 0 && cy <= dc_icon_max_side ? static_cast<int>(cy) : h;
    if (icon->width == w && icon->height == h)
        icon->image = image;
    else
    {
        // Scaled to the size asked for.
        icon->image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon->width, icon->height);
        cairo_t *cr = cairo_create(icon->image);
        // The scale is set before the source, so the source is stretched with it: 16 to 32 pixels
        // gives a factor of 2.
        cairo_scale(cr, static_cast<double>(icon->width) / w, static_cast<double>(icon->height) / h);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
    ++g_live_icons;
    return icon;
}

// Null returns false without touching the count. The handle must not be used afterwards.
bool DestroyIcon(HICON icon)
{
    auto *i = static_cast<dc_icon *>(icon);
    if (i == nullptr)
        return false;
    cairo_surface_destroy(i->image);
    delete i;
    --g_live_icons;
    return true;
}

CSize icon_size(HICON icon) noexcept
{
    const auto *i = static_cast<const dc_icon *>(icon);
    return i != nullptr ? CSize(i->width, i->height) : CSize();
}

void install_icon_factory() noexcept { set_icon_factory(&create_icon); }

HICON load_group_icon(HMODULE module, const unsigned char *group, size_t length, int cx, int cy)
{
    constexpr size_t kHeader = 6, kEntry = 14;
    // The header must hold a zero word and then type 1, which means icons; a cursor group has type
    // 2 and is refused.
    if (group == nullptr || length < kHeader || dc_le16(group) != 0 || dc_le16(group + 2) != 1)
        return nullptr;
    const size_t count = dc_le16(group + 4);
    // Dividing the remaining length keeps a large count from overflowing: 34 bytes leave room for
    // (34 - 6) / 14 = 2 entries.
    if (count == 0 || count > (length - kHeader) / kEntry)
        return nullptr;
    // The best image: the size asked for with the most bits per pixel, else the smallest larger
    // one, else the largest.
    const int want_w = cx > 0 ? cx : 32, want_h = cy > 0 ? cy : 32;
    const unsigned char *best = nullptr;
    auto rank = [&](const unsigned char *e) {
        // A side is one byte, so 0 stands for 256.
        const int w = e[0] == 0 ? 256 : e[0], h = e[1] == 0 ? 256 : e[1];
        const bool exact = w == want_w && h == want_h;
        const bool larger = w >= want_w && h >= want_h;
        // Lower is better: exact, then larger (smallest first), then smaller (largest first).
        const int group_rank = exact ? 0 : (larger ? 1 : 2);
        // Wanting 32x32 from 16, 48 and 64, the 48 wins with (1, 2304) against (1, 4096) and (2,
        // -256). Equal sizes go to the higher bit depth, whose negated value is lower.
        const int size_rank = group_rank == 1 ? w * h : (group_rank == 2 ? -w * h : 0);
        return std::make_tuple(group_rank, size_rank, -static_cast<int>(dc_le16(e + 6)));
    };
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char *e = group + kHeader + i * kEntry;
        // The strict comparison keeps the earlier of two equal entries.
        if (best == nullptr || rank(e) < rank(best))
            best = e;
    }
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    const uint16_t id = dc_le16(best + 12);
    // Type 3 is the single icon image; the group entry holds only its id, not its bytes.
    if (!find_binary_resource(module, resource_key{nullptr, 3}, resource_key{nullptr, id}, &bytes, &size) ||
        size > UINT32_MAX)
        return nullptr;
    // Passing the wanted size scales an inexact match to it.
    return create_icon(bytes, static_cast<uint32_t>(size), static_cast<uint32_t>(want_w),
                       static_cast<uint32_t>(want_h));
}

bool icon_pixels(HICON icon, std::vector<uint32_t> &argb, CSize &size)
{
    const auto *i = static_cast<const dc_icon *>(icon);
    if (i == nullptr || i->image == nullptr)
        return false;
    size = CSize(i->width, i->height);
    dc_straight_pixels(i->image, i->width, i->height, argb);
    return true;
}

bool decode_cursor(const unsigned char *resource, size_t length, cursor_picture &out)
{
    // The test for under 4 bytes comes first, so that length - 4 cannot wrap around.
    if (resource == nullptr || length < 4 || length - 4 > UINT32_MAX)
        return false;
    int w = 0, h = 0;
    // A cursor image begins with two words for the hot spot, followed by the same layout as an
    // icon.
    cairo_surface_t *image = dc_decode_icon(resource + 4, static_cast<uint32_t>(length - 4), w, h);
    if (image == nullptr)
        return false;
    out.width = w;
    out.height = h;
    // The hot spot is kept inside the picture: 40 in a 32-wide cursor becomes 31.
    out.hot_x = std::min<int>(dc_le16(resource), w - 1);
    out.hot_y = std::min<int>(dc_le16(resource + 2), h - 1);
    dc_straight_pixels(image, w, h, out.pixels);
    cairo_surface_destroy(image);
    return true;
}

bool CDC::DrawIcon(int x, int y, HICON icon)
{
    const auto *i = static_cast<const dc_icon *>(icon);
    if (m_hDC == nullptr || i == nullptr)
        return false;
    dc_paint p(*m_hDC, m_hDC->cr);
    p.use_logical();
    cairo_rectangle(p.cr, x, y, i->width, i->height);
    p.mark_fill();
    // Clipping uses up the rectangle's path, so it comes after mark_fill, and it confines the
    // paint to the icon's area.
    cairo_clip(p.cr);
    cairo_set_source_surface(p.cr, i->image, x, y);
    cairo_pattern_set_filter(cairo_get_source(p.cr), CAIRO_FILTER_NEAREST);
    cairo_paint(p.cr);
    return true;
}
} // namespace platform::ui
