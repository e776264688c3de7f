// A folder nobody may add files to for the life of the object, for tests of saves that must fail
// and leave the previous file: read-only, and immutable as well when the test runs as root (whom
// permissions do not stop). Restored when the object goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace orva_test
{
class locked_folder
{
public:
    explicit locked_folder(const std::string &path) : m_path(path)
    {
        if (::chmod(m_path.c_str(), 0555) != 0)
            return;
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (::geteuid() == 0 && m_fd >= 0)
        {
            int flags = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
        }
        m_locked = ::geteuid() != 0 || m_immutable;
    }
    ~locked_folder()
    {
        if (m_immutable)
        {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        ::chmod(m_path.c_str(), 0755);
    }
    locked_folder(const locked_folder &) = delete;
    locked_folder &operator=(const locked_folder &) = delete;

    // False for root on a file system without the immutable flag: then nothing refuses a save.
    bool locked() const noexcept { return m_locked; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_immutable = false;
    bool m_locked = false;
};
} // namespace orva_test
