#include "rtboot_runner.h"

#include <orva/desktop_utils.h>

#include <platform/utf.h>

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char **environ;

namespace rtboot
{
namespace
{
// The argument vector of posix_spawn: pointers into the strings, closed by a null.
std::vector<char *> spawn_vector(std::vector<std::string> &arguments)
{
    std::vector<char *> out;
    out.reserve(arguments.size() + 1);
    for (std::string &argument : arguments)
        out.push_back(argument.data());
    out.push_back(nullptr);
    return out;
}

// The second copy, started from this program's own file and not waited for.
int start_exec_copy(int argc, char **argv)
{
    std::vector<std::string> arguments;
    arguments.emplace_back(argv[0]);
    arguments.emplace_back("/exec");
    for (int i = 2; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The copy gets exactly what the quoted line reads back as, so the quoting is what passes
    // each command through unchanged, a trailing backslash or an embedded quote included.
    std::vector<std::string> copy = split_command_line(quote_command_line(arguments));
    std::vector<char *> vector = spawn_vector(copy);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, vector.data(), environ) != 0)
        return kExitUsage;
    return kExitDone;
}

int run_commands(int argc, char **argv)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    for (int i = 2; i < argc; ++i)
    {
        std::vector<std::string> command = split_command_line(argv[i]);
        if (command.empty())
            continue;
        std::vector<char *> vector = spawn_vector(command);
        pid_t pid = 0;
        // A command that cannot start is passed over; the others still run.
        if (posix_spawnp(&pid, vector[0], nullptr, nullptr, vector.data(), environ) != 0)
            continue;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    return kExitDone;
}
} // namespace

std::string quote_command_line(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments)
    {
        if (!line.empty())
            line += ' ';
        line += '"';
        const std::wstring wide = platform::from_utf8(argument);
        platform::append_utf8(line, ORVA::EscapeCommandLine(wide.c_str()).GetString());
        line += '"';
    }
    return line;
}

std::vector<std::string> split_command_line(const std::string &line)
{
    std::vector<std::string> out;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size();)
    {
        const char c = line[i];
        if (c == '\\')
        {
            std::size_t count = 0;
            while (i + count < line.size() && line[i + count] == '\\')
                ++count;
            in_argument = true;
            if (i + count < line.size() && line[i + count] == '"')
            {
                current.append(count / 2, '\\');
                if (count % 2 == 1)
                    current += '"';
                else
                    quoted = !quoted;
                i += count + 1;
            }
            else
            {
                current.append(count, '\\');
                i += count;
            }
        }
        else if (c == '"')
        {
            quoted = !quoted;
            in_argument = true;
            ++i;
        }
        else if ((c == ' ' || c == '\t') && !quoted)
        {
            if (in_argument)
                out.push_back(std::move(current));
            current.clear();
            in_argument = false;
            ++i;
        }
        else
        {
            current += c;
            in_argument = true;
            ++i;
        }
    }
    if (in_argument)
        out.push_back(std::move(current));
    return out;
}

int run(int argc, char **argv)
{
    if (argc < 3)
        return kExitUsage;
    if (strcasecmp(argv[1], "/install") == 0)
        return start_exec_copy(argc, argv);
    if (strcasecmp(argv[1], "/exec") == 0)
        return run_commands(argc, argv);
    return kExitDone;
}
} // namespace rtboot
