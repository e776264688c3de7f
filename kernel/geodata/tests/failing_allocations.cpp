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

void *operator new(std::size_t size)
{
    if (g_failing_allocations > 0)
    {
        --g_failing_allocations;
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
