// A private folder under /tmp for tests on real files: made fresh, entered as the working folder
// for the object's life, then left and removed with everything in it (symbolic links are removed,
// never followed).
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace platform_test
{
class scratch_folder
{
public:
    scratch_folder()
    {
        char pattern[] = "/tmp/orva_test_XXXXXX";
        if (mkdtemp(pattern) == nullptr || getcwd(m_previous, sizeof m_previous) == nullptr)
            return;
        m_path = pattern;
        if (chdir(pattern) != 0)
            m_path.clear();
    }
    ~scratch_folder()
    {
        if (m_path.empty())
            return;
        if (chdir(m_previous) != 0)
            return;
        nftw(m_path.c_str(), [](const char *p, const struct stat *, int, FTW *) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;

    // Empty when the folder could not be made or entered.
    const std::string &path() const noexcept { return m_path; }

private:
    std::string m_path;
    char m_previous[4096] = {};
};
} // namespace platform_test
