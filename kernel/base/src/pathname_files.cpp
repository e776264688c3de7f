// The operations of pathname that touch the file system, and CTemporaryPathName.
#include "file_helpers.h"

#include <orva/find_file.h>
#include <orva/pathname.h>
#include <orva/temporary_pathname.h>

#include <platform/clock.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/xdg_folders.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace ORVA
{
namespace
{
using platform::errno_target;

constexpr int kTries = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

// Turns a null path into an empty one before the conversion. check_writable reads the thread's
// last error after a false result, so a failed conversion has to leave its code there.
bool os_name(const wchar_t *path, std::string &out)
{
    return platform::to_os_name(path ? path : L"", out);
}

// Uses stat, so links are followed: a link to a folder reports the folder, and a link whose target
// is gone counts as absent. Errors end up in the thread's last error.
bool stat_of(const pathname &path, struct stat &st)
{
    std::string name;
    if (!os_name(path.c_str(), name))
        return false;
    if (::stat(name.c_str(), &st) != 0)
    {
        platform::set_last_error_from_errno(errno);
        return false;
    }
    return true;
}

// How a retrying operation treats an error code.
enum class retry_rule
{
    missing_is_success, // deletions: a missing file or folder counts as removed
    missing_ends,       // moves: a missing source ends at once
    sharing_only        // copies: only sharing and lock conflicts are retried
};

// Runs attempt() (which sets the thread's last error on failure) up to ten times, 50 ms apart.
template <class Attempt> bool with_retries(retry_rule rule, Attempt attempt)
{
    for (int i = 0;; ++i)
    {
        // The pause comes before each attempt but the first, so ten failures sleep nine times, 450
        // ms in all, and block the calling thread for that long.
        if (i != 0)
            std::this_thread::sleep_for(kRetryPause);
        if (attempt())
            return true;
        // The code must be read straight after the attempt; it decides alone whether another one
        // follows.
        const uint32_t code = platform::get_last_error();
        if (code == platform::ERROR_FILE_NOT_FOUND)
        {
            if (rule == retry_rule::missing_is_success)
                return true;
            if (rule == retry_rule::missing_ends)
                return false;
        }
        // For copies a missing source ends here too, since its code is neither of the two
        // conflicts.
        if (rule == retry_rule::sharing_only && code != platform::ERROR_SHARING_VIOLATION &&
            code != platform::ERROR_LOCK_VIOLATION)
            return false;
        // A path the boundary refuses (a drive or UNC path) never becomes valid.
        if (code == platform::ERROR_BAD_NETPATH || code == platform::ERROR_INVALID_NAME)
            return false;
        // Returns without a last pause and leaves the code of the final attempt for the caller.
        if (i + 1 == kTries)
            return false;
    }
}

bool unlink_once(const std::string &name)
{
    // The right side runs only after a failed call, while errno still holds the reason.
    return ::unlink(name.c_str()) == 0 || detail::fail_errno();
}

bool rmdir_once(const std::string &name)
{
    // Callers that pass folder_or_move expect a taken name as ERROR_ALREADY_EXISTS, while the
    // plain mapping is tested for ERROR_FILE_EXISTS. Mixing the two would break the loops that
    // look for a free name.
    return ::rmdir(name.c_str()) == 0 || detail::fail_errno(errno_target::folder_or_move);
}

// Copies the bytes, the mode and the modification time of a regular file. The target is created
// exclusively unless replace is set; a target this call created is removed again on failure.
bool copy_once(const std::string &from, const std::string &to, bool replace)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return detail::fail_errno();
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        const int err = errno;
        ::close(in);
        if (!S_ISREG(st.st_mode))
            platform::set_last_error(platform::ERROR_ACCESS_DENIED);
        else
            platform::set_last_error_from_errno(err);
        return false;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    // The umask reduces the mode given here, so the full mode is set again once the content is
    // written.
    const int out = ::open(to.c_str(), flags, st.st_mode & 07777);
    if (out < 0)
    {
        // Saved first, because the close that follows may overwrite errno.
        const int err = errno;
        ::close(in);
        platform::set_last_error_from_errno(err);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    int err = 0;
    for (;;)
    {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
        {
            // A signal that interrupts the read is no failure; the same read is simply repeated.
            if (errno == EINTR)
                continue;
            err = errno;
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked for. If 40000 of 65536 are written, the next
        // round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0)
            {
                if (errno == EINTR)
                    continue;
                err = errno;
                ok = false;
                break;
            }
            done += w;
        }
        // The break in the write loop leaves only that loop, so the failure has to be tested again
        // here.
        if (!ok)
            break;
    }
    if (ok)
    {
        ::fchmod(out, st.st_mode & 07777);
        // Set after the last write, which would otherwise move the modification time to the
        // present.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    // close can be the first call to report a write error, so it counts as a failure of the copy.
    // An earlier error is kept, as it names the first cause.
    if (::close(out) != 0 && ok)
    {
        err = errno;
        ok = false;
    }
    ::close(in);
    if (!ok)
    {
        ::unlink(to.c_str());
        // Uses the saved code, since the calls made in between may have changed errno.
        platform::set_last_error_from_errno(err);
    }
    return ok;
}

// One move. Without replace an existing target is never replaced: renameat2 with
// RENAME_NOREPLACE, or, where the file system refuses the flag, link and unlink for a file.
// Across file systems the file is copied and the source removed.
bool move_once(const std::string &from, const std::string &to, bool replace)
{
    int result = replace ? ::rename(from.c_str(), to.c_str())
                         : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // These two codes are what a file system or kernel without support for the flag answers. Other
    // errors, such as an existing target, go on to the common handling below.
    if (result != 0 && !replace && (errno == EINVAL || errno == ENOSYS))
    {
        struct stat st{};
        // A folder cannot be hard-linked, so it is left out of this way and reported as EINVAL.
        if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        {
            // link fails if the target exists, which keeps the no-replace rule without a separate
            // check. For a moment the file has both names.
            result = ::link(from.c_str(), to.c_str());
            if (result == 0)
                ::unlink(from.c_str());
        }
        else
            errno = EINVAL;
    }
    if (result == 0)
        return true;
    if (errno == EXDEV)
    {
        // copy_once takes regular files only, so a folder is not moved across file systems and
        // fails with ERROR_ACCESS_DENIED.
        if (!copy_once(from, to, replace))
        {
            // The copy reports a taken target with another code than a rename. Both ways must give
            // the same one, because move_to_temporary_file goes on to its next name only for
            // ERROR_ALREADY_EXISTS.
            if (platform::get_last_error() == platform::ERROR_FILE_EXISTS)
                platform::set_last_error(platform::ERROR_ALREADY_EXISTS);
            return false;
        }
        if (::unlink(from.c_str()) != 0)
            return detail::fail_errno();
        return true;
    }
    return detail::fail_errno(errno_target::folder_or_move);
}

// The counter of temporary names: the current file time, one more for every name taken.
uint64_t name_counter()
{
    return platform::current_file_time();
}

void append_base36(pathname &path, uint64_t value)
{
    // The largest 64-bit value has 13 digits in base 36, so 16 places are enough.
    wchar_t digits[16];
    int n = 0;
    // Digits come out lowest first and are appended in reverse: 71 gives 35 (z), then 1, and is
    // written "1z". The test at the end lets zero produce one digit.
    do
    {
        const int d = static_cast<int>(value % 36);
        digits[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + d - 10);
        value /= 36;
    } while (value != 0);
    while (n > 0)
        path.append(digits[--n]);
}

bool delete_tree(const pathname &path, int depth);
} // namespace

// --- Attributes ----------------------------------------------------------------------------

bool pathname::exists() const
{
    struct stat st{};
    // Every failure of stat reads as absent, also a path that the conversion refuses or a folder
    // that may not be searched. The last error tells these cases apart.
    return stat_of(*this, st);
}

bool pathname::is_directory() const
{
    struct stat st{};
    return stat_of(*this, st) && S_ISDIR(st.st_mode);
}

bool pathname::is_regular_file() const
{
    struct stat st{};
    // Anything that is not a folder passes, so a FIFO or a device does too; check_writable is
    // stricter.
    return stat_of(*this, st) && !S_ISDIR(st.st_mode);
}

bool pathname::is_read_only() const
{
    struct stat st{};
    // True only if nobody has write permission: mode 0444 qualifies, 0464 does not. It does not
    // tell whether this process may write, which check_writable finds out by opening the file.
    return stat_of(*this, st) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool pathname::is_newer(const pathname &other) const
{
    struct stat mine{}, theirs{};
    // The order of the two tests settles the missing cases: a missing path is never newer, even if
    // the other is missing too, and an existing path is newer than a missing one.
    if (!stat_of(*this, mine))
        return false;
    if (!stat_of(other, theirs))
        return true;
    // Nanoseconds count only when the seconds are equal. Equal times give false in both
    // directions.
    if (mine.st_mtim.tv_sec != theirs.st_mtim.tv_sec)
        return mine.st_mtim.tv_sec > theirs.st_mtim.tv_sec;
    return mine.st_mtim.tv_nsec > theirs.st_mtim.tv_nsec;
}

bool pathname::is_identical(const pathname &other) const
{
    struct stat a{}, b{};
    if (!stat_of(*this, a) || !stat_of(other, b) || S_ISDIR(a.st_mode) || S_ISDIR(b.st_mode))
        return false;
    // Device and inode together identify a file, so different spellings, links and hard links to
    // one file match. Folders were excluded above, even when compared with themselves.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Returns 0 or an error code. The file is opened without O_CREAT and O_TRUNC, so the check neither
// creates a missing file nor changes an existing one.
uint32_t pathname::check_writable() const
{
    std::string name;
    if (!os_name(c_str(), name))
        return platform::get_last_error();
    // O_NONBLOCK: a FIFO without a reader must not hang the check.
    const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        const uint32_t code = platform::set_last_error_from_errno(errno);
        // The fallback keeps a failed open from returning 0, which would mean writable.
        return code != 0 ? code : platform::ERROR_WRITE_FAULT;
    }
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? 0 : platform::ERROR_WRITE_FAULT;
}

// --- Folders -------------------------------------------------------------------------------

bool pathname::mkdir() const
{
    // An existing folder counts as success. Only the last level is created here; missing parents
    // need mkdirheir.
    if (is_directory())
        return true;
    std::string name;
    if (!os_name(c_str(), name))
        return false;
    return ::mkdir(name.c_str(), 0777) == 0 || detail::fail_errno(errno_target::folder_or_move);
}

bool pathname::mkdirheir1()
{
    // Changes this path. The closing separator lets the loop treat the last level like the others:
    // "a/b" becomes "a/b/", and the separators at 1 and 3 create "a" and then "a/b".
    append_sepchar(L'/');
    const int root = skip_root();
    if (root < 0)
        return false;
    for (int pos = find_sepchar(root); pos >= 0; pos = find_sepchar(pos + 1))
    {
        if (pos == 0)
            continue;
        std::string name;
        // Results are ignored because most levels usually exist already. The returned true
        // therefore says only that the root was understood; whether the folder exists is for the
        // caller to check.
        if (os_name(substr(0, pos).c_str(), name))
            ::mkdir(name.c_str(), 0777);
    }
    return true;
}

bool pathname::mkdirheir() const
{
    if (is_directory())
        return true;
    // mkdirheir1 appends to the path it works on, so it gets a copy. The test afterwards decides
    // the result, also when another process created the folder meanwhile.
    pathname copy(*this);
    copy.mkdirheir1();
    return is_directory();
}

bool pathname::file_mkdirheir() const
{
    const pathname folder = dirname();
    // A bare name lies in the current folder, so there is nothing to create.
    if (folder == L".")
        return true;
    return folder.mkdirheir();
}

bool pathname::remove_directory() const
{
    std::string name;
    if (!os_name(c_str(), name))
        return false;
    // Removes empty folders only. One that still has entries fails only after all ten tries, about
    // 450 ms later.
    return with_retries(retry_rule::missing_is_success, [&] { return rmdir_once(name); });
}

namespace
{
// Depth limits how many folder levels may go: negative means no limit, and 0 refuses a folder,
// even an empty one. With 1, a folder and its files are deleted, but a subfolder arrives with 0
// and stays, so removing its parent fails as well.
bool delete_tree(const pathname &path, int depth)
{
    std::string name;
    if (!os_name(path.c_str(), name))
        return false;
    struct stat st{};
    // lstat: a link, even one to a folder, is removed as a link and never entered.
    if (::lstat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return path.delete_file();
    if (depth == 0)
    {
        platform::set_last_error(platform::ERROR_DIR_NOT_EMPTY);
        return false;
    }
    const int child_depth = depth < 0 ? depth : depth - 1;
    bool ok = true;
    {
        find_dir entries(path.c_str(), L"*");
        if (!entries)
            return false;
        do
        {
            // Following ".." would climb out of the tree and delete its parent.
            if (entries.is_dots())
                continue;
            const pathname child = entries.get_pathname();
            // A link to a folder goes to delete_file, which removes just the link. In both
            // branches the deletion stands before "&& ok", so it still runs after an earlier
            // failure and as much as possible is removed.
            if (entries.is_directory() && !entries.is_link())
                ok = delete_tree(child, child_depth) && ok;
            else
                ok = child.delete_file() && ok;
        } while (entries.find_next());
    }
    // The removal is tried even if an entry failed, but the result then stays false.
    return path.remove_directory() && ok;
}
} // namespace

bool pathname::delete_files(int depth) const
{
    if (empty())
        return false;
    return delete_tree(*this, depth);
}

// --- Files ---------------------------------------------------------------------------------

bool pathname::delete_file() const
{
    std::string name;
    if (!os_name(c_str(), name))
        return false;
    // The name is unlinked, so for a link the link goes and its target stays. A file that is
    // already gone counts as deleted.
    return with_retries(retry_rule::missing_is_success, [&] { return unlink_once(name); });
}

bool pathname::rename_file(const pathname &target, bool replace) const
{
    std::string from, to;
    if (!os_name(c_str(), from) || !os_name(target.c_str(), to))
        return false;
    // Only a missing source or a refused path ends this early; other failures, an existing target
    // without replace included, use up all ten tries.
    return with_retries(retry_rule::missing_ends, [&] { return move_once(from, to, replace); });
}

bool pathname::copy_file(const pathname &target, bool replace) const
{
    std::string from, to;
    if (!os_name(c_str(), from) || !os_name(target.c_str(), to))
        return false;
    // An existing target without replace fails at once, since its code is not a sharing or lock
    // conflict.
    return with_retries(retry_rule::sharing_only, [&] { return copy_once(from, to, replace); });
}

// --- Temporary names -----------------------------------------------------------------------

bool pathname::get_temp_path()
{
    *this = platform::from_os_name(platform::temp_folder_path()).c_str();
    return !empty();
}

bool pathname::temporary_file_name(const wchar_t *near, const wchar_t *suffix)
{
    // Cleared before the arguments are read, so near and suffix must not point into this path's
    // own text. The path is set again only on success and is otherwise empty.
    clear();
    try
    {
        pathname folder;
        const pathname near_path(near ? near : L"");
        if (near_path.empty())
            folder.get_temp_path();
        else if (near_path.is_directory())
            folder = near_path;
        else
            folder = near_path.dirname();
        if (!folder.is_directory())
            return false;
        folder.append_sepchar(L'\\');
        const wchar_t *tail = suffix ? suffix : L"";
        const uint64_t start = name_counter();
        uint64_t counter = start;
        do
        {
            // Builds the folder, "tvt", the counter in base 36 and the suffix: counter 71 with
            // suffix "txt" gives "tvt1z.txt".
            pathname candidate(folder);
            candidate.append(L"tvt");
            append_base36(candidate, counter);
            // An empty suffix gives no dangling dot.
            if (tail[0] != 0 && tail[0] != L'.')
                candidate.append(L'.');
            candidate.append(tail);
            std::string name;
            if (!os_name(candidate.c_str(), name))
                return false;
            // O_EXCL makes the test for a free name and its creation one step, so two processes
            // cannot get the same name. The empty file stays on disk and holds the name for the
            // caller.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0)
            {
                ::close(fd);
                *this = candidate;
                return true;
            }
            const uint32_t code = platform::set_last_error_from_errno(errno);
            // Only a name in use leads to the next counter; an error such as a missing permission
            // would come back for every name.
            if (code != platform::ERROR_FILE_EXISTS && code != platform::ERROR_SHARING_VIOLATION)
                return false;
        } while (++counter != start);
    }
    catch (const CAtlException &)
    {
        clear();
    }
    return false;
}

bool pathname::create_temporary_directory(const wchar_t *prefix, const wchar_t *parent, bool fallback)
{
    clear();
    try
    {
        const wchar_t *head = prefix ? prefix : L"";
        // One try in a folder: the next counter while the name is taken.
        auto try_in = [&](pathname folder) {
            folder.append_sepchar(L'\\');
            const uint64_t start = name_counter();
            uint64_t counter = start;
            do
            {
                pathname candidate(folder);
                // The counter is written as 16 hexadecimal digits with leading zeros, so the names
                // of one prefix have equal length: 26 gives "000000000000001a".
                candidate.append_format(L"%s%016I64x", head, counter);
                std::string name;
                if (!os_name(candidate.c_str(), name))
                    return false;
                // Private to the user: the folder may lie in a shared temporary folder.
                if (::mkdir(name.c_str(), 0700) == 0)
                {
                    *this = candidate;
                    return true;
                }
                if (platform::set_last_error_from_errno(errno, errno_target::folder_or_move) !=
                    platform::ERROR_ALREADY_EXISTS)
                    return false;
            } while (++counter != start);
            return false;
        };
        const pathname parent_path(parent ? parent : L"");
        // The parent is used only if it exists. A missing parent or a failure inside it leads on
        // to the temporary folder, provided fallback is set.
        if (!parent_path.empty() && parent_path.is_directory() && try_in(parent_path))
            return true;
        if (!fallback)
            return false;
        pathname temp;
        if (!temp.get_temp_path() || temp.length() > 260)
            return false;
        return try_in(temp);
    }
    catch (const CAtlException &)
    {
        clear();
    }
    return false;
}

bool pathname::move_to_temporary_file(const wchar_t *prefix, const wchar_t *source, const wchar_t *folder)
{
    clear();
    try
    {
        std::string from;
        if (!os_name(source, from))
            return false;
        pathname base(folder ? folder : L"");
        base.append_sepchar(L'\\');
        const uint64_t start = name_counter();
        uint64_t counter = start;
        do
        {
            pathname candidate(base);
            candidate.append_format(L"%s%016I64x", prefix ? prefix : L"", counter);
            std::string to;
            if (!os_name(candidate.c_str(), to))
                return false;
            // A single move without the retry loop. As replace is false, a candidate that already
            // exists is left alone.
            if (move_once(from, to, false))
            {
                *this = candidate;
                return true;
            }
            if (platform::get_last_error() != platform::ERROR_ALREADY_EXISTS)
                return false;
        } while (++counter != start);
    }
    catch (const CAtlException &)
    {
        clear();
    }
    return false;
}

// --- Special folders -----------------------------------------------------------------------

pathname pathname::get_special_folder(int csidl)
{
    const std::string folder = platform::special_folder_path(csidl);
    if (folder.empty())
        return pathname();
    pathname path(platform::from_os_name(folder).c_str());
    // Trailing separators are stripped first, so the result ends in one backslash whether or not
    // the folder came with one.
    path.remove_trail_sepchars();
    path.append(L'\\');
    return path;
}

pathname pathname::get_media_folder()
{
    // Always empty, the same answer get_special_folder gives for a folder it cannot find.
    return pathname();
}

// --- CTemporaryPathName --------------------------------------------------------------------

bool CTemporaryPathName::DeleteFileW()
{
    if (m_path.empty())
        return true;
    // Ownership ends before the deletion is tried: if that fails, the object no longer knows the
    // path, and a second call returns true without touching the file.
    const pathname owned(std::move(m_path));
    // A moved-from path is not certain to be empty, and the test at the top depends on that.
    m_path.clear();
    return owned.delete_file();
}
} // namespace ORVA
