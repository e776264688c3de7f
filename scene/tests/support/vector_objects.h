// Vector tiles written in the kernel's record layout for the renderer tests: object records, point
// lists, building footprints and a layer of four styles.
#pragma once

#include "../terrain_fixture.h"

#include <orva/geodata/layer.h>
#include <orva/geodata/vector_data.h>
#include <orva/scene/layer_style.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace scene_test
{
using namespace ORVA;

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

template <class T> inline void append(std::string &s, T v)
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

inline intrusive_ptr<vector_data> write_tile(const latlon_range &tile, const std::vector<object_spec> &objects,
                                             const datum_id &id = datum_id(terrain_test::kLevel, terrain_test::kX,
                                                                           terrain_test::kY))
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
    intrusive_ptr<vector_data> data(new vector_data(id, nullptr, nullptr));
    EXPECT_TRUE(data->load(buffer));
    return data;
}

// Styles: row 1 lines and areas of both variants (line type 0, filled), row 2 the same without a
// fill and with line type 5 (no line), row 3 of no variant, row 4 visible from 1000 to 2000.
inline intrusive_ptr<gllayer_impl> make_layer()
{
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(layer_impl::row_count);
    auto entry = [](uint32_t no, uint32_t flags, int32_t line_style, int32_t fill_kind, int32_t min, int32_t max)
    {
        layer_entry e;
        e.no = no;
        e.line_style = {line_style, 1, {255, 255, 0, 255}};
        e.fill_style = {fill_kind, 0, {0, 0, 255, 128}};
        e.scale_min = min;
        e.scale_max = max;
        e.flags = flags;
        return e;
    };
    constexpr uint32_t both = layer_entry::visible | layer_entry::building;
    EXPECT_TRUE(layer->set_layer_data(
        {entry(1, both, 0, 0, 0, 0), entry(2, both, 5, 1, 0, 0), entry(3, 0, 0, 0, 0, 0), entry(4, 1, 0, 0, 1000, 2000)}));
    return intrusive_ptr<gllayer_impl>(new gllayer_impl(layer), true);
}
} // namespace scene_test
