// Helpers of the flood program tests: log files read back as messages, wide and narrow texts.
#pragma once

#include <orva_test_paths.h>
#include <platform/utf.h>

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

inline bool file_exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// A text as the programs show it to a person: the paths in it with '/' (every '\' turned into '/').
inline std::string shown(std::string text)
{
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// A path in the kernel's form, as the programs name their files: every '/' turned into '\'.
inline std::wstring backslashed(const std::string &path)
{
    std::wstring text = wide(path);
    for (wchar_t &c : text)
        if (c == L'/')
            c = L'\\';
    return text;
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

// The staged programs are run as their own processes with only the variables given.
inline std::string shell_quoted(const std::string &text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct ProgramResult
{
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The largest resident set, in kB, of the child processes (and theirs) this process has waited
// for so far.
inline long children_peak_kb()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// What a refusal may keep resident, in kB: a program that refuses a grid before sizing it stays
// within a few tens of megabytes, where sizing the grid took gigabytes. A child's peak counts the
// pages it shared with the forking process too, which the address sanitizer's shadow memory and
// quarantine make large: there the bound only tells the refusal from the gigabytes.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kRefusalPeakKb = 1024 * 1024;
#else
inline constexpr long kRefusalPeakKb = 64 * 1024;
#endif

// Runs the program in the folder (which ends in '/') with HOME and the XDG folders below it,
// its output kept in "out.txt" and "err.txt" there.
inline ProgramResult run_program(const std::string &folder, const std::string &program, const std::string &arguments,
                                 const std::string &libraries = "")
{
    std::string command = "cd " + shell_quoted(folder) + " && env -i HOME=" + folder + "home XDG_DATA_HOME=" + folder +
                          "data XDG_CONFIG_HOME=" + folder + "config LANG=ja_JP.UTF-8";
    if (!libraries.empty())
        command += " LD_LIBRARY_PATH=" + libraries;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            command += std::string(" ") + name + "=" + shell_quoted(value);
    command += " " + program + " " + arguments + " >" + folder + "out.txt 2>" + folder + "err.txt";
    ProgramResult result;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    result.out = read_file(folder + "out.txt");
    result.err = read_file(folder + "err.txt");
    return result;
}
// The text in Shift-JIS with CR LF line ends, as the programs write their files.
inline std::string cp932(const std::wstring &text)
{
    std::wstring crlf;
    for (wchar_t c : text)
    {
        if (c == L'\n')
            crlf += L'\r';
        crlf += c;
    }
    std::string bytes;
    EXPECT_TRUE(platform::append_encoded(932, crlf, bytes));
    return bytes;
}

// Loads the message texts of every module in the language ("ENG" or "JPN") from the source tree.
inline void load_language(const char *language)
{
    const ORVA::pathname folder(wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + language + "/").c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
    ORVA::resource_mgr::cleanup_instances();
    ORVA::xml::LoadErrorInfo info;
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info)) << utf8(info.getMessage());
}
} // namespace pvx_test
