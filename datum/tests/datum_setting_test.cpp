// Where the library looks for its grid: ORVADATUM_GRID, else datum_grid.bin in the configuration
// folder beside the library's folder. The table is taken once per process, so each case converts in
// a child process of its own; this program converts nothing itself.
#include "grid_fixture.h"

#include <orva/datum/tky_jgd.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace
{
using namespace datum_test;
using ORVA::latlon;

struct child_result
{
    latlon first;    // tky2jgd of the probe position
    latlon repeated; // the same, after more conversions
    latlon shifted;  // the probe's shift
};

// Runs the conversions in a child process whose ORVADATUM_GRID is value (unset for nullopt).
child_result convert_in_child(const std::optional<std::string> &value, const latlon &probe)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        if (value)
            setenv("ORVADATUM_GRID", value->c_str(), 1);
        else
            unsetenv("ORVADATUM_GRID");
        child_result r{};
        ORVA::tky2jgd(probe, r.first, false);
        latlon ignored;
        for (int i = 0; i < 3; ++i)
        {
            ORVA::jgd2tky(probe, ignored, false);
            ORVA::tky2jgd(probe, r.repeated, false);
        }
        ORVA::tky2jgd(probe, r.shifted, true);
        const bool written = ::write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    child_result r{};
    const ssize_t n = ::read(fds[0], &r, sizeof r);
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (pid < 0 || n != static_cast<ssize_t>(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child process failed");
    return r;
}

// The configuration folder's grid as the library should name it.
std::filesystem::path installed_grid_path()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&ORVA::tky2jgd), &info) == 0 || info.dli_fname == nullptr)
        throw std::runtime_error("the library's file is unknown");
    return (std::filesystem::path(info.dli_fname).parent_path() / ".." / "conf" / "datum_grid.bin").lexically_normal();
}

class DatumSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_grid = standard_grid();
        m_file = m_scratch.write("grid.bin", m_grid.bytes());
        m_scratch.clear_log();
    }
    void expect_shift(const child_result &r)
    {
        EXPECT_EQ(r.first, r.shifted);
        EXPECT_EQ(r.repeated, r.shifted);
    }
    void expect_one_line(const std::string &text)
    {
        const std::vector<std::string> lines = m_scratch.log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(text), std::string::npos) << lines[0];
    }

    scratch m_scratch;
    grid_file m_grid;
    std::filesystem::path m_file;
    const latlon m_node = grid_position(4284, 3184);
};

TEST_F(DatumSettingTest, EnvironmentNamesTheGrid)
{
    const child_result r = convert_in_child(m_file.string(), m_node);
    const node_value c = m_grid.node(4284, 3184);
    EXPECT_EQ(r.first, latlon(m_node.latitude + c.dlat, m_node.longitude + c.dlon));
    EXPECT_EQ(r.repeated, r.first);
    EXPECT_NE(r.first, r.shifted);
    EXPECT_TRUE(m_scratch.log_lines().empty());
}

TEST_F(DatumSettingTest, WithoutTheSettingTheConfigurationFolderIsAskedOnce)
{
    const std::filesystem::path installed = installed_grid_path();
    ASSERT_EQ(installed.parent_path().filename(), "conf");
    if (std::filesystem::exists(installed))
        GTEST_SKIP() << installed << " exists; the case needs a folder without a grid";
    for (const std::optional<std::string> &value : {std::optional<std::string>(), std::optional<std::string>("")})
    {
        m_scratch.clear_log();
        expect_shift(convert_in_child(value, m_node));
        expect_one_line("Warning: Datum grid \"" + installed.string() + "\" not found");
    }
}

TEST_F(DatumSettingTest, MissingOrRefusedNamedGridLeavesTheShift)
{
    const std::filesystem::path missing = m_scratch.path() / "none.bin";
    expect_shift(convert_in_child(missing.string(), m_node));
    expect_one_line("Warning: Datum grid \"" + missing.string() + "\" not found");

    m_scratch.clear_log();
    std::string bytes = m_grid.bytes();
    put_u32(bytes, 4, 2);
    const std::filesystem::path refused = m_scratch.write("refused.bin", bytes);
    expect_shift(convert_in_child(refused.string(), m_node));
    expect_one_line("Error: Datum grid \"" + refused.string() + "\" refused: version 2, not 1");
}
} // namespace
