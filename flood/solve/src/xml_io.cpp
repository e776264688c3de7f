// The text forms and reading rules of the project's attributes and coordinate lists.
#include <pvx/xml_io.h>

#include <orva/number_list.h>
#include <orva/text_scan.h>
#include <orva/xml_value.h>

#include <algorithm>
#include <cstring>

using ORVA::CStringW;
namespace xml = ORVA::xml;

namespace
{
// Empty text and text of white space alone both count as blank, because the scan then stops at the
// terminating zero. read_optional relies on this to treat an attribute written as empty text as
// unset.
bool is_blank(const wchar_t *text)
{
    return *ORVA::skip_white(text) == 0;
}

// "true" or "false" in any letter case; nothing else is a boolean in a project file.
bool read_bool(const wchar_t *text, bool &value)
{
    // The value is written only on a match. After a false return it still holds what the caller
    // had, and IoBool uses that to keep the earlier value when the text is neither word.
    const CStringW s(text);
    if (s.CompareNoCase(L"true") == 0)
        value = true;
    else if (s.CompareNoCase(L"false") == 0)
        value = false;
    else
        return false;
    return true;
}

// The capital first letter is harmless on reading, since read_bool compares without regard to
// case.
const wchar_t *bool_text(bool value)
{
    return value ? L"True" : L"False";
}

// The values pass through a variable argument list, so nothing converts them to what the format
// expects. Each caller has to pair the width of the value with the right specifier, such as %I64d
// for int64_t or %Iu for size_t.
template <class... T> CStringW number_text(const wchar_t *format, T... values)
{
    CStringW text;
    text.Format(format, values...);
    return text;
}

// The numbers of one "coord" node; at most max are read, and the count is 0 when anything else
// follows them.
size_t coord_numbers(const xml::node_ptr &node, double *values, size_t max)
{
    const xml::textNodeValue text(node);
    return ORVA::parse_numbers(static_cast<const wchar_t *>(text), values, max);
}

// The "coord" nodes of the named list under the element, or null when there are fewer than two.
xml::node_list_ptr coord_nodes(const xml::element_ptr &element, const wchar_t *name)
{
    // The path is relative to the element: a list named "line" selects "line/coord", that is, the
    // coord children of its line children.
    CStringW path;
    path.Format(L"%s/coord", name);
    xml::node_list_ptr nodes = xml::selectNodes(element, path);
    return xml::safeGetLength(nodes) < 2 ? nullptr : nodes;
}

// Reads every node with make, which answers false for a malformed one; a malformed node or fewer
// than two points leave the list empty.
template <class Line, class Make> void read_coords(const xml::element_ptr &element, const wchar_t *name, Line &line,
                                                   Make make)
{
    // Clearing comes before the lookup, so a list that is absent from the document empties the
    // points. The plain attributes behave differently and keep their old value when missing.
    line.clear();
    const xml::node_list_ptr nodes = coord_nodes(element, name);
    if (!nodes)
        return;
    for (int32_t i = 0; i < nodes->length(); ++i)
    {
        typename Line::value_type point{};
        if (!make(nodes->item(i), point))
        {
            // Points read before the malformed node are dropped too, so the caller sees the whole
            // line or none of it.
            line.clear();
            return;
        }
        line.push_back(point);
    }
    if (line.size() < 2)
        line.clear();
}

// The text function turns one point into the content of one coord node, and the nodes follow the
// order of the line. The list element is created before the loop, so an empty line still gives an
// element without coord nodes, which read_coords turns back into an empty line.
template <class Line, class Text> void write_coords(const CPvxXmlIo &io, const wchar_t *name, const Line &line,
                                                    Text text)
{
    const xml::element_ptr list = xml::createChildElement(io.Document(), io.Element(), name);
    for (const auto &point : line)
        list->appendChild(xml::createTextElement(io.Document(), L"coord", text(point)));
}
} // namespace

// --- CPvxPairTable ------------------------------------------------------------------------------

const CPvxPairTable &CPvxPairTable::PadToEven(const CPvxPairTable &pairs, CPvxPairTable &scratch)
{
    // A table that is already even and not empty is returned by reference and scratch stays
    // untouched. Otherwise the result refers to scratch, so the caller must keep both arguments
    // alive and unchanged while using it.
    if (!pairs.empty() && pairs.size() % 2 == 0)
        return pairs;
    scratch = pairs;
    // The empty case has to come first: it makes the size odd, and the next step then reads
    // back(). An empty table becomes (0,0), (1,0). Three rows ending in (2,7) get a fourth, (3,7),
    // which repeats the last y one step further in x.
    if (scratch.empty())
        scratch.push_back({0, 0});
    if (scratch.size() % 2 != 0)
        scratch.push_back({scratch.back().x + 1, scratch.back().y});
    return scratch;
}

// The table is sorted by x, then y, and the padding rows are appended behind the data, so the
// result as a whole is not in x order. For example (5,2), (3,1) becomes (3,1), (5,2), (6,2),
// (0,0), (2,0), (-1,0).
void CPvxPairTable::PadEnds()
{
    std::sort(begin(), end(), [](const ORVA::point_2<float> &a, const ORVA::point_2<float> &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (empty())
    {
        push_back({0, 0});
    }
    else
    {
        // Both ends are copied before anything is appended: push_back may move the storage, and
        // back() would no longer be the last data row.
        const ORVA::point_2<float> first = front();
        const ORVA::point_2<float> last = back();
        push_back({last.x + 1, last.y});
        // The rows at zero height in front of the data are added only when the smallest x is above
        // 0. A table starting at 0 or below gets just the row after its end and the closing row.
        if (first.x > 0)
        {
            push_back({0, 0});
            push_back({first.x - 1, 0});
        }
    }
    // The row (-1,0) is last in both branches, so an empty table ends up as (0,0), (-1,0).
    push_back({-1, 0});
}

// Splits the rows into two parallel arrays of equal length and returns that length, which is at
// least 1, or at least 2 with pad. The previous content of x and y is discarded.
int32_t CPvxPairTable::Split(const CPvxPairTable &table, std::vector<float> &x, std::vector<float> &y, bool pad)
{
    x.clear();
    y.clear();
    // The lower bound of 2 leaves room for the rows that may be added below for an empty or
    // one-row table.
    x.reserve(std::max<size_t>(table.size(), 2));
    y.reserve(std::max<size_t>(table.size(), 2));
    for (const ORVA::point_2<float> &row : table)
    {
        // Only neighbouring rows with the same x are merged, and the first y wins: (1,4), (1,9),
        // (2,5) gives x = 1, 2 and y = 4, 5. Repeated x values are all found only if the table is
        // sorted by x.
        if (!x.empty() && row.x == x.back())
            continue;
        x.push_back(row.x);
        y.push_back(row.y);
    }
    if (x.empty())
    {
        x.push_back(0);
        y.push_back(0);
    }
    // This test follows the merging, so several rows that share one x are padded as well. The
    // added entry repeats y one step further in x: a lone (4,7) gains (5,7).
    if (pad && x.size() < 2)
    {
        x.push_back(x.back() + 1);
        y.push_back(y.back());
    }
    return int32_t(x.size());
}

// --- CPvxXmlIo ----------------------------------------------------------------------------------

CPvxXmlIo::CPvxXmlIo(xml::document_ptr document, xml::element_ptr element, bool save)
    : m_document(std::move(document)), m_element(std::move(element)), m_save(save)
{
}

xml::named_node_map_ptr CPvxXmlIo::Attributes() const
{
    return m_element->attributes();
}

// When no text comes back, the plain Io methods leave the attribute's value alone, so whatever the
// caller put there beforehand serves as the default. The optional kinds reset to unset instead.
std::optional<CStringW> CPvxXmlIo::GetXmlAttribute(const wchar_t *name, const map_t &map)
{
    return xml::getAttributeText(map, name);
}

// Fifteen significant digits keep decimal input readable: 0.1 is written as 0.1, where seventeen
// digits would give 0.10000000000000001. The %g form also drops trailing zeros.
CStringW CPvxXmlIo::DoubleText(double value)
{
    CStringW text;
    text.Format(L"%.*g", 15, value);
    return text;
}

// Tries 6 to 9 significant digits and stops at the first text that reads back as the same float.
// 0.1f stops at 6 digits; 16777216 needs 8, because 1.67772e+07 and 1.677722e+07 read back as
// other floats. Nine digits are enough for any finite float.
CStringW CPvxXmlIo::FloatText(float value)
{
    CStringW text;
    for (int precision = 6; precision <= 9; ++precision)
    {
        text.Format(L"%.*g", precision, static_cast<double>(value));
        float back = 0;
        // The bytes are compared rather than the values, because 0 and -0 are equal as numbers but
        // must stay distinct in the text.
        if (ORVA::parse_number(text.GetString(), back) && std::memcmp(&back, &value, sizeof value) == 0)
            break;
    }
    return text;
}

// In the DOM, setNamedItem replaces an attribute that has the same name, so saving twice into one
// map leaves one attribute. The attribute is created through m_document because a node belongs to
// the document that made it.
void CPvxXmlIo::SetAttribute(const map_t &map, const wchar_t *name, const wchar_t *text) const
{
    map->setNamedItem(xml::createAttribute(m_document, name, text));
}

// The same call serves both directions: m_save, fixed at construction, decides whether the value
// goes to the map or comes from it. The other Io methods follow this pattern.
void CPvxXmlIo::IoString(const map_t &map, CPvxAttr<CStringW> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, attr.value);
    if (const auto text = GetXmlAttribute(attr.name, map))
        attr.value = *text;
}

void CPvxXmlIo::IoBool(const map_t &map, CPvxAttr<bool> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, bool_text(attr.value));
    // The result of read_bool is not needed here: unknown text leaves attr.value as it was.
    if (const auto text = GetXmlAttribute(attr.name, map))
        read_bool(*text, attr.value);
}

void CPvxXmlIo::IoInt(const map_t &map, CPvxAttr<int32_t> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, number_text(L"%d", attr.value));
    if (const auto text = GetXmlAttribute(attr.name, map))
        ORVA::parse_number(text->GetString(), attr.value);
}

void CPvxXmlIo::IoUInt(const map_t &map, CPvxAttr<uint32_t> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, number_text(L"%u", attr.value));
    if (const auto text = GetXmlAttribute(attr.name, map))
        ORVA::parse_number(text->GetString(), attr.value);
}

void CPvxXmlIo::IoInt64(const map_t &map, CPvxAttr<int64_t> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, number_text(L"%I64d", attr.value));
    if (const auto text = GetXmlAttribute(attr.name, map))
        ORVA::parse_number(text->GetString(), attr.value);
}

void CPvxXmlIo::IoFloat(const map_t &map, CPvxAttr<float> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, FloatText(attr.value));
    if (const auto text = GetXmlAttribute(attr.name, map))
        ORVA::parse_number(text->GetString(), attr.value);
}

void CPvxXmlIo::IoDouble(const map_t &map, CPvxAttr<double> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, DoubleText(attr.value));
    if (const auto text = GetXmlAttribute(attr.name, map))
        ORVA::parse_number(text->GetString(), attr.value);
}

namespace
{
// Both values only when exactly two numbers are read, otherwise both 0.
template <class T> void read_pair(const std::optional<CStringW> &text, ORVA::point_2<T> &value)
{
    // A missing attribute keeps the pair, while text that is present but malformed sets it to
    // zero.
    if (!text)
        return;
    // The numbers go to a local array first, so a lone "7" gives (0,0) and not (7,0).
    T values[2] = {};
    if (ORVA::parse_numbers(text->GetString(), values, 2) == 2)
        value = {values[0], values[1]};
    else
        value = {0, 0};
}
} // namespace

void CPvxXmlIo::IoDoublePair(const map_t &map, CPvxAttr<ORVA::point_2<double>> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, DoubleText(attr.value.x) + L" " + DoubleText(attr.value.y));
    read_pair(GetXmlAttribute(attr.name, map), attr.value);
}

void CPvxXmlIo::IoUIntPair(const map_t &map, CPvxAttr<ORVA::point_2<uint32_t>> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, number_text(L"%u %u", attr.value.x, attr.value.y));
    read_pair(GetXmlAttribute(attr.name, map), attr.value);
}

void CPvxXmlIo::IoIntPair(const map_t &map, CPvxAttr<ORVA::point_2<int32_t>> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, number_text(L"%ld %ld", attr.value.x, attr.value.y));
    read_pair(GetXmlAttribute(attr.name, map), attr.value);
}

namespace
{
// The reading of the optional kinds: missing or blank gives (0, unset); any other text sets the
// flag, and the value takes the text when read accepts it.
template <class T, class Read> void read_optional(const std::optional<CStringW> &text, CPvxOptAttr<T> &attr, Read read)
{
    if (!text || is_blank(*text))
    {
        attr.value = T{};
        attr.set = false;
        return;
    }
    // The flag records that the attribute had text, not that the text was valid. For a bool, the
    // text "maybe" sets the flag and leaves the value as it was.
    attr.set = true;
    read(text->GetString(), attr.value);
}

// Gives read_optional one nameable function for each number type, with the same shape as
// read_bool.
template <class T> bool read_number(const wchar_t *text, T &value)
{
    return ORVA::parse_number(text, value);
}
} // namespace

void CPvxXmlIo::IoOptionalInt64(const map_t &map, CPvxOptAttr<int64_t> &attr) const
{
    if (m_save)
    {
        // An unset value writes no attribute at all, whereas the other optional kinds write an
        // empty one. Both forms read back as unset, but here an attribute already in the map stays
        // in place.
        if (attr.set)
            SetAttribute(map, attr.name, number_text(L"%I64d", attr.value));
        return;
    }
    read_optional(GetXmlAttribute(attr.name, map), attr, read_number<int64_t>);
}

void CPvxXmlIo::IoOptionalUInt(const map_t &map, CPvxOptAttr<uint32_t> &attr) const
{
    // The empty text for an unset value is what read_optional recognises as blank, so the unset
    // state survives saving and loading.
    if (m_save)
        return SetAttribute(map, attr.name, attr.set ? number_text(L"%u", attr.value) : CStringW());
    read_optional(GetXmlAttribute(attr.name, map), attr, read_number<uint32_t>);
}

void CPvxXmlIo::IoOptionalInt(const map_t &map, CPvxOptAttr<int32_t> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, attr.set ? number_text(L"%d", attr.value) : CStringW());
    read_optional(GetXmlAttribute(attr.name, map), attr, read_number<int32_t>);
}

// The array must hold count values in both directions. Saving joins them with single spaces;
// reading replaces all of them or, when the attribute is missing, none.
void CPvxXmlIo::IoDoubles(const map_t &map, const wchar_t *name, double *values, size_t count,
                          double fallback) const
{
    if (m_save)
    {
        CStringW text;
        for (size_t k = 0; k < count; ++k)
            text += (k == 0 ? CStringW() : CStringW(L" ")) + DoubleText(values[k]);
        return SetAttribute(map, name, text);
    }
    const auto text = GetXmlAttribute(name, map);
    if (!text)
        return;
    // Numbers are parsed into a separate buffer, so a bad token cannot leave a mix of new and old
    // values. With count 3, the text "1 2" has two tokens and "1 2 x" fails on the third; in both
    // cases all three values become fallback.
    std::vector<CStringW> tokens;
    std::vector<double> read(count);
    bool ok = size_t(ORVA::parse_strings(text->GetString(), tokens)) == count;
    // Testing ok first ends the loop at the first failure and keeps tokens[k] in range when the
    // token count was wrong.
    for (size_t k = 0; ok && k < count; ++k)
        ok = ORVA::parse_number(tokens[k].GetString(), read[k]);
    for (size_t k = 0; k < count; ++k)
        values[k] = ok ? read[k] : fallback;
}

void CPvxXmlIo::IoOptionalFloat(const map_t &map, CPvxOptAttr<float> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, attr.set ? FloatText(attr.value) : CStringW());
    read_optional(GetXmlAttribute(attr.name, map), attr, read_number<float>);
}

void CPvxXmlIo::IoOptionalDouble(const map_t &map, CPvxOptAttr<double> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, attr.set ? DoubleText(attr.value) : CStringW());
    read_optional(GetXmlAttribute(attr.name, map), attr, read_number<double>);
}

void CPvxXmlIo::IoOptionalBool(const map_t &map, CPvxOptAttr<bool> &attr) const
{
    if (m_save)
        return SetAttribute(map, attr.name, attr.set ? bool_text(attr.value) : L"");
    read_optional(GetXmlAttribute(attr.name, map), attr, read_bool);
}

void CPvxXmlIo::IoLinePosition(const map_t &map, CPvxAttr<ORVA::latlon_position> &attr) const
{
    if (m_save)
    {
        // The space in the format separates the two parts: index 12 with fraction 0.25 is written
        // as "12 0.25". The cast makes the argument the size that %Iu expects.
        return SetAttribute(map, attr.name,
                            number_text(L"%Iu ", static_cast<size_t>(attr.value.index)) +
                                DoubleText(attr.value.fraction));
    }
    const auto text = GetXmlAttribute(attr.name, map);
    if (!text)
        return;
    // From here on the attribute is present, so malformed text gives position (0, 0.0) instead of
    // keeping the earlier one.
    attr.value = ORVA::latlon_position(0, 0.0);
    // The whole unsigned 64-bit range is an index, so "no position" (all bits set) reads back as
    // it was written.
    std::vector<CStringW> tokens;
    uint64_t index = 0;
    double fraction = 0;
    // The token count is tested first because the later conditions index tokens[0] and tokens[1].
    // The position is assigned only when both parts parse.
    if (ORVA::parse_strings(text->GetString(), tokens) == 2 && ORVA::parse_number(tokens[0].GetString(), index) &&
        ORVA::parse_number(tokens[1].GetString(), fraction))
        attr.value = ORVA::latlon_position(index, fraction);
}

void CPvxXmlIo::IoTable(const map_t &map, CPvxAttr<CPvxPairTable> &attr) const
{
    if (m_save)
    {
        CStringW text = number_text(L"%Id", attr.value.size());
        for (const ORVA::point_2<float> &row : attr.value)
            text += L" " + FloatText(row.x) + L" " + FloatText(row.y);
        return SetAttribute(map, attr.name, text);
    }
    const auto text = GetXmlAttribute(attr.name, map);
    if (!text)
        return;
    attr.value.clear();
    // The count only bounds the reading; the table holds what the text really has.
    const wchar_t *first = ORVA::skip_white(text->GetString());
    const wchar_t *rest = first;
    // Collects only the leading decimal digits, so rest ends up just behind the count, where the
    // rows begin. Text that starts with a sign or a letter yields no digits, and the table stays
    // empty.
    while (*rest >= L'0' && *rest <= L'9')
        ++rest;
    uint64_t count = 0;
    if (rest == first || !ORVA::parse_number(CStringW(first, static_cast<int>(rest - first)).GetString(), count) ||
        count == 0)
        return;
    // The count is parsed as 64 bits and limited to SIZE_MAX, so that narrowing it to size_t
    // cannot wrap where size_t is smaller. The cast hands parse_points the table as its underlying
    // vector.
    ORVA::parse_points(rest, static_cast<std::vector<ORVA::point_2<float>> &>(attr.value),
                       static_cast<size_t>(std::min<uint64_t>(count, SIZE_MAX)));
}

// --- coordinate lists ---------------------------------------------------------------------------

void CPvxXmlIo::WriteLatLonList(const CPvxCoordList<ORVA::latlon_line_t> &list) const
{
    // Latitude comes first in the text, and ReadLatLonList depends on that order.
    write_coords(*this, list.name, list.points,
                 [](const ORVA::latlon &p) { return DoubleText(p.latitude) + L" " + DoubleText(p.longitude); });
}

void CPvxXmlIo::WriteLatLonAltList(const CPvxCoordList<ORVA::latlonalt_line_t> &list) const
{
    // The altitude is written even when it is 0, so a saved node has three numbers although the
    // reader also accepts two.
    write_coords(*this, list.name, list.points, [](const ORVA::latlonalt &p) {
        return DoubleText(p.latitude) + L" " + DoubleText(p.longitude) + L" " + DoubleText(p.altitude);
    });
}

void CPvxXmlIo::WriteLatLonPairList(const CPvxCoordList<CPvxLatLonPairLine> &list) const
{
    write_coords(*this, list.name, list.points, [](const CPvxLatLonPair &p) {
        return DoubleText(p.latitude) + L" " + DoubleText(p.longitude) + L" " + DoubleText(p.z) + L" " +
               DoubleText(p.w);
    });
}

void CPvxXmlIo::ReadLatLonList(CPvxCoordList<ORVA::latlon_line_t> &list) const
{
    read_coords(m_element, list.name, list.points, [](const xml::node_ptr &node, ORVA::latlon &point) {
        double v[2];
        // The array is not initialised, so it may be used only after the count has confirmed that
        // both numbers were read.
        if (coord_numbers(node, v, 2) != 2)
            return false;
        point = ORVA::latlon(v[0], v[1]);
        return true;
    });
}

void CPvxXmlIo::ReadLatLonAltList(CPvxCoordList<ORVA::latlonalt_line_t> &list) const
{
    read_coords(m_element, list.name, list.points, [](const xml::node_ptr &node, ORVA::latlonalt &point) {
        // The altitude is optional: "10 20" gives altitude 0 and "10 20 5" gives 5. One number, or
        // a count of 0, rejects the node and with it the whole list.
        double v[3] = {0, 0, 0};
        const size_t n = coord_numbers(node, v, 3);
        if (n != 2 && n != 3)
            return false;
        point = ORVA::latlonalt(v[0], v[1], n == 3 ? v[2] : 0.0);
        return true;
    });
}

void CPvxXmlIo::ReadLatLonPairList(CPvxCoordList<CPvxLatLonPairLine> &list) const
{
    read_coords(m_element, list.name, list.points, [](const xml::node_ptr &node, CPvxLatLonPair &point) {
        double v[4];
        // All four numbers are required; unlike the altitude, z and w have no default.
        if (coord_numbers(node, v, 4) != 4)
            return false;
        point = CPvxLatLonPair{v[0], v[1], v[2], v[3]};
        return true;
    });
}

// The list methods take no attribute map, since the points live in child elements of m_element.
// Saving creates a new list element on each call, while reading replaces list.points.
void CPvxXmlIo::IoLatLonList(CPvxCoordList<ORVA::latlon_line_t> &list) const
{
    m_save ? WriteLatLonList(list) : ReadLatLonList(list);
}

void CPvxXmlIo::IoLatLonAltList(CPvxCoordList<ORVA::latlonalt_line_t> &list) const
{
    m_save ? WriteLatLonAltList(list) : ReadLatLonAltList(list);
}

void CPvxXmlIo::IoLatLonPairList(CPvxCoordList<CPvxLatLonPairLine> &list) const
{
    m_save ? WriteLatLonPairList(list) : ReadLatLonPairList(list);
}
