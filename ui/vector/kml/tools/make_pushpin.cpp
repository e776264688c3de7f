// Draws the default KML icon, a yellow pushpin on 64 x 64 transparent pixels whose needle ends at
// x 25, y 62 from the top left (the hot spot 0.390625, 0.03125 measured from the bottom left),
// and writes it as PNG to the path given.
#include <cairo.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_pushpin <output.png>\n");
        return 2;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t *cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // The needle, from the tip up to the head, slanted to the right.
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 25, 62);
    cairo_line_to(cr, 36, 30);
    cairo_stroke(cr);

    // The head: a yellow ball with a darker rim and a highlight.
    cairo_pattern_t *ball = cairo_pattern_create_radial(36, 15, 2, 40, 20, 17);
    cairo_pattern_add_color_stop_rgb(ball, 0, 1.0, 1.0, 0.75);
    cairo_pattern_add_color_stop_rgb(ball, 0.45, 1.0, 0.86, 0.1);
    cairo_pattern_add_color_stop_rgb(ball, 1, 0.8, 0.6, 0.0);
    cairo_arc(cr, 40, 20, 15, 0, 2 * 3.141592653589793);
    cairo_set_source(cr, ball);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(ball);
    cairo_set_source_rgb(cr, 0.55, 0.4, 0.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
