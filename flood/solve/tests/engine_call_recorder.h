// A record of the engine calls the code under test makes, for the rules that only the sequence of
// calls shows. The test program is linked with GNU ld's --wrap for each recorded function (see
// pvx_record_engine_calls in this folder's CMakeLists.txt): every call from the code under test
// reaches a wrapper that logs the function's name and its arguments (handles left out) and then
// calls the real engine function.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pvx_test
{
struct EngineCall
{
    std::string name;
    std::vector<double> args;

    bool operator==(const EngineCall &) const = default;
};

// The calls since the last Clear, in call order, from every thread.
std::vector<EngineCall> RecordedEngineCalls();
void ClearEngineCalls();
// The recorded calls of one function.
std::vector<EngineCall> RecordedEngineCalls(const std::string &name);
size_t CountEngineCalls(const std::string &name);
// Appends a call; the wrappers' own.
void Record(const char *name, std::vector<double> args);
// The scalar arguments, then every value of an array (none when it is null).
inline std::vector<double> WithValues(std::vector<double> args, const float *values, int count)
{
    for (int k = 0; values != nullptr && k < count; ++k)
        args.push_back(values[k]);
    return args;
}
} // namespace pvx_test

// The wrapper of a void engine function: records the listed values, then calls the real function.
#define PVX_WRAP_VOID(name, params, args, ...)                                                                   \
    void __real_##name params;                                                                                   \
    void __wrap_##name params                                                                                    \
    {                                                                                                            \
        pvx_test::Record(#name, {__VA_ARGS__});                                                                  \
        __real_##name args;                                                                                      \
    }
// The same for an engine function with a result (or void): the real function's result is returned.
#define PVX_WRAP_RESULT(type, name, params, args, ...)                                                           \
    type __real_##name params;                                                                                   \
    type __wrap_##name params                                                                                    \
    {                                                                                                            \
        pvx_test::Record(#name, {__VA_ARGS__});                                                                  \
        return __real_##name args;                                                                               \
    }
