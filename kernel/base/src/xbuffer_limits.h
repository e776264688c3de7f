// The limits shared by the byte buffers' translation units.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ORVA
{
// Sizes from this on go to the out-of-memory handler.
inline constexpr uint64_t kMaxBufferSize = 0x7FFFFFDE;
// Hint-0 growth doubles capacity + this, from the old capacity + this.
inline constexpr uint64_t kGrowthSlack = 40;
// Bytes after the data that belong to every block.
inline constexpr uint64_t kSpareBytes = 8;
// Text conversions refuse larger sources.
inline constexpr uint64_t kMaxTextSource = 0x7FFFFFFF;
// File reads and writes move at most this much per system call.
inline constexpr size_t kIoChunk = 4 * 1024 * 1024;
} // namespace ORVA
