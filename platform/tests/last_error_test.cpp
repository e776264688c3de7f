/*
 * Keeps a Win32-style error code for each thread and translates errno values into such codes. The
 * translation takes a target, because one errno value can need a different code for a file than
 * for a folder or a move. Setting from errno stores the translated code and returns it as well.
 */
#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(LastError, IsKeptPerThread)
{
    platform::set_last_error(5);
    // Starting at 1 shows that the 0 really came from the new thread, whose code is still unset;
    // the join makes the value ready to read.
    uint32_t other = 1;
    std::thread([&] { other = platform::get_last_error(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(platform::get_last_error(), 5u);
}

TEST(LastError, MapsErrnoValues)
{
    using platform::errno_target;
    struct row
    {
        int err;
        uint32_t file;
        uint32_t folder;
    };
    // EEXIST is the only row where the targets differ: 80 for a file, 183 for a folder or move.
    constexpr row rows[] = {{0, 0, 0},          {ENOENT, 2, 2},        {ENOTDIR, 3, 3},
                            {EMFILE, 4, 4},     {ENFILE, 4, 4},        {EACCES, 5, 5},
                            {EPERM, 5, 5},      {EISDIR, 5, 5},        {EROFS, 5, 5},
                            {ENOMEM, 8, 8},     {EXDEV, 17, 17},       {EBUSY, 32, 32},
                            {ETXTBSY, 32, 32},  {EEXIST, 80, 183},     {EINVAL, 87, 87},
                            {ENOSPC, 112, 112}, {ENOTEMPTY, 145, 145}, {ENAMETOOLONG, 206, 206},
                            {EIO, 1117, 1117},  {EPIPE, 31, 31},       {ESRCH, 87, 87},
                            {EBADF, 6, 6}};
    for (const row &r : rows)
    {
        EXPECT_EQ(platform::win32_error_from_errno(r.err, errno_target::file), r.file) << r.err;
        EXPECT_EQ(platform::win32_error_from_errno(r.err, errno_target::folder_or_move), r.folder) << r.err;
    }
    EXPECT_EQ(platform::set_last_error_from_errno(ENOENT), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_NOT_FOUND);
}
