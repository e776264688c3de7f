// The clipboard held in memory.
#include <platform/ui/clipboard_model.h>

#include <algorithm>
#include <cstring>

namespace platform::ui
{
// Keeps the clipboard as a map from format number to an owned copy of the bytes plus the size
// readers are told. A caller opens, then empties, sets or gets, then closes; those three calls
// fail while the clipboard is not open. The puts from outside skip that check and write the same
// map directly, so they work whether or not it is open. Both text readers stop at the first zero
// unit or at the reported size, whichever comes first.
bool clipboard_model::open(HWND owner)
{
    if (m_open)
        return false;
    m_open = true;
    m_owner = owner;
    return true;
}

void clipboard_model::close()
{
    m_open = false;
}

bool clipboard_model::empty()
{
    if (!m_open)
        return false;
    m_formats.clear();
    return true;
}

bool clipboard_model::set_data(unsigned format, const void *bytes, size_t size)
{
    if (!m_open || (bytes == nullptr && size != 0))
        return false;
    entry e;
    e.bytes.assign(static_cast<const unsigned char *>(bytes), static_cast<const unsigned char *>(bytes) + size);
    e.reported = size;
    m_formats[format] = std::move(e);
    return true;
}

bool clipboard_model::get_data(unsigned format, const void **bytes, size_t *size)
{
    if (!m_open || bytes == nullptr || size == nullptr)
        return false;
    // The pointer handed out reaches into the stored entry, so it is good only until this format
    // is stored again or the clipboard is emptied.
    auto it = m_formats.find(format);
    if (it == m_formats.end())
        return false;
    *bytes = it->second.bytes.data();
    *size = it->second.reported;
    return true;
}

unsigned clipboard_model::register_format(const wchar_t *name)
{
    if (name == nullptr || *name == L'\0')
        return 0;
    auto it = m_registered.find(name);
    if (it != m_registered.end())
        return it->second;
    // Registered clipboard formats share the range of registered messages.
    const unsigned number = 0xC000 + static_cast<unsigned>(m_registered.size());
    // The map's size serves as the next free number, which holds as long as names are not erased:
    // the third new name gets 0xC002.
    m_registered.emplace(name, number);
    return number;
}

void clipboard_model::put_from_outside(unsigned format, std::vector<unsigned char> bytes, size_t reported_size)
{
    entry e;
    // The size the provider reports never reaches past the bytes it holds.
    e.reported = std::min(reported_size, bytes.size());
    // Moved last, because the size above is read from the vector before it gives up its bytes.
    e.bytes = std::move(bytes);
    m_formats[format] = std::move(e);
}

void clipboard_model::put_text_from_outside(const std::u16string &text)
{
    // The terminator is stored as well: "ab" makes (2 + 1) * 2 = 6 bytes.
    std::vector<unsigned char> bytes((text.size() + 1) * sizeof(char16_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    const size_t size = bytes.size();
    put_from_outside(CF_UNICODETEXT, std::move(bytes), size);
}

bool clipboard_model::has_format(unsigned format) const
{
    return m_formats.count(format) != 0;
}

std::u16string clipboard_model::text() const
{
    auto it = m_formats.find(CF_UNICODETEXT);
    if (it == m_formats.end())
        return {};
    // An odd last byte is dropped: 5 bytes give 2 units.
    const size_t units = it->second.reported / sizeof(char16_t);
    std::u16string out;
    for (size_t i = 0; i < units; ++i)
    {
        char16_t c;
        std::memcpy(&c, it->second.bytes.data() + i * sizeof(char16_t), sizeof c);
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

bool read_clipboard_text(clipboard_provider &provider, std::u16string &text)
{
    text.clear();
    const void *bytes = nullptr;
    size_t size = 0;
    if (!provider.get_data(CF_UNICODETEXT, &bytes, &size) || bytes == nullptr)
        return false;
    const size_t units = size / sizeof(char16_t);
    const auto *raw = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < units; ++i)
    {
        char16_t c;
        // Copied bytewise, since the provider's pointer need not be aligned for char16_t.
        std::memcpy(&c, raw + i * sizeof(char16_t), sizeof c);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return true;
}
} // namespace platform::ui
