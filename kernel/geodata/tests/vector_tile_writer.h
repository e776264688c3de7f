// Vector tile bytes for the tests: the file header, object records of either header size, and
// point lists, written field by field at their offsets.
#pragma once

#include <orva/geodata/vector_data.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vector_test
{
using namespace ORVA;

template <class T> void put_at(std::string &bytes, size_t offset, T v)
{
    if (bytes.size() < offset + sizeof v)
        bytes.resize(offset + sizeof v);
    std::memcpy(&bytes[offset], &v, sizeof v);
}

template <class T> T get_at(const char *bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

inline std::string file_header(uint32_t version = 112, double south = 0.1, double north = 0.2, double west = 0.3,
                               double east = 0.4)
{
    std::string h(40, '\0');
    put_at<uint32_t>(h, 0, vector_file_header::magic_value);
    put_at(h, 4, south);
    put_at(h, 12, north);
    put_at(h, 20, west);
    put_at(h, 28, east);
    put_at<uint32_t>(h, 36, version);
    return h;
}

// count points, with flag bytes (padded to 4) when flags is set.
inline std::string points(uint32_t count, bool flags = false)
{
    std::string d;
    put_at<uint32_t>(d, 0, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        put_at(d, d.size(), 0.15 + i * 1e-3);
        put_at(d, d.size(), 0.35);
    }
    if (flags)
    {
        d.append(count, '\1');
        d.append((4 - d.size() % 4) % 4, '\0');
    }
    return d;
}

// A record with a header of header_size bytes (112 or 84), an optional tile list block of tiles
// entries (flag bit 0) whose whole-object bytes are whole, and the piece bytes.
inline std::string record(uint16_t type, uint32_t flags, const vobj_id &id, const std::string &piece,
                          size_t header_size = 112, uint32_t tiles = 0, const std::string &whole = {})
{
    const bool main = (flags & 1) != 0;
    const size_t list = main ? 40 + 8 * size_t(tiles) : 0;
    std::string r(header_size + list, '\0');
    put_at<uint32_t>(r, 0, uint32_t(r.size() + piece.size() + (main ? whole.size() : 0)));
    put_at<uint16_t>(r, 4, type);
    put_at<uint32_t>(r, 8, flags);
    put_at<uint32_t>(r, 12, uint32_t(header_size + list));
    put_at(r, 16, latlon_range(0.1, 0.3, 0.2, 0.4));
    put_at(r, 48, id);
    put_at<uint32_t>(r, 80, 77); // sequence in the current form
    if (main)
    {
        put_at<uint32_t>(r, header_size + 32, uint32_t(r.size() + piece.size()));
        put_at<uint16_t>(r, header_size + 38, uint16_t(tiles));
    }
    return r + piece + (main ? whole : std::string());
}

inline xbuffer bytes_of(const std::string &s)
{
    xbuffer b;
    b.append(s.data(), s.size());
    return b;
}
} // namespace vector_test
