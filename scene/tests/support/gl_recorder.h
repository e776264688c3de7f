// A GL table for tests: every call is recorded with its numeric arguments and then forwarded to
// the real table. A test may point any member of table at a function of its own to fail or fake
// a call. Installing a recorder makes it the renderer's table until it is destroyed.
#pragma once

#include "gl_api.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scene_test
{
struct gl_call
{
    std::string name;
    // Integers and floats as their values, pointers as their addresses.
    std::vector<double> args;
};

class gl_recorder
{
public:
    gl_recorder();
    ~gl_recorder();
    gl_recorder(const gl_recorder &) = delete;
    gl_recorder &operator=(const gl_recorder &) = delete;

    size_t count(std::string_view name) const;
    // The recorded calls of this name, in order.
    std::vector<gl_call> calls_of(std::string_view name) const;
    void clear() { calls.clear(); }

    ORVA::detail::gl_api table;
    std::vector<gl_call> calls;

private:
    ORVA::detail::gl_api *m_previous;
};
} // namespace scene_test
