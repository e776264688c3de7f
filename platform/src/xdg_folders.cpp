/*
 * Maps folder ids onto the per-user folders that a Unix desktop names in environment variables. A
 * per-user lookup takes the variable if it holds an absolute path, otherwise a fixed place under
 * the home folder, and creates the folder before returning it. An empty string means failure, with
 * the reason left as the last error. The shared data and temporary folders are returned without
 * being created.
 */
#include <platform/last_error.h>
#include <platform/xdg_folders.h>
#include <platform/win32_codes.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform
{
namespace
{
// A relative value counts as unset. Trailing slashes are removed, so "/a//" gives "/a", but "/"
// stays.
std::string absolute_env(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    std::string s = value;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string home_folder()
{
    std::string home = absolute_env("HOME");
    if (!home.empty())
        return home;
    // Without a usable HOME the user database decides. The strings of pw lie in this buffer, so
    // the result is copied out.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// mkdir -p with the user's umask; true when the folder exists afterwards.
bool make_folders(const std::string &path)
{
    // Results for the parents are ignored: most exist already, and a real failure shows at the
    // last mkdir.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0777);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    {
        set_last_error_from_errno(errno, errno_target::folder_or_move);
        return false;
    }
    // EEXIST also comes for a plain file, so the type is checked.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        set_last_error(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

std::string per_user(const char *variable, const char *under_home)
{
    std::string path = absolute_env(variable);
    if (path.empty())
    {
        const std::string home = home_folder();
        if (home.empty())
        {
            set_last_error(ERROR_PATH_NOT_FOUND);
            return {};
        }
        path = home + under_home;
    }
    return make_folders(path) ? path : std::string();
}
} // namespace

std::string special_folder_path(int csidl)
{
    switch (csidl)
    {
    case CSIDL_APPDATA:
        return per_user("XDG_CONFIG_HOME", "/.config");
    case CSIDL_LOCAL_APPDATA:
        return per_user("XDG_DATA_HOME", "/.local/share");
    case CSIDL_PERSONAL:
        return per_user("XDG_DOCUMENTS_DIR", "/Documents");
    case CSIDL_COMMON_APPDATA:
        return "/var/lib";
    default:
        set_last_error(ERROR_INVALID_PARAMETER);
        return {};
    }
}

std::string user_cache_folder_path()
{
    return per_user("XDG_CACHE_HOME", "/.cache");
}

std::string temp_folder_path()
{
    std::string path = absolute_env("TMPDIR");
    if (path.empty())
        path = "/tmp";
    // Callers can append a file name directly, as the path ends in a slash.
    if (path.back() != '/')
        path.push_back('/');
    return path;
}
} // namespace platform
