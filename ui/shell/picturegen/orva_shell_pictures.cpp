// Draws the shell's stock pictures at build time: the UI manager's icon strips (bitmaps 102 and
// 103: 172 and 7 icons of 16 x 15 pixels at 32 bits, RGB 192, 192, 192 where transparent) and the
// overview map's world picture (4096 x 2048, equirectangular, longitude 0 in the middle, JPEG).
// The world picture is resampled from a world raster of a free-licence data package when one is
// given, else drawn as a procedural land-and-sea picture; either way it is a picture for
// orientation, not geographic data.
//
// Usage: orva_shell_pictures <output folder> [world raster]
#include "stock_pictures.h"

#include <orva/bmp_io.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using ORVA::bmp_io;
using ORVA::image_buffer;

constexpr int kIconW = 16;
constexpr int kIconH = 15;
// The width must stay twice the height: the procedural picture spreads 360 degrees of longitude
// and 180 of latitude over square pixels.
constexpr int kWorldW = 4096;
constexpr int kWorldH = 2048;

struct rgb
{
    uint8_t r, g, b;
};

// Written with alpha 0 wherever an icon has no picture, so the colour marks transparency for
// readers that ignore the alpha channel.
constexpr rgb kMask{192, 192, 192};

// A strip of count icons; pixels set with (x, y) from the top-left of the strip.
class strip
{
public:
    // Creation can fail, so ok() has to be checked before the first set(), which writes straight
    // into the bitmap's memory.
    explicit strip(int count) : m_count(count) { m_ok = m_bmp.create_rgba(count * kIconW, kIconH); }
    bool ok() const { return m_ok; }
    // Clips x and y to the one icon, so a shape that runs over its edge can't spill into a
    // neighbour. The icon number isn't checked: callers must keep it within 0 to count - 1.
    void set(int icon, int x, int y, rgb c, uint8_t a = 255)
    {
        if (x < 0 || x >= kIconW || y < 0 || y >= kIconH)
            return;
        // Rows are stored bottom-up, so y = 0 lands in row 14.
        const int row = kIconH - 1 - y;
        // Four bytes a pixel in the order blue, green, red, alpha: icon 4 at x = 2 starts 264
        // bytes into its row.
        unsigned char *p = m_bmp.bits() + static_cast<size_t>(row) * m_bmp.scanline_bytes() +
                           static_cast<size_t>(icon * kIconW + x) * 4;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = a;
    }
    // Both corners are inclusive.
    void fill(int icon, int x0, int y0, int x1, int y1, rgb c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(icon, x, y, c);
    }
    void clear()
    {
        for (int i = 0; i < m_count; ++i)
            for (int y = 0; y < kIconH; ++y)
                for (int x = 0; x < kIconW; ++x)
                    set(i, x, y, kMask, 0);
    }
    bool save(const std::string &path) const
    {
        return m_bmp.save(ORVA::CStringW(path.c_str()).GetString());
    }

private:
    bmp_io m_bmp;
    int m_count;
    bool m_ok = false;
};

// Walks once round the colour circle over count positions; count must not be zero. Index 43 of 172
// gives h = 1.5, so k = 1 and f = 0.5, which yields 125, 210, 40.
rgb hue(int index, int count)
{
    const double h = 6.0 * index / count;
    const int k = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    // Keeps each channel between 40 and 210, so no glyph turns black, white or as light as the
    // mask.
    const auto v = [](double x) { return static_cast<uint8_t>(40 + 170 * x); };
    switch (k)
    {
    case 0: return {v(1), v(f), v(0)};
    case 1: return {v(1 - f), v(1), v(0)};
    case 2: return {v(0), v(1), v(f)};
    case 3: return {v(0), v(1 - f), v(1)};
    case 4: return {v(f), v(0), v(1)};
    default: return {v(1), v(0), v(1 - f)};
    }
}

// The few icons whose positions others rely on get their own pictures; the rest are numbered
// glyphs, a shape of eight by the index and a colour by its position.
void draw_default_icon(strip &s, int i, int count)
{
    const rgb dark{40, 40, 48};
    const rgb white{250, 250, 250};
    switch (i)
    {
    case 1: // the property pane: a sheet of rows
        s.fill(i, 2, 1, 13, 13, white);
        for (int y = 1; y <= 13; ++y)
        {
            s.set(i, 2, y, dark);
            s.set(i, 13, y, dark);
            s.set(i, 6, y, dark);
        }
        // Rules at y = 1, 4, 7, 10 and 13; the first and last close the sheet's outline.
        for (int y = 1; y <= 13; y += 3)
            for (int x = 2; x <= 13; ++x)
                s.set(i, x, y, dark);
        return;
    case 2: // the legend setting: colour bars with a pen
    case 3: // the legend pane: colour bars
    {
        const rgb bars[4] = {{220, 40, 40}, {240, 180, 30}, {60, 170, 70}, {40, 90, 210}};
        // Two-pixel bars at a step of three leave one transparent row between neighbours.
        for (int k = 0; k < 4; ++k)
            s.fill(i, 2, 1 + 3 * k, 7, 2 + 3 * k, bars[k]);
        for (int k = 0; k < 4; ++k)
            s.fill(i, 9, 1 + 3 * k, 13, 1 + 3 * k, dark);
        // The pen is two pixels wide and crosses the label line at y = 10, so it has to be drawn
        // last.
        if (i == 2)
            for (int k = 0; k < 6; ++k)
            {
                s.set(i, 8 + k, 13 - k, {120, 70, 20});
                s.set(i, 9 + k, 13 - k, {120, 70, 20});
            }
        return;
    }
    default:
        break;
    }
    const rgb c = hue(i, count);
    const int shape = i % 8;
    for (int y = 0; y < kIconH; ++y)
        for (int x = 0; x < kIconW; ++x)
        {
            // The centre lies between columns 7 and 8 but exactly on row 7, because the icon is 16
            // wide and 15 high. dx is thus never 0: the triangle of case 3 gets no pixel at dy =
            // -5 and starts with two at dy = -4.
            const double dx = x - 7.5, dy = y - 7;
            bool in = false;
            switch (shape)
            {
            case 0: in = dx * dx + dy * dy <= 36; break;
            case 1: in = std::abs(dx) <= 5.5 && std::abs(dy) <= 5; break;
            case 2: in = std::abs(dx) + std::abs(dy) <= 6.5; break;
            case 3: in = dy >= -5 && dy <= 5 && std::abs(dx) <= (dy + 5) * 0.6; break;
            case 4: in = std::abs(dx) <= 1.5 || std::abs(dy) <= 1.5; break;
            case 5: in = dx * dx + dy * dy <= 36 && dx * dx + dy * dy >= 12; break;
            case 6: in = std::abs(dx - dy) <= 1.5 || std::abs(dx + dy) <= 1.5; break;
            default: in = std::abs(dx) <= 6 && std::abs(dy) <= 2; break;
            }
            if (in)
                s.set(i, x, y, c);
        }
}

// The commands' pictures of the first strip, drawn over the numbered glyphs of their positions.
void draw_command_pictures(strip &s, int count)
{
    for (const orva_stock::picture &p : orva_stock::kPictures)
    {
        // set() doesn't check the icon number, so a picture beyond the end of a shorter strip must
        // be skipped here.
        if (p.index >= count)
            continue;
        // Wipes the numbered glyph first; otherwise it would show through wherever the new picture
        // is transparent.
        for (int x = 0; x < kIconW; ++x)
            for (int y = 0; y < kIconH; ++y)
                s.set(p.index, x, y, kMask, 0);
        // A row shorter than 16 letters ends at its terminator and the rest stays transparent. So
        // does a letter without a palette entry, which is how "." works.
        for (int y = 0; y < kIconH; ++y)
            for (int x = 0; x < kIconW && p.rows[y][x] != 0; ++x)
                for (const auto &c : orva_stock::kPalette)
                    if (c.letter == p.rows[y][x])
                        s.set(p.index, x, y, {c.r, c.g, c.b});
    }
}

bool write_strip(const std::string &path, int count, bool commands)
{
    strip s(count);
    if (!s.ok())
        return false;
    // Needed before drawing, since the glyphs set only the pixels inside their shapes.
    s.clear();
    for (int i = 0; i < count; ++i)
        draw_default_icon(s, i, count);
    if (commands)
        draw_command_pictures(s, count);
    return s.save(path);
}

// A smooth value noise on the sphere's longitude and latitude, repeating across the meridian.
double lattice(int x, int y, int seed)
{
    // The unsigned arithmetic wraps by definition, so the same point and seed give the same value
    // on every run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Sixteen bits scaled to 0 to 1, both ends included.
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double u, double v, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    // Eases the fraction so that the slope is zero at lattice points and cell borders don't show:
    // 0.25 becomes 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Only x wraps. With period 8 the right neighbour of column 7 is column 0, so the picture's
    // left and right edges meet without a seam.
    const auto at = [&](int x, int y) { return lattice(((x % period) + period) % period, y, seed); };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

void procedural_world(bmp_io &out)
{
    for (int y = 0; y < kWorldH; ++y)
    {
        unsigned char *row = out.bits() + static_cast<size_t>(kWorldH - 1 - y) * out.scanline_bytes();
        // Latitude of the pixel's centre, from about 89.96 in the top row to -89.96 in the bottom
        // one.
        const double lat = 90.0 - 180.0 * (y + 0.5) / kWorldH;
        for (int x = 0; x < kWorldW; ++x)
        {
            double h = 0, amplitude = 1, total = 0;
            for (int octave = 0; octave < 5; ++octave)
            {
                const int period = 8 << octave;
                // y is divided by the width too, which keeps the noise cells square; the first
                // octave has 8 cells across and 4 down.
                h += amplitude * noise(x * period / double(kWorldW), y * period / double(kWorldW), period, octave);
                total += amplitude;
                amplitude *= 0.5;
            }
            // Dividing by the sum of the amplitudes, 1.9375, brings h back to 0 to 1.
            h /= total;
            // The noise moves the ice edge between 66 and 72 degrees, so it isn't a straight line;
            // h = 0.5 puts it at 69.
            const bool polar = std::abs(lat) > 72 - 6 * h;
            rgb c;
            if (polar)
                c = {235, 240, 245};
            else if (h > 0.53)
            {
                // The cap holds the land colour from h = 0.78 upwards and keeps the channels
                // within a byte. At h = 0.655, t is 0.5 and the colour 125, 140, 85.
                const double t = std::min(1.0, (h - 0.53) / 0.25);
                c = {static_cast<uint8_t>(70 + 110 * t), static_cast<uint8_t>(120 + 40 * t), static_cast<uint8_t>(60 + 50 * t)};
            }
            else
            {
                const double t = h / 0.53;
                c = {static_cast<uint8_t>(10 + 30 * t), static_cast<uint8_t>(40 + 60 * t), static_cast<uint8_t>(90 + 80 * t)};
            }
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
}

bool write_world(const std::string &path, const char *source)
{
    bmp_io out;
    if (!out.create_rgb(kWorldW, kWorldH))
        return false;
    image_buffer raster;
    bool from_raster = false;
    // A missing, unreadable or empty raster isn't an error: the procedural picture takes its
    // place. The order matters, as source may be null.
    if (source != nullptr && *source != '\0' &&
        raster.load(ORVA::pathname(ORVA::CStringW(source).GetString()), ORVA::load_no_alpha) && !raster.empty())
    {
        const image_buffer scaled = raster.resize_image(kWorldW, kWorldH);
        // The copy below takes three bytes a pixel, so any other depth falls back to the
        // procedural picture.
        if (!scaled.empty() && scaled.bi()->biBitCount == 24)
        {
            // Copied row by row because each image has its own scanline length; row y goes to row
            // y, with no flip.
            for (int y = 0; y < kWorldH; ++y)
                std::memcpy(out.bits() + static_cast<size_t>(y) * out.scanline_bytes(),
                            scaled.pixels() + static_cast<size_t>(y) * scaled.scanline_bytes(),
                            static_cast<size_t>(kWorldW) * 3);
            from_raster = true;
        }
    }
    if (!from_raster)
        procedural_world(out);
    std::printf("world picture: %s\n", from_raster ? source : "procedural");
    return out.save_jpeg(ORVA::CStringW(path.c_str()).GetString(), 88);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: orva_shell_pictures <output folder> [world raster]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Stops at the first failure; pictures already written stay in the folder. Only the first
    // strip gets the command pictures.
    if (!write_strip(folder + "/stock_102.bmp", 172, true) || !write_strip(folder + "/stock_103.bmp", 7, false) ||
        !write_world(folder + "/world.jpg", argc > 2 ? argv[2] : nullptr))
    {
        std::fprintf(stderr, "orva_shell_pictures: a picture could not be written\n");
        return 1;
    }
    return 0;
}
