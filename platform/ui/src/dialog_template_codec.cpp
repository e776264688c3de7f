// Reading and writing dialog template bytes, little-endian whatever the host.
#include <platform/ui/dialog_template.h>

namespace platform::ui
{
namespace
{
// A cursor over the template that refuses every read past the end.
class reader
{
public:
    reader(const unsigned char *data, size_t size) noexcept : m_data(data), m_size(size) {}

    bool u8(uint8_t &v) noexcept
    {
        if (m_pos + 1 > m_size)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool u16(uint16_t &v) noexcept
    {
        if (m_pos + 2 > m_size)
            return false;
        v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool i16(int16_t &v) noexcept
    {
        uint16_t u = 0;
        if (!u16(u))
            return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool u32(uint32_t &v) noexcept
    {
        uint16_t lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi))
            return false;
        v = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    bool text(std::u16string &s)
    {
        s.clear();
        for (;;)
        {
            uint16_t c = 0;
            if (!u16(c))
                return false;
            if (c == 0)
                return true;
            s.push_back(static_cast<char16_t>(c));
        }
    }
    bool field(name_or_ordinal &f)
    {
        f = {};
        uint16_t first = 0;
        const size_t start = m_pos;
        if (!u16(first))
            return false;
        if (first == 0xFFFF)
        {
            f.is_ordinal = true;
            return u16(f.ordinal);
        }
        m_pos = start;
        return text(f.text);
    }
    bool bytes(size_t count, std::vector<unsigned char> &out)
    {
        if (count > m_size - m_pos)
            return false;
        out.assign(m_data + m_pos, m_data + m_pos + count);
        m_pos += count;
        return true;
    }
    bool skip(size_t count) noexcept
    {
        if (count > m_size - m_pos)
            return false;
        m_pos += count;
        return true;
    }
    // Items start at 4-byte boundaries counted from the template start.
    bool align4() noexcept { return skip((4 - m_pos % 4) % 4); }
    size_t pos() const noexcept { return m_pos; }

private:
    const unsigned char *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct writer
{
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::u16string &s)
    {
        for (char16_t c : s)
            u16(c);
        u16(0);
    }
    void field(const name_or_ordinal &f)
    {
        if (f.is_ordinal)
        {
            u16(0xFFFF);
            u16(f.ordinal);
        }
        else
            text(f.text);
    }
    void align4()
    {
        while (b.size() % 4 != 0)
            u8(0);
    }
};

bool parse_items(reader &in, dialog_template &t, unsigned count)
{
    t.items.clear();
    t.items.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        dialog_item_template item;
        if (!in.align4())
            return false;
        if (t.extended)
        {
            if (!in.u32(item.help_id) || !in.u32(item.ex_style) || !in.u32(item.style))
                return false;
        }
        else if (!in.u32(item.style) || !in.u32(item.ex_style))
            return false;
        if (!in.i16(item.x) || !in.i16(item.y) || !in.i16(item.cx) || !in.i16(item.cy))
            return false;
        if (t.extended)
        {
            if (!in.u32(item.id))
                return false;
        }
        else
        {
            uint16_t id = 0;
            if (!in.u16(id))
                return false;
            item.id = id;
        }
        if (!in.field(item.window_class) || !in.field(item.title))
            return false;
        uint16_t extra = 0;
        if (!in.u16(extra))
            return false;
        if (t.extended)
        {
            // The count word, then the data, padded to an even length.
            if (!in.bytes(extra, item.extra) || !in.skip(extra % 2))
                return false;
        }
        else if (extra > 2)
        {
            // The size word counts itself.
            if (!in.bytes(static_cast<size_t>(extra) - 2, item.extra) || !in.skip(extra % 2))
                return false;
        }
        t.items.push_back(std::move(item));
    }
    return true;
}
} // namespace

bool parse_dialog_template(const void *data, size_t size, dialog_template &out)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (bytes == nullptr)
        return false;
    dialog_template t;
    reader in(bytes, size);
    uint16_t count = 0;
    if (size >= 26 && bytes[2] == 0xFF && bytes[3] == 0xFF)
    {
        uint16_t version = 0, signature = 0;
        t.extended = true;
        if (!in.u16(version) || !in.u16(signature) || !in.u32(t.help_id) || !in.u32(t.ex_style) ||
            !in.u32(t.style) || !in.u16(count))
            return false;
    }
    else if (size >= 18)
    {
        t.extended = false;
        if (!in.u32(t.style) || !in.u32(t.ex_style) || !in.u16(count))
            return false;
    }
    else
        return false;
    if (!in.i16(t.x) || !in.i16(t.y) || !in.i16(t.cx) || !in.i16(t.cy))
        return false;
    if (!in.field(t.menu) || !in.field(t.window_class) || !in.text(t.title))
        return false;
    if ((t.style & kDialogSetFont) != 0)
    {
        if (!in.u16(t.point_size))
            return false;
        if (t.extended && (!in.u16(t.weight) || !in.u8(t.italic) || !in.u8(t.charset)))
            return false;
        if (!in.text(t.face))
            return false;
    }
    if (!parse_items(in, t, count))
        return false;
    out = std::move(t);
    return true;
}

std::vector<unsigned char> write_dialog_template(const dialog_template &t)
{
    writer o;
    if (t.extended)
    {
        o.u16(1);
        o.u16(0xFFFF);
        o.u32(t.help_id);
        o.u32(t.ex_style);
        o.u32(t.style);
    }
    else
    {
        o.u32(t.style);
        o.u32(t.ex_style);
    }
    o.u16(static_cast<unsigned>(t.items.size()));
    o.u16(static_cast<uint16_t>(t.x));
    o.u16(static_cast<uint16_t>(t.y));
    o.u16(static_cast<uint16_t>(t.cx));
    o.u16(static_cast<uint16_t>(t.cy));
    o.field(t.menu);
    o.field(t.window_class);
    o.text(t.title);
    if ((t.style & kDialogSetFont) != 0)
    {
        o.u16(t.point_size);
        if (t.extended)
        {
            o.u16(t.weight);
            o.u8(t.italic);
            o.u8(t.charset);
        }
        o.text(t.face);
    }
    for (const dialog_item_template &item : t.items)
    {
        o.align4();
        if (t.extended)
        {
            o.u32(item.help_id);
            o.u32(item.ex_style);
            o.u32(item.style);
        }
        else
        {
            o.u32(item.style);
            o.u32(item.ex_style);
        }
        o.u16(static_cast<uint16_t>(item.x));
        o.u16(static_cast<uint16_t>(item.y));
        o.u16(static_cast<uint16_t>(item.cx));
        o.u16(static_cast<uint16_t>(item.cy));
        if (t.extended)
            o.u32(item.id);
        else
            o.u16(item.id & 0xFFFF);
        o.field(item.window_class);
        o.field(item.title);
        if (t.extended)
        {
            o.u16(static_cast<unsigned>(item.extra.size()));
            o.b.insert(o.b.end(), item.extra.begin(), item.extra.end());
        }
        else
        {
            o.u16(item.extra.empty() ? 0u : static_cast<unsigned>(item.extra.size() + 2));
            o.b.insert(o.b.end(), item.extra.begin(), item.extra.end());
        }
        if (o.b.size() % 2 != 0)
            o.u8(0);
    }
    o.align4();
    return o.b;
}
} // namespace platform::ui
