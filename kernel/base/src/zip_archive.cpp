// CZip and CUnzip: entry names, entry times and attributes, adding and extracting entries, over
// minizip's archive code (files through its 64-bit fopen functions with UTF-8 names, memory
// through the kernel's own tables).
#include "zip_memory_io.h"

#include <orva/pathname.h>
#include <orva/stdio_file.h>
#include <orva/systime.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include "xbuffer_limits.h"

#include <platform/codepage.h>
#include <platform/os_path.h>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace ORVA
{
namespace
{
constexpr size_t kFileBlock = 4096;
constexpr size_t kMemoryPiece = 65536;
constexpr uint32_t kAttributeMask = 0x37;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kReadOnly = 0x01;
constexpr uint32_t kArchive = 0x20;
constexpr uint32_t kUnixRegular = 0100000u << 16;
constexpr uint32_t kUnixDirectory = 0040000u << 16;
constexpr uint32_t kOwnerRead = 0400u << 16;
constexpr uint32_t kOwnerWrite = 0200u << 16;
constexpr uint64_t kZip64Size = 0xFFFFFFFFull;
// The largest expansion deflate can reach, and room for the stream's own bytes.
constexpr uint64_t kDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 1024;

zipFile zip_of(void *handle)
{
    return static_cast<zipFile>(handle);
}

unzFile unzip_of(void *handle)
{
    return static_cast<unzFile>(handle);
}

// Local standard time of the entry, or 1980-01-01 00:00:00 when there is no time or the year
// lies outside what a zip entry can hold.
tm_zip entry_time(const FILETIME *time)
{
    tm_zip fields{0, 0, 0, 1, 0, 1980};
    if (time == nullptr || platform::file_time_count(*time) == 0)
        return fields;
    const dt local = systime(*time).localtime();
    if (local.year < 1980 || local.year > 2044)
        return fields;
    fields.tm_sec = static_cast<uInt>(local.second);
    fields.tm_min = static_cast<uInt>(local.minute);
    fields.tm_hour = static_cast<uInt>(local.hour);
    fields.tm_mday = static_cast<uInt>(local.day);
    fields.tm_mon = static_cast<uInt>(local.month - 1);
    fields.tm_year = static_cast<uInt>(local.year);
    return fields;
}

uLong external_attributes(uint32_t attributes)
{
    uint32_t value = attributes & kAttributeMask;
    value |= (attributes & kDirectory) != 0 ? kUnixDirectory : kUnixRegular;
    value |= kOwnerRead;
    if ((attributes & kReadOnly) == 0)
        value |= kOwnerWrite;
    return value;
}

bool os_name_of(const pathname &path, std::string &name)
{
    return !path.empty() && platform::to_os_name(path.c_str(), name);
}
} // namespace

// --- Entry names ------------------------------------------------------------------------------

bool CZip::make_entry_name(const char *text, CStringA &out, bool folder, int32_t code_page)
{
    out.Empty();
    if (text == nullptr)
        return false;
    while (*text == '/' || *text == '\\')
        ++text;
    if (*text == 0)
        return false;
    const auto cp = static_cast<uint32_t>(code_page);
    std::string name;
    for (const char *p = text; *p != 0;)
    {
        if (platform::is_lead_byte(cp, static_cast<unsigned char>(*p)) && p[1] != 0)
        {
            name.append(p, 2);
            p += 2;
            continue;
        }
        const char c = *p == '\\' ? '/' : *p;
        ++p;
        if (c == '/' && !name.empty() && name.back() == '/')
            continue;
        name += c;
    }
    if (folder)
    {
        if (name.back() != '/')
            name += '/';
    }
    else if (name.back() == '/')
        name.pop_back();
    if (name.empty())
        return false;
    out.SetString(name.data(), static_cast<int>(name.size()));
    return true;
}

// --- Writing ----------------------------------------------------------------------------------

CZip::~CZip()
{
    if (m_handle != nullptr)
        zipClose(zip_of(m_handle), nullptr);
}

bool CZip::create(const pathname &path)
{
    std::string name;
    if (m_handle != nullptr || !os_name_of(path, name))
        return false;
    m_handle = zipOpen64(name.c_str(), APPEND_STATUS_CREATE);
    return m_handle != nullptr;
}

bool CZip::create(const wchar_t *path)
{
    return create(pathname(path != nullptr ? path : L""));
}

bool CZip::create(xbuffer &buffer)
{
    if (m_handle != nullptr)
        return false;
    zlib_filefunc64_def functions = detail::memory_output_functions();
    m_handle = zipOpen2_64(&buffer, APPEND_STATUS_CREATE, nullptr, &functions);
    return m_handle != nullptr;
}

bool CZip::open_entry(const char *entry_name, bool folder, uint32_t attributes, const FILETIME *time, int method,
                      bool zip64)
{
    CStringA name;
    if (!make_entry_name(entry_name, name, folder, m_code_page))
        return false;
    zip_fileinfo info{};
    info.tmz_date = entry_time(time);
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = external_attributes(attributes);
    const int level = method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
    return zipOpenNewFileInZip64(zip_of(m_handle), name, &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                 zip64) == ZIP_OK;
}

bool CZip::add(const char *entry_name, const pathname &path)
{
    CStringA name;
    if (m_handle == nullptr || path.empty() || !make_entry_name(entry_name, name, false, m_code_page))
        return false;
    stdio_file file;
    if (!file.open(path, L"rb"))
        return false;
    struct stat st{};
    if (::fstat(fileno(file), &st) != 0)
        return false;
    uint32_t attributes = S_ISDIR(st.st_mode) ? kDirectory : kArchive;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= kReadOnly;
    const FILETIME time = platform::make_file_time(platform::file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    const bool zip64 = static_cast<uint64_t>(st.st_size) > kZip64Size;
    if (!open_entry(entry_name, false, attributes, &time, Z_DEFLATED, zip64))
        return false;
    bool ok = true;
    unsigned char block[kFileBlock];
    for (;;)
    {
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (n == 0)
            break;
        if (zipWriteInFileInZip(zip_of(m_handle), block, static_cast<unsigned>(n)) != ZIP_OK)
        {
            ok = false;
            break;
        }
    }
    // A read error must not pass for the end of the file.
    if (std::ferror(file))
        ok = false;
    const bool closed = zipCloseFileInZip(zip_of(m_handle)) == ZIP_OK;
    return ok && closed;
}

bool CZip::add(const char *entry_name, const wchar_t *path)
{
    return add(entry_name, pathname(path != nullptr ? path : L""));
}

bool CZip::add(const char *entry_name, const void *bytes, size_t count, const ZipFileAttribute *attribute,
               const char *password)
{
    // Debian's minizip writes traditional encryption with a CRC table of the wrong width on 64-bit
    // systems, so no reader accepts the entry; a password is refused rather than stored that way.
    if (m_handle == nullptr || bytes == nullptr || password != nullptr)
        return false;
    const uint32_t attributes = attribute != nullptr ? attribute->attributes : kArchive;
    const FILETIME *time = attribute != nullptr ? &attribute->time : nullptr;
    const auto *data = static_cast<const unsigned char *>(bytes);
    if (!open_entry(entry_name, false, attributes, time, Z_DEFLATED, count > kZip64Size))
        return false;
    bool ok = true;
    for (size_t done = 0; done < count;)
    {
        const size_t piece = std::min(count - done, kMemoryPiece);
        if (zipWriteInFileInZip(zip_of(m_handle), data + done, static_cast<unsigned>(piece)) != ZIP_OK)
        {
            ok = false;
            break;
        }
        done += piece;
    }
    const bool closed = zipCloseFileInZip(zip_of(m_handle)) == ZIP_OK;
    return ok && closed;
}

bool CZip::add(const char *entry_name, const xbuffer &bytes, const ZipFileAttribute *attribute, const char *password)
{
    return add(entry_name, bytes.cdata(), bytes.size(), attribute, password);
}

bool CZip::add_folder(const char *entry_name, const ZipFileAttribute *attribute)
{
    if (m_handle == nullptr)
        return false;
    const uint32_t attributes = (attribute != nullptr ? attribute->attributes : 0) | kDirectory;
    const FILETIME *time = attribute != nullptr ? &attribute->time : nullptr;
    if (!open_entry(entry_name, true, attributes, time, 0, false))
        return false;
    return zipCloseFileInZip(zip_of(m_handle)) == ZIP_OK;
}

bool CZip::close()
{
    if (m_handle == nullptr)
        return false;
    const int result = zipClose(zip_of(m_handle), nullptr);
    m_handle = nullptr;
    return result == ZIP_OK;
}

// --- Reading ----------------------------------------------------------------------------------

CUnzip::~CUnzip()
{
    if (m_handle != nullptr)
        unzClose(unzip_of(m_handle));
}

bool CUnzip::open(const pathname &path)
{
    std::string name;
    if (m_handle != nullptr || !os_name_of(path, name))
        return false;
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0)
        return false;
    m_handle = unzOpen64(name.c_str());
    m_archive_size = static_cast<uint64_t>(st.st_size);
    return m_handle != nullptr;
}

bool CUnzip::open(const wchar_t *path)
{
    return open(pathname(path != nullptr ? path : L""));
}

bool CUnzip::open(const void *bytes, size_t count)
{
    if (m_handle != nullptr || bytes == nullptr)
        return false;
    zlib_filefunc64_def functions = detail::memory_input_functions();
    detail::memory_source source{bytes, count};
    m_handle = unzOpen2_64(&source, &functions);
    m_archive_size = count;
    return m_handle != nullptr;
}

bool CUnzip::open(const xbuffer &buffer)
{
    return open(buffer.cdata(), buffer.size());
}

bool CUnzip::fill_entry(UnzipEntry &entry)
{
    unz_file_info64 info{};
    // minizip leaves a name that fills the area unterminated.
    if (unzGetCurrentFileInfo64(unzip_of(m_handle), &info, entry.name, sizeof entry.name - 1, nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return false;
    entry.name[std::min<uLong>(info.size_filename, sizeof entry.name - 1)] = 0;
    entry.attributes = static_cast<uint32_t>(info.external_fa & kAttributeMask);
    if ((info.external_fa & kUnixDirectory) != 0)
        entry.attributes |= kDirectory;
    entry.time = SYSTEMTIME{static_cast<uint16_t>(info.tmu_date.tm_year),
                            static_cast<uint16_t>(info.tmu_date.tm_mon + 1),
                            0,
                            static_cast<uint16_t>(info.tmu_date.tm_mday),
                            static_cast<uint16_t>(info.tmu_date.tm_hour),
                            static_cast<uint16_t>(info.tmu_date.tm_min),
                            static_cast<uint16_t>(info.tmu_date.tm_sec),
                            0};
    entry.compressed_size = info.compressed_size;
    entry.uncompressed_size = info.uncompressed_size;
    return true;
}

bool CUnzip::get_first_item(UnzipEntry &entry)
{
    return m_handle != nullptr && unzGoToFirstFile(unzip_of(m_handle)) == UNZ_OK && fill_entry(entry);
}

bool CUnzip::get_next_item(UnzipEntry &entry)
{
    return m_handle != nullptr && unzGoToNextFile(unzip_of(m_handle)) == UNZ_OK && fill_entry(entry);
}

bool CUnzip::find_item(const char *name, UnzipEntry &entry, bool ignore_case)
{
    return m_handle != nullptr && name != nullptr &&
           unzLocateFile(unzip_of(m_handle), name, ignore_case ? 2 : 1) == UNZ_OK && fill_entry(entry);
}

bool CUnzip::extract(const UnzipEntry &, const pathname &path, const char *password)
{
    if (m_handle == nullptr || unzOpenCurrentFilePassword(unzip_of(m_handle), password) != UNZ_OK)
        return false;
    bool ok = false;
    stdio_file file;
    if (file.open(path, L"wb"))
    {
        unsigned char block[kFileBlock];
        for (;;)
        {
            const int n = unzReadCurrentFile(unzip_of(m_handle), block, sizeof block);
            if (n == 0)
            {
                ok = true;
                break;
            }
            if (n < 0 || std::fwrite(block, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n))
                break;
        }
        // Bytes the stream still holds must reach the file for the copy to count.
        if (!file.close())
            ok = false;
    }
    const bool closed = unzCloseCurrentFile(unzip_of(m_handle)) == UNZ_OK;
    return ok && closed;
}

bool CUnzip::extract(const UnzipEntry &entry, xbuffer &buffer, const char *password)
{
    if (m_handle == nullptr)
        return false;
    // The size comes from the archive: it must fit a buffer and be what the entry's stored bytes
    // can give, or a crafted entry would make one huge allocation.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unzip_of(m_handle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    const uint64_t size = entry.uncompressed_size;
    if (size >= kMaxBufferSize || info.compressed_size > m_archive_size)
        return false;
    if (info.compression_method == 0 && size > info.compressed_size)
        return false;
    if (info.compression_method == Z_DEFLATED && size > info.compressed_size * kDeflateRatio + kDeflateSlack)
        return false;
    try
    {
        buffer.resize(size, 0);
    }
    catch (...)
    {
        return false;
    }
    if (unzOpenCurrentFilePassword(unzip_of(m_handle), password) != UNZ_OK)
        return false;
    bool ok = true;
    size_t filled = 0;
    char *bytes = size > 0 ? buffer.data() : nullptr;
    while (filled < size)
    {
        const auto piece = static_cast<unsigned>(std::min<uint64_t>(size - filled, kMemoryPiece));
        const int n = unzReadCurrentFile(unzip_of(m_handle), bytes + filled, piece);
        if (n < 0)
        {
            ok = false;
            break;
        }
        filled += static_cast<size_t>(n);
        if (static_cast<unsigned>(n) < piece)
            break;
    }
    char extra = 0;
    if (filled < size || unzReadCurrentFile(unzip_of(m_handle), &extra, 1) != 0)
        ok = false;
    const bool closed = unzCloseCurrentFile(unzip_of(m_handle)) == UNZ_OK;
    return ok && closed;
}

bool CUnzip::close()
{
    if (m_handle == nullptr)
        return false;
    const int result = unzClose(unzip_of(m_handle));
    m_handle = nullptr;
    m_archive_size = 0;
    return result == UNZ_OK;
}

bool CUnzip::is_safe_entry_name(const char *name, int32_t code_page)
{
    if (name == nullptr || *name == 0 || *name == '/' || *name == '\\')
        return false;
    const auto cp = static_cast<uint32_t>(code_page);
    const unsigned char first = static_cast<unsigned char>(name[0]) | 0x20;
    if (first >= 'a' && first <= 'z' && name[1] == ':')
        return false;
    const char *component = name;
    for (const char *p = name;; ++p)
    {
        if (*p != 0 && platform::is_lead_byte(cp, static_cast<unsigned char>(*p)) && p[1] != 0)
        {
            ++p;
            continue;
        }
        if (*p == 0 || *p == '/' || *p == '\\')
        {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
        }
    }
}
} // namespace ORVA
