// Draws the view library's pictures at build time: the animation slider's sprite and the splash
// background (gzip-compressed BMP files), the map tools' cursors (CUR files), the default push
// pin (PNG) and the progress dialogs' wait icons. Everything is computed from simple shapes, so the pictures carry no outside artwork.
//
//   orva_artgen <output folder>
//
// writes slider.bmp.gz, splash.bmp.gz, pushpin.png, cursor_<id>.cur and icon_<id>.ico (one icon
// image each, as an RT_ICON resource holds it); an existing file with the
// same bytes is left alone so that the resource table is not rebuilt for nothing.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using bytes = std::vector<unsigned char>;

// Low byte first, as BMP, CUR and icon data need it: 0x1234 is stored as 34 12. Bits above the
// sixteenth are dropped.
void put16(bytes &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// High byte first, the order PNG uses for its lengths, sizes and checksums.
void put32be(bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((v >> s) & 0xFF);
}

// Returns true when the file holds the data, whether or not it had to be written. New data goes to
// a temporary file that then takes the old one's place, so a failed write leaves the old file as
// it was.
bool write_if_changed(const std::string &path, const bytes &data)
{
    std::ifstream in(path, std::ios::binary);
    if (in)
    {
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == data)
            return true;
    }
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out)
        {
            std::fprintf(stderr, "orva_artgen: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "orva_artgen: cannot replace %s\n", path.c_str());
        return false;
    }
    return true;
}

// Compresses in a single call. zlib's default gzip header holds no file name or time, so equal
// input gives equal bytes, which the comparison in write_if_changed depends on.
bytes gzip(const bytes &data)
{
    z_stream z{};
    // 15 is the largest window; adding 16 asks zlib for a gzip wrapper instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can complete; the
    // buffer is cut to the real length afterwards.
    bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<unsigned char *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// RGBA pixels, top row first.
struct picture
{
    int width, height;
    std::vector<std::array<unsigned char, 4>> px;
    picture(int w, int h, std::array<unsigned char, 4> fill) : width(w), height(h), px(size_t(w) * h, fill) {}
    // There is no range check, so callers must stay inside the picture.
    std::array<unsigned char, 4> &at(int x, int y) { return px[size_t(y) * width + x]; }
};

// Writes an uncompressed BMP: a 14-byte file header, a 40-byte info header and the rows. With 32
// bits the alpha is kept as a fourth byte; with 24 it is dropped.
bytes bmp(const picture &p, int bits)
{
    // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits take 30 bytes and are
    // stored in 32.
    const int row = ((p.width * bits / 8) + 3) & ~3;
    bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + row * p.height);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, p.width);
    put32(b, p.height);
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, row * p.height);
    // The resolution in pixels per metre, which is 96 per inch.
    put32(b, 3780);
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = p.height - 1; y >= 0; --y)
    {
        const size_t start = b.size();
        for (int x = 0; x < p.width; ++x)
        {
            const auto &c = p.px[size_t(y) * p.width + x];
            // BMP stores blue first, while the picture holds red first.
            b.push_back(c[2]);
            b.push_back(c[1]);
            b.push_back(c[0]);
            if (bits == 32)
                b.push_back(c[3]);
        }
        while (b.size() - start < size_t(row))
            b.push_back(0);
    }
    return b;
}

// The length counts the data alone, but the checksum covers the type as well, so the two are
// joined before crc32 runs.
void png_chunk(bytes &out, const char *type, const bytes &data)
{
    put32be(out, static_cast<uint32_t>(data.size()));
    bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32be(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Builds the smallest useful PNG: signature, header, one data chunk and the end chunk. The alpha
// is stored straight, not multiplied into the colours.
bytes png(const picture &p)
{
    bytes raw;
    for (int y = 0; y < p.height; ++y)
    {
        // Each row starts with its filter type; 0 means that the bytes follow unfiltered.
        raw.push_back(0);
        for (int x = 0; x < p.width; ++x)
            for (unsigned char c : p.px[size_t(y) * p.width + x])
                raw.push_back(c);
    }
    // compressBound gives room for the worst case, and compress2 then replaces size with the
    // number of bytes it used.
    uLongf size = compressBound(raw.size());
    bytes packed(size);
    compress2(packed.data(), &size, raw.data(), raw.size(), 9);
    packed.resize(size);
    bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes header;
    put32be(header, p.width);
    put32be(header, p.height);
    // Eight bits per sample, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    png_chunk(out, "IHDR", header);
    png_chunk(out, "IDAT", packed);
    png_chunk(out, "IEND", {});
    return out;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Coverage of a rounded rectangle (corner radius r) at pixel centre (x + .5, y + .5): 1 inside,
// 0 outside, linear over one pixel at the edge. Returns the signed distance inwards too.
double rounded_distance(double x, double y, double left, double top, double right, double bottom, double r)
{
    // Takes the nearest point of the rectangle shrunk by r. Inside that core the result is r, on
    // the edge 0, outside negative. The sides must be at least 2r long, or the clamp's bounds
    // would cross; the groove just fits, with 2 + 3.5 = 9 - 3.5.
    const double cx = std::clamp(x, left + r, right - r);
    const double cy = std::clamp(y, top + r, bottom - r);
    const double dx = x - cx, dy = y - cy;
    return r - std::sqrt(dx * dx + dy * dy);
}

// ---- the slider sprite: 64 x 16, groove (0, 2)-(16, 9), thumb (16, 1)-(35, 10) ----
picture slider_sprite()
{
    // Unpainted pixels are fully transparent. The two shapes must stay in the areas that
    // kGrooveArea and kThumbArea name in the slider control, which cuts them out by those
    // coordinates.
    picture p(64, 16, {255, 255, 255, 0});
    for (int y = 2; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Outline only: hollow inside, half opaque along the edge.
            const double d = rounded_distance(x + 0.5, y + 0.5, 0, 2, 16, 9, 3.5);
            // The difference of two coverages one pixel apart leaves a thin ring: d = 0.5 gives 1,
            // d = 0 gives 0.5, and from d = 1.5 inwards it is 0.
            const double edge = clamp01(d + 0.5) - clamp01(d - 0.5);
            if (edge > 0)
                p.at(x, y) = {96, 96, 96, static_cast<unsigned char>(std::lround(128 * edge))};
        }
    for (int y = 1; y < 10; ++y)
        for (int x = 16; x < 35; ++x)
        {
            const double d = rounded_distance(x + 0.5, y + 0.5, 16, 1, 35, 10, 4.5);
            const double cover = clamp01(d + 0.5);
            if (cover <= 0)
                continue;
            // Grey pill lighter at the top, outlined one pixel darker.
            const double shade = 1.0 - (y - 1) / 9.0;
            // Runs from 240 in the top row to about 160 in the bottom one. All three channels get
            // the same value, since reload_sprite gives grey pixels their tint when it loads the
            // sprite.
            unsigned char grey = static_cast<unsigned char>(150 + 90 * shade);
            if (d < 1.2)
                grey = 90;
            p.at(x, y) = {grey, grey, grey, static_cast<unsigned char>(std::lround(255 * cover))};
        }
    return p;
}

// ---- the splash background: 480 x 360, a night-sky gradient with a lit globe ----
picture splash_background()
{
    picture p(480, 360, {0, 0, 0, 255});
    // The globe's centre and radius in pixels. Offsets are divided by the radius below, so rr is 1
    // exactly at its rim.
    const double gx = 372, gy = 196, radius = 92;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x)
        {
            const double t = y / 359.0;
            // The sky runs from (4, 22, 60) in the top row to (22, 80, 160) in the bottom row.
            double r = 4 + 18 * t, g = 22 + 58 * t, b = 60 + 100 * t;
            const double dx = (x + 0.5 - gx) / radius, dy = (y + 0.5 - gy) / radius;
            const double rr = dx * dx + dy * dy;
            // A faint halo around the globe.
            if (rr > 1 && rr < 1.35)
            {
                // Falls from 1 at the rim to 0 at rr = 1.35; squaring it makes the halo fade
                // softly.
                const double glow = (1.35 - rr) / 0.35;
                r += 40 * glow * glow;
                g += 90 * glow * glow;
                b += 120 * glow * glow;
            }
            if (rr <= 1)
            {
                // The height of a unit sphere above the picture plane, so (dx, dy, z) is the
                // surface normal. It serves both the lighting and the longitude.
                const double z = std::sqrt(1 - rr);
                // Lit from the upper left.
                const double light = std::max(0.0, -0.55 * dx - 0.55 * dy + 0.63 * z) * 0.85 + 0.15;
                // Rows count downwards, so dy is negated to put north at the top.
                const double lat = std::asin(std::clamp(-dy, -1.0, 1.0));
                // The added 0.35 radians turns the globe by about 20 degrees.
                const double lon = std::atan2(dx, z) + 0.35;
                // Continents from a few sine terms, and a grid of meridians and parallels.
                const double land = std::sin(3 * lon) * std::cos(2 * lat) + 0.6 * std::sin(5 * lon + 2 * lat) +
                                    0.4 * std::cos(7 * lat - lon);
                double cr = 20, cg = 80, cb = 170;
                if (land > 0.55)
                    cr = 70, cg = 140, cb = 70;
                const double deg = 180 / 3.14159265358979;
                // The distance in degrees past the last multiple of 30; values under 1.2 form the
                // grid lines.
                const double ml = std::fmod(std::fabs(lon * deg), 30.0), pl = std::fmod(std::fabs(lat * deg), 30.0);
                if (ml < 1.2 || pl < 1.2)
                    cr += 60, cg += 60, cb += 50;
                r = cr * light;
                g = cg * light;
                b = cb * light;
            }
            p.at(x, y) = {static_cast<unsigned char>(std::clamp(r, 0.0, 255.0)),
                          static_cast<unsigned char>(std::clamp(g, 0.0, 255.0)),
                          static_cast<unsigned char>(std::clamp(b, 0.0, 255.0)), 255};
        }
    return p;
}

// ---- the push pin: 64 x 64 with alpha ----
picture push_pin()
{
    picture p(64, 64, {0, 0, 0, 0});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            // The needle from the head down to the point at the bottom centre.
            const double needle = 1.6 - std::fabs(px - 32) - std::max(0.0, (py - 36) * 0.03);
            if (py > 30 && py < 62 && needle > 0)
                p.at(x, y) = {120, 120, 128, static_cast<unsigned char>(255 * clamp01(needle))};
            // The head is a ball of radius 16 around (32, 20). It is drawn after the needle and
            // replaces the needle's pixels where they meet.
            const double dx = (px - 32) / 16, dy = (py - 20) / 16;
            const double rr = dx * dx + dy * dy;
            if (rr <= 1.08)
            {
                // Full up to rr = 0.955 and fading to 0 at 1.08, which softens the outline.
                const double cover = clamp01((1.08 - rr) * 8);
                // The soft edge reaches past rr = 1, where the root would be of a negative number;
                // max keeps it at 0.
                const double z = std::sqrt(std::max(0.0, 1 - rr));
                const double light = std::max(0.0, -0.5 * dx - 0.6 * dy + 0.62 * z);
                // The high power leaves a small bright spot. It adds more to green and blue than
                // to red, so the spot turns towards white.
                const double highlight = std::pow(light, 12);
                p.at(x, y) = {static_cast<unsigned char>(std::clamp(120 + 135 * light + 80 * highlight, 0.0, 255.0)),
                              static_cast<unsigned char>(std::clamp(10 + 30 * light + 200 * highlight, 0.0, 255.0)),
                              static_cast<unsigned char>(std::clamp(20 + 30 * light + 200 * highlight, 0.0, 255.0)),
                              static_cast<unsigned char>(255 * cover)};
            }
        }
    return p;
}

// ---- cursors: 32 x 32, palette pictures with an AND mask ----
// Each pixel is transparent (-1), black (0) or white (1); colour cursors add palette entries.
struct cursor_art
{
    // bits is the colour depth that cur_file writes, so the values in px must stay below 1 <<
    // bits.
    int hot_x, hot_y, bits;
    std::array<std::array<int, 32>, 32> px;
    cursor_art(int hx, int hy, int b) : hot_x(hx), hot_y(hy), bits(b)
    {
        for (auto &row : px)
            row.fill(-1);
    }
    // Points outside the picture are dropped, so shapes and their outlines may hang over the
    // border.
    void set(int x, int y, int v)
    {
        if (x >= 0 && x < 32 && y >= 0 && y < 32)
            px[y][x] = v;
    }
    // A filled shape outlined in black: white inside.
    void outlined(const std::vector<std::pair<int, int>> &inside, int fill = 1)
    {
        // The shape is marked in full first, so black goes only to neighbours outside it,
        // diagonals included. Points listed twice do no harm. A second call on the same cursor
        // draws its outline over what the first one left.
        std::array<std::array<bool, 32>, 32> in{};
        for (auto [x, y] : inside)
            if (x >= 0 && x < 32 && y >= 0 && y < 32)
                in[y][x] = true;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (in[y][x])
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            const int nx = x + dx, ny = y + dy;
                            if (nx >= 0 && nx < 32 && ny >= 0 && ny < 32 && !in[ny][nx])
                                set(nx, ny, 0);
                        }
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (in[y][x])
                    set(x, y, fill);
    }
};

std::vector<std::pair<int, int>> arrow_shape(int x0, int y0)
{
    std::vector<std::pair<int, int>> s;
    // Row i holds i * 2 / 3 + 1 pixels, so the head widens from 1 pixel at the tip to 7 in row 9;
    // row 11 is cut to 3.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j <= i * 2 / 3 + (i > 8 ? 0 : 0); ++j)
            if (i < 11 || j < 3)
                s.push_back({x0 + j, y0 + i});
    // The tail is two pixels wide and moves one to the right every two rows: columns 2 and 3 in
    // row 11, 4 and 5 in row 15.
    for (int i = 11; i < 16; ++i)
        for (int j = 2 + (i - 11) / 2; j <= 3 + (i - 11) / 2; ++j)
            s.push_back({x0 + j, y0 + i});
    return s;
}

// Each bar is 2 * arm + 1 long and 2 * half + 1 thick, so an arm of 10 with half 0 gives thin
// lines of 21 pixels.
std::vector<std::pair<int, int>> cross_shape(int cx, int cy, int arm, int half)
{
    std::vector<std::pair<int, int>> s;
    for (int d = -arm; d <= arm; ++d)
        for (int w = -half; w <= half; ++w)
        {
            s.push_back({cx + d, cy + w});
            s.push_back({cx + w, cy + d});
        }
    return s;
}

// Draws a shaft along (dx, dy) with a head at each end. Diagonal directions use steps of 1 in both
// axes, so they come out longer on screen for the same length.
std::vector<std::pair<int, int>> double_arrow(int cx, int cy, int dx, int dy, int length)
{
    std::vector<std::pair<int, int>> s;
    for (int t = -length; t <= length; ++t)
        s.push_back({cx + t * dx, cy + t * dy});
    for (int end : {-1, 1})
        for (int k = 0; k < 4; ++k)
            for (int w = -k; w <= k; ++w)
            {
                // k counts back from the tip and each step is 2k + 1 wide: with length 9 the head
                // is one pixel at t = 9 and seven at t = 6.
                const int t = end * (length - k);
                // Perpendicular spread of the head.
                s.push_back({cx + t * dx - w * dy, cy + t * dy + w * dx});
            }
    return s;
}

void badge(cursor_art &c, char kind)
{
    // A small sign below right of the arrow: plus, minus, cross or a box.
    const int bx = 17, by = 17;
    // An 11 x 11 box from 16 to 26, black on its border and white inside. The signs use offsets 1
    // to 7, which keeps them clear of the border.
    for (int y = by - 1; y <= by + 9; ++y)
        for (int x = bx - 1; x <= bx + 9; ++x)
            c.set(x, y, (y == by - 1 || y == by + 9 || x == bx - 1 || x == bx + 9) ? 0 : 1);
    for (int i = 1; i < 8; ++i)
    {
        if (kind == '+' || kind == '-')
            c.set(bx + i, by + 4, 0);
        if (kind == '+')
            c.set(bx + 4, by + i, 0);
        if (kind == 'x')
            c.set(bx + i, by + i, 0), c.set(bx + 8 - i, by + i, 0);
        if (kind == '>')
            c.set(bx + i, by + 4, 0), c.set(bx + 4 + (i > 4 ? 8 - i : i) / 2, by + 4 - (i > 4 ? 8 - i : i) / 2, 0);
        if (kind == 'o')
            c.set(bx + i, by + 1, 0), c.set(bx + i, by + 7, 0), c.set(bx + 1, by + i, 0), c.set(bx + 7, by + i, 0);
    }
}

// Looks up the hot spot and colour depth, then draws the shape around that hot spot. The id must
// be in the table, because the entry is used without a test. A new cursor needs a row here, a case
// in the switch and its id in main's list.
cursor_art make_cursor(int id)
{
    struct cursor_shape
    {
        int id, hx, hy, bits;
    };
    static const cursor_shape table[] = {
        {100, 3, 6, 1},   {101, 3, 6, 4},   {102, 3, 6, 1},   {103, 3, 6, 1},   {104, 14, 9, 1},  {105, 12, 12, 1},
        {106, 15, 11, 1}, {107, 10, 10, 1}, {108, 15, 11, 1}, {109, 11, 13, 1}, {110, 11, 13, 1}, {111, 12, 13, 1},
        {112, 12, 12, 1}, {113, 10, 9, 1},  {114, 12, 12, 1}, {115, 12, 12, 1}, {116, 13, 3, 8},  {117, 13, 3, 8},
        {118, 13, 3, 8},  {119, 13, 12, 1}, {120, 10, 10, 1}, {121, 3, 6, 4},   {122, 3, 6, 4},   {123, 3, 6, 4},
        {124, 3, 6, 4},   {125, 3, 6, 4},   {2024, 10, 10, 1}, {2025, 8, 8, 1}, {2026, 9, 8, 1}};
    const cursor_shape *s = nullptr;
    for (const auto &e : table)
        if (e.id == id)
            s = &e;
    cursor_art c(s->hx, s->hy, s->bits);
    switch (id)
    {
    case 100: case 101: case 102: case 103: case 121: case 122: case 123: case 124: case 125:
        // The arrow's tip is placed on the hot spot (3, 6) that the table gives these ids.
        c.outlined(arrow_shape(3, 6));
        // 101 stays a plain arrow. 124 ends at the last '-' and so shares its sign with 100; the
        // blue tip tells them apart.
        if (id != 101)
            badge(c, id == 100 ? '-' : id == 102 ? '+' : id == 103 || id == 125 ? 'x' : id == 121 ? '>' :
                     id == 122 ? '+' : id == 123 ? 'o' : '-');
        // Index 2 is blue in cur_file's palette. It needs the 4-bit depth, as a 1-bit cursor has
        // just black and white.
        if (s->bits == 4)
            // The colour family: a blue tip on the arrow.
            for (int y = 8; y < 12; ++y)
                for (int x = 4; x < 5 + (y - 8) / 2; ++x)
                    c.set(x, y, 2);
        break;
    case 104:
        c.outlined(arrow_shape(14, 9), 0);
        break;
    case 105: case 112:
        c.outlined(cross_shape(12, 12, 10, 0));
        break;
    case 114:
        c.outlined(cross_shape(12, 12, 10, 1));
        break;
    case 113:
        c.outlined(cross_shape(10, 9, 6, 0));
        break;
    case 119:
        c.outlined(cross_shape(13, 12, 12, 0));
        break;
    case 106: case 108:
        // The vertical arrow is drawn second, so its outline cuts through the horizontal one at
        // the crossing.
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}})
            c.outlined(double_arrow(15, 11, dx, dy, 9), id == 108 ? 0 : 1);
        break;
    case 107:
        c.outlined(double_arrow(10, 10, 1, 0, 8));
        c.outlined(double_arrow(10, 10, 0, 1, 8));
        break;
    case 109: case 110: case 111:
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const int cx = id == 111 ? 12 : 11, cy = 13;
                const double r = std::hypot(x - cx, y - cy);
                // A black ring around a white middle, or a black one for 110. The short hairs
                // below lie 8 to 10 pixels from the centre, clear of the ring.
                if (r >= 4.5 && r < 6.5)
                    c.set(x, y, 0);
                else if (r < 4.5 && id == 110)
                    c.set(x, y, 0);
                else if (r < 4.5)
                    c.set(x, y, 1);
                if ((x == cx && (y < cy - 7 || y > cy + 7) && std::abs(y - cy) < 11) ||
                    (y == cy && (x < cx - 7 || x > cx + 7) && std::abs(x - cx) < 11))
                    c.set(x, y, 0);
            }
        break;
    case 115:
        c.outlined(double_arrow(12, 12, 0, 1, 9));
        // Two lines on either side of row 12, the middle of the vertical arrow.
        for (int x = 3; x < 22; ++x)
            c.set(x, 11, 0), c.set(x, 13, 0);
        break;
    case 116: case 117: case 118:
    {
        // A hand: palm with fingers; the finger points up from the hot spot, the grips close.
        std::vector<std::pair<int, int>> hand;
        // 116 has one finger, whose tip at row 3 holds the hot spot (13, 3). 117 and 118 have
        // four, starting at columns 9, 12, 15 and 18.
        const int fingers = id == 116 ? 1 : 4;
        for (int f = 0; f < fingers; ++f)
        {
            const int fx = 12 + (id == 116 ? 0 : (f - 1) * 3);
            // For 117 all fingers start at row 9, close to the palm, as in a closed grip. For 118
            // the middle two start at row 5 and the outer two at row 7.
            const int top = id == 117 ? 9 : (id == 116 ? 3 : 5 + (f == 0 || f == 3 ? 2 : 0));
            for (int y = top; y < 14; ++y)
                for (int x = fx; x < fx + 3; ++x)
                    hand.push_back({x, y});
        }
        for (int y = 12; y < 24; ++y)
            for (int x = 8; x < 21; ++x)
                hand.push_back({x, y});
        for (int y = 14; y < 19; ++y)
            for (int x = 5; x < 8; ++x)
                hand.push_back({x, y});
        // 3 is the skin colour in cur_file's palette, which these ids can use because of their
        // 8-bit depth.
        c.outlined(hand, 3);
        break;
    }
    case 120:
        c.outlined(double_arrow(10, 10, 1, 0, 9));
        break;
    case 2024:
        c.outlined(double_arrow(10, 10, 0, 1, 9));
        break;
    case 2025:
        c.outlined(double_arrow(8, 8, 1, -1, 7));
        break;
    case 2026:
        c.outlined(double_arrow(9, 8, 1, 1, 7));
        break;
    default:
        break;
    }
    // The hot spot's pixel is made visible: a transparent one turns black, and a drawn one keeps
    // its colour.
    c.set(c.hot_x, c.hot_y, c.px[c.hot_y][c.hot_x] == -1 ? 0 : c.px[c.hot_y][c.hot_x]);
    return c;
}

// A CUR file of one 32 x 32 image: the directory with the hot spot, then the DIB (colour bits and
// the AND mask, together twice the height).
bytes cur_file(const cursor_art &c)
{
    const int colours = 1 << c.bits;
    // Bytes in a row of colour bits, padded to four: 4 at 1 bit, 16 at 4 bits and 32 at 8 bits.
    const int xor_row = ((32 * c.bits / 8) + 3) & ~3;
    const int and_row = 4;
    bytes dib;
    put32(dib, 40);
    put32(dib, 32);
    put32(dib, 64);
    put16(dib, 1);
    put16(dib, c.bits);
    put32(dib, 0);
    // The size of both parts together; a 1-bit cursor takes (4 + 4) * 32 = 256 bytes.
    put32(dib, (xor_row + and_row) * 32);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, colours);
    put32(dib, 0);
    // Palette: black, white, blue tip, skin for the hand, then greys.
    for (int i = 0; i < colours; ++i)
    {
        unsigned char r = 0, g = 0, b = 0;
        if (i == 1)
            r = g = b = 255;
        else if (i == 2)
            r = 40, g = 90, b = 220;
        else if (i == 3)
            r = 250, g = 225, b = 196;
        else if (i > 3)
            r = g = b = static_cast<unsigned char>(i * 255 / colours);
        // Palette entries are stored blue first, with an unused fourth byte.
        dib.insert(dib.end(), {b, g, r, 0});
    }
    for (int y = 31; y >= 0; --y)
    {
        uint32_t acc = 0;
        int filled = 0;
        size_t start = dib.size();
        for (int x = 0; x < 32; ++x)
        {
            // Transparent pixels must be index 0, black: where the mask bit is set the colour is
            // XORed onto the screen, and anything but black would alter what lies beneath.
            const int v = std::max(0, c.px[y][x]);
            // Pixels are packed with the leftmost in the highest bits. A byte is complete at
            // exactly 8 bits, which works because the depths used, 1, 4 and 8, divide 8.
            acc = (acc << c.bits) | static_cast<uint32_t>(v);
            filled += c.bits;
            if (filled == 8)
            {
                dib.push_back(static_cast<unsigned char>(acc));
                acc = 0;
                filled = 0;
            }
        }
        while (dib.size() - start < size_t(xor_row))
            dib.push_back(0);
    }
    // The AND mask, again from the bottom row up: a set bit lets the screen show through, and the
    // leftmost pixel is the top bit of its byte.
    for (int y = 31; y >= 0; --y)
        for (int byte = 0; byte < 4; ++byte)
        {
            unsigned char m = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (c.px[y][byte * 8 + bit] == -1)
                    m |= static_cast<unsigned char>(0x80 >> bit);
            dib.push_back(m);
        }
    bytes file;
    put16(file, 0);
    // Type 2 marks a cursor; with type 1, an icon, the hot spot fields below would be read as
    // something else.
    put16(file, 2);
    put16(file, 1);
    file.push_back(32);
    file.push_back(32);
    // 256 colours don't fit in a byte, and the format writes them as 0.
    file.push_back(c.bits >= 8 ? 0 : static_cast<unsigned char>(colours));
    file.push_back(0);
    put16(file, c.hot_x);
    put16(file, c.hot_y);
    put32(file, static_cast<uint32_t>(dib.size()));
    // The image starts right after the 6-byte header and the one 16-byte directory entry.
    put32(file, 22);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}
// The progress dialogs' wait icons, 32 x 32 with straight alpha, as one 32-bit icon image (the info
// header counts the rows twice; 32-bit images carry no AND mask): 102 an hourglass with sand
// running, 103 (nothing to measure) a clock face.
bytes wait_icon(int id)
{
    std::array<std::array<uint32_t, 32>, 32> px{};
    // Lays a colour over the pixel, with cover scaling its alpha. The result is divided by the new
    // alpha because the icon keeps straight colours: half cover on an empty pixel gives alpha 128
    // and the unchanged colour. Later calls lie on top of earlier ones, so the order of drawing
    // matters.
    auto blend = [&](int x, int y, uint32_t argb, double cover)
    {
        if (x < 0 || y < 0 || x > 31 || y > 31 || cover <= 0)
            return;
        cover = std::min(cover, 1.0);
        const double a = ((argb >> 24) & 0xFF) / 255.0 * cover;
        const uint32_t old = px[y][x];
        const double oa = ((old >> 24) & 0xFF) / 255.0;
        const double na = a + oa * (1 - a);
        uint32_t out = static_cast<uint32_t>(std::lround(na * 255)) << 24;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const double c = ((argb >> shift) & 0xFF), oc = ((old >> shift) & 0xFF);
            const double v = na > 0 ? (c * a + oc * oa * (1 - a)) / na : 0;
            out |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
        }
        px[y][x] = out;
    };
    // The centre lies between pixels 15 and 16, so both halves of the picture mirror each other
    // and no offset is ever 0.
    const double cx = 15.5, cy = 15.5;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const double dx = x - cx, dy = y - cy;
            if (id == 102)
            {
                // Two glass bulbs meeting at the waist, frames top and bottom, sand below and a
                // thin stream.
                const double half = 2.0 + 9.0 * std::abs(dy) / 12.0;
                if (std::abs(dy) >= 13 && std::abs(dy) <= 15 && std::abs(dx) <= 11)
                    blend(x, y, 0xFF6B4A2Bu, 1.0);
                else if (std::abs(dy) < 13)
                {
                    // How far the pixel lies inside the glass, whose half-width grows from 2 at
                    // the waist to about 11 at the ends. Above -0.5 the glass colour is drawn;
                    // above 1 the contents cover it, which leaves a thin wall.
                    const double edge = half - std::abs(dx);
                    if (edge > -0.5)
                        blend(x, y, 0xFF2F5A8Au, std::min(1.0, edge + 0.5));
                    if (edge > 1.0)
                    {
                        // Sand fills the bottom below 5 and the top above -7. The stream between
                        // them is the two columns at -0.5 and 0.5.
                        const bool sand = (dy > 5) || (dy < -7) || (dy >= -2 && dy <= 5 && std::abs(dx) < 0.8);
                        blend(x, y, sand ? 0xFFE3B85Au : 0xFFDDEBF7u, 1.0);
                    }
                }
            }
            else
            {
                // A round face with a rim, twelve marks and two hands.
                const double r = std::sqrt(dx * dx + dy * dy);
                // The rim is the part beyond 12.5. The cover falls from 1 at r = 14 to 0.5 at the
                // edge, which smooths the outline.
                if (r < 14.5)
                    blend(x, y, r > 12.5 ? 0xFF2F5A8Au : 0xFFF4F7FBu, std::min(1.0, 14.5 - r + 0.5));
                const double angle = std::atan2(dy, dx);
                for (int mark = 0; mark < 12; ++mark)
                {
                    const double a = mark * 3.14159265358979 / 6;
                    // The pixel in coordinates turned to the mark's direction: along runs outwards
                    // and across sideways, so one rectangle test serves all twelve marks.
                    const double along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
                    if (along > 9.5 && along < 12 && std::abs(across) < 0.8)
                        blend(x, y, 0xFF33415Cu, 1.0);
                }
                (void)angle;
                // Minute hand up, hour hand towards four.
                if (std::abs(dx) < 0.9 && dy < 0.5 && dy > -10)
                    blend(x, y, 0xFF1D2433u, 1.0);
                // Rows count downwards, so 30 degrees past three o'clock points to four.
                const double ha = 3.14159265358979 / 6;
                const double along = dx * std::cos(ha) + dy * std::sin(ha), across = -dx * std::sin(ha) + dy * std::cos(ha);
                if (along > -0.5 && along < 7 && std::abs(across) < 1.2)
                    blend(x, y, 0xFF1D2433u, 1.0);
            }
        }
    bytes dib;
    put32(dib, 40);
    put32(dib, 32);
    put32(dib, 64);
    put16(dib, 1);
    put16(dib, 32);
    put32(dib, 0);
    put32(dib, 32 * 32 * 4);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 0);
    // Bottom row first. put32 writes the low byte first, so each ARGB value comes out as blue,
    // green, red, alpha, the order a 32-bit DIB needs.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
            put32(dib, px[y][x]);
    return dib;
}
} // namespace

// Returns 2 for wrong arguments, 1 if a file couldn't be written and 0 otherwise. The output
// folder must exist, as nothing here creates it.
int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orva_artgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = write_if_changed(folder + "/slider.bmp.gz", gzip(bmp(slider_sprite(), 32)));
    // ok stands last in the condition, so the remaining files are still written after one has
    // failed.
    ok = write_if_changed(folder + "/splash.bmp.gz", gzip(bmp(splash_background(), 24))) && ok;
    ok = write_if_changed(folder + "/pushpin.png", png(push_pin())) && ok;
    const int ids[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
                       115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 2024, 2025, 2026};
    for (int id : ids)
        ok = write_if_changed(folder + "/cursor_" + std::to_string(id) + ".cur", cur_file(make_cursor(id))) && ok;
    // These ids also occur among the cursors; the file name's prefix keeps the two sets apart.
    for (int id : {102, 103})
        ok = write_if_changed(folder + "/icon_" + std::to_string(id) + ".ico", wait_icon(id)) && ok;
    return ok ? 0 : 1;
}
