/*
 * Turns raw input bytes into text or into files in one scratch folder per process. The folder is
 * made on first use and removed at normal exit, and the file helpers all write through one
 * function that aborts the process on failure. File names are fixed by the caller, so a later
 * input overwrites the files of an earlier one.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace orva_fuzz
{
std::string narrow_text(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    // Without a NUL, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

std::wstring wide_text(const uint8_t *data, size_t size)
{
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
    {
        unsigned unit = data[i];
        // Bytes 0x81 0x02 become 0x0102. A high byte in last place has no partner and stands
        // alone, and the pair 0x80 0x00 gives zero, which ends the text.
        if (unit >= 0x80 && i + 1 < size)
            unit = ((unit & 0x7F) << 8) | data[++i];
        if (unit == 0)
            break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

namespace
{
struct scratch_folder
{
    std::filesystem::path folder;
    scratch_folder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
        {
            std::perror("orva fuzz: cannot make a scratch folder");
            std::abort();
        }
        folder = pattern;
    }
    ~scratch_folder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const std::filesystem::path &folder()
{
    static scratch_folder scratch;
    return scratch.folder;
}

void write_file(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size != 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    {
        std::perror(path.c_str());
        std::abort();
    }
}
} // namespace

const std::string &scratch_file(const uint8_t *data, size_t size, const char *suffix)
{
    // The returned reference is to this static, so the next call changes the path a caller still
    // holds.
    static std::string path;
    path = (folder() / (std::string("input") + suffix)).string();
    write_file(path, data, size);
    return path;
}

std::wstring scratch_named(const char *name, const uint8_t *data, size_t size)
{
    write_file((folder() / name).string(), data, size);
    const std::string f = folder().string() + "/";
    return std::wstring(f.begin(), f.end());
}

std::wstring scratch_file_wide(const uint8_t *data, size_t size, const char *suffix)
{
    const std::string &path = scratch_file(data, size, suffix);
    return std::wstring(path.begin(), path.end());
}

bool scratch_log_set(const uint8_t *data, size_t size, std::wstring &base, bool &with_extension)
{
    if (size < 4)
        return false;
    size_t index_size = data[0] | (data[1] << 8);
    size_t data_size = data[2] | (data[3] << 8);
    const uint8_t *p = data + 4;
    size_t left = size - 4;
    // Each length is cut to what remains: with 10 input bytes and lengths 4 and 5, the index takes
    // 4, the data 2 and the extension none.
    index_size = index_size < left ? index_size : left;
    left -= index_size;
    data_size = data_size < left ? data_size : left;
    left -= data_size;
    scratch_named("run.zvqidx", p, index_size);
    scratch_named("run.zvqdat", p + index_size, data_size);
    // Written even when empty, so an extension from an earlier input does not linger.
    base = scratch_named("run.zvqext", p + index_size + data_size, left) + L"run";
    with_extension = left != 0;
    return true;
}
} // namespace orva_fuzz
