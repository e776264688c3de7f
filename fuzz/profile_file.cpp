// INI files on disk through the platform's private-profile layer (UTF-16LE after FF FE, else the
// ANSI code page): the section list, each section's keys, lines and values, then one change
// written back, as the local profiles read and write them.
#include "support.h"

#include <platform/profile_file.h>

#include <string>
#include <vector>

namespace
{
// The NUL-separated names of a listing.
std::vector<std::wstring> names(const wchar_t *listing)
{
    std::vector<std::wstring> out;
    for (const wchar_t *p = listing; *p != 0; p += out.back().size() + 1)
        out.emplace_back(p);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".ini");
    const wchar_t *file = path.c_str();
    std::vector<wchar_t> buffer(4096);
    const uint32_t n = static_cast<uint32_t>(buffer.size());
    platform::GetPrivateProfileStringW(nullptr, nullptr, L"", buffer.data(), n, file);
    const std::vector<std::wstring> sections = names(buffer.data());
    for (size_t s = 0; s < sections.size() && s < 16; ++s)
    {
        const wchar_t *section = sections[s].c_str();
        platform::GetPrivateProfileSectionW(section, buffer.data(), n, file);
        platform::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), n, file);
        const std::vector<std::wstring> keys = names(buffer.data());
        for (size_t k = 0; k < keys.size() && k < 16; ++k)
        {
            platform::GetPrivateProfileStringW(section, keys[k].c_str(), L"-", buffer.data(), 8, file);
            (void)platform::GetPrivateProfileIntW(section, keys[k].c_str(), -1, file);
        }
    }
    const wchar_t *first = sections.empty() ? L"General" : sections[0].c_str();
    platform::WritePrivateProfileStringW(first, L"Key", L"changed", file);
    platform::GetPrivateProfileStringW(first, L"Key", L"", buffer.data(), n, file);
    return 0;
}
