// Model data for the renderer tests: a cube of triangles in the model writer's format and a red part.
#pragma once

#include "objects/model_writer.h"

#include <orva/scene/primitive_buffer.h>
#include <orva/xbuffer.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace scene_test
{
namespace mw = ORVA::model_writer;

// A cube of the given side centred on (0, 0, centre_z) in layout 4 (position, normal, texture
// coordinates), every face wound clockwise seen from outside, all faces in one group of the mode
// (triangles by default) with the part index.
inline mw::block cube(double side, double centre_z, uint32_t part, uint32_t mode = ORVA::detail::mode_triangles)
{
    mw::block b{4, 24, {}, {{mode, part, {}}}};
    for (int axis = 0; axis < 3; ++axis)
        for (int s : {1, -1})
        {
            double n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            n[axis] = s;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            if (s < 0)
                std::swap(u, v);
            const uint32_t first = static_cast<uint32_t>(b.vertices.size() / 8);
            // Clockwise from outside: p0, p0 + v, p0 + u + v, p0 + u.
            const double steps[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (const auto &st : steps)
            {
                for (int k = 0; k < 3; ++k)
                {
                    const double c = (k == 2 ? centre_z : 0) + side * (0.5 * n[k] + (st[0] - 0.5) * u[k] +
                                                                         (st[1] - 0.5) * v[k]);
                    b.vertices.push_back(static_cast<float>(c));
                }
                for (int k = 0; k < 3; ++k)
                    b.vertices.push_back(static_cast<float>(n[k]));
                b.vertices.push_back(static_cast<float>(st[0]));
                b.vertices.push_back(static_cast<float>(st[1]));
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                b.groups[0].indices.push_back(first + i);
        }
    return b;
}

inline mw::part red_part()
{
    mw::part p;
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(p.color, red, sizeof red);
    std::memcpy(p.diffuse, red, sizeof red);
    std::memcpy(p.emission, red, sizeof red);
    p.flags = 0x8;
    p.depth_function = 3; // GL_LEQUAL
    return p;
}

inline ORVA::xbuffer red_cube(double side = 1)
{
    mw::model m;
    m.blocks.push_back(cube(side, 0, 0));
    m.parts.push_back(red_part());
    return mw::write(m);
}
} // namespace scene_test
