// Advisory whole-file locks (flock), which guard a file set being written against a second
// writer. A lock belongs to one open file description and goes away with it, so a process that
// dies releases its locks.
#pragma once

#include <string>

namespace platform
{
// Takes an exclusive lock on the open descriptor without waiting: 0, or the errno (EWOULDBLOCK
// when another description holds a lock).
int lock_exclusive_nowait(int fd);

// True when the file exists and another open description holds a lock on it. Opens the file for
// reading, tries the lock and lets it go at once.
bool is_locked_elsewhere(const std::string &os_name);
} // namespace platform
