#include <orva/binary_resource.h>

#include <platform/binary_resources.h>
#include <platform/codepage.h>

#include <cstdint>
#include <string>

namespace ORVA
{
namespace
{
// A pointer value below 0x10000 stands for an integer id.
bool is_int_resource(const void *p)
{
    return reinterpret_cast<uintptr_t>(p) < 0x10000;
}

uint16_t int_resource(const void *p)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

platform::resource_key wide_key(const wchar_t *text)
{
    if (is_int_resource(text))
        return {nullptr, int_resource(text)};
    return {text, 0};
}

// Narrow texts are decoded into storage, which must outlive the key.
platform::resource_key narrow_key(const char *text, std::wstring &storage)
{
    if (is_int_resource(text))
        return {nullptr, int_resource(text)};
    storage.clear();
    platform::append_decoded(platform::CP_ACP, text, storage);
    return {storage.c_str(), 0};
}
} // namespace

bool binary_resource::load(HMODULE module, const wchar_t *name, const wchar_t *type)
{
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    const bool found = platform::find_binary_resource(module, wide_key(type), wide_key(name), &bytes, &size);
    m_bytes = bytes;
    m_size = size;
    return found;
}

bool binary_resource::load(HMODULE module, const char *name, const char *type)
{
    std::wstring name_text, type_text;
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    const bool found = platform::find_binary_resource(module, narrow_key(type, type_text),
                                                      narrow_key(name, name_text), &bytes, &size);
    m_bytes = bytes;
    m_size = size;
    return found;
}

bool binary_resource::load(HMODULE module, int id, const wchar_t *type)
{
    return load(module, reinterpret_cast<const wchar_t *>(static_cast<uintptr_t>(id & 0xFFFF)), type);
}

bool binary_resource::load(HMODULE module, int id, const char *type)
{
    return load(module, reinterpret_cast<const char *>(static_cast<uintptr_t>(id & 0xFFFF)), type);
}
} // namespace ORVA
