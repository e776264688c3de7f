// CZip and CUnzip: entry names, entry times and attributes, adding and extracting entries, over
// minizip's archive code (files through its 64-bit fopen functions with UTF-8 names, memory
// through the kernel's own tables). Debian's minizip can neither write nor read traditional
// encryption, so encrypted entries pass through it raw: deflated, encrypted, decrypted and
// inflated here.
#include "zip_cipher.h"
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
#include <chrono>
#include <cstring>
#include <random>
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
// General purpose flags: the entry is encrypted; its CRC and sizes follow the data.
constexpr uLong kFlagEncrypted = 0x0001;
constexpr uLong kFlagDataDescriptor = 0x0008;
constexpr uLong kFlagUtf8Name = 0x0800;
// "Version made by" as minizip writes it for every entry.
constexpr uLong kVersionMadeBy = 0;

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

// The header's first 11 bytes only need to differ between entries; they hide nothing.
void fill_header_noise(unsigned char *bytes, size_t count)
{
    uint32_t seed;
    try
    {
        seed = std::random_device{}();
    }
    catch (...)
    {
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    std::minstd_rand noise(seed);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(noise() >> 7);
}

// A raw deflate stream that is ended on every path.
struct deflate_stream
{
    z_stream z{};
    bool ready = false;
    deflate_stream()
    {
        ready =
            deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~deflate_stream()
    {
        if (ready)
            deflateEnd(&z);
    }
    deflate_stream(const deflate_stream &) = delete;
    deflate_stream &operator=(const deflate_stream &) = delete;
};

// The current entry opened for reading. Plain entries are minizip's work; an encrypted one is
// read raw, its header tested against the password, then decrypted, inflated when deflated, and
// its CRC and size checked when it is closed.
class entry_reader
{
public:
    explicit entry_reader(unzFile handle) noexcept : m_handle(handle) {}
    ~entry_reader();
    entry_reader(const entry_reader &) = delete;
    entry_reader &operator=(const entry_reader &) = delete;

    // False when the entry cannot be opened, is encrypted and the password is missing or wrong,
    // or is encrypted with a method other than store and deflate. A password is ignored for an
    // entry that is not encrypted.
    bool open(const char *password);
    // As unzReadCurrentFile: the count of bytes, 0 at the end, negative on an error.
    int read(void *bytes, unsigned count);
    // True when the entry gave its recorded size and closing found no error: minizip's CRC
    // test, or for an encrypted entry a whole stream of the recorded CRC.
    bool close();

private:
    bool open_encrypted(const char *password);
    int read_raw(unsigned char *bytes, unsigned count);
    int inflate_into(unsigned char *bytes, unsigned count);
    int fail()
    {
        m_failed = true;
        return UNZ_BADZIPFILE;
    }

    unzFile m_handle;
    bool m_open = false;
    bool m_encrypted = false;
    bool m_failed = false;
    bool m_ended = false;
    unz_file_info64 m_info{};
    detail::zip_cipher m_cipher{nullptr};
    z_stream m_inflate{};
    bool m_inflating = false;
    uint32_t m_crc = 0;
    uint64_t m_total = 0;
    unsigned char m_input[16384];
};

entry_reader::~entry_reader()
{
    close();
}

bool entry_reader::open(const char *password)
{
    if (unzGetCurrentFileInfo64(m_handle, &m_info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    m_encrypted = (m_info.flag & kFlagEncrypted) != 0;
    if (!m_encrypted)
    {
        m_open = unzOpenCurrentFile(m_handle) == UNZ_OK;
        return m_open;
    }
    if (password == nullptr || (m_info.compression_method != 0 && m_info.compression_method != Z_DEFLATED))
        return false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(m_handle, &method, &level, 1) != UNZ_OK)
        return false;
    m_open = true;
    if (!open_encrypted(password))
    {
        close();
        return false;
    }
    return true;
}

bool entry_reader::open_encrypted(const char *password)
{
    m_cipher = detail::zip_cipher(password);
    unsigned char header[detail::kZipCipherHeader];
    if (read_raw(header, sizeof header) != static_cast<int>(sizeof header))
        return false;
    m_cipher.decrypt(header, sizeof header);
    // The check byte is the CRC's high byte, or the time's high byte when the CRC follows the
    // data and was unknown when the header was made.
    const auto check = static_cast<unsigned char>(
        (m_info.flag & kFlagDataDescriptor) != 0 ? m_info.dosDate >> 8 : m_info.crc >> 24);
    if (header[sizeof header - 1] != check)
        return false;
    if (m_info.compression_method == Z_DEFLATED)
    {
        if (inflateInit2(&m_inflate, -MAX_WBITS) != Z_OK)
            return false;
        m_inflating = true;
    }
    return true;
}

// Raw bytes of the entry until count is reached or the entry's stored bytes end.
int entry_reader::read_raw(unsigned char *bytes, unsigned count)
{
    unsigned got = 0;
    while (got < count)
    {
        const int n = unzReadCurrentFile(m_handle, bytes + got, count - got);
        if (n < 0)
            return n;
        if (n == 0)
            break;
        got += static_cast<unsigned>(n);
    }
    return static_cast<int>(got);
}

int entry_reader::inflate_into(unsigned char *bytes, unsigned count)
{
    m_inflate.next_out = bytes;
    m_inflate.avail_out = count;
    while (m_inflate.avail_out > 0 && !m_ended)
    {
        if (m_inflate.avail_in == 0)
        {
            const int n = unzReadCurrentFile(m_handle, m_input, sizeof m_input);
            // Stored bytes that end before the deflate stream does are a cut entry.
            if (n <= 0)
                return fail();
            m_cipher.decrypt(m_input, static_cast<size_t>(n));
            m_inflate.next_in = m_input;
            m_inflate.avail_in = static_cast<uInt>(n);
        }
        const int result = inflate(&m_inflate, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result != Z_OK)
            return fail();
    }
    return static_cast<int>(count - m_inflate.avail_out);
}

int entry_reader::read(void *bytes, unsigned count)
{
    if (!m_open)
        return UNZ_PARAMERROR;
    if (!m_encrypted)
    {
        const int n = unzReadCurrentFile(m_handle, bytes, count);
        if (n > 0)
            m_total += static_cast<uint64_t>(n);
        return n;
    }
    if (m_failed)
        return UNZ_BADZIPFILE;
    auto *out = static_cast<unsigned char *>(bytes);
    int n;
    if (m_inflating)
        n = inflate_into(out, count);
    else
    {
        n = read_raw(out, count);
        if (n < 0)
            return fail();
        m_cipher.decrypt(out, static_cast<size_t>(n));
    }
    if (n > 0)
    {
        m_crc = static_cast<uint32_t>(crc32(m_crc, out, static_cast<uInt>(n)));
        m_total += static_cast<uint64_t>(n);
    }
    return n;
}

bool entry_reader::close()
{
    if (!m_open)
        return false;
    m_open = false;
    const bool closed = unzCloseCurrentFile(m_handle) == UNZ_OK;
    // minizip tests the CRC only once the recorded size was read: an entry whose data ends
    // before that would pass untested.
    if (!m_encrypted)
        return closed && m_total == m_info.uncompressed_size;
    if (m_inflating)
    {
        inflateEnd(&m_inflate);
        m_inflating = false;
    }
    else
        m_ended = true; // a stored entry ends with its stored bytes
    return closed && !m_failed && m_ended && m_crc == m_info.crc && m_total == m_info.uncompressed_size;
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

bool CZip::open_entry(const char *entry_name, bool folder, uint32_t attributes, const FILETIME *time,
                      int method, bool zip64, bool encrypted)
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
    uLong flags = encrypted ? kFlagEncrypted : 0;
    if (static_cast<uint32_t>(m_code_page) == platform::CP_UTF8)
        for (const char *p = name; *p != 0; ++p)
            if ((static_cast<unsigned char>(*p) & 0x80) != 0)
            {
                flags |= kFlagUtf8Name;
                break;
            }
    // An encrypted entry is written raw: its bytes come deflated and encrypted, and minizip only
    // marks it encrypted.
    return zipOpenNewFileInZip4_64(zip_of(m_handle), name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                   level, encrypted ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   kVersionMadeBy, flags, zip64) == ZIP_OK;
}

bool CZip::add(const char *entry_name, const pathname &path)
{
    CStringA name;
    if (m_handle == nullptr || path.empty() || !make_entry_name(entry_name, name, false, m_code_page))
        return false;
    stdio_file file;
    if (!file.open(path, L"rb"))
        return false;
    struct stat st
    {
    };
    if (::fstat(fileno(file), &st) != 0)
        return false;
    uint32_t attributes = S_ISDIR(st.st_mode) ? kDirectory : kArchive;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= kReadOnly;
    const FILETIME time =
        platform::make_file_time(platform::file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    const bool zip64 = static_cast<uint64_t>(st.st_size) > kZip64Size;
    if (!open_entry(entry_name, false, attributes, &time, Z_DEFLATED, zip64, false))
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
    if (m_handle == nullptr || bytes == nullptr)
        return false;
    const uint32_t attributes = attribute != nullptr ? attribute->attributes : kArchive;
    const FILETIME *time = attribute != nullptr ? &attribute->time : nullptr;
    const auto *data = static_cast<const unsigned char *>(bytes);
    if (password != nullptr)
        return add_encrypted(entry_name, data, count, attributes, time, password);
    if (!open_entry(entry_name, false, attributes, time, Z_DEFLATED, count > kZip64Size, false))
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

bool CZip::add_encrypted(const char *entry_name, const unsigned char *data, size_t count, uint32_t attributes,
                         const FILETIME *time, const char *password)
{
    uLong crc = crc32(0, nullptr, 0);
    for (size_t done = 0; done < count;)
    {
        const size_t piece = std::min(count - done, kMemoryPiece);
        crc = crc32(crc, data + done, static_cast<uInt>(piece));
        done += piece;
    }
    deflate_stream stream;
    if (!stream.ready ||
        !open_entry(entry_name, false, attributes, time, Z_DEFLATED, count > kZip64Size, true))
        return false;
    const auto write = [&](unsigned char *bytes, size_t n)
    { return n == 0 || zipWriteInFileInZip(zip_of(m_handle), bytes, static_cast<unsigned>(n)) == ZIP_OK; };
    // The header ends in the CRC's high byte, the form for an entry whose CRC is known before
    // its data is written.
    detail::zip_cipher cipher(password);
    unsigned char header[detail::kZipCipherHeader];
    fill_header_noise(header, sizeof header - 1);
    header[sizeof header - 1] = static_cast<unsigned char>(crc >> 24);
    cipher.encrypt(header, sizeof header);
    bool ok = write(header, sizeof header);
    z_stream &z = stream.z;
    unsigned char out[16384];
    for (size_t done = 0; ok;)
    {
        const size_t piece = std::min(count - done, kMemoryPiece);
        z.next_in = const_cast<unsigned char *>(data + done);
        z.avail_in = static_cast<uInt>(piece);
        done += piece;
        const int flush = done == count ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do
        {
            z.next_out = out;
            z.avail_out = sizeof out;
            result = deflate(&z, flush);
            const size_t produced = sizeof out - z.avail_out;
            cipher.encrypt(out, produced);
            ok = result != Z_STREAM_ERROR && write(out, produced);
        } while (ok && z.avail_out == 0);
        if (flush == Z_FINISH)
        {
            ok = ok && result == Z_STREAM_END;
            break;
        }
    }
    const bool closed = zipCloseFileInZipRaw64(zip_of(m_handle), count, crc) == ZIP_OK;
    return ok && closed;
}

bool CZip::add(const char *entry_name, const xbuffer &bytes, const ZipFileAttribute *attribute,
               const char *password)
{
    return add(entry_name, bytes.cdata(), bytes.size(), attribute, password);
}

bool CZip::add_folder(const char *entry_name, const ZipFileAttribute *attribute)
{
    if (m_handle == nullptr)
        return false;
    const uint32_t attributes = (attribute != nullptr ? attribute->attributes : 0) | kDirectory;
    const FILETIME *time = attribute != nullptr ? &attribute->time : nullptr;
    if (!open_entry(entry_name, true, attributes, time, 0, false, false))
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
    struct stat st
    {
    };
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
    if (unzGetCurrentFileInfo64(unzip_of(m_handle), &info, entry.name, sizeof entry.name - 1, nullptr, 0,
                                nullptr, 0) != UNZ_OK)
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
    entry.utf8_name = (info.flag & kFlagUtf8Name) != 0;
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
    if (m_handle == nullptr)
        return false;
    entry_reader reader(unzip_of(m_handle));
    if (!reader.open(password))
        return false;
    bool ok = false;
    stdio_file file;
    if (file.open(path, L"wb"))
    {
        unsigned char block[kFileBlock];
        for (;;)
        {
            const int n = reader.read(block, sizeof block);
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
    const bool closed = reader.close();
    return ok && closed;
}

bool CUnzip::extract(const UnzipEntry &entry, xbuffer &buffer, const char *password)
{
    if (m_handle == nullptr)
        return false;
    // The size comes from the archive: it must fit a buffer and be what the entry's stored bytes
    // can give, or a crafted entry would make one huge allocation. Only stored and deflated
    // entries can be read at all, so any other method is refused before anything is allocated.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unzip_of(m_handle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    const uint64_t size = entry.uncompressed_size;
    if (size >= kMaxBufferSize || info.compressed_size > m_archive_size)
        return false;
    uint64_t most;
    if (info.compression_method == 0)
        most = info.compressed_size;
    else if (info.compression_method == Z_DEFLATED)
        most = info.compressed_size * kDeflateRatio + kDeflateSlack;
    else
        return false;
    if (size > most)
        return false;
    try
    {
        buffer.resize(size, 1);
    }
    catch (...)
    {
        return false;
    }
    entry_reader reader(unzip_of(m_handle));
    if (!reader.open(password))
        return false;
    bool ok = true;
    size_t filled = 0;
    char *bytes = size > 0 ? buffer.data() : nullptr;
    while (filled < size)
    {
        const auto piece = static_cast<unsigned>(std::min<uint64_t>(size - filled, kMemoryPiece));
        const int n = reader.read(bytes + filled, piece);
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
    if (filled < size || reader.read(&extra, 1) != 0)
        ok = false;
    const bool closed = reader.close();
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
