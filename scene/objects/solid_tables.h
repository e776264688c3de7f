// The unit tables of the round solids (pipes and spheres), made once on first use on the view's
// thread, and the index groups of a sphere built from them.
#pragma once

#include <orva/scene/primitive_buffer.h>

#include <cstdint>

namespace ORVA::detail
{
// The unit sphere: 13 rings at latitudes k x (pi / 2) / 7, k = -6..6, of 16 points at longitudes
// j x pi / 8, ring by ring from the south.
struct unit_sphere_table
{
    float points[13 * 16][3];
};
const unit_sphere_table &unit_sphere();

// The unit tube: for j = 0..15 at angle j x pi / 8 the vertex (cos, sin, +0.5), then (cos, sin,
// -0.5), both with the normal (cos, sin, 0).
struct unit_tube_table
{
    float positions[32][3];
    float normals[32][3];
};
const unit_tube_table &unit_tube();

// The groups of a sphere whose 210 vertices start at first: the south pole, the north pole, then
// the table's rings. Twelve triangle strips between neighbouring rings (34 indices each) and two
// fans over the lowest ring (reversed) and the highest one (18 indices each).
void append_sphere_groups(base_primitive_buffer_impl &buffer, uint32_t first);
} // namespace ORVA::detail
