// The thread's last error: one Win32 code per thread, set by the platform layer and the kernel
// where an operation reports failure by its result alone.
#pragma once

#include <cstdint>

namespace platform
{
void set_last_error(uint32_t code);
uint32_t get_last_error();

// EEXIST means "file exists" (80) for files and "already exists" (183) for folders and moves.
enum class errno_target
{
    file,
    folder_or_move
};

// The Win32 code for a POSIX errno value; 0 for 0, ERROR_GEN_FAILURE (31) for a value with no
// counterpart.
uint32_t win32_error_from_errno(int err, errno_target target = errno_target::file);

// Records the code for errno value err as the thread's last error and returns it.
uint32_t set_last_error_from_errno(int err, errno_target target = errno_target::file);

// The C run time's own "DOS error" of the thread, beside errno: the Win32 code of the system
// failure behind the last failed run-time call. Linux calls have no such code, so the platform's
// stream and descriptor opens set it to 0; layers built on them may set it.
void set_crt_dos_error(uint32_t code);
uint32_t get_crt_dos_error();
} // namespace platform
