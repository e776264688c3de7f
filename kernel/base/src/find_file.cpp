#include <orva/find_file.h>

#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <dirent.h>

#include <cerrno>
#include <string>

namespace ORVA
{
namespace
{
constexpr uint32_t kNoMoreFiles = 18; // ERROR_NO_MORE_FILES

DIR *dir_of(void *handle)
{
    return static_cast<DIR *>(handle);
}
} // namespace

bool find_file::find_first(const wchar_t *pattern)
{
    close();
    const pathname text(pattern ? pattern : L"");
    const int name_pos = text.filename_pos();
    // The folder of the pattern with its separator, or the working folder.
    const pathname folder = name_pos > 0 ? text.substr(0, name_pos) : pathname(L".");
    m_name_pattern = text.substr(name_pos).string();
    // "*.*" also takes names without a dot, as the system's searches always have.
    if (m_name_pattern == L"*.*")
        m_name_pattern = L"*";
    if (m_name_pattern.IsEmpty())
    {
        platform::set_last_error(platform::ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string os_folder;
    if (!platform::to_os_name(folder.c_str(), os_folder))
        return false;
    DIR *dir = ::opendir(os_folder.c_str());
    if (dir == nullptr)
    {
        platform::set_last_error_from_errno(errno == ENOENT ? ENOTDIR : errno);
        return false;
    }
    m_dir = dir;
    if (!next_match())
    {
        close();
        platform::set_last_error(platform::ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

bool find_file::next_match()
{
    m_data.cFileName[0] = 0;
    if (m_dir == nullptr)
    {
        platform::set_last_error(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    DIR *dir = dir_of(m_dir);
    for (;;)
    {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (entry == nullptr)
        {
            if (errno != 0)
                platform::set_last_error_from_errno(errno);
            else
                platform::set_last_error(kNoMoreFiles);
            m_data = WIN32_FIND_DATAW{};
            return false;
        }
        const std::wstring name = platform::from_os_name(entry->d_name);
        if (!pathname::match(m_name_pattern, name.c_str()))
            continue;
        // An entry that vanished between readdir and lstat is skipped.
        if (platform::fill_find_data(::dirfd(dir), entry->d_name, m_data))
            return true;
    }
}

bool find_file::find_next()
{
    return next_match();
}

void find_file::close()
{
    if (m_dir != nullptr)
    {
        ::closedir(dir_of(m_dir));
        m_dir = nullptr;
    }
}

bool find_dir::find_first(const wchar_t *folder, const wchar_t *pattern)
{
    m_path = folder ? folder : L"";
    m_path.append_sepchar(L'/');
    m_name_pos = m_path.length();
    m_path.append(pattern ? pattern : L"");
    return find_file::find_first(m_path.c_str());
}

const pathname &find_dir::get_pathname() const
{
    m_path.replace_tail(m_name_pos, get_filename());
    return m_path;
}

bool find_dir2::find_first(const wchar_t *folder, const wchar_t *folder2, const wchar_t *pattern)
{
    m_path2 = folder2 ? folder2 : L"";
    m_path2.append_sepchar(L'/');
    m_name_pos2 = m_path2.length();
    return find_dir::find_first(folder, pattern);
}

const pathname &find_dir2::get_pathname2() const
{
    m_path2.replace_tail(m_name_pos2, get_filename());
    return m_path2;
}

namespace
{
// Whether the entry is a folder the walk goes into: links are reported but never entered.
bool enters(const find_file &entry)
{
    return entry.is_directory() && !entry.is_dots() && !entry.is_link();
}

bool selected(const find_file &entry, const wchar_t *pattern)
{
    return pattern == nullptr || pathname::match(pattern, entry.get_filename());
}

unsigned child_depth(unsigned depth)
{
    return depth > 1 ? depth - 1 : 0;
}
} // namespace

bool find_dirhier(const wchar_t *folder, const find_dir_callback &callback, unsigned depth,
                  const wchar_t *pattern)
{
    find_dir entry(folder, L"*");
    if (!entry)
        return false;
    do
    {
        if (depth <= 1)
        {
            if (selected(entry, pattern))
                callback(entry);
            if (depth == 1)
                continue;
        }
        if (enters(entry))
        {
            const pathname sub = entry.get_pathname();
            find_dirhier(sub.c_str(), callback, child_depth(depth), pattern);
        }
    } while (entry.find_next());
    return true;
}

bool find_dirhier2(const wchar_t *folder, const wchar_t *folder2, const find_dir2_callback &callback,
                   unsigned depth, const wchar_t *pattern)
{
    find_dir2 entry(folder, folder2, L"*");
    if (!entry)
        return false;
    do
    {
        if (depth <= 1)
        {
            if (selected(entry, pattern))
                callback(entry);
            if (depth == 1)
                continue;
        }
        if (enters(entry))
        {
            const pathname sub = entry.get_pathname();
            const pathname sub2 = entry.get_pathname2();
            find_dirhier2(sub.c_str(), sub2.c_str(), callback, child_depth(depth), pattern);
        }
    } while (entry.find_next());
    return true;
}
} // namespace ORVA
