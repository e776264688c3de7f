// Serial ids of render states, materials, draw contexts, intersection contexts and buffers: one
// process-wide 32-bit counter that gives the next value and never 0 (after the largest value comes
// 1). Buffers are filled on tile-loader threads, so the counter is atomic: two records with one id
// would make a draw context skip a state it needs.
#pragma once

#include <cstdint>

namespace ORVA::detail
{
uint32_t next_serial_id() noexcept;
// The counter's present value: the id issued last. For tests.
uint32_t serial_counter() noexcept;
void set_serial_counter(uint32_t value) noexcept;
} // namespace ORVA::detail
