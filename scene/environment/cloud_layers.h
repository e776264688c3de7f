// The individual clouds of the cloud field: each 5 x 5 degree cell near the eye carries four layers
// (Cirrus, Cirrocumulus, Cirrostatus, Altocumulus) of cloud records placed at random in the cell,
// each a quadrilateral at a random altitude drawn with one tile of the cloud sprite atlas. Every
// frame a visible cell's layers bring their records to the count the weather asks for (new ones
// generated, surplus ones fading out during a weather change) and append one textured square per
// record to the frame's cloud buffer.
//
// Random numbers come from the process-wide generator of platform::crt_rand, which nothing here
// seeds. Everything runs on the view's window thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/camera.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/texture.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class night_sky;
class glweather_effect_impl;

namespace detail
{
class draw_context;

// The weather values the clouds read, by their place in the weather effect's current state.
inline constexpr int kWeatherCloudFactor = 7;
// The cloud amount of layer index i is value kWeatherCloudAmounts + i.
inline constexpr int kWeatherCloudAmounts = 8;
inline constexpr int kWeatherCloudLight = 18;
inline constexpr int kWeatherBlendStep = 21;

// The corners of atlas tile t (0..15) in vertex order: (u, v), (u, v + 0.25), (u + 0.25, v + 0.25),
// (u + 0.25, v), with (u, v) the tile's lower corner. A tile outside 0..15 is taken modulo 16.
void cloud_tile_uv(int tile, double (&uv)[4][2]) noexcept;

// What one draw of the cloud field hands its passes: the camera copy with the near and far planes
// of the running pass, the draw context, the view's night sky and weather effect (either may be
// null), the cloud alpha w, the distance threshold T (squared metres), the three textures (sprite
// atlas, west and east cover; null when they could not be loaded) and the three buffers.
struct cloud_draw_batch
{
    cloud_draw_batch() = default;
    cloud_draw_batch(const cloud_draw_batch &) = delete;
    cloud_draw_batch &operator=(const cloud_draw_batch &) = delete;

    camera_state camera;
    draw_context *context = nullptr;
    night_sky *sky = nullptr;
    glweather_effect_impl *weather = nullptr;
    double w = 0;
    double T = 0;
    intrusive_ptr<gl_texture> textures[3];
    static_primitive_buffer_vntc4d clouds;
    static_primitive_buffer_vntd west_cover;
    static_primitive_buffer_vntd east_cover;
};
} // namespace detail

class cloud_base
{
public:
    struct cloud_record
    {
        double altitude;
        // C0 .. C3, then the centre (radians).
        latlon corners[4];
        latlon centre;
        int tile;
        double opacity;
    };

    // Layer indices: 0 Cirrus, 1 Cirrocumulus, 2 Cirrostatus, 3 Altocumulus.
    explicit cloud_base(int index) noexcept : layer_index(index) {}
    cloud_base(const cloud_base &) = delete;
    cloud_base &operator=(const cloud_base &) = delete;
    virtual ~cloud_base();

    // Brings the records to the wanted count for n clouds per cell (n times the weather's amount of
    // this kind); new records are random clouds in the cell range, surplus ones fade out while the
    // weather changes and are dropped at the first update without a change.
    virtual void generate(detail::cloud_draw_batch &batch, const latlon_range &cell, int64_t n) = 0;
    // Appends the squares of all records, fading ones included, to the batch's cloud buffer.
    virtual void build_quads(detail::cloud_draw_batch &batch) = 0;
    // Empties the list and sets the generated count to 0.
    virtual void clear() = 0;

    int layer_index;
    uint64_t generated_count = 0;
    std::vector<cloud_record> records;
};

// The two families of layers: the high clouds (squares of two size terms, white) and the
// mid-level clouds (irregular quadrilaterals of four size terms, light grey). The altitude range
// and the size factors of a kind are those of its layer index; the kinds choose their atlas tiles.
template <bool Irregular> class cloud_layer_base : public cloud_base
{
public:
    using cloud_base::cloud_base;
    void generate(detail::cloud_draw_batch &batch, const latlon_range &cell, int64_t n) override;
    void build_quads(detail::cloud_draw_batch &batch) override;
    void clear() override;

    virtual void altitude_range(double &low, double &high) const;
    virtual void size_range(double &s1, double &s2) const;
    virtual int pick_tile() = 0;
};
using cloud_upper_base = cloud_layer_base<false>;
using cloud_middle_base = cloud_layer_base<true>;
extern template class cloud_layer_base<false>;
extern template class cloud_layer_base<true>;

// 5000 - 13000 m, size factors 0.05 and 0.05.
class cloud_Cirrus : public cloud_upper_base
{
public:
    cloud_Cirrus() noexcept : cloud_upper_base(0) {}
    // Tile 3 when rand() mod 100 is at most 50, else tile 0.
    int pick_tile() override;
};

// 5000 - 13000 m, size factors 0.05 and 0.05, tile 1.
class cloud_Cirrocumulus : public cloud_upper_base
{
public:
    cloud_Cirrocumulus() noexcept : cloud_upper_base(1) {}
    int pick_tile() override;
};

// 5000 - 13000 m, size factors 0.1 and 0.1, tile 2.
class cloud_Cirrostatus : public cloud_upper_base
{
public:
    cloud_Cirrostatus() noexcept : cloud_upper_base(2) {}
    int pick_tile() override;
};

// 5000 - 7000 m, size factors 0.05 and 0.05, tile 12.
class cloud_Altocumulus : public cloud_middle_base
{
public:
    cloud_Altocumulus() noexcept : cloud_middle_base(3) {}
    int pick_tile() override;
};
} // namespace ORVA
