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
} // namespace pvx_test

// The wrapper of a void engine function: records the listed values, then calls the real function.
#define PVX_WRAP_VOID(name, params, args, ...)                                                                   \
    void __real_##name params;                                                                                   \
    void __wrap_##name params                                                                                    \
    {                                                                                                            \
        pvx_test::Record(#name, {__VA_ARGS__});                                                                  \
        __real_##name args;                                                                                      \
    }
