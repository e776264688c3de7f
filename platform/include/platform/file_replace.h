// The one way the system replaces a file with new contents, so that the file holds either its
// old bytes or the new ones and never a part of them, also after a crash or a full disk.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
// Writes bytes to a new temporary file beside name (an OS path) and renames it over name:
// - the temporary file is "tvt<digits>.tmp" in the target's folder, created exclusively and
//   never through a symbolic link, with the permission bits of the file it replaces, or 0644
//   less the umask for a new file;
// - its bytes are flushed to the disk before the rename, and the folder after it;
// - a target that is a symbolic link is written through: the file the link leads to (created
//   when the link dangles) is replaced and the link stays a link;
// - the rename is tried move_attempts times (at least once), 50 ms apart; the attempts end early
//   when the folder has gone.
// On every failure the temporary file is removed, the target is as it was, the result is false
// and the thread's last error says why (ERROR_PATH_NOT_FOUND for a missing folder).
bool replace_file(const std::string &name, std::string_view bytes, int move_attempts = 1);
} // namespace platform
