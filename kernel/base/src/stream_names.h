// Names and modes of the C stream files on their way to the platform's opens.
#pragma once

#include <string>

namespace ORVA
{
// The Linux name of a stream's file; false with errno set (ENOENT for a path with no Linux
// counterpart, EINVAL for a name holding a null unit). Narrow names are UTF-8.
bool stream_os_name(const wchar_t *name, std::string &out);
bool stream_os_name(const char *name, std::string &out);

// The letters of a wide mode; false with errno EINVAL for a null mode or one that is not ASCII.
bool narrow_mode(const wchar_t *mode, std::string &out);
} // namespace ORVA
