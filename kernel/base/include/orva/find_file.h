// Directory search: enumerators over the entries of a folder that match a file pattern, and walks
// of a folder tree with a callback.
//
// Patterns are matched by pathname::match ("*.*" counts as "*"). "." and ".." are delivered like
// every other entry. Entries are read with lstat: a symbolic link is reported with
// FILE_ATTRIBUTE_REPARSE_POINT (and the folder bit when it points at a folder) and the walks never
// enter it, so they end on link cycles and stay inside the tree. An enumerator belongs to one
// thread and owns its search.
#pragma once

#include <orva/pathname.h>

#include <platform/find_data.h>

#include <functional>
#include <string>

namespace ORVA
{
using platform::WIN32_FIND_DATAW;

class find_file
{
public:
    find_file() = default;
    explicit find_file(const wchar_t *pattern) { find_first(pattern); }
    explicit find_file(const pathname &pattern) { find_first(pattern.c_str()); }
    ~find_file() { close(); }
    find_file(const find_file &) = delete;
    find_file &operator=(const find_file &) = delete;

    // Closes a running search and starts a new one; true when a first entry was found.
    bool find_first(const wchar_t *pattern);
    bool find_first(const pathname &pattern) { return find_first(pattern.c_str()); }
    // The next matching entry; false at the end, with the current name then empty.
    bool find_next();
    const wchar_t *get_filename() const noexcept { return m_data.cFileName; }
    bool is_dots() const noexcept { return pathname::is_dots(m_data.cFileName); }
    bool is_directory() const noexcept
    {
        return (m_data.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    // The entry is a symbolic link.
    bool is_link() const noexcept
    {
        return (m_data.dwFileAttributes & platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
    explicit operator bool() const noexcept { return m_dir != nullptr; }
    const WIN32_FIND_DATAW *operator->() const noexcept { return &m_data; }
    void close();

private:
    bool next_match();

    void *m_dir = nullptr; // the open DIR
    CStringW m_name_pattern;
    WIN32_FIND_DATAW m_data{};
};

class find_dir : public find_file
{
public:
    find_dir() = default;
    find_dir(const wchar_t *folder, const wchar_t *pattern) { find_first(folder, pattern); }
    // The path becomes the folder ending in exactly one separator ('/' added when it has none),
    // followed by the pattern; true when an entry was found.
    bool find_first(const wchar_t *folder, const wchar_t *pattern);
    // The folder, its separator and the current name. The reference is the enumerator's own path
    // and changes with the next call.
    const pathname &get_pathname() const;

private:
    mutable pathname m_path;
    int m_name_pos = 0;
};

class find_dir2 : public find_dir
{
public:
    find_dir2() = default;
    find_dir2(const wchar_t *folder, const wchar_t *folder2, const wchar_t *pattern)
    {
        find_first(folder, folder2, pattern);
    }
    bool find_first(const wchar_t *folder, const wchar_t *folder2, const wchar_t *pattern);
    // The second folder, its separator and the current name.
    const pathname &get_pathname2() const;

private:
    mutable pathname m_path2;
    int m_name_pos2 = 0;
};

using find_dir_callback = std::function<void(const find_dir &)>;
using find_dir2_callback = std::function<void(const find_dir2 &)>;

// Walks the tree under folder: depth 0 calls back for matching entries at every level, 1 for the
// folder's own entries, n >= 2 only for entries n - 1 levels down. The pattern (null: all) selects
// callbacks only; every sub-folder is walked, "." and ".." included in the callbacks. False when
// the folder itself cannot be enumerated; errors below it are ignored.
bool find_dirhier(const wchar_t *folder, const find_dir_callback &callback, unsigned depth,
                  const wchar_t *pattern);
// The same walk carrying a second, parallel folder path that is never read.
bool find_dirhier2(const wchar_t *folder, const wchar_t *folder2, const find_dir2_callback &callback,
                   unsigned depth, const wchar_t *pattern);
} // namespace ORVA
