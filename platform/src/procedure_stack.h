// The message procedures of one window as a stack, shared by the window hosts: procedures
// installed later see messages first, and default_handling runs the one below the procedure now
// handling a message (the host's own default, 0, at the bottom).
#pragma once

#include <platform/window_host.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::detail
{
struct procedure_stack
{
    std::vector<window_procedure> procedures;
    // The levels now handling a message, innermost last.
    std::vector<size_t> running;

    // The procedure replaced; an empty procedure is refused (returns empty, nothing installed).
    window_procedure push(window_procedure procedure)
    {
        if (!procedure)
            return {};
        window_procedure previous = procedures.empty() ? window_procedure{} : procedures.back();
        procedures.push_back(std::move(procedure));
        return previous;
    }
    bool pop()
    {
        if (procedures.empty())
            return false;
        procedures.pop_back();
        return true;
    }
    size_t top() const noexcept { return procedures.size(); }
    // The level below the procedure now running; 0 when none runs.
    size_t below_running() const noexcept
    {
        return running.empty() ? 0 : std::min(running.back() - 1, procedures.size());
    }
};

// Runs the procedure of a level (1 the bottom one; 0 is the host's default, which answers 0). The
// procedure may replace itself or destroy the window, so it runs on a copy and the stack is found
// again afterwards through find (null once the window is gone).
template <class Find>
LRESULT deliver(procedure_stack &stack, HWND window, size_t level, unsigned id, WPARAM wparam, LPARAM lparam,
                Find find)
{
    if (level == 0)
        return 0;
    window_procedure procedure = stack.procedures[level - 1];
    stack.running.push_back(level);
    LRESULT result = procedure(window, id, wparam, lparam);
    if (procedure_stack *still = find(window))
        still->running.pop_back();
    return result;
}
} // namespace platform::detail
