// Fibers: stacks of their own that one thread switches between by hand, for procedures that wait
// for user input in the middle of their code while the thread's message loop goes on. Switching is
// cooperative and never crosses threads; a fiber belongs to the thread that made it.
#pragma once

#include <cstddef>

namespace platform
{
class fiber;

// The body of a fiber. It never returns: it ends by switching to another fiber, after which the
// fiber is deleted from there.
using fiber_procedure = void (*)(void *parameter);

// Adopts the calling thread as a fiber, so that it can switch to fibers and be switched back to.
// A thread that is a fiber already keeps its current fiber, which is returned. The thread's own
// fiber belongs to the thread and is freed when the thread ends.
fiber *convert_thread_to_fiber(void *parameter = nullptr);

// A new fiber with a stack of stack_size bytes (below it a guard page that faults on overflow)
// that runs procedure (parameter) when it is first switched to. Null when the stack cannot be
// mapped. The calling thread must be a fiber itself before it switches to it.
fiber *create_fiber(std::size_t stack_size, fiber_procedure procedure, void *parameter);

// Suspends the current fiber and resumes target on the calling thread. Switching to the current
// fiber, or from a thread that is not a fiber, does nothing.
void switch_to_fiber(fiber *target);

// Frees a fiber made by create_fiber and unmaps its stack. It must not be the running fiber; a
// thread's own fiber is left to its thread.
void delete_fiber(fiber *f);

// The running fiber of the calling thread, null when the thread is not a fiber.
fiber *current_fiber() noexcept;

// The parameter given when the fiber was made.
void *fiber_parameter(const fiber *f) noexcept;
} // namespace platform
