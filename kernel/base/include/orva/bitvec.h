// A small owning bit vector: bit n lives in byte n / 8 at bit n mod 8, least significant bit first.
// The byte layout is part of the interface, since list parsers and callers share the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{

class bitvec
{
public:
    bitvec() = default;
    // size bits, all clear.
    explicit bitvec(size_t size) : m_bytes((size + 7) / 8, 0), m_size(size) {}

    size_t size() const { return m_size; }

    // Both throw std::out_of_range for a bit at or beyond size().
    void set(size_t n, bool value = true);
    bool test(size_t n) const;

    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_size = 0;
};

} // namespace ORVA
