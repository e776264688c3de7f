// Opening links with the desktop's programs: a program started detached from an argument vector
// (no shell ever sees the text), and the checks a local file passes before it may be opened.
#pragma once

#include <string>
#include <vector>

namespace platform
{
// Starts the program (looked up on PATH) with the arguments and does not wait for it; the child
// is reaped when it ends. 0 when it started, else the errno of the failure.
int spawn_detached(const std::string &program, const std::vector<std::string> &arguments);

// Replaces spawn_detached (tests record what would run); null restores it. Returns the previous.
using spawn_function = int (*)(const std::string &program, const std::vector<std::string> &arguments);
spawn_function set_spawn_function(spawn_function function) noexcept;

enum class open_file_check
{
    ok,
    missing,
    not_regular, // a folder, device, pipe or socket
    program      // execute bits, an ELF or "#!" start, or a name the desktop runs
};
// Whether the desktop's opener may be handed the file: a regular file (links followed) without
// execute bits, not starting with an ELF header or "#!", not named .desktop, .jar or .exe.
open_file_check check_openable_file(const std::string &path);
} // namespace platform
