// The bytes of land-use, vector and image tiles as the kernel reads them, written by test code
// field by field: land-use grids, vector object records and point lists, and images of grey cells.
#pragma once

#include <orva/geodata/landuse_data.h>
#include <orva/geodata/vector_data.h>
#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/xbuffer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tile_writers
{
using namespace ORVA;

// A land-use grid of rows x columns cells over the range; the code of cell (row, column) is
// code(row, column).
inline xbuffer landuse_bytes(const latlon_range &r, int rows, int columns, int32_t scheme,
                             const std::function<unsigned char(int, int)> &code)
{
    xbuffer bytes(landuse_header::size + size_t(rows) * columns, 1);
    char *b = bytes.data();
    std::memset(b, 0, bytes.size());
    const uint32_t signature = landuse_header::signature_value;
    const uint16_t h = uint16_t(rows), w = uint16_t(columns);
    std::memcpy(b + 0, &signature, 4);
    std::memcpy(b + 4, &h, 2);
    std::memcpy(b + 6, &w, 2);
    std::memcpy(b + 8, &scheme, 4);
    const double bounds[4] = {r.south, r.north, r.west, r.east};
    std::memcpy(b + 16, bounds, sizeof bounds);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            b[landuse_header::size + size_t(row) * columns + c] = char(code(row, c));
    return bytes;
}

// One object record: header fields and the data bytes after the 112-byte header.
struct object_spec
{
    uint16_t type = 1;
    uint16_t kind = 0;
    uint32_t flags = 0;
    latlon_range bounds{0, 0, 0, 0};
    vobj_id id{0, 0, 1, 1};
    shape_line_style line{0, 1, {0, 0, 0, 0}};
    shape_fill_style fill{0, 0, {0, 0, 0, 0}};
    std::string data;
};

template <class T> void append(std::string &s, T v)
{
    s.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// A point list: count, latitude/longitude pairs and, when given, one flag byte per point padded
// to 4.
inline std::string points(const std::vector<latlon> &p, const std::vector<uint8_t> &flags = {})
{
    std::string s;
    append<uint32_t>(s, uint32_t(p.size()));
    for (const latlon &q : p)
    {
        append(s, q.latitude);
        append(s, q.longitude);
    }
    for (uint8_t f : flags)
        append(s, f);
    while (s.size() % 4 != 0)
        s.push_back(0);
    return s;
}

inline latlon_range bounds_of(const std::vector<latlon> &p)
{
    latlon_range r(p[0].latitude, p[0].longitude, p[0].latitude, p[0].longitude);
    for (const latlon &q : p)
    {
        r.south = std::min(r.south, q.latitude), r.north = std::max(r.north, q.latitude);
        r.west = std::min(r.west, q.longitude), r.east = std::max(r.east, q.longitude);
    }
    return r;
}

// A building footprint: height in metres and floor count, then the ring.
inline object_spec footprint(uint16_t height, uint16_t floors, const std::vector<latlon> &ring)
{
    object_spec o;
    o.type = 4;
    append(o.data, height);
    append(o.data, floors);
    o.data += points(ring);
    o.bounds = bounds_of(ring);
    return o;
}

// A polyline object through the points.
inline object_spec polyline(const std::vector<latlon> &line, const vobj_id &id = vobj_id{0, 0, 1, 1})
{
    object_spec o;
    o.type = 1;
    o.id = id;
    o.data = points(line);
    o.bounds = bounds_of(line);
    return o;
}

// The file header over the tile's range, then the records.
inline xbuffer vector_bytes(const latlon_range &tile, const std::vector<object_spec> &objects)
{
    std::string bytes;
    append<uint32_t>(bytes, vector_file_header::magic_value);
    append(bytes, tile.south);
    append(bytes, tile.north);
    append(bytes, tile.west);
    append(bytes, tile.east);
    append<uint32_t>(bytes, uint32_t(vobj_header::header_size));
    for (const object_spec &o : objects)
    {
        std::string h(vobj_header::header_size, '\0');
        auto put = [&](size_t at, const auto &v) { std::memcpy(h.data() + at, &v, sizeof v); };
        put(0, uint32_t(vobj_header::header_size + o.data.size()));
        put(4, o.type);
        put(6, o.kind);
        put(8, o.flags);
        put(12, uint32_t(vobj_header::header_size));
        put(16, o.bounds);
        put(48, o.id);
        put(88, o.line);
        put(100, o.fill);
        bytes += h + o.data;
    }
    xbuffer buffer(bytes.size(), 1);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

// A 24-bit bitmap of side x side pixels in n x n grey cells; cell (column, row from the top) has
// the grey value grey(column, row).
inline xbuffer cell_image_bytes(int side, int n, const std::function<uint8_t(int, int)> &grey)
{
    image_buffer image;
    if (!image.create24(size2i{side, side}))
        return xbuffer();
    const int cell = side / n;
    for (int row = 0; row < side; ++row)
    {
        // Bitmap rows run from the bottom.
        unsigned char *line = image.pixels() + size_t(side - 1 - row) * image.scanline_bytes();
        for (int x = 0; x < side; ++x)
            std::memset(line + 3 * x, grey(x / cell, row / cell), 3);
    }
    return image.buffer();
}
} // namespace tile_writers
