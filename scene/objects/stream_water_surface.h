// The implementation behind gls_stream_water_surface, and the profile geometry it is built of:
// matching two bed profiles by relative arc length, the wet edges of a profile at a water level and
// the 2-D segment crossing they use.
#pragma once

#include <orva/scene/gls_stream_water_surface.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/view_geometry.h>

#include <memory>
#include <vector>

namespace ORVA
{
namespace detail
{
using profile_2f = std::vector<point_2<float>>;

// One record of the merged parameters of two profiles: the relative arc length and the vertex of
// profile A and of profile B at it (-1 where the profile has no vertex there).
struct section_parameter
{
    double t;
    int64_t a;
    int64_t b;
};

// The sum of the segment lengths, each rounded to single precision, accumulated in single
// precision; 0 below two points.
float polyline_length(const profile_2f &profile) noexcept;
// The parameter records of one profile (side 0 fills the A index, side 1 the B index): 0 for the
// first vertex, the relative arc length of every further one, exactly 1 for the last; only the
// first when the length is 0, none for an empty profile.
std::vector<section_parameter> polyline_parameters(const profile_2f &profile, int side);
// Vertex m, or the point at distance d along the segment from m to m + 1 (clamped to it).
point_2<float> point_along_segment(const profile_2f &profile, size_t m, double d);
// Both profiles' records merged by t, one record per t, walked into one point per record: the
// points on A for side 0, on B for side 1. Empty when either profile is.
profile_2f match_sections(const profile_2f &a, const profile_2f &b, int side);
// The crossing of segments P1 P2 and Q1 Q2; false when they do not cross (a start point on the
// other line counts, an end point does not; parallel lines never cross).
bool segment_intersection_2f(const point_2<float> &p1, const point_2<float> &p2, const point_2<float> &q1,
                             const point_2<float> &q2, point_2<float> &crossing);
// The distances along the profile of its left and right water edges at the level.
void wet_edges(const profile_2f &profile, float level, float &left, float &right);
// Each of r, g, b: 0 at or below 0, 255 at or above 1, else value x 255 + 0.5 truncated.
uint32_t pack_rgb(const color_4<float> &c) noexcept;
// The distance from the point to the segment A B.
double distance_point_segment(const point_3<double> &p, const point_3<double> &a, const point_3<double> &b) noexcept;
} // namespace detail

// Drawn once per pane in the translucent phase: list byte 4 (3-D, render order 0, not cached).
class gls_stream_water_surface_impl : public glshape_impl
{
public:
    static constexpr uint8_t kListByte = 4;
    static constexpr double kScaleLimit = 50000;

    struct traverse
    {
        const void *ident = nullptr;
        detail::profile_2f profile;
        float box[4] = {0, 0, 0, 0}; // minimum s, minimum z, maximum s, maximum z
        float wet_left = 0;
        float wet_right = 0;
        float lowest_centre = 0;
        float level = 0;
        uint32_t colour = 0;
        detail::matrix3 frame = detail::matrix3::identity();
        point_3<double> reference{0, 0, 0};

        // Reference point + frame x (s, z, 0).
        point_3<double> place(double s, double z) const noexcept;
    };

    struct bed_strip
    {
        // The two traverses by index (traverses appended later may move them).
        size_t a = 0;
        size_t b = 0;
        static_primitive_buffer_vnf bed;
        point_3<double> box[8];
        point_3<double> top_a{0, 0, 0};
        point_3<double> top_b{0, 0, 0};
        point_3<double> origin{0, 0, 0};
    };

    gls_stream_water_surface_impl();
    ~gls_stream_water_surface_impl() override;

    void draw(detail::tile_overlay_context &c) override;

    // A traverse with its box, level, lowest centre and frame; false for an empty profile.
    bool add_traverse(const void *ident, const CTransverseMercator &projection, const point_2<double> &direction_point,
                      const detail::profile_2f &profile);
    // The strip of one pair; null when the matched profiles are empty or too long.
    std::unique_ptr<bed_strip> make_strip(size_t a, size_t b) const;
    void build();
    void update_levels();
    // The water quad of a strip at fade f into the buffer, relative to the centre.
    void append_water_quad(static_primitive_buffer_vc4ubf &water, const bed_strip &strip, double f,
                           const point_3<double> &centre) const;

    bool built = false;
    std::vector<std::unique_ptr<bed_strip>> strips;
    std::vector<traverse> traverses;
    gls_stream_water_surface::data_handler *handler = nullptr;
    color_4<float> bed_colour{0.5f, 0.5f, 0.5f, 1.0f};
    color_4<float> water_colour{0.0f, 0.0f, 1.0f, 1.0f};
    bool particular_colour = false;
    intrusive_ptr<detail::render_state> bed_state;
    intrusive_ptr<detail::render_state> water_state;
};
} // namespace ORVA
