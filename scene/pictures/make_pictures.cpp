// Writes the library's own pictures into a folder at build time: "TEXTURE" resources as JPEG
// files and "GZ" resources as gzip-compressed BMP files. They are procedural placeholders
// (gradients and soft noise) of the sizes and depths the effects expect; an effect that needs a
// picture of its own replaces its row of the table with a pattern that draws it.
//
// make_pictures <folder>: writes texture_<id>.jpg and gz_<id>.bmp.gz for every row.
#include <orva/bmp_io.h>
#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
enum class kind
{
    texture_jpeg,
    gz_bmp,
};

struct picture;
// The value of channel c (0 blue, 1 green, 2 red, 3 alpha; an 8-bit picture has channel 0 only)
// of pixel (x, y), rows counted from the bottom.
using pattern = uint8_t (*)(const picture &p, int x, int y, int c);
uint8_t placeholder(const picture &p, int x, int y, int c);
uint8_t track_bed(const picture &p, int x, int y, int c);
uint8_t track_wall(const picture &p, int x, int y, int c);
uint8_t track_end(const picture &p, int x, int y, int c);

struct picture
{
    kind type;
    int id;
    int size;
    int bits; // 8, 24 or 32
    pattern draw = placeholder;
};

const picture kPictures[] = {
    {kind::texture_jpeg, 100, 256, 24}, {kind::texture_jpeg, 102, 256, 24},
    // The transport animation's track: bed, side wall and lining, end face.
    {kind::texture_jpeg, 103, 256, 24, track_bed},
    {kind::texture_jpeg, 104, 256, 24, track_wall},
    {kind::texture_jpeg, 105, 64, 24, track_end},
    {kind::texture_jpeg, 106, 256, 24},
    {kind::texture_jpeg, 107, 256, 24}, {kind::gz_bmp, 100, 256, 32},       {kind::gz_bmp, 101, 256, 8},
    {kind::gz_bmp, 102, 256, 32},       {kind::gz_bmp, 103, 256, 32},       {kind::gz_bmp, 104, 256, 32},
    {kind::gz_bmp, 105, 64, 8},         {kind::gz_bmp, 106, 128, 32},       {kind::gz_bmp, 107, 128, 32},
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

uint8_t clamp_level(double value)
{
    const int level = static_cast<int>(value * 255.0 + 0.5);
    return static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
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
        return clamp_level(0.78 + 0.04 * grain);
    return clamp_level(value * (sleeper ? (c == 2 ? 1.15 : c == 1 ? 1.0 : 0.85) : tint[c]));
}

// Concrete: light grey with a fine grain and the joints of cast panels.
uint8_t track_wall(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    const double grain = soft_noise(u * 40, v * 40, 21) * 0.6 + soft_noise(u * 6, v * 6, 22) * 0.4;
    const bool joint = std::fmod(u * 4, 1.0) < 0.012 || std::fmod(v * 2, 1.0) < 0.012;
    const double value = (joint ? 0.45 : 0.66) + 0.1 * grain;
    return clamp_level(value * (c == 0 ? 1.02 : 1.0));
}

// The end face: dark concrete.
uint8_t track_end(const picture &p, int x, int y, int c)
{
    const double u = static_cast<double>(x) / p.size;
    const double v = static_cast<double>(y) / p.size;
    return clamp_level(0.3 + 0.12 * soft_noise(u * 10, v * 10, 31) + (c == 2 ? 0.01 : 0));
}

bool draw(const picture &p, ORVA::bmp_io &bitmap)
{
    bool made = false;
    if (p.bits == 8)
    {
        ORVA::RGBQUAD grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = ORVA::RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
        made = bitmap.create_index(p.size, p.size, grey, 256);
    }
    else if (p.bits == 24)
    {
        made = bitmap.create_rgb(p.size, p.size);
    }
    else
    {
        made = bitmap.create_rgba(p.size, p.size);
    }
    if (!made)
        return false;
    const int bytes = p.bits / 8;
    const int stride = bitmap.scanline_bytes();
    for (int y = 0; y < p.size; ++y)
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
