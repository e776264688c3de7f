// Little-endian fields of the flood programs' binary files, read and written byte by byte so
// that the layout never depends on the host's order or on structure padding.
#pragma once

#include <cstdint>
#include <cstring>

namespace pvx_bytes
{
// The caller provides the room: no function here checks a length, and p needs no alignment because
// access is by single bytes.
inline void PutU16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t *p, uint32_t v)
{
    // Lowest byte first: 0x01000006 is stored as 06 00 00 01.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(uint8_t *p, int32_t v)
{
    // The cast wraps modulo 2^32, so -1 is stored as FF FF FF FF.
    PutU32(p, static_cast<uint32_t>(v));
}
inline void PutI64(uint8_t *p, int64_t v)
{
    PutU64(p, static_cast<uint64_t>(v));
}
inline void PutF32(uint8_t *p, float v)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the value: 1.5f becomes 0x3FC00000, not
    // 1.
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, bits);
}
inline void PutF64(uint8_t *p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU64(p, bits);
}

inline uint16_t GetU16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t *p)
{
    uint32_t v = 0;
    // Starts at the highest byte, since each step shifts the earlier ones up by 8 bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline uint64_t GetU64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline int32_t GetI32(const uint8_t *p)
{
    return static_cast<int32_t>(GetU32(p));
}
inline int64_t GetI64(const uint8_t *p)
{
    return static_cast<int64_t>(GetU64(p));
}
inline float GetF32(const uint8_t *p)
{
    const uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline double GetF64(const uint8_t *p)
{
    const uint64_t bits = GetU64(p);
    double v;
    // Restores the exact bits PutF64 stored, including negative zero.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace pvx_bytes
