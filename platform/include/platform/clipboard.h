// The clipboard, through a provider that the user-interface layer installs; without one, every
// clipboard operation of the kernel fails. The provider is called on the user-interface thread.
#pragma once

#include <platform/win32_codes.h>

#include <cstddef>

namespace platform
{
// The Unicode text format: UTF-16LE units with a terminator.
inline constexpr unsigned CF_UNICODETEXT = 13;

class clipboard_provider
{
public:
    // Opens the clipboard for the owner window (which may be null); false when another holds it.
    virtual bool open(HWND owner) = 0;
    virtual void close() = 0;
    // Takes the clipboard's contents away; only while open.
    virtual bool empty() = 0;
    // Puts a copy of the bytes on the clipboard under the format; only while open.
    virtual bool set_data(unsigned format, const void *bytes, size_t size) = 0;
    // The clipboard's bytes of the format, valid until the clipboard is closed; false when it holds
    // none. Only while open.
    virtual bool get_data(unsigned format, const void **bytes, size_t *size) = 0;
    // The number of a named format (the same for every call with that name); 0 on failure.
    virtual unsigned register_format(const wchar_t *name) = 0;

protected:
    ~clipboard_provider() = default;
};

// Installs the provider (null: none) and returns the previous one.
clipboard_provider *set_clipboard_provider(clipboard_provider *provider);
clipboard_provider *get_clipboard_provider();
} // namespace platform
