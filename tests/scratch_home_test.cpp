// Every test program runs with per-user folders of its own: HOME and the XDG folders point into
// a scratch folder, never into the real home folder, so running the tests leaves nothing there.
#include <platform/xdg_folders.h>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether path is folder or lies below it.
bool within(const fs::path &path, const fs::path &folder)
{
    const fs::path rel = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    return !rel.empty() && *rel.begin() != "..";
}
} // namespace

TEST(TestFrame, PerUserFoldersAreScratchFoldersOutsideTheRealHome)
{
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const fs::path real_home = user->pw_dir != nullptr ? user->pw_dir : "";
    const fs::path scratch = fs::path(env("HOME")).parent_path();
    for (const char *name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
    {
        const fs::path folder = env(name);
        ASSERT_TRUE(folder.is_absolute()) << name << "=" << folder;
        EXPECT_TRUE(within(folder, scratch)) << name << "=" << folder;
        if (!real_home.empty() && real_home != "/")
        {
            EXPECT_FALSE(within(folder, real_home)) << name << "=" << folder;
        }
    }
    // The folders the system writes per user come from them.
    for (int csidl : {platform::CSIDL_LOCAL_APPDATA, platform::CSIDL_APPDATA, platform::CSIDL_PERSONAL})
    {
        const std::string folder = platform::special_folder_path(csidl);
        ASSERT_FALSE(folder.empty()) << csidl;
        EXPECT_TRUE(within(folder, scratch)) << folder;
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
}
