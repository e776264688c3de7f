// The surroundings of the HTTP tests: a private URL cache, a fixed clock, the system log
// captured in a file, and no proxies.
#pragma once

#include "http_test_server.h"

#include <orva/pathname.h>
#include <orva/syslog.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace http_test
{
// 2026-12-17 07:00:00 UTC.
inline constexpr uint64_t kNow = platform::file_time_from_unix(1797490800, 0);

// A file that cannot be opened yields an empty string rather than an error, because inserting an
// empty stream buffer writes no characters.
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class environment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clear_proxies();
        ASSERT_TRUE(server.ok());
        ASSERT_FALSE(cache_home.path().empty());
        ASSERT_FALSE(log_folder.path().empty());
        ::setenv("XDG_CACHE_HOME", cache_home.path().c_str(), 1);
        m_previous_clock = platform::set_file_time_source([]() -> uint64_t { return kNow; });
        ORVA::syslog &log = ORVA::ORVAGetSysLog();
        m_priority = log.get_priority();
        log.set_priority(ORVA::syslog_plain);
        // The trailing slash makes the folder a prefix to which the name http.log is joined.
        // Widening one char at a time is exact for ASCII paths.
        const std::string folder = log_folder.path() + "/";
        ASSERT_TRUE(log.init_path(ORVA::pathname(std::wstring(folder.begin(), folder.end()).c_str()),
                                  ORVA::syslog::option_quiet, L"http", L".log"));
    }
    void TearDown() override
    {
        // The clock source and the log priority outlive the fixture object, so both are put back
        // for the tests that follow.
        platform::set_file_time_source(m_previous_clock);
        ORVA::ORVAGetSysLog().set_priority(m_priority);
    }

    // The messages logged so far, without their time stamps.
    std::vector<std::string> log_lines() const
    {
        const std::string text = read_file(log_folder.path() + "/http.log");
        std::vector<std::string> out;
        size_t start = 0;
        // A message counts once its CR LF is present, so an unfinished tail is left out. A line
        // shorter than the 24 characters cut off would make substr throw std::out_of_range.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(text.substr(start, end - start).substr(24));
        return out;
    }
    std::string cache_folder() const { return cache_home.path() + "/Kestrow/Rivora/urlcache/"; }

    http_test::server server;
    temp_dir cache_home;
    temp_dir log_folder;

private:
    // googletest runs TearDown even when an assertion ends SetUp early, so these initial values
    // are what it installs if SetUp stops before saving the real ones.
    platform::file_time_source m_previous_clock = nullptr;
    ORVA::syslog_priority m_priority = ORVA::syslog_error;
};
} // namespace http_test
