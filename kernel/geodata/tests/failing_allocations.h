// Replaced global allocation functions that can be made to fail on one thread: a program that
// links failing_allocations.cpp allocates through malloc, and fails where a test asks it to.
#pragma once

namespace tile_test
{
// The next count allocations on the calling thread raise std::bad_alloc.
void fail_allocations_on_this_thread(int count);
} // namespace tile_test
