// The process-wide cache of the aligned buffers' page blocks.
#pragma once

#include <cstddef>

namespace ORVA::detail
{
// A block of bytes (a multiple of the page size) from the cache or the system; goes to the
// out-of-memory handler when the system has none.
void *acquire_aligned_block(size_t bytes);
// Keeps a block of 4 KiB to 512 KiB while the cache holds less than 20 MiB; returns any other
// block to the system.
void release_aligned_block(void *block, size_t bytes) noexcept;
// Returns every cached block to the system; later releases bypass the cache. Called when the
// kernel library unloads.
void close_aligned_block_cache() noexcept;
} // namespace ORVA::detail
