#include "failing_allocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int g_failing_allocations = 0;
} // namespace

void tile_test::fail_allocations_on_this_thread(int count)
{
    g_failing_allocations = count;
}

// Every plain allocation function is replaced, so that each pair of new and delete meets the same
// allocator; the aligned ones stay the library's, with their own deletes.
namespace
{
void *allocate(std::size_t size)
{
    if (g_failing_allocations > 0)
    {
        --g_failing_allocations;
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}

void *allocate_or_throw(std::size_t size)
{
    if (void *p = allocate(size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void *operator new(std::size_t size)
{
    return allocate_or_throw(size);
}

void *operator new[](std::size_t size)
{
    return allocate_or_throw(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
