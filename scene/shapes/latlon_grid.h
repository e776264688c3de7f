// The latitude/longitude grid of the terrain tiles: each tile keeps the line geometry of its own
// range for the spacing it was built for, and draws it clipped at the horizon, with degree labels
// along the meridian and the parallel through the view's label anchor.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/primitives.h>

#include <cstdint>

namespace ORVA::detail
{
class draw_context;

// The grid fields of a terrain tile. The spacings start at -1, which no real spacing equals, so
// the first draw builds.
struct tile_grid
{
    int32_t lat_spacing = -1;
    int32_t lon_spacing = -1;
    // The tile range at the last build, radians.
    double west = 0, east = 0, south = 0, north = 0;
    // The first and last meridian and parallel drawn in the tile, degrees.
    double first_lon = 0, last_lon = 0, first_lat = 0, last_lat = 0;
    // Three floats and a colour word a vertex, one line strip a line.
    static_primitive_buffer_vc4ubf geometry;
};

// What the grid reads of the view: the line colours (red, green, blue, alpha bytes) and the
// render state of the lines.
struct grid_style
{
    const uint8_t *grid_color;
    const uint8_t *equator_color;
    render_state *state;
};

namespace latlon_grid
{
// Rebuilds the tile's lines for latitude spacing a and longitude spacing b (degrees).
void build(tile_grid &grid, const latlon_range &tile, const grid_style &style, int32_t a, int32_t b);
// Rebuilds when the spacing changed, draws the lines through the horizon clip and, with an anchor
// and not in pane 4, the tile's labels through the label primitive.
void draw(tile_grid &grid, const latlon_range &tile, int pane, draw_context &context, const grid_style &style,
          static_clip_plane &clip, static_text_primitive &label, const latlon *anchor, int32_t a, int32_t b);
} // namespace latlon_grid

// Formats into 32 characters; the count written, or -1 when the text was cut or the format refused
// (the buffer then holds what fitted, zero-filled after it).
int format_label(wchar_t (&buffer)[32], const wchar_t *format, ...);
} // namespace ORVA::detail
