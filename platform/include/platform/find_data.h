// The record of one folder entry as the directory search of the system hands it out, filled from
// lstat so that a symbolic link is reported as a link and never followed.
#pragma once

#include <platform/clock.h>

#include <cstdint>

namespace platform
{
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400; // a symbolic link

struct WIN32_FIND_DATAW
{
    uint32_t dwFileAttributes;
    FILETIME ftCreationTime; // the modification time: Linux keeps no creation time here
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    uint32_t dwReserved0;
    uint32_t dwReserved1;
    wchar_t cFileName[260]; // a Linux name has at most 255 bytes, so it always fits
    wchar_t cAlternateFileName[14];
};

// Fills data for the entry name (a Linux name) of the open folder dir_fd; false, with the
// thread's last error set, when the entry cannot be read (it may have gone meanwhile). Read-only
// means no write bit in the mode; a link adds the folder bit when it points at a folder.
bool fill_find_data(int dir_fd, const char *name, WIN32_FIND_DATAW &data);
} // namespace platform
