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
} // namespace ORVA
