// Writes the two car models of the transport animation at build time: "shink3.gmo", the head car
// (25 m, its nose tapering towards +x) and "shink_middle.gmo", a 25 m box car. Both are simple
// demonstration shapes in the system's model format: forward +x, up +z, the origin at the middle
// of the car on the rails, every face wound clockwise seen from outside.
//
// make_car_models <folder>
#include "objects/model_writer.h"

#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
namespace mw = ORVA::model_writer;

using corner = std::array<double, 3>;

constexpr double kHalfLength = 12.5;
constexpr double kHalfWidth = 1.69;
constexpr double kFloor = 0.4;
constexpr double kRoof = 3.6;
constexpr uint32_t kTriangles = 6;

corner minus(const corner &a, const corner &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

corner cross(const corner &a, const corner &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const corner &a, const corner &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A convex hexahedron of corners 0-3 (rear face) and 4-7 (front face, same order) as twelve
// triangles with flat normals, appended to the block of layout 2 (position, normal).
void add_hexahedron(mw::block &b, const std::array<corner, 8> &c)
{
    corner centre{0, 0, 0};
    for (const corner &p : c)
        for (int k = 0; k < 3; ++k)
            centre[k] += p[k] / 8;
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto &f : faces)
    {
        std::array<corner, 4> q{c[f[0]], c[f[1]], c[f[2]], c[f[3]]};
        corner n = cross(minus(q[1], q[0]), minus(q[2], q[0]));
        corner mid{0, 0, 0};
        for (const corner &p : q)
            for (int k = 0; k < 3; ++k)
                mid[k] += p[k] / 4;
        // Clockwise from outside: the winding's normal points inwards.
        if (dot(n, minus(mid, centre)) > 0)
        {
            std::swap(q[1], q[3]);
            n = {-n[0], -n[1], -n[2]};
        }
        const double l = std::sqrt(dot(n, n));
        const corner outward{-n[0] / l, -n[1] / l, -n[2] / l};
        const auto first = static_cast<uint32_t>(b.vertices.size() / 6);
        for (const corner &p : q)
        {
            for (int k = 0; k < 3; ++k)
                b.vertices.push_back(static_cast<float>(p[k]));
            for (int k = 0; k < 3; ++k)
                b.vertices.push_back(static_cast<float>(outward[k]));
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            b.groups[0].indices.push_back(first + i);
        b.vertex_count += 4;
    }
}

// The cross-section rectangle at x: half width w, from z0 to z1, corners in one turning order.
std::array<corner, 4> section(double x, double w, double z0, double z1)
{
    return {corner{x, -w, z0}, corner{x, w, z0}, corner{x, w, z1}, corner{x, -w, z1}};
}

std::array<corner, 8> join(const std::array<corner, 4> &rear, const std::array<corner, 4> &front)
{
    return {rear[0], rear[1], rear[2], rear[3], front[0], front[1], front[2], front[3]};
}

mw::part body_part(float r, float g, float b)
{
    mw::part p;
    const float colour[4] = {r, g, b, 1};
    for (int k = 0; k < 4; ++k)
        p.color[k] = p.diffuse[k] = colour[k];
    p.flags = 0x8;
    p.depth_function = 3; // GL_LEQUAL
    return p;
}

mw::model middle_car()
{
    mw::model m;
    m.blocks.push_back(mw::block{2, 0, {}, {{kTriangles, 0, {}}}});
    add_hexahedron(m.blocks[0], join(section(-kHalfLength, kHalfWidth, kFloor, kRoof),
                                     section(kHalfLength, kHalfWidth, kFloor, kRoof)));
    m.parts.push_back(body_part(0.92f, 0.92f, 0.9f));
    return m;
}

mw::model head_car()
{
    mw::model m;
    m.blocks.push_back(mw::block{2, 0, {}, {{kTriangles, 0, {}}}});
    constexpr double kNoseStart = 2.5;
    add_hexahedron(m.blocks[0], join(section(-kHalfLength, kHalfWidth, kFloor, kRoof),
                                     section(kNoseStart, kHalfWidth, kFloor, kRoof)));
    // The nose: from the full section down to a small one at the front, low on the car.
    add_hexahedron(m.blocks[0], join(section(kNoseStart, kHalfWidth, kFloor, kRoof),
                                     section(kHalfLength, 0.5, kFloor, 1.4)));
    m.parts.push_back(body_part(0.92f, 0.92f, 0.9f));
    return m;
}

bool write(const mw::model &m, const std::string &folder, const char *name)
{
    const std::string path = folder + "/" + name;
    const std::wstring wide(path.begin(), path.end());
    return mw::write(m).save(ORVA::pathname(wide.c_str()));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_car_models <folder>\n");
        return 2;
    }
    if (!write(head_car(), argv[1], "shink3.gmo") || !write(middle_car(), argv[1], "shink_middle.gmo"))
    {
        std::fprintf(stderr, "make_car_models: cannot write the car models into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
