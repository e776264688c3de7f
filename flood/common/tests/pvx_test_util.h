// Helpers of the flood program tests: log files read back as messages, wide and narrow texts.
#pragma once

#include <platform/utf.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pvx_test
{
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string utf8(const wchar_t *text)
{
    return platform::to_utf8(text != nullptr ? text : L"");
}

inline std::wstring wide(const std::string &text)
{
    return platform::from_utf8(text);
}

// The lines of a log file as "<priority>: <message>", without time stamp and line end.
inline std::vector<std::string> log_lines(const std::string &path)
{
    static const std::regex stamp(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} (.*?)\r?$)");
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);)
    {
        std::smatch match;
        lines.push_back(std::regex_match(line, match, stamp) ? match[1].str() : line);
    }
    return lines;
}
} // namespace pvx_test
