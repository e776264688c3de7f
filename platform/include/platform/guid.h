// The 128-bit identifier record of the interfaces the system was first written for: a 32-bit
// field, two 16-bit fields and eight bytes, 16 bytes in all with no padding.
#pragma once

#include <cstdint>

namespace platform
{
struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend bool operator==(const GUID &, const GUID &) = default;
};
static_assert(sizeof(GUID) == 16, "GUID is a 16-byte record");
} // namespace platform
