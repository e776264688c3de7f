// The one place where a path of the system becomes a Linux file name and back. Paths keep their
// own rules in memory (both separators, drive and UNC roots); every file operation hands its path
// to to_os_name and every name read from the file system comes back through from_os_name.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
// The Linux name of a path: every '\' becomes '/' and the text is encoded as UTF-8, except that a
// unit from U+DC80 to U+DCFF becomes the single byte 0x80 to 0xFF it stands for (see
// from_os_name). A path with a drive letter ("C:\x", "C:x") has no Linux counterpart and fails
// with ERROR_PATH_NOT_FOUND, a UNC path ("\\server\share\x") with ERROR_BAD_NETPATH, and a path
// holding a null unit with ERROR_INVALID_NAME; on failure the thread's last error is set, out is
// left empty and false is returned, so no folder named "C:" is ever made.
bool to_os_name(std::wstring_view path, std::string &out);

// The path text of a Linux name: the bytes are decoded as UTF-8; each byte that is not part of a
// well-formed UTF-8 sequence becomes U+DC00 + byte (U+DC80 to U+DCFF), which to_os_name turns
// back into the same byte, so every existing file can be named and reopened.
std::wstring from_os_name(std::string_view name);

// A text for a person (a log line, a console line) with its paths as Linux writes them: every '\'
// becomes '/', as to_os_name does, so "\srv\flood\valley.xml" shows as "/srv/flood/valley.xml".
// The paths keep their own rules in memory; only what is shown changes.
void show_linux_separators(std::wstring &text);
} // namespace platform
