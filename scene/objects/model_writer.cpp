// The model format's writer.
#include "objects/model_writer.h"

#include <cstring>

namespace ORVA::model_writer
{
namespace
{
void put32(xbuffer &b, uint32_t v)
{
    b.append(&v, 4);
}
void put_floats(xbuffer &b, const float *v, size_t count)
{
    b.append(v, count * 4);
}
void set32(xbuffer &b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
void align4(xbuffer &b)
{
    while (b.size() % 4 != 0)
        b.append('\0');
}
} // namespace

uint32_t stride_of(uint32_t layout)
{
    static constexpr uint32_t kStrides[6] = {12, 28, 24, 40, 32, 48};
    return layout < 6 ? kStrides[layout] : 0;
}

xbuffer write(const model &m)
{
    xbuffer b;
    put32(b, 0x5044); // the signature and two zero bytes
    put32(b, 0);
    put32(b, 0); // image table, filled below
    put32(b, 0); // part table
    put32(b, static_cast<uint32_t>(m.blocks.size()));
    for (size_t i = 0; i < m.blocks.size(); ++i)
        put32(b, 0);
    for (size_t i = 0; i < m.blocks.size(); ++i)
    {
        const block &k = m.blocks[i];
        const size_t at = b.size();
        set32(b, 20 + 4 * i, static_cast<uint32_t>(at));
        uint32_t words = 0;
        for (const group &g : k.groups)
            words += 3 + static_cast<uint32_t>(g.indices.size());
        put32(b, k.layout);
        put32(b, k.vertex_count);
        put32(b, words);
        put32(b, 0); // the stream, right after the vertices
        put_floats(b, k.vertices.data(), k.vertices.size());
        set32(b, at + 12, static_cast<uint32_t>(b.size()));
        for (const group &g : k.groups)
        {
            put32(b, g.mode);
            put32(b, static_cast<uint32_t>(g.indices.size()));
            put32(b, g.part);
            b.append(g.indices.data(), g.indices.size() * 4);
        }
    }
    set32(b, 8, static_cast<uint32_t>(b.size()));
    put32(b, static_cast<uint32_t>(m.images.size()));
    const size_t image_entries = b.size();
    for (size_t i = 0; i < m.images.size(); ++i)
    {
        put32(b, 0);
        put32(b, static_cast<uint32_t>(m.images[i].size()));
    }
    for (size_t i = 0; i < m.images.size(); ++i)
    {
        set32(b, image_entries + 8 * i, static_cast<uint32_t>(b.size()));
        b.append(m.images[i].cdata(), m.images[i].size());
        align4(b);
    }
    set32(b, 12, static_cast<uint32_t>(b.size()));
    put32(b, static_cast<uint32_t>(m.parts.size()));
    for (const part &p : m.parts)
    {
        put32(b, p.image);
        put_floats(b, p.color, 4);
        put_floats(b, p.diffuse, 4);
        put_floats(b, p.specular, 4);
        put_floats(b, p.emission, 4);
        put_floats(b, &p.shininess, 1);
        put32(b, p.flags);
        const uint8_t codes[4] = {p.blend_source, p.blend_destination, p.alpha_function, p.depth_function};
        b.append(codes, 4);
        put_floats(b, &p.alpha_reference, 1);
    }
    return b;
}
} // namespace ORVA::model_writer
