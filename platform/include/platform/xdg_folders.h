// The per-user and common folders the system keeps its files in, by the folder numbers the system
// stores in its settings, mapped to the XDG base directories.
#pragma once

#include <string>

namespace platform
{
// Folder numbers that have a Linux counterpart.
inline constexpr int CSIDL_PERSONAL = 5;          // $XDG_DOCUMENTS_DIR, else ~/Documents
inline constexpr int CSIDL_APPDATA = 26;          // $XDG_CONFIG_HOME, else ~/.config
inline constexpr int CSIDL_LOCAL_APPDATA = 28;    // $XDG_DATA_HOME, else ~/.local/share
inline constexpr int CSIDL_COMMON_APPDATA = 0x23; // /var/lib

// The Linux name of the folder (no trailing '/'), the per-user ones created with their parents
// when missing; empty for another number, when no home folder is known, or when a missing folder
// cannot be made. Only absolute XDG values count, as the XDG rules say.
std::string special_folder_path(int csidl);

// $XDG_CACHE_HOME, else ~/.cache (no trailing '/'), created with its parents when missing; empty
// when no home folder is known or the folder cannot be made.
std::string user_cache_folder_path();

// $TMPDIR when it is set to an absolute folder, else "/tmp"; always ending in '/'.
std::string temp_folder_path();
} // namespace platform
