// Writes the blank tile of the web-map sources: a 256 x 256 RGB PNG, light grey, with the words
// NO DATA in a 5 x 7 pixel font drawn four times its size in the middle. Run at build time; the
// picture becomes the kernel's resource "PNG" 4.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kSide = 256;
constexpr int kScale = 4;
constexpr unsigned char kBackground = 0xD3;
constexpr unsigned char kInk = 0x80;

struct glyph
{
    char letter;
    const char *rows[7];
};

constexpr glyph kFont[] = {
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'D', {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

const glyph &glyph_of(char c)
{
    for (const glyph &g : kFont)
        if (g.letter == c)
            return g;
    return kFont[sizeof kFont / sizeof kFont[0] - 1];
}

// libpng reports a failure by a long jump back here: nothing this function changes after the
// setjmp is read once it has come back, so no local is left indeterminate.
bool write_png(std::FILE *out, const unsigned char *pixels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, pixels + size_t(y) * kSide * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> pixels(size_t{kSide} * kSide * 3, kBackground);
    const char *text = "NO DATA";
    const int cells = static_cast<int>(std::strlen(text)) * 6 - 1;
    const int left = (kSide - cells * kScale) / 2, top = (kSide - 7 * kScale) / 2;
    for (int k = 0; text[k] != 0; ++k)
    {
        const glyph &g = glyph_of(text[k]);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (g.rows[r][c] == 'X')
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                        {
                            const int x = left + (k * 6 + c) * kScale + dx, y = top + r * kScale + dy;
                            std::memset(&pixels[(size_t(y) * kSide + x) * 3], kInk, 3);
                        }
    }

    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr)
    {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = write_png(out, pixels.data());
    if (std::fclose(out) != 0 || !written)
    {
        std::remove(argv[1]);
        std::fprintf(stderr, "%s: cannot write the PNG\n", argv[1]);
        return 1;
    }
    return 0;
}
