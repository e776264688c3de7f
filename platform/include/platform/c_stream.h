// C streams opened with the system's mode letters, on Linux names (see os_path.h).
//
// A mode is "r", "w" or "a", then any of "+" (read and write), "b" (binary) and "t" (text, the
// default; the later of "b" and "t" counts). Any other letter is refused with EINVAL. A text-mode
// stream writes every LF as CR LF and reads CR LF as LF (a lone CR stays); it is a glibc cookie
// stream over the descriptor, so its fileno is -1, and stream_descriptor still finds the
// descriptor. Text-mode streams are sequential: seeking to the start or the end is exact, and
// positions read while bytes are buffered count the file's bytes only approximately; code that
// needs other positions opens with "b".
//
// Failures leave errno set and the thread's C run-time DOS error at 0 (see last_error.h).
// Descriptors are never inherited by child processes. A folder cannot be opened (EACCES).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform
{
struct stream_mode
{
    int open_flags = 0; // O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ... of the mode
    bool text = true;
    char base[3] = {}; // "r", "w", "a", "r+", "w+" or "a+"
};

// Reads a mode; false (errno EINVAL) for a null or refused mode.
bool parse_stream_mode(const char *mode, stream_mode &out);

// Opens a descriptor with POSIX open flags and the permission of a created file; -1 with errno.
int open_descriptor(const std::string &os_name, int open_flags, int permission);

// Makes a stream on an open descriptor, whose access must allow the mode; null with errno, the
// descriptor then still open and the caller's. On success the stream owns the descriptor.
std::FILE *stream_from_descriptor(int fd, const char *mode);

// Opens the file with the mode (created files get 0666 less the umask); null with errno.
std::FILE *open_stream(const std::string &os_name, const char *mode);

// The descriptor under a stream, also under a text-mode stream; -1 for null.
int stream_descriptor(std::FILE *stream);

// The length of the stream's file as the system has it (bytes still buffered in the stream are
// not counted); -1 with errno.
int64_t stream_file_length(std::FILE *stream);
} // namespace platform
