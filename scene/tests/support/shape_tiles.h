// Synthetic terrain tiles for the shape tests, and readers of what a shape wrote into a line
// buffer: its groups and its vertices turned back into positions on the globe.
#pragma once

#include "dem_tile_writer.h"
#include "shapes/draping_passes.h"

#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace scene_test
{
// An elevation tile of level `level` with n x n samples (a margin of one on each side) over the
// range, heights h(i, j).
inline ORVA::intrusive_ptr<ORVA::dem_data> make_dem(int n, const ORVA::latlon_range &r,
                                                    const std::function<double(int, int)> &h, uint32_t level = 0)
{
    dem_test::dem_layout s;
    s.width = s.height = uint16_t(n);
    s.south = r.south;
    s.north = r.north;
    s.west = r.west;
    s.east = r.east;
    s.raw = [&h, &s](int i, int j) {
        const double v = h(i, j);
        return v == ORVA::dem_no_data ? 0u : uint32_t(s.base + std::lround(v * s.steps));
    };
    ORVA::intrusive_ptr<ORVA::dem_data> d(new ORVA::dem_data(ORVA::datum_id(level, 0, 0), nullptr, nullptr));
    EXPECT_TRUE(d->load(dem_test::write_dem(s)));
    return d;
}

// The elevation surface of a DEM tile, in surface mode 3 (meshed with heights), height factor 1.
inline ORVA::intrusive_ptr<ORVA::surface_elevation> make_surface(const ORVA::intrusive_ptr<ORVA::dem_data> &dem)
{
    ORVA::intrusive_ptr<ORVA::surface_elevation> s(new ORVA::surface_elevation);
    s->dem = dem;
    s->dem_unscaled = dem;
    s->mode = 3;
    return s;
}

// A tile over the range with heights h (flat at 0 by default).
inline ORVA::detail::draped_tile make_tile(uint32_t level, const ORVA::latlon_range &r,
                                           const std::function<double(int, int)> &h = {}, int n = 19)
{
    ORVA::detail::draped_tile t;
    t.surface = make_surface(make_dem(n, r, h ? h : [](int, int) { return 0.0; }, level));
    return t;
}

struct group
{
    uint32_t mode;
    uint64_t tag;
    std::vector<uint32_t> indices;
};

// The groups of a buffer's index store.
inline std::vector<group> groups_of(const ORVA::detail::base_primitive_buffer_impl &b)
{
    std::vector<group> out;
    const auto *w = reinterpret_cast<const uint32_t *>(b.index_store.data());
    const size_t n = b.index_store.size() / 4;
    for (size_t i = 0; i + 4 <= n;)
    {
        group g;
        g.mode = w[i];
        const uint32_t count = w[i + 1];
        std::memcpy(&g.tag, w + i + 2, 8);
        g.indices.assign(w + i + 4, w + i + 4 + count);
        out.push_back(std::move(g));
        i += 4 + count;
    }
    return out;
}

// Vertex k of a float buffer (of records of `stride` bytes) as a position with altitude.
inline ORVA::latlonalt vertex_at(const ORVA::detail::base_primitive_buffer_impl &b, uint32_t k, size_t stride)
{
    float p[3];
    std::memcpy(p, b.vertex_store.data() + k * stride, sizeof p);
    ORVA::latlonalt out;
    ORVA::g2bl({b.origin.x + p[0], b.origin.y + p[1], b.origin.z + p[2]}, out);
    return out;
}
} // namespace scene_test
