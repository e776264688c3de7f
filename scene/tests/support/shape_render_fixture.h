// A shape test's view of one flat tile from 20 km straight above its centre, north up, 100 m a
// pixel at 160 x 120: drawing the view's shape lists on the tile into an image, the window pixel of
// a position, and the box of the pixels of one colour.
#pragma once

#include "gl_test_kit.h"
#include "recording_view.h"
#include "shape_tiles.h"

#include <orva/geometry/earth_frame.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace scene_test
{
using ORVA::latlon;
using ORVA::latlon_range;
using ORVA::point_3;
using ORVA::vector_3;
namespace detail = ORVA::detail;

constexpr int W = 160, H = 120;
// A tile of 0.002 rad (about 12.7 km) a side; 100 m a pixel.
const latlon_range kTile{0.3, 0.5, 0.302, 0.502};
constexpr double kMetresPerPixel = 100;
const rgba kClear{20, 40, 60, 255};

// Clears the frame (colour, depth and stencil) and sets an orthographic view of W x H pixels at
// 100 m a pixel from 20 km straight above the point whose up and north directions are given,
// vertices relative to that point.
inline void look_down(const vector_3<double> &up, const vector_3<double> &north, rgba clear)
{
    glViewport(0, 0, W, H);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, 1);
    glClearDepth(1);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-W / 2.0 * kMetresPerPixel, W / 2.0 * kMetresPerPixel, -H / 2.0 * kMetresPerPixel,
            H / 2.0 * kMetresPerPixel, 1000, 40000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(up.x * 20000, up.y * 20000, up.z * 20000, 0, 0, 0, north.x, north.y, north.z);
}

class shape_render_fixture : public shape_view_fixture
{
protected:
    void SetUp() override
    {
        shape_view_fixture::SetUp();
        tile = make_tile(12, kTile);
        tile.surface->mode = 2;
        centre = detail::sphere_point(kTile.center(), 0);
        const latlon c = kTile.center();
        up = {std::cos(c.latitude) * std::cos(c.longitude), std::cos(c.latitude) * std::sin(c.longitude),
              std::sin(c.latitude)};
        east = {-std::sin(c.longitude), std::cos(c.longitude), 0};
        north = {-std::sin(c.latitude) * std::cos(c.longitude), -std::sin(c.latitude) * std::sin(c.longitude),
                 std::cos(c.latitude)};
        dc->origin = centre;
    }

    // The window pixel (x right, y up) of a position.
    std::pair<int, int> pixel(const latlon &p) const
    {
        const point_3<double> g = detail::sphere_point(p, 0);
        const double d[3] = {g.x - centre.x, g.y - centre.y, g.z - centre.z};
        const double e = d[0] * east.x + d[1] * east.y + d[2] * east.z;
        const double n = d[0] * north.x + d[1] * north.y + d[2] * north.z;
        return {int(std::floor(W / 2.0 + e / kMetresPerPixel)),
                int(std::floor(H / 2.0 + n / kMetresPerPixel))};
    }

    // Clears and sets a view from 20 km straight above the tile centre, north up.
    void begin_frame()
    {
        look_down(up, north, kClear);
        // The context's render state cache starts from what GL holds now.
        dc = std::make_unique<detail::draw_context>(&view->resources, centre, false);
        dc->pass = pass;
        dc->dpi = dpi;
    }

    // Draws the view's lists 0 (uncached), 8 (cached) and 2 (icons, after the rest) on the tile in
    // the translucent phase.
    image draw()
    {
        begin_frame();
        detail::time_budget budget{0, 0, 0};
        detail::build_tile_overlays(tile, 0, view->shape_lists[8], 0, *dc, budget);
        detail::draw_tile_entries(tile, 0, *dc, budget);
        detail::draw_tile_shapes(tile, 0, view->shape_lists[0], *dc, budget);
        detail::draw_tile_shapes(tile, 0, view->shape_lists[2], *dc, budget);
        return read_framebuffer(W, H);
    }

    std::string save(const image &img, const char *suffix = "") const { return save_test_image(img, suffix); }

    detail::draped_tile tile;
    // The target's resolution in the frames drawn.
    int32_t dpi = 96;
    // The draw phase of the frames drawn: 2 translucent, 0 single.
    int32_t pass = 2;
    point_3<double> centre{0, 0, 0};
    vector_3<double> up{0, 0, 0}, east{0, 0, 0}, north{0, 0, 0};
};

struct pixel_box
{
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The box around the pixels within d of c, and their number.
inline pixel_box box_of(const image &img, rgba c, int d, int x_from = 0, int x_to = W)
{
    pixel_box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = x_from; x < x_to; ++x)
            if (img.near(x, y, c, d))
            {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}
} // namespace scene_test
