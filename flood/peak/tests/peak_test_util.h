// Helpers of the pvxpeak tests: the program's texts from the source tree, and the staged program
// run as its own process with only the variables given.
#pragma once

#include "pvx_test_util.h"

#include <pvx/pvxpeak_messages.h>

#include <orva/path_conf.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace pvx_test
{
// Loads the kernel's and pvxpeak's texts of the language ("ENG" or "JPN") from the source tree.
inline void load_peak_messages(const char *language)
{
    const ORVA::pathname folder(wide(std::string(ORVA_DATA_LANG_DIR "/") + language + "/").c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
    ORVA::resource_mgr::cleanup_instances();
    ORVA::xml::LoadErrorInfo info;
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info)) << utf8(info.getMessage());
}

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

// Runs the program in the folder (which ends in '/') with HOME and the XDG folders below it,
// its output kept in "out.txt" and "err.txt" there.
inline ProgramResult run_program(const std::string &folder, const std::string &program, const std::string &arguments,
                                 const std::string &libraries = "")
{
    std::string command = "cd " + shell_quoted(folder) + " && env -i HOME=" + folder + "home XDG_DATA_HOME=" + folder +
                          "data XDG_CONFIG_HOME=" + folder + "config LANG=C.UTF-8";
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
} // namespace pvx_test
