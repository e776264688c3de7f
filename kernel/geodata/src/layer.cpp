// Layers: the definition and symbol files in both forms, edits, and the XML written back.
#include <orva/geodata/layer.h>

#include "layer_sources.h"

#include <orva/xml_configuration.h>
#include <orva/xml_node_io.h>

#include <platform/codepage.h>
#include <platform/text_format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace ORVA
{
namespace
{
// Row numbers run from 1 to this value and serve directly as indexes into m_entries.
constexpr unsigned highest_number = 10000;

// The name with the extension after its last dot (in the file-name part) replaced by the given
// one, or the extension appended when there is none; a name whose extension already is it stays.
pathname with_extension(const wchar_t *file, const wchar_t *extension)
{
    pathname name(file);
    const int start = name.filename_pos();
    const int dot = name.string().ReverseFind(L'.');
    // A dot before the file-name part belongs to a folder, and a missing dot gives -1, which is
    // also below start. So "maps.v2/roads" becomes "maps.v2/roads.xml".
    if (dot < start)
        return name.append(L'.').append(extension);
    if (pathname::compare(name.c_str() + dot + 1, extension) == 0 && name.length() - dot - 1 == int(std::wcslen(extension)))
        return name;
    return name.replace_tail(dot + 1, extension);
}

// The symbol files' rule: the (up to) three characters after a dot that is not the first
// character become the extension; a name without such a dot stays.
pathname symbol_name(const wchar_t *file, const wchar_t *extension)
{
    pathname name(file);
    const int dot = name.string().ReverseFind(L'.');
    if (dot < 1 || pathname::compare(name.c_str() + dot + 1, extension) == 0)
        return name;
    // At most three characters give way, so "icons.text" with "xml" becomes "icons.xmlt".
    const int replaced = std::min(3, name.length() - dot - 1);
    return name.replace(dot + 1, replaced, extension);
}

// The lines of a narrow text, each as a terminated copy.
template <class F> void for_each_line(const xbuffer &bytes, F f)
{
    const char *p = bytes.cdata();
    const char *end = p + bytes.size();
    std::string line;
    while (p < end)
    {
        // The search is bounded by the remaining size, since the buffer need not end in a zero.
        const char *stop = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        // A last line without a newline runs to the end of the buffer and is still passed on.
        if (stop == nullptr)
            stop = end;
        line.assign(p, size_t(stop - p));
        f(line.c_str());
        p = stop + 1;
    }
}

void copy_name(wchar_t (&target)[layer_entry::name_length + 1], const wchar_t *text, size_t length)
{
    // Longer names are cut to name_length, which leaves the last element of the array for the
    // terminator.
    length = std::min(length, layer_entry::name_length);
    std::wmemcpy(target, text, length);
    target[length] = 0;
}

color_4<uint8_t> colour_of(uint32_t word)
{
    // The lowest byte is red and the highest is alpha: 0x80FF0010 gives r 16, g 0, b 255, a 128.
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

// Tells whether storing a over b would change anything. The row number is left out, because the
// caller has already used it to pick the row.
bool same_row(const layer_entry &a, const layer_entry &b)
{
    auto colour = [](const color_4<uint8_t> &c, const color_4<uint8_t> &d)
    { return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a; };
    // Only the four flags that the XML form stores take part in the comparison.
    constexpr uint32_t flag_bits = 0xF;
    return a.line_style.style == b.line_style.style && a.line_style.width == b.line_style.width &&
           colour(a.line_style.colour, b.line_style.colour) && a.fill_style.kind == b.fill_style.kind &&
           a.fill_style.pattern == b.fill_style.pattern && colour(a.fill_style.colour, b.fill_style.colour) &&
           a.font == b.font && a.scale_min == b.scale_min && a.scale_max == b.scale_max &&
           (a.flags & flag_bits) == (b.flags & flag_bits) && std::wcscmp(a.name, b.name) == 0;
}

// Six numbers of a style attribute; false unless all six convert.
bool read_style(const xml::textNodeValue &text, uint32_t (&v)[6])
{
    // A missing attribute gives null. After a failure v may hold some converted numbers, so
    // callers use it only when the result is true.
    const wchar_t *s = text;
    return s != nullptr &&
           platform::scan_text(s, L"%u , %u , %u , %u , %u , %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6;
}
} // namespace

layer_impl::layer_impl() = default;
layer_impl::~layer_impl() = default;

// There is room for one observer. Attaching the same one again succeeds, while a different one is
// refused until detach is called.
bool layer_impl::attach(ilayer_event *observer)
{
    if (m_observer != nullptr && m_observer != observer)
        return false;
    m_observer = observer;
    return true;
}

ilayer_event *layer_impl::detach()
{
    ilayer_event *old = m_observer;
    m_observer = nullptr;
    return old;
}

// Sets up only the rows added by the growth; rows that exist already keep their content. The index
// of a row is its number.
void layer_impl::resize(unsigned count)
{
    const unsigned old = size();
    m_entries.resize(count);
    for (unsigned i = old; i < count; ++i)
    {
        layer_entry &row = m_entries[i];
        row = layer_entry();
        row.no = i;
        row.fill_style.pattern = 0;
        row.font = 2;
        // A new row is visible but not marked as defined, so it is not written by save until a
        // loader or an edit fills it.
        row.flags = layer_entry::visible;
    }
}

// Tries three places in turn: the local XML copy, the XML file of the source and the text file of
// the source. The first that loads wins.
bool layer_impl::load(const intrusive_ptr<data_source_interface> &parent, const wchar_t *file, const wchar_t *name,
                      const pathname &folder)
{
    if (file == nullptr)
        return false;
    const pathname xml_name = with_extension(file, L"xml");
    const pathname text_name = with_extension(file, L"txt");
    m_name = name != nullptr ? name : L"";
    // Only the file name is kept, without its folder; save builds the path of the local copy from
    // it, and that is where the next load looks first.
    m_file_name = xml_name.filename().string();

    // A copy edited and saved here wins over the data source.
    const pathname local = folder + L"layers/" + m_file_name.GetString();
    if (local.exists())
    {
        xbuffer bytes;
        // A local copy that cannot be read or parsed is not an error here, and the search goes on
        // to the source.
        if (bytes.load(local) && load_layer_xml_format(bytes))
            return true;
    }

    xbuffer bytes;
    pathname object;
    intrusive_ptr<data_source_interface> source = layer_sources::create(parent.get(), xml_name, &object);
    if (source && source->read(object, bytes, 1, nullptr))
    {
        m_source = source;
        if (load_layer_xml_format(bytes))
            return true;
    }
    // Reached when the XML file is missing, unreadable or not parsed. The text form is the last
    // choice, so its result is final.
    source = layer_sources::create(parent.get(), text_name, &object);
    if (source && source->read(object, bytes, 1, nullptr))
    {
        m_source = source;
        return load_layer_text_format(bytes);
    }
    return false;
}

bool layer_impl::load_layer_text_format(const xbuffer &bytes)
{
    // Rows are stored at their own number, so row_count has to be above highest_number for the
    // largest index to exist.
    resize(row_count);
    char pattern[128];
    // The scan pattern is built at run time because the width of the name field depends on
    // name_length: a length of 31 would turn "%%%ds" into "%31s". That width keeps the scan inside
    // the name array.
    std::snprintf(pattern, sizeof pattern,
                  "%%u, %%u , %%u , %%u , %%u , %%u , %%u , %%u , %%u , %%08x , %%08x , %%%ds",
                  int(layer_entry::name_length));

    for_each_line(bytes, [&](const char *line) {
        uint32_t no = 0, style = 0, width = 0, kind = 0, fill = 0, font = 0, scale_min = 0, scale_max = 0, flags = 0,
                 line_colour = 0, fill_colour = 0;
        char name[layer_entry::name_length + 1] = {};
        const int fields = platform::scan_text(line, pattern, &no, &style, &width, &kind, &fill, &font,
                                               &scale_min, &scale_max, &flags, &line_colour, &fill_colour, name);
        // Eleven fields are a row without a name, twelve a row with one. Other lines, such as
        // headings or blanks, are passed over without failing the load.
        if ((fields != 11 && fields != 12) || no < 1 || no > highest_number)
            return;
        layer_entry row;
        row.no = no;
        // Values out of range fall back to a default here, where the XML form clamps them: style 7
        // becomes 0 in this loader and 5 in the other.
        row.line_style.style = style >= 6 ? 0 : int32_t(style);
        row.line_style.width = width < 1 || width > 5 ? 1 : width;
        row.line_style.colour = colour_of(line_colour);
        row.fill_style.kind = kind >= 3 ? 0 : int32_t(kind);
        row.fill_style.pattern = int32_t(fill);
        // An unknown pattern also undoes the kind chosen above, so this must come after both
        // assignments.
        if (fill >= 42)
            row.fill_style.kind = row.fill_style.pattern = 0;
        row.fill_style.colour = colour_of(fill_colour);
        row.font = font >= 10 ? 2 : int32_t(font);
        row.scale_min = int32_t(scale_min);
        row.scale_max = int32_t(scale_max);
        // The defined mark is what makes save write the row.
        row.flags = flags | layer_entry::defined;
        if (fields == 12)
        {
            // The scanned name is in the system's narrow code page and is widened first, so the
            // cut to name_length counts wide characters.
            std::wstring wide;
            platform::append_decoded(platform::CP_ACP, name, wide);
            copy_name(row.name, wide.c_str(), wide.size());
        }
        // When a number occurs twice, the later line replaces the earlier one.
        m_entries[no] = row;
    });
    return true;
}

bool layer_impl::load_layer_xml_format(const xbuffer &bytes)
{
    xml::CConfiguration document;
    // Nothing is changed before the document has parsed, so a failure here leaves the rows for the
    // next form that load tries.
    if (!document.loadDocument(bytes, nullptr, L"configuration"))
        return false;
    resize(row_count);
    const xml::node_list_ptr elements = document.selectNodes(L"layers", L"layer");
    // A document without layer elements still counts as loaded, with the rows that resize set up.
    if (!elements)
        return true;

    // This row lives across the elements. An element whose text is null keeps the name of the one
    // before it, and a style that does not read keeps the former colour. Line style, width, fill
    // kind and pattern start afresh for each element.
    layer_entry row;
    row.line_style.width = 0;
    row.fill_style.pattern = 0;
    bool flag[4] = {false, false, false, false};
    static const wchar_t *const flag_names[4] = {L"visible", L"building", L"editable", L"textback"};
    for (int32_t i = 0, n = elements->length(); i < n; ++i)
    {
        const xml::node_ptr element = elements->item(i);
        row.line_style.style = 0;
        row.line_style.width = 1;
        row.fill_style.kind = 0;
        row.fill_style.pattern = 40;

        const xml::textNodeValue text(element);
        if (const wchar_t *t = text)
            copy_name(row.name, t, std::wcslen(t));
        const CXmlAttributeReader attributes(element);
        attributes.getUInt(L"no", row.no);
        uint32_t v[6];
        if (read_style(xml::textNodeValue(element->attributes(), L"lineStyle"), v))
        {
            // The cast comes before the clamp, so 4294967295 becomes -1 and then 0, while 7
            // becomes 5.
            row.line_style.style = std::clamp(int32_t(v[0]), 0, 5);
            row.line_style.width = std::min(v[1], 10u);
            // Each channel keeps the low eight bits of its number.
            row.line_style.colour = {uint8_t(v[2]), uint8_t(v[3]), uint8_t(v[4]), uint8_t(v[5])};
        }
        if (read_style(xml::textNodeValue(element->attributes(), L"fillStyle"), v))
        {
            row.fill_style.kind = std::clamp(int32_t(v[0]), 0, 2);
            row.fill_style.pattern = std::clamp(int32_t(v[1]), 0, 41);
            row.fill_style.colour = {uint8_t(v[2]), uint8_t(v[3]), uint8_t(v[4]), uint8_t(v[5])};
        }
        attributes.getInt(L"fontType", row.font);
        attributes.getInt(L"scaleMin", row.scale_min);
        attributes.getInt(L"scaleMax", row.scale_max);
        // The flags are rebuilt from the mark alone, so only the four names below can add bits.
        row.flags = layer_entry::defined;
        // Bit k belongs to flag_names[k]. The writer has its own array in the same order, and the
        // two must change together.
        for (int k = 0; k < 4; ++k)
        {
            attributes.getBool(flag_names[k], flag[k]);
            if (flag[k])
                row.flags |= 1u << k;
        }
        // The number comes from the file and is checked before it is used as an index.
        if (row.no >= 1 && row.no <= highest_number)
            m_entries[row.no] = row;
    }
    return true;
}

// Any failure of the XML form, in finding, reading or parsing it, leads to the text form. The
// source of the symbol file is handed on, because the picture names in it are resolved below that
// source.
bool layer_impl::load_symbol(const intrusive_ptr<data_source_interface> &parent, const wchar_t *file)
{
    if (file == nullptr)
        return false;
    xbuffer bytes;
    pathname object;
    intrusive_ptr<data_source_interface> source = layer_sources::create(parent.get(), symbol_name(file, L"xml"), &object);
    if (source && source->read(object, bytes, 1, nullptr) && load_symbol_xml_format(source, bytes))
        return true;
    source = layer_sources::create(parent.get(), symbol_name(file, L"txt"), &object);
    if (source && source->read(object, bytes, 1, nullptr))
        return load_symbol_text_format(source, bytes);
    return false;
}

void layer_impl::store_symbol(const intrusive_ptr<data_source_interface> &source, const pathname &file, int number,
                              int cx, int cy)
{
    pathname object;
    const intrusive_ptr<data_source_interface> images = layer_sources::create(source.get(), file, &object);
    xbuffer bytes;
    // An unreadable picture leaves the symbol stored earlier under this number untouched. The map
    // entry is created only after this point.
    if (!images || !images->read(object, bytes, 1, nullptr))
        return;
    image_buffer &image = m_symbols[number];
    image_buffer decoded;
    // An icon file offers several pictures: the one nearest the largest symbol size is taken.
    if (decoded.load(bytes, size2i{48, 48}, 0))
        image = decoded.resize_image(uint32_t(std::clamp(cx, 8, 48)), uint32_t(std::clamp(cy, 8, 48)));
    else
        image = image_buffer();
}

bool layer_impl::load_symbol_xml_format(const intrusive_ptr<data_source_interface> &source, const xbuffer &bytes)
{
    xml::CConfiguration document;
    if (!document.loadDocument(bytes, nullptr, L"configuration"))
        return false;
    const xml::node_list_ptr elements = document.selectNodes(L"symbols", L"symbol");
    // A missing list counts as zero elements, so a document without symbols loads successfully.
    for (int32_t i = 0, n = elements ? elements->length() : 0; i < n; ++i)
    {
        const CXmlAttributeReader attributes(elements->item(i));
        int32_t number, cx, cy;
        xml::textNodeValue file;
        // All four attributes are needed. The numbers have no initial value, so they may be used
        // only after each read has succeeded.
        if (!attributes.getInt(L"no", number) || !attributes.getInt(L"cx", cx) || !attributes.getInt(L"cy", cy) ||
            !static_cast<const wchar_t *>(attributes._Init(file, L"file")))
            continue;
        store_symbol(source, pathname(file.trimmedString().GetString()), number, cx, cy);
    }
    return true;
}

bool layer_impl::load_symbol_text_format(const intrusive_ptr<data_source_interface> &source, const xbuffer &bytes)
{
    for_each_line(bytes, [&](const char *line) {
        int32_t number = 0, cx = 0, cy = 0;
        char file[260] = {};
        // The width of 259 leaves one place in the array for the terminator. A line that does not
        // give all four fields is skipped.
        if (platform::scan_text(line, "%d,%d,%d,%259s", &number, &cx, &cy, file) != 4)
            return;
        std::wstring wide;
        platform::append_decoded(platform::CP_ACP, file, wide);
        store_symbol(source, pathname(wide.c_str()), number, cx, cy);
    });
    return true;
}

// Hands out the stored picture, which can be an empty one. For an unknown number the argument is
// left alone.
bool layer_impl::get_symbol_data(int number, image_buffer &image) const
{
    const auto it = m_symbols.find(number);
    if (it == m_symbols.end())
        return false;
    image = it->second;
    return true;
}

// Index 0 is not a layer row, so the copy starts at 1 and entries[k] holds number k + 1. A table
// that holds nothing beyond row 0 gives false.
bool layer_impl::get_layer_data(std::vector<layer_entry> &entries) const
{
    if (size() <= 1)
        return false;
    entries.assign(m_entries.begin() + 1, m_entries.end());
    for (size_t k = 0; k < entries.size(); ++k)
        entries[k].no = uint32_t(k + 1);
    return true;
}

// Rows are checked one by one. A bad row is skipped whole, not corrected, and does not stop the
// others or change the result.
bool layer_impl::set_layer_data(const std::vector<layer_entry> &entries)
{
    if (entries.empty())
        return false;
    for (const layer_entry &row : entries)
    {
        if (row.no == 0 || row.no >= size() || row.no > highest_number)
            continue;
        // The casts to unsigned let one comparison cover both ends: -1 becomes 4294967295 and is
        // refused.
        if (uint32_t(row.line_style.style) >= 6 || row.line_style.width < 1 || row.line_style.width > 5 ||
            uint32_t(row.fill_style.kind) >= 3 || uint32_t(row.fill_style.pattern) >= 42 || uint32_t(row.font) >= 10)
            continue;
        layer_entry &stored = m_entries[row.no];
        // An unchanged row does not set m_modified, so handing back the data just read causes no
        // file to be written.
        if (same_row(row, stored))
            continue;
        stored = row;
        stored.flags |= layer_entry::defined;
        m_modified = true;
    }
    // The observer is called even when no row changed, and it gets the caller's list, skipped rows
    // included.
    if (m_observer != nullptr)
        m_observer->layer_changed(entries);
    return true;
}

bool layer_impl::save(const pathname &folder) const
{
    if (!m_modified)
        return true;
    pathname path = folder + L"layers/" + m_file_name.GetString();
    pathname directory = path.dirname();
    if (!directory.is_directory())
    {
        directory.mkdirheir1();
        // The folder itself is tested after the attempt to create it, which also covers a folder
        // made by someone else in the meantime.
        if (!directory.is_directory())
            return false;
    }
    if (!save_layer_xml_format(path))
        return false;
    // Cleared only after a successful write, so a failed save can be tried again.
    m_modified = false;
    return true;
}

bool layer_impl::save_layer_xml_format(const pathname &path) const
{
    xml::CConfiguration document;
    if (!document.createDocument(path, nullptr, L"configuration"))
        return false;
    try
    {
        xml::document_ptr doc = document.document();
        const xml::element_ptr layers = document.createElement(L"layers");
        const CStringW id = pathname(m_file_name.GetString()).basename().string();
        const CXmlAttributeWriter section(doc, layers);
        section.putString(L"id", id);
        section.putString(L"name", id);
        for (unsigned i = 1; i < size(); ++i)
        {
            const layer_entry &row = m_entries[i];
            // Rows that no loader or edit has filled are left out, which keeps the file to the
            // rows in use.
            if ((row.flags & layer_entry::defined) == 0)
                continue;
            const xml::element_ptr element = xml::createTextElement(doc, L"layer", row.name);
            const CXmlAttributeWriter a(doc, element);
            CStringW text;
            // Formats into the shared text and writes it as an attribute of the current element.
            // The formats need int or unsigned arguments, hence the casts at the calls.
            auto put = [&](const wchar_t *name, const wchar_t *format, auto... values)
            {
                text.Format(format, values...);
                a.putString(name, text);
            };
            // The index is written, not row.no, because the index is what the loader uses the
            // number for.
            put(L"no", L"%d", int(i));
            const shape_line_style &l = row.line_style;
            put(L"lineStyle", L"%u,%u,%u,%u,%u,%u", unsigned(l.style), unsigned(l.width), unsigned(l.colour.r),
                unsigned(l.colour.g), unsigned(l.colour.b), unsigned(l.colour.a));
            const shape_fill_style &f = row.fill_style;
            put(L"fillStyle", L"%u,%u,%u,%u,%u,%u", unsigned(f.kind), unsigned(f.pattern), unsigned(f.colour.r),
                unsigned(f.colour.g), unsigned(f.colour.b), unsigned(f.colour.a));
            put(L"fontType", L"%d", int(row.font));
            put(L"scaleMin", L"%d", int(row.scale_min));
            put(L"scaleMax", L"%d", int(row.scale_max));
            static const wchar_t *const flag_names[4] = {L"visible", L"building", L"editable", L"textback"};
            for (int k = 0; k < 4; ++k)
                a.putString(flag_names[k], (row.flags & (1u << k)) != 0 ? L"true" : L"false");
            layers->appendChild(element);
        }
        doc->documentElement()->appendChild(layers);
    }
    catch (const xml::dom_error &)
    {
        // A document that could not be built completely does not reach saveDocument.
        return false;
    }
    return document.saveDocument(path);
}
} // namespace ORVA
