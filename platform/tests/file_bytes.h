// A whole file's bytes, read and written in one call, for tests on real files.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace platform_test
{
inline std::string read_bytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string &name, const std::string &bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}
} // namespace platform_test
