// rtboot: the quoting round trip, and the program run as a process. The test process is a child
// subreaper, so the detached "/exec" copy becomes its child once the first copy ends, and the
// test waits for every descendant before it reads what the probe wrote.
#include "rtboot_runner.h"

#include <orva_test_paths.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace
{
TEST(RtbootQuoting, QuotedArgumentsSplitBackWhole)
{
    const std::vector<std::string> arguments = {"a b", "c\"d", "e\\",   "f\\\\\"g",
                                                "",    "\\\\", "plain", "h\\i"};
    for (const std::string &argument : arguments)
    {
        SCOPED_TRACE(argument);
        const std::string line = rtboot::quote_command_line({argument});
        EXPECT_EQ(rtboot::split_command_line(line), std::vector<std::string>{argument}) << line;
    }
    EXPECT_EQ(rtboot::split_command_line(rtboot::quote_command_line(arguments)), arguments);
    // Every argument is quoted, also one without blanks; backslashes before the quote double.
    EXPECT_EQ(rtboot::quote_command_line({"x", "e\\", "c\"d"}), "\"x\" \"e\\\\\" \"c\\\"d\"");
}

TEST(RtbootQuoting, SplitsUnquotedCommandLines)
{
    using list = std::vector<std::string>;
    EXPECT_EQ(rtboot::split_command_line("probe a  b"), (list{"probe", "a", "b"}));
    EXPECT_EQ(rtboot::split_command_line("probe e\\"), (list{"probe", "e\\"}));
    EXPECT_EQ(rtboot::split_command_line("probe \"c\\\"d\""), (list{"probe", "c\"d"}));
    EXPECT_EQ(rtboot::split_command_line("probe x\\\\\"y z\""), (list{"probe", "x\\y z"}));
    EXPECT_EQ(rtboot::split_command_line("   "), list{});
}

class RtbootProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        char folder[] = "/tmp/rtboot-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_file = m_folder + "/probe.txt";
        setenv("RTBOOT_PROBE_FILE", m_file.c_str(), 1);
        const char *path = std::getenv("PATH");
        const std::string probe = orva_test::build_path("RTBOOT_PROBE");
        const std::string probe_folder = probe.substr(0, probe.rfind('/'));
        setenv("PATH", (probe_folder + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    void TearDown() override
    {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        std::remove(m_file.c_str());
        rmdir(m_folder.c_str());
    }

    // rtboot's exit code; then every descendant has ended.
    int run(std::vector<std::string> arguments)
    {
        const std::string program = orva_test::build_path("RTBOOT_PROGRAM");
        arguments.insert(arguments.begin(), program);
        std::vector<char *> vector;
        for (std::string &argument : arguments)
            vector.push_back(argument.data());
        vector.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, vector.data(), environ), 0);
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        for (int other = 0; waitpid(-1, &other, 0) > 0 || errno == EINTR;)
        {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> probe_lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string m_folder;
    std::string m_file;
};

TEST_F(RtbootProgram, TableOfRuns)
{
    struct row
    {
        std::vector<std::string> arguments;
        int exit_code;
        std::vector<std::string> probe;
    };
    const row rows[] = {
        {{}, 2, {}},
        {{"/install"}, 2, {}},
        {{"/exec"}, 2, {}},
        {{"/INSTALL", "probe upper"}, 0, {"upper"}},
        {{"/Exec", "probe mixed"}, 0, {"mixed"}},
        {{"/other", "probe never"}, 0, {}},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.arguments.empty() ? std::string("(none)") : r.arguments[0]);
        std::remove(m_file.c_str());
        EXPECT_EQ(run(r.arguments), r.exit_code);
        EXPECT_EQ(probe_lines(), r.probe);
    }
}

TEST_F(RtbootProgram, InstallRunsEachCommandInTurn)
{
    EXPECT_EQ(run({"/install", "probe a b", "probe \"c\\\"d\"", "nosuchprogram", "probe e\\"}), 0);
    EXPECT_EQ(probe_lines(), (std::vector<std::string>{"a", "b", "c\"d", "e\\"}));
}
} // namespace
