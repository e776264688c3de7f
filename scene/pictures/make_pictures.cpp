// Writes the library's own pictures into a folder at build time: "TEXTURE" resources as JPEG
// files (PNG with alpha where a picture needs soft edges) and "GZ" resources as gzip-compressed
// BMP files. Rows without a pattern of their own are procedural placeholders (gradients and soft
// noise) of the sizes and depths the effects expect; the sky's pictures are drawn here: the star
// sprite, the Moon, the cloud puffs and the far cloud cover.
//
// make_pictures <folder>: writes texture_<id>.jpg or .png and gz_<id>.bmp.gz for every row.
#include <orva/bmp_io.h>
#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
    {kind::gz_bmp, 100, 256, 32},       {kind::gz_bmp, 101, 256, 8},
    {kind::gz_bmp, 102, 256, 32},       {kind::gz_bmp, 103, 256, 32},       {kind::gz_bmp, 104, 256, 32},
    {kind::gz_bmp, 105, 64, 8, star_sprite}, {kind::gz_bmp, 106, 128, 32},       {kind::gz_bmp, 107, 128, 32},
    {kind::gz_bmp, 108, 128, 32},       {kind::gz_bmp, 109, 128, 32},       {kind::gz_bmp, 110, 128, 32},
    {kind::gz_bmp, 111, 128, 32},       {kind::gz_bmp, 112, 128, 32},       {kind::gz_bmp, 113, 128, 32},
    {kind::gz_bmp, 114, 128, 32},       {kind::gz_bmp, 115, 128, 32},       {kind::gz_bmp, 116, 128, 32},
    {kind::gz_bmp, 117, 128, 32},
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

// Grey ballast, dark sleepers across the picture and two light rails along it.
uint8_t track_bed(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    const double grain = soft_noise(u * 48, v * 48, 11) * 0.5 + soft_noise(u * 12, v * 12, 12) * 0.5;
    double value = 0.42 + 0.18 * grain;
    const double tint[3] = {0.96, 1.0, 1.03}; // blue, green, red: a warm grey
    const bool sleeper = std::fmod(v * 8, 1.0) < 0.35 && u > 0.18 && u < 0.82;
    const bool rail = std::fabs(u - 0.33) < 0.015 || std::fabs(u - 0.67) < 0.015;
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
