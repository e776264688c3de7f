// The front-end protocol of the console programs: how a graphical front end that started a
// program follows it, signals it and receives its progress.
//
// The front end passes numbers on the command line:
// - a "handle" is the number of a file descriptor the child inherited (open, not close-on-exec);
// - an event is an eventfd; signalling it writes the 8-byte value 1, waiting polls it for input
//   without reading, so an event once signalled stays signalled (manual reset);
// - the parent process is named by its process id and followed through a pidfd, which becomes
//   readable when the process ends; on a kernel without pidfds the caller probes the id instead;
// - a progress descriptor is the writing end of a FIFO or a socket; each message is one line
//   "<message> <wParam> <lParam>\n" in decimal, written in one write shorter than PIPE_BUF and so
//   atomic. A message that would block is dropped, as a full message queue drops it.
// Nothing reaches into the parent: no descriptor is taken from another process and no named FIFO
// or socket is made. Failures return -1 or false with errno set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform
{
// The inherited descriptor of a handle value: the value must be a descriptor number that is
// open; -1 with EBADF otherwise.
int inherited_descriptor(uint64_t handle);

// A pidfd of the process; -1 with errno (ESRCH: no such process, ENOSYS: the kernel has none).
int open_process(uint32_t pid);
// The process exists (kill with signal 0 succeeds or is refused for want of permission).
bool process_exists(uint32_t pid);

// Takes over an inherited event: the descriptor must be open and an eventfd; it is marked
// close-on-exec. The descriptor, or -1 with EBADF (not open) or EINVAL (not an eventfd).
int take_over_event(uint64_t handle);
bool signal_event(int fd);
// The event is signalled now; the signal stays.
bool event_signalled(int fd);

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;
inline constexpr int kWaitInfinite = -1;
// Waits until one of the descriptors is readable (an event signalled, a process ended) and
// returns the lowest ready index; kWaitTimeout after timeout_ms (kWaitInfinite: none),
// kWaitFailed with errno. Interrupted waits go on with the time that is left.
int wait_any(const int *fds, size_t count, int timeout_ms);

// Checks a progress descriptor: open, a FIFO or a socket, open for writing. The descriptor, or -1
// with EBADF (not open), EINVAL (another kind) or EACCES (not writable). SIGPIPE is ignored from
// then on, so a reader that went away only drops messages.
int progress_descriptor(uint64_t handle);
// Posts one message line; false when it was dropped (not writable now, reader gone, error). The
// descriptor's flags are never changed: the parent shares them.
bool post_progress(int fd, uint32_t message, int64_t wparam, int64_t lparam);
} // namespace platform
