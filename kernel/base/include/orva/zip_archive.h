// Zip archives over minizip: CZip writes an archive to a file or into a byte buffer, CUnzip reads
// one from a file or from bytes in memory. Entry names are narrow text in the archive's code page
// (0: the ANSI code page), stored with '/' separators. Archive files are named through
// platform/os_path.h. All operations report failure by their result; nothing is logged.
//
// Entry names come from outside when an archive is read: the kernel never makes a file path of
// one (extract writes where the caller says). A caller that does checks the name first with
// CUnzip::is_safe_entry_name. Traditional zip encryption protects nothing and is no place for
// secrets.
#pragma once

#include <orva/string_type.h>

#include <platform/clock.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
class pathname;
class xbuffer;
using platform::FILETIME;
using platform::SYSTEMTIME;

// The attributes and time of a new entry.
struct ZipFileAttribute
{
    // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 folder, 0x20 archive.
    uint32_t attributes;
    FILETIME time; // UTC; a count of 0 is no time
};

// The current entry of an archive being read.
struct UnzipEntry
{
    // The external attributes & 0x37, with 0x10 when the Unix mode says folder.
    uint32_t attributes;
    // As stored: year, month 1 to 12, day, hour, minute, second; weekday and milliseconds 0.
    SYSTEMTIME time;
    uint64_t compressed_size;
    uint64_t uncompressed_size;
    // As stored (code-page bytes), at most 1,023 bytes and a terminator.
    char name[1024];
    // The entry's general-purpose flag 0x800: the name is UTF-8, whatever the archive's code page.
    bool utf8_name;
};

class CZip
{
public:
    // With the code page CP_UTF8 (65001) names are UTF-8, and those beyond ASCII carry the flag
    // 0x800 that tells readers so.
    explicit CZip(int32_t code_page = 0) noexcept : m_code_page(code_page) {}
    // Finishes an open archive, ignoring the result.
    ~CZip();
    CZip(const CZip &) = delete;
    CZip &operator=(const CZip &) = delete;

    // A new archive file; false when an archive is open or the path is empty.
    bool create(const pathname &path);
    bool create(const wchar_t *path);
    // A new archive written from offset 0 of the caller's buffer, which must outlive the archive
    // and should be empty: its size only grows.
    bool create(xbuffer &buffer);

    // A file from disk, deflated, with its attributes and last-write time.
    bool add(const char *entry_name, const pathname &path);
    bool add(const char *entry_name, const wchar_t *path);
    // A block of memory, deflated; without a record the entry has attributes 0x20 and
    // 1980-01-01 00:00:00. A password encrypts the entry with traditional zip encryption.
    bool add(const char *entry_name, const void *bytes, size_t count,
             const ZipFileAttribute *attribute = nullptr, const char *password = nullptr);
    bool add(const char *entry_name, const xbuffer &bytes, const ZipFileAttribute *attribute = nullptr,
             const char *password = nullptr);
    // A stored folder entry (its name ends in '/'), attributes of the record (0 without) and 0x10.
    bool add_folder(const char *entry_name, const ZipFileAttribute *attribute = nullptr);
    // Finishes the archive; the handle is dropped whether or not that succeeded.
    bool close();

    // The stored form of a name: leading separators go, '\' becomes '/', doubled separators
    // merge, a folder name ends in exactly one '/' and another name in none. A lead byte of the
    // code page and the byte after it are copied as they are. False for no name and for a name
    // with nothing but separators.
    static bool make_entry_name(const char *text, CStringA &out, bool folder, int32_t code_page);

private:
    bool open_entry(const char *entry_name, bool folder, uint32_t attributes, const FILETIME *time,
                    int method, bool zip64, bool encrypted);
    bool add_encrypted(const char *entry_name, const unsigned char *data, size_t count, uint32_t attributes,
                       const FILETIME *time, const char *password);

    void *m_handle = nullptr;
    int32_t m_code_page;
};

class CUnzip
{
public:
    CUnzip() noexcept = default;
    ~CUnzip();
    CUnzip(const CUnzip &) = delete;
    CUnzip &operator=(const CUnzip &) = delete;

    // False when an archive is open or the path is empty.
    bool open(const pathname &path);
    bool open(const wchar_t *path);
    // The bytes are not copied and must stay unchanged while the archive is open.
    bool open(const void *bytes, size_t count);
    bool open(const xbuffer &buffer);

    bool get_first_item(UnzipEntry &entry);
    // False after the last entry.
    bool get_next_item(UnzipEntry &entry);
    // Makes the named entry the current one; ignore_case compares ASCII letters of any case.
    bool find_item(const char *name, UnzipEntry &entry, bool ignore_case);

    // The current entry to a file (a partial file stays on failure). An encrypted entry needs its
    // password: without it, or with a wrong one, the extraction fails; an entry that is not
    // encrypted ignores a password.
    bool extract(const UnzipEntry &entry, const pathname &path, const char *password = nullptr);
    // The current entry into the buffer, sized by the entry record. A size the archive cannot
    // hold for that entry, or one a buffer cannot hold, fails before anything is allocated.
    bool extract(const UnzipEntry &entry, xbuffer &buffer, const char *password = nullptr);
    bool close();

    // Whether a stored name can be made a path below a folder: not empty, no leading separator
    // or drive letter, no ".." component (both separators count; trail bytes of the code page
    // do not).
    static bool is_safe_entry_name(const char *name, int32_t code_page = 0);

private:
    bool fill_entry(UnzipEntry &entry);

    void *m_handle = nullptr;
    // The archive's length, the bound of every entry's compressed size.
    uint64_t m_archive_size = 0;
};
} // namespace ORVA
