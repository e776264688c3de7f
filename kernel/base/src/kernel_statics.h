// The kernel's static objects that other translation units of the kernel reach.
#pragma once

#include <orva/license_data.h>

#include <platform/string_resources.h>

#include <cstddef>
#include <new>
#include <vector>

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

// The brief lines of the built-in notices, in the kernel's string table.
const platform::string_resource *kernel_brief_strings(size_t &count) noexcept;
// The notices added by programs and modules, in the order of adding.
std::vector<LicenseData> &added_notices() noexcept;
} // namespace detail
} // namespace ORVA
