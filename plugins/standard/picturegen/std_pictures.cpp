// Draws the standard plug-in's pictures at build time on Cairo: the toolbar strip (bitmap 100,
// three 16 x 15 images at 32 bits, RGB 192, 192, 192 where transparent: a blank, the effect
// settings' sparkle and the route search's path) and the route's start and goal flags (48 x 48 PNG
// with alpha, yellow with "S" and "G").
//
// Usage: std_pictures <output folder>
#include <orva/bmp_io.h>
#include <orva/string_type.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kIconW = 16;
constexpr int kIconH = 15;
constexpr int kIcons = 3;

void std_pictures_sparkle(cairo_t *cr, double x0)
{
    cairo_set_source_rgb(cr, 0.95, 0.65, 0.05);
    cairo_move_to(cr, x0 + 8, 1);
    cairo_line_to(cr, x0 + 10, 6);
    cairo_line_to(cr, x0 + 15, 7.5);
    cairo_line_to(cr, x0 + 10, 9);
    cairo_line_to(cr, x0 + 8, 14);
    cairo_line_to(cr, x0 + 6, 9);
    cairo_line_to(cr, x0 + 1, 7.5);
    cairo_line_to(cr, x0 + 6, 6);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.3, 0.0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void std_pictures_route(cairo_t *cr, double x0)
{
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.85);
    cairo_move_to(cr, x0 + 2, 13);
    cairo_curve_to(cr, x0 + 6, 4, x0 + 10, 14, x0 + 14, 3);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_arc(cr, x0 + 14, 3, 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

bool std_pictures_strip(const std::string &path)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIcons * kIconW, kIconH);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    std_pictures_sparkle(cr, 1 * kIconW);
    std_pictures_route(cr, 2 * kIconW);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    ORVA::bmp_io bmp;
    bool ok = bmp.create_rgba(kIcons * kIconW, kIconH);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; ok && y < kIconH; ++y)
        for (int x = 0; x < kIcons * kIconW; ++x)
        {
            const unsigned char *s = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            unsigned char *d = bmp.bits() + static_cast<size_t>(kIconH - 1 - y) * bmp.scanline_bytes() +
                               static_cast<size_t>(x) * 4;
            // Without antialiasing a pixel is either painted or not: unpainted ones take the mask.
            if (s[3] == 0)
            {
                d[0] = d[1] = d[2] = 192;
                d[3] = 0;
            }
            else
            {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
    cairo_surface_destroy(surface);
    return ok && bmp.save(ORVA::CStringW(path.c_str()).GetString());
}

bool std_pictures_flag(const std::string &path, const char *letter)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t *cr = cairo_create(surface);
    // The pole, then the yellow cloth with its letter.
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_rectangle(cr, 6, 4, 3, 42);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.0);
    cairo_rectangle(cr, 9, 4, 33, 24);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.35, 0.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter, &extents);
    cairo_move_to(cr, 25.5 - extents.width / 2 - extents.x_bearing,
                  16 - extents.height / 2 - extents.y_bearing);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, letter);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        std::fputs("usage: std_pictures <output folder>\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    if (!std_pictures_strip(folder + "/toolbar_100.bmp") ||
        !std_pictures_flag(folder + "/flag_162.png", "S") ||
        !std_pictures_flag(folder + "/flag_163.png", "G"))
    {
        std::fputs("std_pictures: a picture could not be written\n", stderr);
        return 1;
    }
    return 0;
}
