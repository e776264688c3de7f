// Writes the library's own pictures into a folder at build time: "TEXTURE" resources as JPEG
// files (PNG with alpha where a picture needs soft edges) and "GZ" resources as gzip-compressed
// BMP files. Rows without a pattern of their own are procedural placeholders (gradients and soft
// noise) of the sizes and depths the effects expect; the sky's pictures are drawn here: the star
// sprite, the Moon, the cloud puffs and the far cloud cover; and, with Cairo (antialiased, then
// turned into straight alpha), the panels' pictures: the navigation control's three looks and its
// hit mask, the clock face and hands, the two compass roses and the wheel slider.
//
// make_pictures <folder>: writes texture_<id>.jpg or .png and gz_<id>.bmp.gz for every row.
#include <orva/bmp_io.h>
#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <png.h>
#include <cairo.h>

#include "assets/navigation_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
enum class kind
{
    texture_jpeg,
    texture_png, // 32 bits, blue-green-red-alpha in the pattern's channels
    gz_bmp,
};

struct picture;
// The value of channel c (0 blue, 1 green, 2 red, 3 alpha; an 8-bit picture has channel 0 only)
// of pixel (x, y), rows counted from the bottom.
using pattern = uint8_t (*)(const picture &p, int x, int y, int c);
uint8_t placeholder(const picture &p, int x, int y, int c);
uint8_t star_sprite(const picture &p, int x, int y, int c);
uint8_t moon(const picture &p, int x, int y, int c);
uint8_t cloud_puffs(const picture &p, int x, int y, int c);
uint8_t cloud_cover(const picture &p, int x, int y, int c);
uint8_t track_bed(const picture &p, int x, int y, int c);
uint8_t track_wall(const picture &p, int x, int y, int c);
uint8_t track_end(const picture &p, int x, int y, int c);
uint8_t painted(const picture &p, int x, int y, int c);
uint8_t hit_mask(const picture &p, int x, int y, int c);

struct picture
{
    kind type;
    int id;
    int size; // the width
    int bits; // 8, 24 or 32
    pattern draw = placeholder;
    int height = 0; // 0: square
    int rows() const { return height != 0 ? height : size; }
};

const picture kPictures[] = {
    {kind::texture_png, 100, 1024, 32, cloud_puffs},
    {kind::texture_jpeg, 102, 128, 24, moon, 64},
    // The transport animation's track: bed, side wall and lining, end face.
    {kind::texture_jpeg, 103, 256, 24, track_bed},
    {kind::texture_jpeg, 104, 256, 24, track_wall},
    {kind::texture_jpeg, 105, 64, 24, track_end},
    {kind::texture_png, 106, 1024, 32, cloud_cover},
    {kind::texture_png, 107, 1024, 32, cloud_cover},
    // The panels' pictures (Cairo): navigation looks and mask, clock, roses, wheel slider.
    {kind::gz_bmp, 100, 256, 32, painted}, {kind::gz_bmp, 101, 256, 8, hit_mask},
    {kind::gz_bmp, 102, 256, 32, painted}, {kind::gz_bmp, 103, 256, 32, painted},
    {kind::gz_bmp, 104, 128, 32, painted}, {kind::gz_bmp, 105, 64, 8, star_sprite},
    {kind::gz_bmp, 106, 256, 32, painted}, {kind::gz_bmp, 107, 256, 32, painted},
    {kind::gz_bmp, 108, 256, 32, painted}, {kind::gz_bmp, 109, 256, 32, painted},
    {kind::gz_bmp, 110, 256, 32, painted}, {kind::gz_bmp, 111, 256, 32, painted},
    {kind::gz_bmp, 112, 256, 32, painted}, {kind::gz_bmp, 113, 128, 32, painted},
    {kind::gz_bmp, 114, 256, 32, painted}, {kind::gz_bmp, 115, 256, 32, painted},
    {kind::gz_bmp, 116, 256, 32, painted}, {kind::gz_bmp, 117, 256, 32, painted},
};

// A smooth value noise in 0..1 from a hashed lattice, the same on every machine.
double lattice(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double soft_noise(double x, double y, int seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(x0, y0, seed) + (lattice(x0 + 1, y0, seed) - lattice(x0, y0, seed)) * sx;
    const double b = lattice(x0, y0 + 1, seed) + (lattice(x0 + 1, y0 + 1, seed) - lattice(x0, y0 + 1, seed)) * sx;
    return a + (b - a) * sy;
}

// A diagonal gradient tinted by the id with soft noise over it, quantised to steps of 8 so that
// the gzip-compressed files stay small.
uint8_t placeholder(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    const double gradient = 0.5 * (u + v);
    const double noise = soft_noise(u * 6, v * 6, p.id * 4 + c);
    const double tint = 0.25 + 0.5 * (((p.id + c * 3) % 7) / 6.0);
    double value = 0.45 * gradient + 0.35 * noise + 0.2 * tint;
    if (c == 3)
        value = 0.5 + 0.5 * noise;
    const int level = static_cast<int>(value * 255.0 + 0.5) & ~7;
    return static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
}

double clamp01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
}

uint8_t byte_of(double v)
{
    return static_cast<uint8_t>(clamp01(v) * 255.0 + 0.5);
}

// Value noise whose lattice repeats every period cells along x, so that a picture wraps.
double periodic_noise(double x, double y, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return lattice(((i % period) + period) % period, j, seed); };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise in 0..1 of five octaves; x in periods of base cells repeats after one period.
double fractal(double x, double y, int base, int seed)
{
    double sum = 0, weight = 0, amplitude = 1;
    int cells = base;
    for (int octave = 0; octave < 5; ++octave, cells *= 2, amplitude *= 0.5)
    {
        sum += amplitude * periodic_noise(x * cells, y * cells, cells, seed + octave);
        weight += amplitude;
    }
    return sum / weight;
}

// The star sprite: a Gaussian spot of 8 pixels' deviation in the middle of the square.
uint8_t star_sprite(const picture &p, int x, int y, int)
{
    const double c = (p.size - 1) / 2.0, sigma = p.size / 8.0;
    const double r2 = (x - c) * (x - c) + (y - c) * (y - c);
    return byte_of(std::exp(-r2 / (2 * sigma * sigma)));
}

// A grey, moon-like picture in longitude/latitude layout: bright highlands, dark seas of soft
// noise, and rimmed craters; it wraps around in longitude.
uint8_t moon(const picture &p, int x, int y, int)
{
    const double u = static_cast<double>(x) / p.size, v = static_cast<double>(y) / p.rows();
    const double sea = fractal(u, v * 0.5, 3, 1020);
    double grey = 0.72 - 0.35 * clamp01((sea - 0.45) * 4) + 0.12 * (fractal(u, v * 0.5, 16, 1030) - 0.5);
    // Craters at hashed places: a dark floor and a bright rim.
    for (int k = 0; k < 40; ++k)
    {
        const double cu = lattice(k, 1, 1040), cv = 0.1 + 0.8 * lattice(k, 2, 1040);
        const double radius = 0.01 + 0.035 * lattice(k, 3, 1040) * lattice(k, 4, 1040);
        double du = std::fabs(u - cu);
        du = std::min(du, 1 - du);
        // Latitude rows are half as many as longitude columns over the same angle.
        const double d = std::hypot(du, (v - cv) * 0.5) / radius;
        if (d < 1)
            grey -= 0.12 * (1 - d * d);
        else if (d < 1.3)
            grey += 0.1 * (1 - std::fabs(d - 1.15) / 0.15);
    }
    return byte_of(grey);
}

// --- the cloud pictures: grey and alpha texels, white in the colour channels of the PNG ---

double smoothstep(double e0, double e1, double x)
{
    const double t = std::min(std::max((x - e0) / (e1 - e0), 0.0), 1.0);
    return t * t * (3 - 2 * t);
}

// Fractal noise in 0..1 over the whole globe: u in [0, 2) is the longitude over pi, v in [0, 1]
// the latitude from the south pole; it repeats at u = 2, so the two cover pictures join at 0, pi
// and 2 pi.
double globe_clouds(double u, double v)
{
    double sum = 0, weight = 0, amplitude = 1;
    int cells = 8;
    for (int octave = 0; octave < 6; ++octave)
    {
        sum += amplitude * periodic_noise(u * cells, v * cells, 2 * cells, 1000 + octave);
        weight += amplitude;
        amplitude *= 0.5;
        cells *= 2;
    }
    return sum / weight;
}

uint8_t quantise(double value, int step)
{
    const int level = static_cast<int>(std::min(std::max(value, 0.0), 1.0) * 255.0 + 0.5);
    return static_cast<uint8_t>(std::min(255, (level + step / 2) / step * step));
}

// The cover: white cloud banks, a little greyer where they are dense, clear sky between them.
// Texel x of the west picture (106) lies at u = x / (size - 1), of the east one (107) at 1 + that,
// so the edge texels of the two pictures hold the same value.
void cover_texel(const picture &p, int x, int y, uint8_t &grey, uint8_t &alpha)
{
    const double u = (p.id == 107 ? 1.0 : 0.0) + static_cast<double>(x) / (p.size - 1);
    const double v = static_cast<double>(y) / (p.size - 1);
    const double d = globe_clouds(u, v);
    alpha = quantise(smoothstep(0.46, 0.72, d), 8);
    grey = quantise(1.0 - 0.15 * smoothstep(0.6, 0.85, d), 8);
}

// A soft round blob: 1 at the centre, 0 from radius r on.
double blob(double s, double t, double cs, double ct, double r)
{
    const double d2 = ((s - cs) * (s - cs) + (t - ct) * (t - ct)) / (r * r);
    return d2 >= 1 ? 0 : (1 - d2) * (1 - d2);
}

// One tile of the atlas in its own coordinates (0..1); density in 0..1, 0 at the tile's inscribed
// circle so that no tile bleeds into its neighbours.
double tile_density(int tile, double s, double t)
{
    const double cs = s - 0.5, ct = t - 0.5;
    const double edge = std::max(0.0, 1 - 4 * (cs * cs + ct * ct));
    const int seed = 200 + tile * 7;
    switch (tile)
    {
    case 0: // Cirrus: long fibrous streaks.
    case 3: // Cirrus with hooked ends.
    {
        // The fibres run along s; the hooked kind curls up at its east end.
        const double bend = tile == 3 ? 0.9 * cs * cs + 0.5 * std::max(0.0, cs) * std::max(0.0, cs) : 0.08 * cs;
        const double u = ct - bend + 0.1;
        const double envelope = std::max(0.0, 1 - (cs / 0.48) * (cs / 0.48) - (u / 0.32) * (u / 0.32));
        const double fibres = soft_noise(s * 3, u * 16, seed);
        const double body = soft_noise(s * 4, u * 4, seed + 1);
        return std::min(1.0, 1.6 * std::sqrt(edge) * envelope * smoothstep(0.25, 0.7, fibres) * (0.4 + 0.6 * body));
    }
    case 1: // Cirrocumulus: rows of small puffs.
    {
        double sum = 0;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
            {
                const double jitter_s = lattice(i, j, seed) - 0.5, jitter_t = lattice(i, j, seed + 1) - 0.5;
                const double r = 0.05 + 0.03 * lattice(i, j, seed + 2);
                sum += blob(s, t, (i + 0.5 + 0.5 * jitter_s) / 7, (j + 0.5 + 0.5 * jitter_t) / 7, r);
            }
        return edge * std::min(1.0, sum) * (0.6 + 0.4 * soft_noise(s * 8, t * 8, seed + 3));
    }
    case 2: // Cirrostratus: a thin veil.
        return edge * (0.25 + 0.3 * soft_noise(s * 4, t * 4, seed));
    default: // Heaps of puffs (Altocumulus and the spare tiles).
    {
        double sum = 0;
        for (int i = 0; i < 9; ++i)
        {
            const double a = 6.2831853 * lattice(i, tile, seed);
            const double r = 0.28 * lattice(i, tile, seed + 1);
            sum += blob(s, t, 0.5 + r * std::cos(a), 0.5 + r * std::sin(a), 0.12 + 0.1 * lattice(i, tile, seed + 2));
        }
        const double fluff = soft_noise(s * 10, t * 10, seed + 3);
        return edge * smoothstep(0.2, 0.9, std::min(1.0, sum) * (0.7 + 0.6 * fluff));
    }
    }
}

// The sprite atlas: 4 x 4 tiles of 256 x 256 pixels, tile t at the lower corner the clouds'
// texture coordinates give it; lit from above.
void atlas_texel(const picture &p, int x, int y, uint8_t &grey, uint8_t &alpha)
{
    static constexpr int kTileAt[4][4] = {
        // [column][row from the bottom]
        {5, 3, 0, 4},
        {6, 7, 8, 9},
        {10, 11, 1, 12},
        {13, 14, 2, 15},
    };
    const int cell = p.size / 4;
    const int column = x / cell, row = y / cell;
    const double s = (x % cell + 0.5) / cell, t = (y % cell + 0.5) / cell;
    const double d = tile_density(kTileAt[column][row], s, t);
    alpha = quantise(d, 4);
    grey = quantise((0.82 + 0.18 * t) * (1 - 0.12 * d), 4);
}

uint8_t cloud_puffs(const picture &p, int x, int y, int c)
{
    uint8_t grey = 0, alpha = 0;
    atlas_texel(p, x, y, grey, alpha);
    return c == 3 ? alpha : grey;
}

uint8_t cloud_cover(const picture &p, int x, int y, int c)
{
    uint8_t grey = 0, alpha = 0;
    cover_texel(p, x, y, grey, alpha);
    return c == 3 ? alpha : grey;
}

// An 8-bit-per-channel RGBA PNG of a pattern's four channels, rows from the top.
bool write_png(const picture &p, const std::string &path)
{
    const int w = p.size, h = p.rows();
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
        {
            unsigned char *px = &pixels[(static_cast<size_t>(row) * w + x) * 4];
            for (int c = 0; c < 4; ++c)
                px[c] = p.draw(p, x, h - 1 - row, c);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    const std::string temporary = path + ".tmp";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Grey ballast, dark sleepers and two light rails. The bed's mesh runs u (x) along the track and
// v (y) across it, from the left side (0) to the right (1): the rails lie at fixed v, the sleepers
// repeat along u.
uint8_t track_bed(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    const double grain = soft_noise(u * 48, v * 48, 11) * 0.5 + soft_noise(u * 12, v * 12, 12) * 0.5;
    double value = 0.42 + 0.18 * grain;
    const double tint[3] = {0.96, 1.0, 1.03}; // blue, green, red: a warm grey
    const bool sleeper = std::fmod(u * 8, 1.0) < 0.35 && v > 0.18 && v < 0.82;
    const bool rail = std::fabs(v - 0.33) < 0.015 || std::fabs(v - 0.67) < 0.015;
    if (sleeper)
        value = 0.28 + 0.05 * grain;
    if (rail)
        return byte_of(0.78 + 0.04 * grain);
    return byte_of(value * (sleeper ? (c == 2 ? 1.15 : c == 1 ? 1.0 : 0.85) : tint[c]));
}

// Concrete: light grey with a fine grain and the joints of cast panels.
uint8_t track_wall(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    const double grain = soft_noise(u * 40, v * 40, 21) * 0.6 + soft_noise(u * 6, v * 6, 22) * 0.4;
    const bool joint = std::fmod(u * 4, 1.0) < 0.012 || std::fmod(v * 2, 1.0) < 0.012;
    const double value = (joint ? 0.45 : 0.66) + 0.1 * grain;
    return byte_of(value * (c == 0 ? 1.02 : 1.0));
}

// The end face: dark concrete.
uint8_t track_end(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    return byte_of(0.3 + 0.12 * soft_noise(u * 10, v * 10, 31) + (c == 2 ? 0.01 : 0));
}

// --- the panels' pictures, painted with Cairo ---

namespace nav = ORVA::navigation_layout;

struct rgb
{
    double r, g, b;
};

// The navigation control's three looks, clearly apart so that a probe tells them from each other.
constexpr rgb kLookColors[3] = {
    {0.22, 0.42, 0.85}, // normal: blue
    {0.96, 0.80, 0.12}, // hovered: yellow
    {0.86, 0.14, 0.14}, // pressed: red
};

void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    constexpr double q = 1.5707963267948966;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -q, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, q);
    cairo_arc(cr, x + r, y + h - r, r, q, 2 * q);
    cairo_arc(cr, x + r, y + r, r, 2 * q, 3 * q);
    cairo_close_path(cr);
}

void button_path(cairo_t *cr, const nav::button_shape &b)
{
    if (b.kind == nav::shape_kind::circle)
    {
        cairo_new_sub_path(cr);
        cairo_arc(cr, b.x, b.y, b.r, 0, 6.283185307179586);
        cairo_close_path(cr);
    }
    else
        rounded_rect(cr, b.x, b.y, b.w, b.h, b.r);
}

// A small white mark on a button (an arrowhead pointing at angle a, y down), kept off the
// button's centre pixel.
void arrow_mark(cairo_t *cr, double cx, double cy, double a, double size)
{
    const double c = std::cos(a), s = std::sin(a);
    cairo_move_to(cr, cx + c * size, cy + s * size);
    cairo_line_to(cr, cx - c * size * 0.2 - s * size * 0.7, cy - s * size * 0.2 + c * size * 0.7);
    cairo_line_to(cr, cx - c * size * 0.2 + s * size * 0.7, cy - s * size * 0.2 - c * size * 0.7);
    cairo_close_path(cr);
}

// A symbol of what a button does, in white strokes within its shape. Every symbol leaves the
// pixel at the button's centre, and the pixels around it, in the look's colour, so that a probe
// there tells the looks apart: with the centre (cx, cy) on a pixel corner, that is the square
// from cx - 1 to cx + 2 and cy - 1 to cy + 2. The pad's arrows (2, 3, 5, 11) are drawn by
// paint_navigation.
void button_symbol(cairo_t *cr, const nav::button_shape &b)
{
    constexpr double pi = 3.141592653589793;
    const double cx = b.centre_x(), cy = b.centre_y();
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A field-of-view cone: the eye at its apex right of the centre, the view opening to the
    // right, spread either side of the axis at its open end.
    const auto cone = [&](double spread) {
        cairo_move_to(cr, cx + 13, cy - spread);
        cairo_line_to(cr, cx + 3.5, cy);
        cairo_line_to(cr, cx + 13, cy + spread);
        cairo_stroke(cr);
    };
    switch (b.id)
    {
    case 1: // heading to north: a compass needle, its north half filled
        cairo_move_to(cr, cx, cy - 9);
        cairo_line_to(cr, cx + 3.5, cy - 2.5);
        cairo_line_to(cr, cx - 3.5, cy - 2.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy + 9);
        cairo_line_to(cr, cx + 3, cy + 3.5);
        cairo_line_to(cr, cx - 3, cy + 3.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        break;
    case 4: // look straight down: two arrows down onto the ground
        for (double dx : {-5.0, 5.0})
        {
            cairo_move_to(cr, cx + dx, cy - 7);
            cairo_line_to(cr, cx + dx, cy + 2);
            cairo_move_to(cr, cx + dx - 2, cy - 0.5);
            cairo_line_to(cr, cx + dx, cy + 2);
            cairo_line_to(cr, cx + dx + 2, cy - 0.5);
        }
        cairo_move_to(cr, cx - 7, cy + 6);
        cairo_line_to(cr, cx + 7, cy + 6);
        cairo_stroke(cr);
        break;
    case 6: // narrower field of view: minus, and a narrow cone
        cone(2.5);
        cairo_move_to(cr, cx - 11, cy);
        cairo_line_to(cr, cx - 4, cy);
        cairo_stroke(cr);
        break;
    case 7: // the standard field of view: a cone with its angle marked
        cone(5.5);
        cairo_arc(cr, cx + 3.5, cy, 6.5, -0.52, 0.52);
        cairo_stroke(cr);
        cairo_arc(cr, cx - 7, cy, 3, 0, 2 * pi); // the eye
        cairo_stroke(cr);
        break;
    case 8: // wider field of view: plus, and a wide cone
        cone(8.5);
        cairo_move_to(cr, cx - 11, cy);
        cairo_line_to(cr, cx - 4, cy);
        cairo_move_to(cr, cx - 7.5, cy - 3.5);
        cairo_line_to(cr, cx - 7.5, cy + 3.5);
        cairo_stroke(cr);
        break;
    case 9: // nearer: a plus above the centre, on pixel centres to be crisp
        cairo_move_to(cr, cx - 4.5, cy - 9.5);
        cairo_line_to(cr, cx + 5.5, cy - 9.5);
        cairo_move_to(cr, cx + 0.5, cy - 14.5);
        cairo_line_to(cr, cx + 0.5, cy - 4.5);
        cairo_stroke(cr);
        break;
    case 10: // farther: a minus below the centre
        cairo_move_to(cr, cx - 4.5, cy + 10.5);
        cairo_line_to(cr, cx + 5.5, cy + 10.5);
        cairo_stroke(cr);
        break;
    case 12: // free rotation: a ring with four arrowheads outwards
        cairo_arc(cr, cx, cy, 5, 0, 2 * pi);
        cairo_stroke(cr);
        for (int k = 0; k < 4; ++k)
        {
            const double a = k * pi / 2;
            arrow_mark(cr, cx + std::cos(a) * 10, cy + std::sin(a) * 10, a, 3);
            cairo_fill(cr);
        }
        break;
    case 13: // reset the orientation: a turning arrow
    {
        const double end = -pi / 2 + 1.75 * pi;
        cairo_arc(cr, cx, cy, 6, -pi / 2, end);
        cairo_stroke(cr);
        // The head at the arc's end, pointing along its turn.
        arrow_mark(cr, cx + std::cos(end) * 6 + std::cos(end + pi / 2) * 1.5,
                   cy + std::sin(end) * 6 + std::sin(end + pi / 2) * 1.5, end + pi / 2, 3.5);
        cairo_fill(cr);
        break;
    }
    case 14: // the alternate mode: two arrows the two ways
        cairo_move_to(cr, cx - 7, cy - 3.5);
        cairo_line_to(cr, cx + 6, cy - 3.5);
        cairo_move_to(cr, cx + 7, cy + 3.5);
        cairo_line_to(cr, cx - 6, cy + 3.5);
        cairo_stroke(cr);
        arrow_mark(cr, cx + 7, cy - 3.5, 0, 3);
        cairo_fill(cr);
        arrow_mark(cr, cx - 7, cy + 3.5, pi, 3);
        cairo_fill(cr);
        break;
    case 15: // the camera kind: a camera above the centre
        rounded_rect(cr, cx - 7, cy - 13, 14, 9, 1.5);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy - 8.5, 2.5, 0, 2 * pi);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 3, cy - 13);
        cairo_line_to(cr, cx - 1.5, cy - 15);
        cairo_line_to(cr, cx + 1.5, cy - 15);
        cairo_line_to(cr, cx + 3, cy - 13);
        cairo_stroke(cr);
        break;
    default:
        break;
    }
}

// The navigation control: every button but 15 (extra false) or button 15 alone (extra true) in
// one look, over a dark translucent plate (the plate only with the buttons).
void paint_navigation(cairo_t *cr, int look, bool extra)
{
    if (!extra)
    {
        rounded_rect(cr, 2, 2, 156, 156, 14);
        cairo_set_source_rgba(cr, 0.08, 0.08, 0.1, 0.55);
        cairo_fill(cr);
    }
    const rgb &colour = kLookColors[look];
    for (const nav::button_shape &b : nav::kButtons)
    {
        if ((b.id == 15) != extra)
            continue;
        button_path(cr, b);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_stroke(cr);
        button_symbol(cr, b);
    }
    if (extra)
        return;
    // Direction marks at the edges of the pad's buttons, pointing outwards.
    constexpr double pi = 3.141592653589793;
    struct mark
    {
        int id;
        double angle;
    };
    const mark marks[] = {{2, pi}, {11, 0}, {3, -pi / 2}, {5, pi / 2}};
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    for (const mark &m : marks)
    {
        const nav::button_shape &b = nav::kButtons[m.id - 1];
        arrow_mark(cr, b.x + std::cos(m.angle) * b.r * 0.45, b.y + std::sin(m.angle) * b.r * 0.45, m.angle, 4.5);
        cairo_fill(cr);
    }
}

// The clock face: a light dial with hour ticks and the seconds sub-dial 33 pixels below its
// centre, all in the 160 x 160 area around (80, 80).
void paint_clock_face(cairo_t *cr)
{
    constexpr double pi = 3.141592653589793;
    cairo_arc(cr, 80, 80, 77, 0, 2 * pi);
    cairo_set_source_rgba(cr, 0.97, 0.97, 0.93, 0.92);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, 1);
    cairo_stroke(cr);
    for (int h = 0; h < 12; ++h)
    {
        const double a = h * pi / 6, c = std::cos(a), s = std::sin(a);
        const double inner = h % 3 == 0 ? 62 : 67;
        cairo_move_to(cr, 80 + c * inner, 80 + s * inner);
        cairo_line_to(cr, 80 + c * 72, 80 + s * 72);
        cairo_set_line_width(cr, h % 3 == 0 ? 3.5 : 1.8);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 80, 113, 16, 0, 2 * pi);
    cairo_set_source_rgba(cr, 0.9, 0.9, 0.86, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 1);
    cairo_stroke(cr);
    for (int k = 0; k < 12; ++k)
    {
        const double a = k * pi / 6, c = std::cos(a), s = std::sin(a);
        cairo_move_to(cr, 80 + c * 12, 113 + s * 12);
        cairo_line_to(cr, 80 + c * 15, 113 + s * 15);
        cairo_stroke(cr);
    }
}

// A hand pointing right (three o'clock) from its centre; shadows are the same in translucent black.
void paint_hand(cairo_t *cr, double cx, double cy, double back, double length, double width, rgb colour,
                bool shadow)
{
    if (shadow)
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    else
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, cx - back, cy);
    cairo_line_to(cr, cx + length, cy);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, width * 0.9, 0, 6.283185307179586);
    cairo_fill(cr);
}

// A compass rose of 128 x 128, north up, inside the central 0.13 to 0.87 square: style 0 a star
// of eight points with a red north point, style 1 a ring with a red north triangle.
void paint_rose(cairo_t *cr, int style)
{
    constexpr double pi = 3.141592653589793;
    const double c = 64;
    if (style == 0)
    {
        cairo_arc(cr, c, c, 44, 0, 2 * pi);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 0.8);
        cairo_stroke(cr);
        for (int k = 0; k < 8; ++k)
        {
            // k = 0 is north (up); the points alternate long and short.
            const double a = -pi / 2 + k * pi / 4, length = k % 2 == 0 ? 42 : 24, half = k % 2 == 0 ? 7 : 5;
            const double dx = std::cos(a), dy = std::sin(a);
            cairo_move_to(cr, c + dx * length, c + dy * length);
            cairo_line_to(cr, c - dy * half, c + dx * half);
            cairo_line_to(cr, c + dy * half, c - dx * half);
            cairo_close_path(cr);
            if (k == 0)
                cairo_set_source_rgba(cr, 0.88, 0.1, 0.1, 1);
            else
                cairo_set_source_rgba(cr, 0.92, 0.92, 0.92, 0.95);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            cairo_set_source_rgba(cr, 0.15, 0.15, 0.15, 0.9);
            cairo_stroke(cr);
        }
    }
    else
    {
        cairo_arc(cr, c, c, 44, 0, 2 * pi);
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 0.7);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, 1);
        cairo_stroke(cr);
        for (int k = 0; k < 12; ++k)
        {
            const double a = k * pi / 6, dx = std::cos(a), dy = std::sin(a);
            cairo_move_to(cr, c + dx * 34, c + dy * 34);
            cairo_line_to(cr, c + dx * 41, c + dy * 41);
            cairo_set_line_width(cr, k % 3 == 0 ? 2.5 : 1.2);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, c, c - 42);
        cairo_line_to(cr, c - 8, c - 22);
        cairo_line_to(cr, c + 8, c - 22);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.88, 0.1, 0.1, 1);
        cairo_fill(cr);
        cairo_move_to(cr, c, c + 42);
        cairo_line_to(cr, c - 6, c + 26);
        cairo_line_to(cr, c + 6, c + 26);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 1);
        cairo_fill(cr);
    }
}

// The wheel slider: the track in columns 0 to 31 of rows 0 to 159, the knob at columns 0 to 31
// (normal) and 32 to 63 (hot) of rows 160 to 191.
void paint_wheel(cairo_t *cr)
{
    rounded_rect(cr, 6, 2, 20, 156, 10);
    cairo_set_source_rgba(cr, 0.08, 0.08, 0.1, 0.55);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 0.7);
    cairo_stroke(cr);
    for (int k = 1; k < 8; ++k)
    {
        cairo_move_to(cr, 12, 2 + k * 19.5);
        cairo_line_to(cr, 20, 2 + k * 19.5);
    }
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int hot = 0; hot < 2; ++hot)
    {
        const rgb &colour = kLookColors[hot];
        rounded_rect(cr, 32 * hot + 3, 164, 26, 24, 6);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_stroke(cr);
    }
}

void paint(cairo_t *cr, int id)
{
    constexpr rgb kHandColor{0.1, 0.1, 0.12};
    constexpr rgb kSecondColor{0.82, 0.1, 0.1};
    switch (id)
    {
    case 100:
        return paint_navigation(cr, 2, false);
    case 102:
        return paint_navigation(cr, 0, false);
    case 103:
        return paint_navigation(cr, 1, false);
    case 115:
        return paint_navigation(cr, 0, true);
    case 116:
        return paint_navigation(cr, 1, true);
    case 117:
        return paint_navigation(cr, 2, true);
    case 104:
        return paint_rose(cr, 0);
    case 113:
        return paint_rose(cr, 1);
    case 112:
        return paint_clock_face(cr);
    case 107:
    case 108:
        return paint_hand(cr, 80, 80, 8, 42, 6, kHandColor, id == 108);
    case 109:
    case 110:
        return paint_hand(cr, 80, 80, 10, 64, 4, kHandColor, id == 110);
    case 111:
    case 106:
        // Inside the seconds square (columns 62 to 96, rows 96 to 130 from the top).
        return paint_hand(cr, 79, 113, 3, 13, 1.5, kSecondColor, id == 106);
    case 114:
        return paint_wheel(cr);
    default:
        return;
    }
}

// The painted picture of an id: straight-alpha blue, green, red, alpha bytes, rows from the top.
const std::vector<uint8_t> &painted_pixels(const picture &p)
{
    static std::map<int, std::vector<uint8_t>> done;
    auto found = done.find(p.id);
    if (found != done.end())
        return found->second;
    const int w = p.size, h = p.rows();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    paint(cr, p.id);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t pixel;
            std::memcpy(&pixel, data + static_cast<size_t>(y) * stride + x * 4, 4);
            const unsigned a = pixel >> 24;
            uint8_t *o = &out[(static_cast<size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c)
            {
                const unsigned v = (pixel >> (8 * c)) & 0xFF; // blue, green, red
                o[c] = static_cast<uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
            }
            o[3] = static_cast<uint8_t>(a);
        }
    cairo_surface_destroy(surface);
    return done.emplace(p.id, std::move(out)).first->second;
}

uint8_t painted(const picture &p, int x, int y, int c)
{
    return painted_pixels(p)[(static_cast<size_t>(p.rows() - 1 - y) * p.size + x) * 4 + c];
}

// The hit mask: each pixel of the 160 x 160 frame in the upper-left corner takes the id of the
// button whose shape contains its centre, every other pixel 0 (no antialiasing).
uint8_t hit_mask(const picture &p, int x, int y, int)
{
    const int top = p.rows() - 1 - y;
    if (x >= nav::kFrame || top >= nav::kFrame)
        return 0;
    return static_cast<uint8_t>(nav::button_at(x + 0.5, top + 0.5));
}

bool draw(const picture &p, ORVA::bmp_io &bitmap)
{
    bool made = false;
    if (p.bits == 8)
    {
        ORVA::RGBQUAD grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = ORVA::RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
        made = bitmap.create_index(p.size, p.rows(), grey, 256);
    }
    else if (p.bits == 24)
    {
        made = bitmap.create_rgb(p.size, p.rows());
    }
    else
    {
        made = bitmap.create_rgba(p.size, p.rows());
    }
    if (!made)
        return false;
    const int bytes = p.bits / 8;
    const int stride = bitmap.scanline_bytes();
    for (int y = 0; y < p.rows(); ++y)
    {
        unsigned char *row = bitmap.bits() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < p.size; ++x)
            for (int c = 0; c < bytes; ++c)
                row[x * bytes + c] = p.draw(p, x, y, c);
    }
    return true;
}

ORVA::pathname path_of(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

bool write(const picture &p, const std::string &folder)
{
    if (p.type == kind::texture_png)
        return write_png(p, folder + "/texture_" + std::to_string(p.id) + ".png");
    ORVA::bmp_io bitmap;
    if (!draw(p, bitmap))
        return false;
    if (p.type == kind::texture_jpeg)
        return bitmap.save_jpeg(path_of(folder + "/texture_" + std::to_string(p.id) + ".jpg"), 90);
    ORVA::xbuffer packed;
    return bitmap.buffer().deflate(packed, 9) && packed.save(path_of(folder + "/gz_" + std::to_string(p.id) + ".bmp.gz"));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_pictures <folder>\n");
        return 2;
    }
    for (const picture &p : kPictures)
    {
        if (!write(p, argv[1]))
        {
            std::fprintf(stderr, "make_pictures: cannot write picture %d into %s\n", p.id, argv[1]);
            return 1;
        }
    }
    return 0;
}
