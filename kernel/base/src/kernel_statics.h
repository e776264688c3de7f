// The kernel's static objects that other translation units of the kernel reach.
#pragma once

#include <new>

namespace ORVA
{
// glibc's std::bad_alloc says "std::bad_alloc"; the system's texts say "bad allocation".
class bad_allocation : public std::bad_alloc
{
public:
    const char *what() const noexcept override { return "bad allocation"; }
};

// The prepared out-of-memory exception of the hook record.
const bad_allocation &prepared_no_memory_exception() noexcept;

namespace detail
{
// Milliseconds of CLOCK_BOOTTIME, and the tick-count reader the kernel bound at load.
unsigned long long boot_time_ms() noexcept;
using tick_count_reader = unsigned long long (*)() noexcept;
tick_count_reader tick_count_source() noexcept;
} // namespace detail
} // namespace ORVA
