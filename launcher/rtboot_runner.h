// The two phases of rtboot. Started with "/install" it starts a second copy of itself with
// "/exec" and the remaining arguments and ends without waiting; that copy waits three seconds
// and runs each remaining argument as a command line, one after another. Nothing goes through a
// shell: a command line is split into an argument vector by the quoting rule below and the
// program is looked up on the search path.
#pragma once

#include <string>
#include <vector>

namespace rtboot
{
// Exit codes: too few arguments or a second copy that cannot start; everything else.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDone = 0;

// One command line from the arguments: each one between double quotes, its backslashes before
// a quote and at its end doubled (a quote gets one more), separated by single blanks.
std::string quote_command_line(const std::vector<std::string> &arguments);

// The inverse: blanks outside quotes separate arguments; 2n backslashes and a quote give n
// backslashes and toggle quoting, 2n + 1 and a quote give n backslashes and a literal quote;
// other backslashes stay as they are.
std::vector<std::string> split_command_line(const std::string &line);

// The program: argv as main receives it; the exit code.
int run(int argc, char **argv);
} // namespace rtboot
