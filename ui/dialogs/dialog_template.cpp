// Rewriting a dialog template from the overrides of the module's resource XML.
#include <orva/ui/dialog_template.h>
#include <orva/ui/view_resources.h>

#include <orva/desktop_utils.h>
#include <orva/syslog.h>
#include <orva/xml_value.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// Raised when a field of the stored template lies past its end.
struct dlgtpl_overrun
{
};

// Overrides of the dialog itself.
struct dlgtpl_dialog_overrides
{
    // Bits for flags. A value below counts only when its bit is set, so an empty caption or a size
    // of zero can still be a real override.
    static constexpr int caption = 1, font = 2, size = 4;
    int flags = 0;
    std::u16string caption_text;
    std::u16string face;
    uint16_t point_size = 9;
    uint8_t charset = 1;
    int16_t cx = 0, cy = 0;
};

// Overrides of one control.
struct dlgtpl_control_overrides
{
    // Here location covers x and y, and size covers cx and cy; each pair is replaced as a whole or
    // not at all.
    static constexpr int caption = 1, location = 2, size = 4;
    int flags = 0;
    std::u16string caption_text;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

std::u16string dlgtpl_utf16(const wchar_t *text)
{
    std::u16string out;
    for (; text != nullptr && *text != 0; ++text)
    {
        const auto c = static_cast<uint32_t>(*text);
        // Where wchar_t has 32 bits, a character above 0xFFFF becomes a surrogate pair: 0x1F600
        // less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00. With 16 bits the units are
        // already UTF-16 and pass through unchanged.
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// Template coordinates are signed 16-bit values. A pair with either half outside that range is
// ignored by the callers, where a cast would wrap it: 40000 would turn into -25536.
bool dlgtpl_in_range(int32_t a, int32_t b)
{
    return a >= -32768 && a <= 32767 && b >= -32768 && b <= 32767;
}

// The stored template, read field by field inside its size.
class dlgtpl_reader
{
public:
    dlgtpl_reader(const unsigned char *bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    size_t pos() const noexcept { return m_pos; }
    void need(size_t n) const
    {
        // m_pos never exceeds m_size, so the subtraction cannot wrap, whereas m_pos + n could for
        // a huge n. The other methods rely on this and must keep m_pos inside the size.
        if (n > m_size - m_pos)
            throw dlgtpl_overrun{};
    }
    const unsigned char *take(size_t n)
    {
        need(n);
        const unsigned char *p = m_bytes + m_pos;
        m_pos += n;
        return p;
    }
    uint16_t u16()
    {
        const unsigned char *p = take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint8_t u8() { return *take(1); }
    void align4()
    {
        // Rounds up to a multiple of four counted from the start of the template, not from the
        // memory address: 25 becomes 28, and 28 stays.
        const size_t aligned = (m_pos + 3) & ~size_t(3);
        if (aligned > m_size)
            throw dlgtpl_overrun{};
        m_pos = aligned;
    }
    // A zero-terminated UTF-16 string, its terminator included; the bytes are returned.
    std::pair<const unsigned char *, size_t> string()
    {
        // The result points into the stored bytes, so it lasts only as long as they do, and its
        // length is in bytes. A string without a terminator ends in dlgtpl_overrun, thrown by u16,
        // and not in an endless scan.
        const size_t start = m_pos;
        while (u16() != 0)
        {
        }
        return {m_bytes + start, m_pos - start};
    }
    // A name-or-ordinal field: 0xFFFF and an ordinal, or a string.
    std::pair<const unsigned char *, size_t> name_or_ordinal()
    {
        // Both bytes are checked before they are looked at. The bytes FF FF 80 00 come back as a
        // field of four, and 00 00, an empty string, as a field of two.
        need(2);
        if (m_bytes[m_pos] == 0xFF && m_bytes[m_pos + 1] == 0xFF)
            return {take(4), 4};
        return string();
    }

private:
    const unsigned char *m_bytes;
    size_t m_size;
    size_t m_pos = 0;
};

// Builds the new template at the end of a growing buffer. Numbers are split into bytes, low byte
// first, so the result does not depend on the byte order or alignment rules of the machine.
class dlgtpl_writer
{
public:
    void bytes(const unsigned char *p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
    void bytes(std::pair<const unsigned char *, size_t> field) { bytes(field.first, field.second); }
    void copy(dlgtpl_reader &in, size_t n) { bytes(in.take(n), n); }
    void u16(uint16_t v)
    {
        m_out.push_back(static_cast<unsigned char>(v & 0xFF));
        m_out.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u8(uint8_t v) { m_out.push_back(v); }
    void string(const std::u16string &text)
    {
        for (char16_t c : text)
            u16(static_cast<uint16_t>(c));
        u16(0);
    }
    void pad4()
    {
        // Padding follows the length of the output, not that of the input, because a replaced
        // caption or face shifts everything after it.
        while (m_out.size() % 4 != 0)
            m_out.push_back(0);
    }
    // Overwrites a 16- or 32-bit field already written.
    void set16(size_t at, uint16_t v)
    {
        m_out[at] = static_cast<unsigned char>(v & 0xFF);
        m_out[at + 1] = static_cast<unsigned char>(v >> 8);
    }
    void set32(size_t at, uint32_t v)
    {
        set16(at, static_cast<uint16_t>(v & 0xFFFF));
        set16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    size_t size() const noexcept { return m_out.size(); }
    const std::vector<unsigned char> &out() const noexcept { return m_out; }

private:
    std::vector<unsigned char> m_out;
};

uint32_t dlgtpl_read32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

CStringW dlgtpl_attribute(const CXmlAttributeReader &attributes, const wchar_t *name, bool &present)
{
    xml::textNodeValue value;
    attributes._Init(value, name);
    const wchar_t *text = value;
    // Presence is judged by the pointer and not by the length, so text that is empty but not null
    // still counts and blanks a stored caption.
    present = text != nullptr;
    return present ? CStringW(text) : CStringW();
}

// The font of a node: only when its face list names an installed face.
bool dlgtpl_read_font(const CXmlNodeReader &node, dlgtpl_dialog_overrides &ov)
{
    if (!node)
        return false;
    const CXmlAttributeReader attributes(static_cast<const xml::node_ptr &>(node));
    CStringW face;
    // The face decides: without a usable one, ov is left untouched and the caller can try another
    // node. Size and character set are read only beside a face, with 9 points and character set 1
    // standing in for missing values.
    if (!attributes.getFontFace(L"fontFace", face) || face.IsEmpty())
        return false;
    ov.face = dlgtpl_utf16(face.GetString());
    uint16_t point_size = 0;
    ov.point_size = attributes.getUShort(L"fontSize", point_size) && point_size != 0 ? point_size : 9;
    uint8_t charset = 1;
    ov.charset = attributes.getUChar(L"fontCharset", charset) ? charset : 1;
    ov.flags |= dlgtpl_dialog_overrides::font;
    return true;
}

dlgtpl_dialog_overrides dlgtpl_collect_dialog(const CDialogLoader &loader)
{
    dlgtpl_dialog_overrides ov;
    if (const CXmlNodeReader &node = loader.Dialog())
    {
        const CXmlAttributeReader attributes(static_cast<const xml::node_ptr &>(node));
        bool present = false;
        CStringW caption = dlgtpl_attribute(attributes, L"caption", present);
        if (present)
        {
            caption.Trim();
            ov.caption_text = dlgtpl_utf16(caption.GetString());
            ov.flags |= dlgtpl_dialog_overrides::caption;
        }
        dlgtpl_read_font(node, ov);
        xml::SIZE size{};
        if (attributes.getSize(L"size", size) && dlgtpl_in_range(size.cx, size.cy))
        {
            ov.cx = static_cast<int16_t>(size.cx);
            ov.cy = static_cast<int16_t>(size.cy);
            ov.flags |= dlgtpl_dialog_overrides::size;
        }
    }
    // The defaults node supplies a font only when the dialog's own node gave none. Caption and
    // size are not taken from the defaults, as they belong to one dialog.
    if ((ov.flags & dlgtpl_dialog_overrides::font) == 0)
        dlgtpl_read_font(loader.Defaults(), ov);
    return ov;
}

const wchar_t *dlgtpl_standard_key(uint32_t id)
{
    static const wchar_t *const keys[] = {L"ok",  L"cancel", L"abort", L"retry",    L"ignore",  L"yes",
                                          L"no",  L"close",  L"help",  L"tryAgain", L"continue"};
    // Ids 1 to 11 are the standard button ids, so keys[id - 1] turns 1 into "ok", 8 into "close"
    // and 11 into "continue"; other ids have no standard key.
    return id >= 1 && id <= 11 ? keys[id - 1] : nullptr;
}

xml::node_ptr dlgtpl_control_node(const CXmlNodeReader &parent, const wchar_t *key, const wchar_t *decimal)
{
    if (!parent)
        return nullptr;
    CStringW path;
    // A control may be listed by name or by decimal id. The name is tried first, so when both
    // entries exist the one under the name wins.
    if (key != nullptr)
    {
        path.Format(L"control[@id='%ls']", key);
        if (xml::node_ptr node = parent.getNode(path.GetString()))
            return node;
    }
    path.Format(L"control[@id='%ls']", decimal);
    return parent.getNode(path.GetString());
}

void dlgtpl_read_control(const xml::node_ptr &node, bool with_location, dlgtpl_control_overrides &ov)
{
    if (!node)
        return;
    const CXmlAttributeReader attributes(node);
    bool present = false;
    // A bit already set means that an earlier node supplied the value, which then stands. Location
    // needs no such test, because only the first of the two calls asks for it.
    if ((ov.flags & dlgtpl_control_overrides::caption) == 0)
    {
        const CStringW caption = dlgtpl_attribute(attributes, L"caption", present);
        if (present)
        {
            ov.caption_text = dlgtpl_utf16(caption.GetString());
            ov.flags |= dlgtpl_control_overrides::caption;
        }
    }
    xml::POINT point{};
    if (with_location && attributes.getPoint(L"location", point) && dlgtpl_in_range(point.x, point.y))
    {
        ov.x = static_cast<int16_t>(point.x);
        ov.y = static_cast<int16_t>(point.y);
        ov.flags |= dlgtpl_control_overrides::location;
    }
    xml::SIZE size{};
    if ((ov.flags & dlgtpl_control_overrides::size) == 0 && attributes.getSize(L"size", size) &&
        dlgtpl_in_range(size.cx, size.cy))
    {
        ov.cx = static_cast<int16_t>(size.cx);
        ov.cy = static_cast<int16_t>(size.cy);
        ov.flags |= dlgtpl_control_overrides::size;
    }
}

dlgtpl_control_overrides dlgtpl_collect_control(const CDialogLoader &loader, uint32_t id)
{
    const wchar_t *key = loader.Resources().getControlName(id);
    if (key == nullptr)
        key = dlgtpl_standard_key(id);
    // The largest 32-bit id, 4294967295, needs ten digits and a terminator, so 16 characters are
    // enough.
    wchar_t decimal[16];
    std::swprintf(decimal, 16, L"%u", id);
    dlgtpl_control_overrides ov;
    // The dialog's node goes first so that its values win over the defaults. A position makes
    // sense only within one dialog, so it is not read from the defaults.
    dlgtpl_read_control(dlgtpl_control_node(loader.Dialog(), key, decimal), true, ov);
    dlgtpl_read_control(dlgtpl_control_node(loader.Defaults(), key, decimal), false, ov);
    return ov;
}

// The title of a control: an override caption, else the stored field; the stored field is
// always passed over.
void dlgtpl_control_title(dlgtpl_reader &in, dlgtpl_writer &out, const dlgtpl_control_overrides &ov)
{
    // The field is read even when it will be replaced; otherwise the reader would stop in front of
    // it and take the title for the creation data.
    const auto stored = in.name_or_ordinal();
    if (ov.flags & dlgtpl_control_overrides::caption)
        out.string(ov.caption_text);
    else
        out.bytes(stored);
}

// x, y, cx, cy of a control, with its overrides.
void dlgtpl_control_rect(dlgtpl_reader &in, dlgtpl_writer &out, const dlgtpl_control_overrides &ov)
{
    int16_t rect[4];
    for (int16_t &v : rect)
        v = static_cast<int16_t>(in.u16());
    if (ov.flags & dlgtpl_control_overrides::location)
        rect[0] = ov.x, rect[1] = ov.y;
    if (ov.flags & dlgtpl_control_overrides::size)
        rect[2] = ov.cx, rect[3] = ov.cy;
    for (int16_t v : rect)
        out.u16(static_cast<uint16_t>(v));
}

// Walks the stored template once and writes the new one alongside, field by field. Reads must
// follow the stored layout exactly even for values that are replaced, since the position of each
// field depends on the length of those before it. A field past the end throws dlgtpl_overrun,
// which Load catches.
std::vector<unsigned char> dlgtpl_rewrite(const CDialogLoader &loader, const unsigned char *bytes, size_t size,
                                          bool extended)
{
    dlgtpl_dialog_overrides ov = dlgtpl_collect_dialog(loader);
    dlgtpl_reader in(bytes, size);
    dlgtpl_writer out;

    uint32_t style = 0;
    uint16_t count = 0;
    // The two forms order their headers differently: the extended one has its version, help id and
    // extended style before the style, while the classic one starts with the style and has the
    // extended style after it.
    if (extended)
    {
        out.copy(in, 4); // version, signature
        out.copy(in, 4); // help id
        out.copy(in, 4); // extended style
        style = dlgtpl_read32(in.take(4));
    }
    else
    {
        style = dlgtpl_read32(in.take(4));
    }
    // The stored style tells whether a font block is there to be read, the new style whether one
    // is to be written. They differ when an override adds a font to a template that had none, and
    // using one for both would misplace everything that follows.
    const uint32_t stored_style = style;
    // DS_FIXEDSYS together with DS_SETFONT forms DS_SHELLFONT. Clearing it in the extended form
    // leaves plain DS_SETFONT beside the face from the XML.
    if (ov.flags & dlgtpl_dialog_overrides::font)
        style = extended ? ((style & ~kDS_FIXEDSYS) | kDS_SETFONT) : (style | kDS_SETFONT);
    out.u32(style);
    if (!extended)
        out.copy(in, 4); // extended style
    count = in.u16();
    out.u16(count);
    out.copy(in, 4); // x, y
    uint16_t cx = in.u16(), cy = in.u16();
    if (ov.flags & dlgtpl_dialog_overrides::size)
        cx = static_cast<uint16_t>(ov.cx), cy = static_cast<uint16_t>(ov.cy);
    out.u16(cx);
    out.u16(cy);

    out.bytes(in.name_or_ordinal()); // menu
    out.bytes(in.name_or_ordinal()); // window class
    const auto title = in.string();
    if (ov.flags & dlgtpl_dialog_overrides::caption)
        out.string(ov.caption_text);
    else
        out.bytes(title);

    if (stored_style & kDS_SETFONT)
    {
        const uint16_t point_size = in.u16();
        uint8_t charset = 1;
        if (extended)
        {
            in.take(3); // weight, italic
            charset = in.u8();
        }
        const auto face = in.string();
        // Without an override the stored font is moved into ov, so the writing below has one
        // source. The length counts bytes with the terminator: "Arial" takes 12, and 12 / 2 - 1
        // gives 5 units. An empty face takes 2 and gives 0.
        if ((ov.flags & dlgtpl_dialog_overrides::font) == 0)
        {
            ov.point_size = point_size;
            ov.charset = charset;
            // The stored face may lie unaligned; it is copied unit by unit.
            ov.face.assign(face.second / 2 - 1, u'\0');
            for (size_t i = 0; i + 1 < face.second / 2; ++i)
                ov.face[i] = static_cast<char16_t>(face.first[2 * i] | (face.first[2 * i + 1] << 8));
        }
    }
    if (style & kDS_SETFONT)
    {
        out.u16(ov.point_size);
        if (extended)
        {
            out.u16(400);
            out.u8(0);
            out.u8(ov.charset);
        }
        out.string(ov.face);
    }

    for (uint16_t item = 0; item < count; ++item)
    {
        // Each control starts at a multiple of four in its own buffer. Input and output are
        // aligned separately because their lengths may already differ.
        out.pad4();
        in.align4();
        if (extended)
        {
            out.copy(in, 12); // help id, extended style, style
            // The id picks the overrides but is stored after the rectangle, which has to be
            // written first. So the place is remembered, the id is read ahead, and a second reader
            // goes back over the eight bytes that take has already checked.
            const size_t rect_at = in.pos();
            in.take(8);
            const uint32_t id = dlgtpl_read32(in.take(4));
            const dlgtpl_control_overrides cov = dlgtpl_collect_control(loader, id);
            dlgtpl_reader rect(bytes + rect_at, 8);
            dlgtpl_control_rect(rect, out, cov);
            out.u32(id);
            out.bytes(in.name_or_ordinal()); // class
            dlgtpl_control_title(in, out, cov);
            const size_t extra_at = in.pos();
            const uint16_t extra = in.u16();
            // In the extended form the count leaves out its own two bytes, and odd data is padded
            // to an even length. A count of 3 skips 4 bytes, and the copy below takes 6 with the
            // count itself.
            in.take((static_cast<size_t>(extra) + 1) & ~size_t(1));
            out.bytes(bytes + extra_at, in.pos() - extra_at);
        }
        else
        {
            out.copy(in, 8); // style, extended style
            const size_t rect_at = in.pos();
            in.take(8);
            // Classic ids have 16 bits, so an id of -1 is looked up as 65535 here but as
            // 4294967295 in the extended form.
            const uint16_t id = in.u16();
            const dlgtpl_control_overrides cov = dlgtpl_collect_control(loader, id);
            dlgtpl_reader rect(bytes + rect_at, 8);
            dlgtpl_control_rect(rect, out, cov);
            out.u16(id);
            out.bytes(in.name_or_ordinal()); // class
            dlgtpl_control_title(in, out, cov);
            const size_t data_at = in.pos();
            const uint16_t data_size = in.u16();
            // In the classic form the count includes its own two bytes. A count of 5 is rounded to
            // 6, of which 4 are still to be read; 0 to 2 mean that nothing follows.
            if (data_size > 2)
                in.take(((static_cast<size_t>(data_size) + 1) & ~size_t(1)) - 2);
            out.bytes(bytes + data_at, in.pos() - data_at);
        }
    }
    out.pad4();
    return out.out();
}
} // namespace

// Looks up the XML nodes for one dialog and first drops those of an earlier call. Either node is
// enough for success, so a dialog without an entry of its own is still rewritten when the defaults
// exist.
bool CDialogLoader::Init(unsigned int dialogId)
{
    m_defaults = nullptr;
    m_dialog = nullptr;
    const CStringW &root = m_res.rootNodeName();
    CStringW path;
    path.Format(L"/%ls/dialogs/defaults", root.GetString());
    m_defaults = m_res.queryNode(path.GetString());
    if (const wchar_t *key = m_res.getDialogName(dialogId))
    {
        path.Format(L"/%ls/dialogs/dialog[@id='%ls']", root.GetString(), key);
        m_dialog = m_res.queryNode(path.GetString());
    }
    return static_cast<bool>(m_defaults) || static_cast<bool>(m_dialog);
}

void CORVADialogTemplate::Free() noexcept
{
    m_memory.reset();
    m_size = 0;
}

bool CORVADialogTemplate::Load(const resource_mgr &res, unsigned int id)
{
    // The resource key holds 16 bits, so only the low half of the id takes part in finding the
    // module.
    const platform::resource_key name{nullptr, static_cast<uint16_t>(id)};
    const platform::resource_key type{nullptr, kRT_DIALOG};
    return Load(res, AfxFindResourceHandle(name, type), id);
}

bool CORVADialogTemplate::Load(const resource_mgr &res, platform::HINSTANCE module, unsigned int id)
{
    CDialogLoader loader(res);
    // Tested before the resource is loaded: a dialog for which the XML has nothing gives false
    // without a log entry.
    if (!loader.Init(id))
        return false;
    const binary_resource resource(module, static_cast<int>(id), reinterpret_cast<const wchar_t *>(kRT_DIALOG));
    if (!resource)
    {
        ORVASysLog(syslog_error, "Cannot load dialog template with IDD 0x%04X.\n", id);
        return false;
    }
    return Load(loader, module, id, resource.data(), static_cast<size_t>(resource.size()));
}

bool CORVADialogTemplate::Load(const resource_mgr &res, platform::HINSTANCE module, unsigned int id,
                               const void *data, size_t size)
{
    CDialogLoader loader(res);
    if (!loader.Init(id))
        return false;
    return Load(loader, module, id, data, size);
}

bool CORVADialogTemplate::Load(const CDialogLoader &loader, platform::HINSTANCE module, unsigned int id,
                               const void *data, size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    bool extended = false;
    // The extended form has FF FF in its third and fourth bytes, where the classic form keeps the
    // upper half of its style. The limits are the fixed headers: 26 bytes for the extended form,
    // 18 for the classic one.
    if (bytes != nullptr && size >= 26 && bytes[2] == 0xFF && bytes[3] == 0xFF)
        extended = true;
    else if (bytes == nullptr || size < 18)
    {
        ORVASysLog(syslog_error, "Cannot detect dialog template type: 0x%04X\n", id);
        return false;
    }
    try
    {
        // The rewriting may throw, on a truncated template or when memory runs out; the handler
        // below turns this into a logged failure, so no exception from it leaves Load.
        const std::vector<unsigned char> built = dlgtpl_rewrite(loader, bytes, size, extended);
        std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[built.size()]());
        if (!memory)
        {
            ORVASysLog(syslog_error, "Cannot allocate %zu bytes for dialog 0x%04X\n", built.size(), id);
            return false;
        }
        std::memcpy(memory.get(), built.data(), built.size());
        // The members change only once the new copy is complete, so a failed Load leaves an
        // earlier template and its size as they were.
        m_memory = std::move(memory);
        m_size = built.size();
        m_module = module;
        return true;
    }
    catch (...)
    {
        ORVASysLog(syslog_error, "Load dialog template failed: unexpected exception\n");
        return false;
    }
}

namespace
{
// One per thread, so an installed substitution affects only dialogs created on the thread that
// installed it.
thread_local CORVAOccManager *t_occ_manager = nullptr;
} // namespace

// ---- the substitution ----

CORVAOccManager::CORVAOccManager(const resource_mgr *res, uint64_t template_id)
    : m_previous(t_occ_manager), m_res(res), m_template_id(template_id)
{
    // Installed managers form a stack linked through m_previous. They have to be destroyed in
    // reverse order on the same thread, or the destructor would put back the wrong one.
    t_occ_manager = this;
}

CORVAOccManager::~CORVAOccManager()
{
    t_occ_manager = m_previous;
}

CORVAOccManager *CORVAOccManager::current() noexcept
{
    return t_occ_manager;
}

void CORVAOccManager::PreCreateDialog(const void *&data, size_t &size, platform::HINSTANCE module)
{
    // Only integer ids can be rewritten, and 0 is not one, so the range is checked before the id
    // is narrowed.
    if (m_res != nullptr && m_template_id >= 1 && m_template_id <= 0xFFFF)
    {
        // A template that cannot be rewritten is used as it is.
        if (m_template.Load(*m_res, module, static_cast<unsigned>(m_template_id), data, size) && m_template.Data())
        {
            // The caller now reads from memory owned by m_template, so this manager has to outlive
            // the creation of the dialog.
            data = m_template.Data();
            size = m_template.Size();
        }
    }
    // Only the first dialog made while installed.
    m_res = nullptr;
    // The outer manager receives the result of this one and may rewrite it again. It is used up by
    // the same dialog, since its own m_res is cleared in that call.
    if (m_previous != nullptr)
        m_previous->PreCreateDialog(data, size, module);
}

} // namespace ORVA
