// The clipboard without a display: the platform's clipboard provider over formats held in
// memory. Tests put text on it as another program would and read what the user interface put
// there. Opening is per owner, as on the platform: a second open before close fails.
#pragma once

#include <platform/clipboard.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace platform::ui
{
class clipboard_model final : public clipboard_provider
{
public:
    bool open(HWND owner) override;
    void close() override;
    bool empty() override;
    bool set_data(unsigned format, const void *bytes, size_t size) override;
    bool get_data(unsigned format, const void **bytes, size_t *size) override;
    unsigned register_format(const wchar_t *name) override;

    bool is_open() const noexcept { return m_open; }
    HWND owner() const noexcept { return m_owner; }
    // What another program put there: the bytes as given, with the size the provider reports.
    void put_from_outside(unsigned format, std::vector<unsigned char> bytes, size_t reported_size);
    void put_text_from_outside(const std::u16string &text);
    // The text of CF_UNICODETEXT up to its terminator or the reported size, whichever is first.
    std::u16string text() const;
    bool has_format(unsigned format) const;
    size_t format_count() const noexcept { return m_formats.size(); }

private:
    struct entry
    {
        std::vector<unsigned char> bytes;
        size_t reported = 0;
    };
    std::map<unsigned, entry> m_formats;
    std::map<std::wstring, unsigned> m_registered;
    HWND m_owner = nullptr;
    bool m_open = false;
};

// Reads the Unicode text of an open clipboard: never past the size the provider reports, and
// only up to the first terminator within it. False when the clipboard has no text.
bool read_clipboard_text(clipboard_provider &provider, std::u16string &text);
} // namespace platform::ui
