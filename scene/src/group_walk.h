// The walk over a group stream that drawing and the hit tests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ORVA::detail
{
struct stream_group
{
    uint32_t mode;
    uint32_t count;
    // The 64-bit tag of a four-word header, the material index of a three-word one.
    uint64_t tag;
    const uint32_t *indices;
};

// Calls visit for every group with indices that starts below end (visit answers false to stop).
// The walk stops at the first group whose header or indices would pass stream_end: a count is
// not trusted to fit the stream, and a group past it would make GL read beyond the index store.
template <class Visit>
void walk_groups(const uint32_t *begin, const uint32_t *end, const uint32_t *stream_end, uint32_t header_words,
                 Visit &&visit)
{
    const uint32_t *p = begin;
    while (p < end)
    {
        if (static_cast<size_t>(stream_end - p) < header_words)
            return;
        stream_group g;
        g.mode = p[0];
        g.count = p[1];
        if (header_words == 4)
            std::memcpy(&g.tag, p + 2, sizeof g.tag);
        else
            g.tag = p[2];
        g.indices = p + header_words;
        if (static_cast<uint64_t>(stream_end - g.indices) < g.count)
            return;
        p = g.indices + g.count;
        if (g.count == 0)
            continue;
        if (!visit(g))
            return;
    }
}
} // namespace ORVA::detail
