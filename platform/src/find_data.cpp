#include <platform/find_data.h>
#include <platform/last_error.h>
#include <platform/os_path.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform
{
bool fill_find_data(int dir_fd, const char *name, WIN32_FIND_DATAW &data)
{
    struct stat st{};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        set_last_error_from_errno(errno);
        return false;
    }
    std::memset(&data, 0, sizeof data);
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISLNK(st.st_mode))
    {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct stat target{};
        if (::fstatat(dir_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = make_file_time(file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    data.ftCreationTime = data.ftLastWriteTime;
    data.ftLastAccessTime = make_file_time(file_time_from_unix(st.st_atim.tv_sec, st.st_atim.tv_nsec));
    const auto size = static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    data.nFileSizeLow = static_cast<uint32_t>(size);
    const std::wstring wide = from_os_name(name);
    const size_t n = wide.size() < 259 ? wide.size() : 259;
    std::wmemcpy(data.cFileName, wide.data(), n);
    data.cFileName[n] = 0;
    return true;
}
} // namespace platform
