// Helpers of the flood program tests: log files read back as messages, wide and narrow texts.
#pragma once

#include <platform/utf.h>

#ifdef ORVA_DATA_LANG_DIR
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <gtest/gtest.h>
#endif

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

#ifdef ORVA_DATA_LANG_DIR
// Loads the message texts of every module in the language ("ENG" or "JPN") from the source tree.
inline void load_language(const char *language)
{
    const ORVA::pathname folder(wide(std::string(ORVA_DATA_LANG_DIR "/") + language + "/").c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
    ORVA::resource_mgr::cleanup_instances();
    ORVA::xml::LoadErrorInfo info;
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info)) << utf8(info.getMessage());
}
#endif
} // namespace pvx_test
