// Fibers on ucontext. Stacks are mapped privately with a guard page below them. AddressSanitizer
// keeps track of the stack it is on, so every switch is announced to it; its red zones grow every
// frame, so sanitized builds give each stack more room.
#include <platform/fiber.h>

#include <cstdlib>
#include <memory>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define PLATFORM_FIBER_ASAN 1
#endif

namespace platform
{
class fiber
{
public:
    ucontext_t context{};
    fiber_procedure procedure = nullptr;
    void *parameter = nullptr;
    void *mapping = nullptr;
    std::size_t mapping_size = 0;
    bool thread_fiber = false;
    // The stack as AddressSanitizer sees it; a thread's own stack is learned at its first switch.
    const void *stack_bottom = nullptr;
    std::size_t stack_size = 0;
};

namespace
{
thread_local fiber *t_current = nullptr;
thread_local fiber *t_switched_from = nullptr;
thread_local std::unique_ptr<fiber> t_thread_fiber;

#if defined(PLATFORM_FIBER_ASAN)
constexpr std::size_t kStackFactor = 4;
#else
constexpr std::size_t kStackFactor = 1;
#endif

void finish_switch([[maybe_unused]] void *fake_stack)
{
#if defined(PLATFORM_FIBER_ASAN)
    const void *bottom = nullptr;
    std::size_t size = 0;
    __sanitizer_finish_switch_fiber(fake_stack, &bottom, &size);
    fiber *from = t_switched_from;
    if (from && from->thread_fiber && !from->stack_bottom)
    {
        from->stack_bottom = bottom;
        from->stack_size = size;
    }
#endif
}

// getcontext returns like setjmp, so it runs in a frame of its own that holds no other locals.
[[gnu::noinline]] bool capture_context(ucontext_t *context)
{
    return getcontext(context) == 0;
}

void fiber_start()
{
    finish_switch(nullptr);
    fiber *self = t_current;
    self->procedure(self->parameter);
    // A fiber's body ends by switching away; coming back here has no caller to return to.
    std::abort();
}
} // namespace

fiber *convert_thread_to_fiber(void *parameter)
{
    if (t_current)
        return t_current;
    t_thread_fiber = std::make_unique<fiber>();
    t_thread_fiber->thread_fiber = true;
    t_thread_fiber->parameter = parameter;
    t_current = t_thread_fiber.get();
    return t_current;
}

fiber *create_fiber(std::size_t stack_size, fiber_procedure procedure, void *parameter)
{
    if (!procedure)
        return nullptr;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (stack_size == 0)
        stack_size = 0x100000;
    stack_size = (stack_size * kStackFactor + page - 1) / page * page;
    const std::size_t mapping_size = stack_size + page;
    void *mapping =
        mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    if (mprotect(mapping, page, PROT_NONE) != 0)
    {
        munmap(mapping, mapping_size);
        return nullptr;
    }
    auto f = std::make_unique<fiber>();
    if (!capture_context(&f->context))
    {
        munmap(mapping, mapping_size);
        return nullptr;
    }
    f->procedure = procedure;
    f->parameter = parameter;
    f->mapping = mapping;
    f->mapping_size = mapping_size;
    f->stack_bottom = static_cast<char *>(mapping) + page;
    f->stack_size = stack_size;
    f->context.uc_stack.ss_sp = static_cast<char *>(mapping) + page;
    f->context.uc_stack.ss_size = stack_size;
    f->context.uc_link = nullptr;
    makecontext(&f->context, fiber_start, 0);
    return f.release();
}

void switch_to_fiber(fiber *target)
{
    fiber *from = t_current;
    if (!from || !target || target == from)
        return;
    t_current = target;
    t_switched_from = from;
#if defined(PLATFORM_FIBER_ASAN)
    void *fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, target->stack_bottom, target->stack_size);
    swapcontext(&from->context, &target->context);
    finish_switch(fake_stack);
#else
    swapcontext(&from->context, &target->context);
#endif
}

void delete_fiber(fiber *f)
{
    if (!f || f->thread_fiber || f == t_current)
        return;
    munmap(f->mapping, f->mapping_size);
    delete f;
}

fiber *current_fiber() noexcept
{
    return t_current;
}

void *fiber_parameter(const fiber *f) noexcept
{
    return f ? f->parameter : nullptr;
}
} // namespace platform
