// A view of the bytes of a resource compiled into a loaded module (the CMake function
// orva_add_resources). Nothing is copied: the bytes stay valid while the module stays loaded.
#pragma once

#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
using platform::HMODULE;

class binary_resource
{
public:
    binary_resource() noexcept = default;
    // These call the matching load.
    binary_resource(HMODULE module, const char *name, const char *type) { load(module, name, type); }
    binary_resource(HMODULE module, const wchar_t *name, const wchar_t *type) { load(module, name, type); }
    binary_resource(HMODULE module, int id, const char *type) { load(module, id, type); }
    binary_resource(HMODULE module, int id, const wchar_t *type) { load(module, id, type); }
    binary_resource(const binary_resource &) noexcept = default;
    binary_resource &operator=(const binary_resource &) noexcept = default;

    // Finds the resource by module (null: the program), name and type. Names and types compare
    // without regard to ASCII case; a pointer value below 0x10000 is an integer id, and integer
    // ids compare by value. Narrow texts are in the ANSI code page. False, with null bytes and
    // size 0, when there is no such resource.
    bool load(HMODULE module, const char *name, const char *type);
    bool load(HMODULE module, const wchar_t *name, const wchar_t *type);
    // The integer name is the low 16 bits of id.
    bool load(HMODULE module, int id, const char *type);
    bool load(HMODULE module, int id, const wchar_t *type);

    void clear() noexcept
    {
        m_bytes = nullptr;
        m_size = 0;
    }
    const void *data() const noexcept { return m_bytes; }
    uint64_t size() const noexcept { return m_size; }
    explicit operator bool() const noexcept { return m_bytes != nullptr; }

private:
    const void *m_bytes = nullptr;
    uint64_t m_size = 0;
};
} // namespace ORVA
