/*
 * Records OpenGL calls by swapping the active function table for one of generated wrappers. Each
 * wrapper notes its name and arguments in the active recorder, then forwards to the real table and
 * returns its result. Recording lasts from the recorder's construction to its destruction, and
 * g_active is a single slot, so use one recorder at a time.
 */
#include "gl_recorder.h"

#include <type_traits>

namespace scene_test
{
namespace
{
gl_recorder *g_active = nullptr;

// Pointers go through an integer first, so a buffer offset of 16 passed as a pointer is recorded
// as 16.0.
template <class T> double as_number(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

template <class... A> void record(const char *name, A... args)
{
    if (g_active != nullptr)
        g_active->calls.push_back(gl_call{name, {as_number(args)...}});
}

// The recording wrappers forward to the real table as it is at the time of the call, so entry
// points the loader resolves later are reached too.
#define ORVA_GL_RECORDING(result, name, params, args)                                              \
    result APIENTRY record_##name params                                                           \
    {                                                                                              \
        record(#name ORVA_GL_COMMA_ARGS args);                                                     \
        return ORVA::detail::real_gl().name args;                                                  \
    }
// Emits the leading comma only when there are arguments: (a, b) becomes ", a, b" and () becomes
// nothing.
#define ORVA_GL_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
ORVA_GL_ALL_FUNCTIONS(ORVA_GL_RECORDING)
#undef ORVA_GL_RECORDING
} // namespace

gl_recorder::gl_recorder()
{
#define ORVA_GL_WRAP(result, name, params, args) table.name = &record_##name;
    ORVA_GL_ALL_FUNCTIONS(ORVA_GL_WRAP)
#undef ORVA_GL_WRAP
    g_active = this;
    // The table is filled and g_active set before the switch, so the first call through it is
    // already recorded.
    m_previous = ORVA::detail::set_gl_api(&table);
}

gl_recorder::~gl_recorder()
{
    ORVA::detail::set_gl_api(m_previous);
    g_active = nullptr;
}

size_t gl_recorder::count(std::string_view name) const
{
    size_t n = 0;
    for (const gl_call &c : calls)
        n += c.name == name ? 1 : 0;
    return n;
}

std::vector<gl_call> gl_recorder::calls_of(std::string_view name) const
{
    std::vector<gl_call> found;
    for (const gl_call &c : calls)
        if (c.name == name)
            found.push_back(c);
    return found;
}
} // namespace scene_test
