// The web-map source: dataset tiles of an equirectangular grid composed from the 256 x 256 tiles
// of a web Mercator tile server, kept in the URL cache under "Rivora://<name>/<level>_<x>_<y>".
#include <orva/geodata/metadata.h>
#include <orva/geodata/web_source.h>

#include <orva/bmp_io.h>
#include <orva/frame.h>
#include <orva/http_download.h>
#include <orva/syslog.h>

#include <platform/clock.h>
#include <platform/os_path.h>
#include <platform/text_format.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

namespace ORVA
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6378137.0;
constexpr double kHalfWorld = 20037508.342789244; // half the width of the world map, in metres
constexpr double kLatitudeLimit = 1.4844222297453395;
constexpr uint64_t kOneDay = 864000000000;
constexpr int kSide = 256;
constexpr uint32_t kRowBytes = kSide * 3;

// A web tile's range of a hostile or mistaken definition could ask for millions of downloads and
// as many decoded pictures; sensible zooms need a few per dataset tile, a few dozen near the poles.
constexpr int64_t kMaxWebTiles = 256;

// The spherical Mercator tiling at one zoom.
struct mercator
{
    int64_t count; // tiles per axis
    double half;   // half of it as a real number, so that zoom 0 has its one tile

    explicit mercator(uint32_t zoom) : count(int64_t{1} << zoom), half(static_cast<double>(count) / 2) {}

    static double abscissa(double longitude) { return kEarthRadius * longitude; }
    static double ordinate(double latitude, bool *clamped = nullptr)
    {
        const double limited = std::clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
        if (clamped != nullptr)
            *clamped = limited != latitude;
        return limited == 0 ? 0.0 : kEarthRadius * std::log(std::tan(limited / 2 + kPi / 4));
    }

    // Tile numbers of far-off ordinates only need to stay outside the range.
    static int64_t index(double value)
    {
        constexpr double bound = 1099511627776.0; // 2^40
        return static_cast<int64_t>(std::clamp(value, -bound, bound));
    }
    int64_t column(double x) const { return index(std::floor(x / kHalfWorld * half + half)); }
    // Counted from the top.
    int64_t row(double y) const { return index(std::ceil(half - y / kHalfWorld * half)) - 1; }

    // The position inside the tile, from its left and its bottom edge.
    double fx(double x, int64_t column) const
    {
        const double c = static_cast<double>(count);
        return limit((x - (static_cast<double>(column) * 2 * kHalfWorld / c - kHalfWorld)) * c / (2 * kHalfWorld));
    }
    double fy(double y, int64_t row) const
    {
        const double c = static_cast<double>(count);
        return limit((y - (c - 2 * static_cast<double>(row) - 2) * kHalfWorld / c) * c / (2 * kHalfWorld));
    }
    static double limit(double f) { return std::clamp(f, 0.0, 0.999999); }
    int64_t clamp(int64_t tile) const { return std::clamp<int64_t>(tile, 0, count - 1); }
};

uint32_t byte_offset(double f, uint32_t scale)
{
    return static_cast<uint32_t>(std::clamp(std::floor(f * kSide), 0.0, double(kSide - 1))) * scale;
}

bool is_web_tile(const image_buffer &image)
{
    if (image.empty())
        return false;
    const BITMAPINFOHEADER *bi = image.bi();
    return bi->biWidth == kSide && bi->biHeight == kSide && bi->biPlanes == 1 && bi->biBitCount == 24;
}

// One entry of a sampling table: the web tile (relative to the range's first) and the byte offset.
struct sample
{
    int64_t tile;
    uint32_t offset;
};

struct tile_bounds
{
    double west, east, north, south;
};

bool remove_file(const std::wstring &name)
{
    std::string os;
    return platform::to_os_name(name, os) && ::unlink(os.c_str()) == 0;
}

void append_unsigned(pathname &out, uint64_t value)
{
    out.append_format(L"%I64u", value);
}
} // namespace

const image_buffer &web_blank_tile()
{
    detail::web_blank_tile_slot &slot = detail::the_web_blank_tile_slot();
    std::call_once(slot.prepared, [&slot] {
        image_buffer image;
        if (!image.load(kernel_module_handle(), 4u, L"PNG", load_no_alpha) || !is_web_tile(image))
        {
            image = image_buffer();
            if (!image.create24(size2i{kSide, kSide}))
                no_memory();
            std::memset(image.pixels(), 0xFF, size_t{image.scanline_bytes()} * kSide);
        }
        slot.image = std::move(image);
    });
    return slot.image;
}

gmt_data_source_impl::gmt_data_source_impl(const intrusive_ptr<data_source_interface> &inner,
                                           const pathname &tile_template, uint32_t zoom, const pathname &name,
                                           const metadata_impl *set)
    : m_inner(inner), m_template(tile_template), m_zoom(zoom), m_set(set),
      m_png(set->extension().CompareNoCase(L".png") == 0)
{
    m_key_base = pathname(L"Rivora://") + name;
    m_key_base.remove_trail_sepchars();
    m_key_base.append(L'/');
    m_key_base.backsl_to_slash();
    (void)web_blank_tile();
}

pathname gmt_data_source_impl::expand(const wchar_t *tile_template, uint32_t x, uint32_t y, uint32_t zoom)
{
    static const wchar_t kGalileo[] = L"Galileo";
    const int64_t count = int64_t{1} << std::min(zoom, 62u);
    pathname out;
    for (const wchar_t *p = tile_template; *p != 0; ++p)
    {
        if (*p != L'%')
        {
            out.append(*p);
            continue;
        }
        const wchar_t c = *++p;
        switch (c)
        {
        case 0:
            out.append(L'%');
            return out;
        case L'x':
            append_unsigned(out, x);
            break;
        case L'y':
            append_unsigned(out, y);
            break;
        case L'z':
            append_unsigned(out, zoom);
            break;
        case L'Z':
            append_unsigned(out, uint64_t{zoom} + 1);
            break;
        case L'j':
            out.append_format(L"%I64d", count - 1 - int64_t{y});
            break;
        case L'Y':
            out.append_format(L"%I64d", count / 2 - 1 - int64_t{y});
            break;
        case L'r':
            append_unsigned(out, x & 1u);
            break;
        case L's':
        {
            const uint32_t n = (3 * x + y) % 8;
            out.append(kGalileo + (7 - n));
            break;
        }
        case L'q':
            for (uint32_t bit = std::min(zoom, 32u); bit-- > 0;)
                out.append(static_cast<wchar_t>(L'0' + ((x >> bit) & 1u) + 2 * ((y >> bit) & 1u)));
            break;
        case L'l':
        {
            // The digits of x and y in pairs from the millions down to the tens, then both whole.
            for (uint32_t place = 1000000; place >= 10; place /= 10)
            {
                append_unsigned(out, (x / place) % 10);
                append_unsigned(out, (y / place) % 10);
                out.append(L'/');
            }
            out.append_format(L"%07u%07u", x, y);
            break;
        }
        default:
            out.append(c);
            break;
        }
    }
    return out;
}

namespace
{
// The dataset tile's column and row from its file name.
bool tile_of(const wchar_t *name, uint32_t dirdiv, uint32_t &x, uint32_t &y)
{
    if (name == nullptr)
        return false;
    if (dirdiv < 2)
        return platform::scan_text(name, L"%u_%u", &x, &y) == 2;
    uint32_t d1 = 0, d2 = 0;
    return platform::scan_text(name, L"%u/%u/%u_%u.", &d1, &d2, &x, &y) == 4;
}

tile_bounds bounds_of(const metadata_impl &set, uint32_t x, uint32_t y)
{
    const double columns = set.tiles().width, rows = set.tiles().height;
    return tile_bounds{x * 2 * kPi / columns - kPi, (x + 1.0) * 2 * kPi / columns - kPi, kPi / 2 - y * kPi / rows,
                       kPi / 2 - (y + 1.0) * kPi / rows};
}
} // namespace

bool gmt_data_source_impl::read(const wchar_t *name, xbuffer &bytes, uint32_t, void **extra)
{
    set_expiry(extra, 0);
    uint32_t x = 0, y = 0;
    if (!tile_of(name, m_set->dirdiv(), x, y))
        return false;
    const tile_bounds b = bounds_of(*m_set, x, y);
    if (b.south > kLatitudeLimit || b.north < -kLatitudeLimit)
    {
        bytes = web_blank_tile().buffer();
        return true;
    }

    pathname key;
    key.format(L"%s%u_%u_%u", m_key_base.c_str(), m_set->level(), x, y);
    {
        url_cache_entry entry(key);
        if (const url_cache_entry_info *info = entry.entry();
            info != nullptr && info->expire_time >= platform::current_file_time())
        {
            // Another process's trimming may have taken the data file since the lookup: then the
            // tile is composed again.
            if (bytes.load(pathname(info->local_file_name.c_str())))
            {
                set_expiry(extra, info->expire_time);
                return true;
            }
        }
    }

    uint64_t earliest = 0;
    bool counted = false;
    if (!compose(x, y, bytes, earliest, &counted))
        return false;
    if (counted)
        store(key, bytes, earliest, extra);
    return true;
}

bool gmt_data_source_impl::compose(uint32_t x, uint32_t y, xbuffer &bytes, uint64_t &expiry, bool *counted) const
{
    expiry = 0;
    if (counted != nullptr)
        *counted = false;
    const image_buffer &blank = web_blank_tile();
    const tile_bounds b = bounds_of(*m_set, x, y);
    const double width = b.east - b.west, height = b.north - b.south;
    const mercator m(m_zoom);

    // The range of web tiles: from the west and south edges to the sample at the last pixel,
    // one further where that sample lies in the last pixel of its tile.
    int64_t x0 = m.column(mercator::abscissa(b.west));
    int64_t y1 = m.row(mercator::ordinate(b.south));
    const double last_x = mercator::abscissa(b.west + width * 255 / 256);
    const double last_y = mercator::ordinate(b.south + height * 255 / 256);
    int64_t x1 = m.column(last_x);
    int64_t y0 = m.row(last_y);
    if (m.fx(last_x, x1) * 256 >= 255)
        ++x1;
    if (m.fy(last_y, y0) * 256 >= 255)
        --y0;
    x0 = m.clamp(x0);
    x1 = m.clamp(x1);
    y0 = m.clamp(y0);
    y1 = m.clamp(y1);
    const int64_t across = std::max<int64_t>(x1 - x0 + 1, 0), down = std::max<int64_t>(y1 - y0 + 1, 0);
    if (across * down > kMaxWebTiles)
    {
        ORVASysLog(syslog_warning, "%S%u_%u: %s\n", m_key_base.c_str(), x, y,
                   "the zoom needs too many web tiles for one dataset tile");
        return false;
    }

    sample columns[kSide], rows[kSide];
    for (int i = 0; i < kSide; ++i)
    {
        const double px = mercator::abscissa(b.west + i * width / kSide);
        const int64_t column = m.column(px);
        columns[i] = sample{column - x0, byte_offset(m.fx(px, column), 3)};
        bool clamped = false;
        const double py = mercator::ordinate(b.south + i * height / kSide, &clamped);
        const int64_t row = m.row(py);
        rows[i] = sample{clamped ? -1 : row - y0, byte_offset(m.fy(py, row), kRowBytes)};
    }

    std::vector<image_buffer> tiles(static_cast<size_t>(across * down));
    int found = 0;
    for (int64_t ty = y0; ty <= y1; ++ty)
        for (int64_t tx = x0; tx <= x1; ++tx)
        {
            const pathname path = expand(m_template, uint32_t(tx), uint32_t(ty), m_zoom);
            xbuffer encoded;
            void *slot = nullptr;
            image_buffer image;
            if (!m_inner->read(path, encoded, web_read_use_cache | web_read_remember_failures, &slot) ||
                encoded.empty() || !image.load(encoded, load_no_alpha) || !is_web_tile(image))
                continue;
            tiles[size_t((ty - y0) * across + (tx - x0))] = std::move(image);
            ++found;
            const uint64_t e = expiry_of(slot);
            if (e != 0 && (expiry == 0 || e < expiry))
                expiry = e;
        }
    if (found == 0)
    {
        bytes = blank.buffer();
        return true;
    }

    image_buffer composed;
    if (!composed.create24(size2i{kSide, kSide}))
        return false;
    unsigned char *out = composed.pixels();
    const uint32_t stride = composed.scanline_bytes();
    for (int j = 0; j < kSide; ++j)
    {
        const sample &r = rows[j];
        for (int i = 0; i < kSide; ++i)
        {
            const sample &c = columns[i];
            const unsigned char *from = blank.pixels();
            if (r.tile >= 0 && r.tile < down && c.tile >= 0 && c.tile < across)
                if (const image_buffer &tile = tiles[size_t(r.tile * across + c.tile)]; !tile.empty())
                    from = tile.pixels();
            std::memcpy(out + size_t(j) * stride + size_t(i) * 3, from + r.offset + c.offset, 3);
        }
    }
    bytes = composed.buffer();
    if (counted != nullptr)
        *counted = true;
    return true;
}

void gmt_data_source_impl::store(const pathname &key, const xbuffer &bytes, uint64_t earliest, void **extra) const
{
    url_cache_lock lock;
    if (!lock)
        return;
    std::wstring file;
    if (!url_cache::create_entry(key, 0, L"", file))
        return;
    bmp_io bitmap;
    const bool written =
        bitmap.open(bytes) && (m_png ? bitmap.save_png(file.c_str()) : bitmap.save_jpeg(file.c_str(), 80));
    if (!written)
    {
        remove_file(file);
        return;
    }
    const uint64_t now = platform::current_file_time();
    const uint64_t expiry = earliest != 0 ? earliest : now + kOneDay;
    set_expiry(extra, expiry);
    if (!url_cache::commit_entry(key, file.c_str(), expiry, now))
        remove_file(file);
}

// --- the factory ---------------------------------------------------------------------------------

bool gmt_data_source_factory::accepts(const pathname &location)
{
    return location.length() >= 2 && location[0] == L'g' && location[1] == L'm';
}

namespace
{
// An unsigned decimal followed by ':' at text (white space before it, as a scan allows); the
// position after the ':' in end.
bool read_zoom(const wchar_t *text, uint32_t &zoom, const wchar_t *&end)
{
    const wchar_t *p = text;
    while (*p == L' ' || (*p >= 9 && *p <= 13))
        ++p;
    if (*p == L'+')
        ++p;
    if (*p < L'0' || *p > L'9')
        return false;
    uint64_t value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
    {
        value = value * 10 + uint64_t(*p - L'0');
        if (value > UINT32_MAX)
            return false;
    }
    if (*p != L':')
        return false;
    zoom = static_cast<uint32_t>(value);
    end = p + 1;
    return true;
}
} // namespace

void gmt_data_source_factory::create(intrusive_ptr<data_source_interface> &result, data_source_interface *parent,
                                     const pathname &location, metadata_impl *set)
{
    result = nullptr;
    if (parent == nullptr || set == nullptr)
        return;
    const wchar_t *text = location.c_str();
    if (std::wcsncmp(text, L"gmt:", 4) != 0)
        return;
    const wchar_t *name = text + 4;
    const wchar_t *name_end = std::wcschr(name, L':');
    if (name_end == nullptr)
        return;
    uint32_t zoom = 0;
    const wchar_t *rest = nullptr;
    if (!read_zoom(name_end + 1, zoom, rest))
        return;
    if (zoom > gmt_data_source_impl::max_zoom)
    {
        ORVASysLog(syslog_warning, "%S: %s\n", text, "web map zoom too large");
        return;
    }
    const wchar_t *cut = std::wcsrchr(rest, L':');
    if (cut == nullptr || cut[1] == 0)
        return;
    const pathname inner_location(rest, int(cut - rest));
    const intrusive_ptr<data_source_interface> inner = data_source_factory::create(parent, inner_location, set);
    if (!inner)
        return;
    result = new gmt_data_source_impl(inner, pathname(cut + 1), zoom, pathname(name, int(name_end - name)), set);
}
} // namespace ORVA
