// Text and element forms of the geometric property values.
#include <orva/number_format.h>
#include <orva/number_list.h>
#include <orva/text_scan.h>
#include <orva/ui/property_geometry.h>
#include <orva/ui/view_resources.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace ORVA
{
namespace
{
constexpr int kDigits = 15;
constexpr double kRadiansToDegrees = 57.29577951308232;

// A formatted scan of up to n fields: leading white space skipped, fields separated by any white
// space, text after the last field ignored. Returns how many fields were read.
int scan_doubles(const wchar_t *text, double *out, int n)
{
    // Null text counts as zero fields, so the setters that ask for a fixed number of fields refuse
    // it like any other short text.
    if (text == nullptr)
        return 0;
    int read = 0;
    for (const wchar_t *p = text; read < n; ++read)
    {
        p = skip_white(p);
        wchar_t *end = nullptr;
        errno = 0;
        const double v = std::wcstod(p, &end);
        // wcstod leaves end at p when no number starts there. The count then tells how far the
        // scan came, and the entries of out beyond it are untouched: "12 abc" with n = 2 returns
        // 1.
        if (end == p)
            break;
        out[read] = v;
        p = end;
    }
    return read;
}

// Same contract as scan_doubles for base 10 integers. A decimal point ends a field without being
// skipped, so "3.5 4" reads 3, then fails on ".5 4" and returns 1.
int scan_int32s(const wchar_t *text, int32_t *out, int n)
{
    if (text == nullptr)
        return 0;
    int read = 0;
    for (const wchar_t *p = text; read < n; ++read)
    {
        p = skip_white(p);
        wchar_t *end = nullptr;
        const long long v = std::wcstoll(p, &end, 10);
        // The number is read in 64 bits so that one outside the 32-bit range is seen here instead
        // of being cut by the cast below. Text too long even for 64 bits is clamped by wcstoll to
        // its limits, which this test refuses too.
        if (end == p || v < INT32_MIN || v > INT32_MAX)
            break;
        out[read] = static_cast<int32_t>(v);
        p = end;
    }
    return read;
}

int scan_uint32s(const wchar_t *text, uint32_t *out, int n)
{
    if (text == nullptr)
        return 0;
    int read = 0;
    for (const wchar_t *p = text; read < n; ++read)
    {
        p = skip_white(p);
        wchar_t *end = nullptr;
        const unsigned long long v = std::wcstoull(p, &end, 10);
        // wcstoull accepts a minus sign and negates in the unsigned type, so "-1" arrives as
        // 18446744073709551615 and is refused by the upper bound.
        if (end == p || v > UINT32_MAX)
            break;
        out[read] = static_cast<uint32_t>(v);
        p = end;
    }
    return read;
}

// Milliseconds of arc, rounded, kept in 32 bits as the shown fields are.
uint32_t arc_milliseconds(double degrees)
{
    // The sign is dropped here, so a caller that needs it must show it in another way. One degree
    // is 3600000 milliseconds of arc; adding 0.5 before floor rounds to the nearest one.
    const double v = std::floor(std::fabs(degrees) * 3600000.0 + 0.5);
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 and does
    // not reach the integer casts.
    if (!(v >= 0))
        return 0;
    // Converting a double beyond the target's range is undefined, so fmod first brings a finite
    // value below 2^64. The cast to 32 bits then keeps the remainder modulo 2^32, so angles from
    // about 1193.05 degrees up start again from zero.
    return static_cast<uint32_t>(static_cast<uint64_t>(std::fmod(v, 18446744073709551616.0)));
}

// Formats the size of an angle given in degrees. The sign or hemisphere has to come in through
// prefix, because arc_milliseconds discards it.
void format_dms(CStringW &out, const wchar_t *prefix, double degrees, bool with_milliseconds)
{
    // Rounding once, before the split, lets a carry run through all fields: 0.9999999 degrees
    // becomes 3600000 ms and prints as 1 degree 00 00 000, not as 59 minutes and 60 seconds. 12.5
    // degrees is 45000000 ms, which splits into 12, 30 and 0.
    const uint32_t ms = arc_milliseconds(degrees);
    const int d = static_cast<int>(ms / 3600000u);
    const int m = static_cast<int>(ms / 60000u % 60u);
    const int s = static_cast<int>(ms / 1000u % 60u);
    // Without milliseconds the rest is cut off, not rounded: 1999 ms shows as 01 seconds.
    if (with_milliseconds)
        out.Format(L"%s%d\u00B0%02d\u2032%02d\u2033%03d", prefix, d, m, s, static_cast<int>(ms % 1000u));
    else
        out.Format(L"%s%d\u00B0%02d\u2032%02d\u2033", prefix, d, m, s);
}

// The returned pointer refers to buf's own storage, so it holds only while buf lives and is not
// changed. The text getters below that return buf.GetString() follow the same rule.
const wchar_t *format_number(double value, CStringW &buf)
{
    buf.Format(L"%.*g", kDigits, value);
    return buf.GetString();
}

// Empty for the largest double, which stands for no value.
const wchar_t *optional_number(double value, CStringW &buf)
{
    // The empty case returns a literal and leaves buf as it was, so callers must use the returned
    // pointer and not read buf.
    return value == DBL_MAX ? L"" : format_number(value, buf);
}

// A line shows one fixed resource string in place of its vertices, and nothing when it has none.
// The string is put in buf so that the returned pointer outlives this call.
const wchar_t *shape_data_text(bool has_vertices, CStringW &buf)
{
    if (!has_vertices)
        return L"";
    buf = view_resource_mgr().getString(133);
    return buf.GetString();
}

// The "coord" children of the property's element, or null when fewer than the minimum exist.
xml::node_list_ptr coord_nodes(const xml::element_ptr &element, const wchar_t *name, uint32_t style)
{
    if (!element || name == nullptr)
        return nullptr;
    CStringW path;
    // The path selects "coord" children one level below the property's own element: for the name
    // "outline" it is "outline/coord".
    path.Format(L"%s/coord", name);
    xml::node_list_ptr nodes = xml::selectNodes(element, path.GetString());
    // The low two bits of style hold the minimum number of vertices, 0 to 3. With 0 this length
    // test cannot refuse a list, so an empty line can load.
    if (xml::safeGetLength(nodes) < static_cast<int32_t>(style & 3u))
        return nullptr;
    return nodes;
}

xml::element_ptr append_line_element(const xml::document_ptr &doc, const xml::element_ptr &element,
                                     const wchar_t *name)
{
    xml::element_ptr line = doc->createElement(name);
    element->appendChild(line);
    return line;
}
} // namespace

namespace detail
{
// Joins the direct text and CDATA children in document order, with nothing put between them. A
// null node gives an empty string.
CStringW property_element_text(const xml::node_ptr &node)
{
    CStringW text;
    if (!node)
        return text;
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
    {
        const xml::node_type type = child->nodeType();
        // Comments and nested elements are passed over, so text on both sides of a comment runs
        // together: "1", a comment, then "2" reads as "12".
        if (type != platform::xml::NODE_TEXT && type != platform::xml::NODE_CDATA_SECTION)
            continue;
        if (const std::optional<std::wstring> value = child->nodeValue())
            text += value->c_str();
    }
    return text;
}

void property_append_text_element(const xml::document_ptr &doc, const xml::node_ptr &parent, const wchar_t *name,
                                  const wchar_t *text)
{
    parent->appendChild(xml::createTextElement(doc, name, text));
}
} // namespace detail

// --- positions -----------------------------------------------------------------------------------

const wchar_t *CORVAPropertyLatLon::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // Latitude comes first, and SetTextRaw reads the fields back in the same order. The stored
    // numbers are written as they are, with no change of unit.
    buf.Format(L"%.*g %.*g", kDigits, m_value.latitude, kDigits, m_value.longitude);
    return buf.GetString();
}

bool CORVAPropertyLatLon::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    double v[2] = {0, 0};
    // All or nothing: with fewer than two numbers the old position is not kept but replaced by 0,
    // 0, and the caller gets false. Further text does no harm: "51.5 -0.1 99" is accepted as 51.5
    // and -0.1.
    const bool ok = scan_doubles(text, v, 2) == 2;
    m_value = ok ? latlon(v[0], v[1]) : latlon(0, 0);
    return ok;
}

void CORVAPropertyLatLon::Canonicalize()
{
    m_value.canonicalize();
}

const wchar_t *CORVAPropertyLatLonAlt::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%.*g %.*g %.*g", kDigits, m_value.latitude, kDigits, m_value.longitude, kDigits, m_value.altitude);
    return buf.GetString();
}

bool CORVAPropertyLatLonAlt::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    double v[3] = {0, 0, 0};
    // The altitude is required here. "51.5 -0.1" resets the value to zeros and returns false,
    // although the line loader further down accepts a vertex of two numbers.
    const bool ok = scan_doubles(text, v, 3) == 3;
    m_value = ok ? latlonalt(v[0], v[1], v[2]) : latlonalt(0, 0, 0);
    return ok;
}

void CORVAPropertyLatLonAlt::Canonicalize()
{
    m_value.canonicalize();
}

// --- boxes ---------------------------------------------------------------------------------------

const wchar_t *CORVAPropertyLatLonRange::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // The order is south, west, north, east, and SetTextRaw hands its four numbers to the
    // constructor in that order. Changing one side alone would swap the edges on a reload.
    buf.Format(L"%.*g %.*g %.*g %.*g", kDigits, m_value.south, kDigits, m_value.west, kDigits, m_value.north,
               kDigits, m_value.east);
    return buf.GetString();
}

bool CORVAPropertyLatLonRange::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    double v[4] = {0, 0, 0, 0};
    // A refused text leaves an all-zero range, which GetText shows as empty because its edges
    // coincide.
    const bool ok = scan_doubles(text, v, 4) == 4;
    m_value = ok ? latlon_range(v[0], v[1], v[2], v[3]) : latlon_range(0, 0, 0, 0);
    return ok;
}

void CORVAPropertyLatLonRange::Canonicalize()
{
    m_value.canonicalize();
}

// Takes radians. The resource string chosen by text_id is the only place where the direction can
// show, since format_dms prints the size alone.
void CORVAPropertyLatLonRange::FormatAngle(uint32_t text_id, double angle, CStringW &out)
{
    const CStringW prefix = view_resource_mgr().getString(text_id);
    format_dms(out, prefix.GetString(), angle * kRadiansToDegrees, true);
}

void CORVAPropertyLatLonRange::FormatLat(double angle, CStringW &out)
{
    // Zero goes with the positive side. For -0.5 radians, string 135 is followed by 28 degrees 38
    // minutes 52 seconds 403, with no minus sign.
    FormatAngle(angle >= 0 ? 134 : 135, angle, out);
}

void CORVAPropertyLatLonRange::FormatLon(double angle, CStringW &out)
{
    FormatAngle(angle >= 0 ? 136 : 137, angle, out);
}

const wchar_t *CORVAPropertyLatLonRange::GetText(uint32_t style, int64_t, CStringW &buf) const
{
    const latlon_range &r = m_value;
    // The first test is negated so that a NaN edge also ends here. Inverted ranges, such as west
    // greater than east, and ranges without height or width show nothing.
    if (!(r.north >= r.south && r.east >= r.west) || r.north == r.south || r.east == r.west)
        return L"";
    // The low three bits of style choose the edge: 1 south, 2 west, 3 north, 4 east; 0 and 5 to 7
    // give empty text. The same range can so be shown one edge at a time, by calls that differ
    // only in style.
    switch (style & 7u)
    {
    case 1:
        FormatLat(r.south, buf);
        break;
    case 2:
        FormatLon(r.west, buf);
        break;
    case 3:
        FormatLat(r.north, buf);
        break;
    case 4:
        FormatLon(r.east, buf);
        break;
    default:
        return L"";
    }
    return buf.GetString();
}

// --- angles --------------------------------------------------------------------------------------

const wchar_t *CORVAPropertyLatLonAngle::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // This is the stored number, in radians, whereas GetText shows degrees. The number taken by
    // SetTextRaw is in the stored unit as well.
    return format_number(m_value.value, buf);
}

const wchar_t *CORVAPropertyLatLonAngle::GetText(uint32_t, int64_t, CStringW &buf) const
{
    const double degrees = m_value.value * kRadiansToDegrees;
    // The minus sign is passed as the prefix because format_dms would lose it. Milliseconds are
    // left out, so -0.5 radians shows as -28 degrees 38 minutes 52 seconds.
    format_dms(buf, degrees < 0 ? L"-" : L"", degrees, false);
    return buf.GetString();
}

bool CORVAPropertyLatLonAngle::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value.value);
}

void CORVAPropertyLatLonAngle::Canonicalize()
{
    canonicalize_number(m_value.value);
}

const wchar_t *CORVAPropertyLatLonDegree::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return optional_number(m_value.value, buf);
}

const wchar_t *CORVAPropertyLatLonDegree::GetText(uint32_t, int64_t, CStringW &buf) const
{
    // This test must come before the formatting: the largest double times 3600000 overflows to
    // infinity, which arc_milliseconds cannot turn into an integer.
    if (m_value.value == DBL_MAX)
        return L"";
    // The value is already in degrees, so it goes in without the radian factor.
    format_dms(buf, m_value.value < 0 ? L"-" : L"", m_value.value, true);
    return buf.GetString();
}

bool CORVAPropertyLatLonDegree::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value.value);
}

void CORVAPropertyLatLonDegree::Canonicalize()
{
    canonicalize_number(m_value.value);
}

const wchar_t *CORVAPropertyAngle::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return optional_number(m_value.value, buf);
}

bool CORVAPropertyAngle::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value.value);
}

void CORVAPropertyAngle::Canonicalize()
{
    canonicalize_number(m_value.value);
}

const wchar_t *CORVAPropertyDegree::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return optional_number(m_value.value, buf);
}

bool CORVAPropertyDegree::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value.value);
}

void CORVAPropertyDegree::Canonicalize()
{
    canonicalize_number(m_value.value);
}

// --- points, sizes, dimensions, line positions ----------------------------------------------------

const wchar_t *CORVAPropertyPoint2d::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%.*g %.*g", kDigits, m_value.x, kDigits, m_value.y);
    return buf.GetString();
}

bool CORVAPropertyPoint2d::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    double v[2] = {0, 0};
    // Same rule as for positions: two numbers or the point becomes 0, 0.
    const bool ok = scan_doubles(text, v, 2) == 2;
    m_value = ok ? point_2<double>{v[0], v[1]} : point_2<double>{0, 0};
    return ok;
}

void CORVAPropertyPoint2d::Canonicalize()
{
    canonicalize_number(m_value.x);
    canonicalize_number(m_value.y);
}

const wchar_t *CORVAPropertySize2i::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%ld %ld", m_value.width, m_value.height);
    return buf.GetString();
}

bool CORVAPropertySize2i::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    int32_t v[2] = {0, 0};
    // Only the count is checked, so negative sizes are accepted. "640 480.5" gives 640 and 480,
    // because the scan stops after the second integer and ignores the ".5".
    const bool ok = scan_int32s(text, v, 2) == 2;
    m_value = ok ? size2i{v[0], v[1]} : size2i{0, 0};
    return ok;
}

const wchar_t *CORVAPropertyRowColDimension::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%u %u", m_value.rows, m_value.cols);
    return buf.GetString();
}

bool CORVAPropertyRowColDimension::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    uint32_t v[2] = {0, 0};
    // Zero rows or columns are refused even though they scan well: "0 5" returns false and leaves
    // a default-constructed dimension.
    const bool ok = scan_uint32s(text, v, 2) == 2 && v[0] != 0 && v[1] != 0;
    m_value = ok ? CRowColDimension{v[0], v[1]} : CRowColDimension{};
    return ok;
}

const wchar_t *CORVAPropertyLatLonPosition::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // %Iu is the Microsoft runtime's format for size_t. The cast makes the argument exactly that
    // wide in both 32-bit and 64-bit builds; a mismatch would also spoil the arguments that
    // follow.
    buf.Format(L"%Iu %.*g", static_cast<size_t>(m_value.index), kDigits, m_value.fraction);
    return buf.GetString();
}

bool CORVAPropertyLatLonPosition::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Unlike the setters built on the scan functions, this one assigns m_value only after every
    // check has passed, so refused text leaves the old position in place.
    if (text == nullptr)
        return false;
    const wchar_t *p = skip_white(text);
    // Requiring a digit first refuses signs, and empty text too, since the terminator is not a
    // digit.
    if (*p < L'0' || *p > L'9')
        return false;
    uint64_t index = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
    {
        index = index * 10 + static_cast<uint64_t>(*p - L'0');
        // Checking after each digit keeps index small enough that the next multiplication by 10
        // cannot overflow 64 bits, however long the text is. 4294967295 passes and 4294967296 is
        // refused.
        if (index > UINT32_MAX)
            return false;
    }
    // White space between the two parts is optional: "3.25" gives index 3 and fraction 0.25, just
    // as "3 0.25" does. "3" alone fails because no fraction follows.
    p = skip_white(p);
    wchar_t *end = nullptr;
    // wcstod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    const double fraction = std::wcstod(p, &end);
    if (end == p || errno == ERANGE)
        return false;
    // The whole text must be used up, apart from trailing white space; the scan functions above
    // ignore what follows.
    if (*skip_white(end) != L'\0')
        return false;
    m_value = latlon_position(index, fraction);
    return true;
}

void CORVAPropertyLatLonPosition::Canonicalize()
{
    m_value.canonicalize();
}

// --- lines ---------------------------------------------------------------------------------------

namespace
{
// The element of a line: one "coord" child per vertex, in the text the format gives.
template <class Line, class Format>
bool save_coord_line(const xml::document_ptr &doc, const xml::element_ptr &element, const wchar_t *name,
                     const Line &line, Format format)
{
    // The element is added even when the line has no vertices, so an empty line is saved as an
    // element without "coord" children.
    xml::element_ptr saved = append_line_element(doc, element, name);
    CStringW text;
    for (const auto &vertex : line)
    {
        format(vertex, text);
        detail::property_append_text_element(doc, saved, L"coord", text.GetString());
    }
    return true;
}

// Every "coord" through the reader (which answers false for a bad vertex); an empty line and
// false for fewer vertices than style & 3 or any bad one.
template <class Line, class Read>
bool load_coord_line(const xml::element_ptr &element, const wchar_t *name, uint32_t style, Line &line, Read read)
{
    // Cleared before the nodes are looked up, so a missing element or too few vertices leaves an
    // empty line and not the previous one.
    line.clear();
    xml::node_list_ptr nodes = coord_nodes(element, name, style);
    if (!nodes)
        return false;
    const int32_t count = xml::safeGetLength(nodes);
    for (int32_t i = 0; i < count; ++i)
        if (!read(detail::property_element_text(nodes->item(i)), line))
        {
            // One bad vertex discards those already read: if the second of three fails, the first
            // is dropped and the third is not looked at.
            line.clear();
            return false;
        }
    return true;
}
} // namespace

const wchar_t *CORVAPropertyLatLonLine::GetDisplayText(uint32_t, int64_t, CStringW &buf, const EllipsisInfo *) const
{
    return shape_data_text(!m_value.empty(), buf);
}

void CORVAPropertyLatLonLine::Canonicalize()
{
    m_value.canonicalize();
}

bool CORVAPropertyLatLonLine::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                   const xml::named_node_map_ptr &, const wchar_t *name, uint32_t, int64_t) const
{
    return save_coord_line(doc, element, name, m_value, [](const latlon &p, CStringW &text)
                           { text.Format(L"%.*g %.*g", kDigits, p.latitude, kDigits, p.longitude); });
}

bool CORVAPropertyLatLonLine::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                   const wchar_t *name, uint32_t style, int64_t)
{
    return load_coord_line(element, name, style, m_value,
                           [](const CStringW &text, latlon_line_t &line)
                           {
                               double v[2];
                               // v may stay uninitialised because it is read only when both
                               // numbers were parsed.
                               if (parse_numbers(text.GetString(), v, 2) != 2)
                                   return false;
                               line.push_back(latlon(v[0], v[1]));
                               return true;
                           });
}

const wchar_t *CORVAPropertyLatLonAltLine::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                          const EllipsisInfo *) const
{
    return shape_data_text(!m_value.empty(), buf);
}

void CORVAPropertyLatLonAltLine::Canonicalize()
{
    m_value.canonicalize();
}

bool CORVAPropertyLatLonAltLine::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                      const xml::named_node_map_ptr &, const wchar_t *name, uint32_t, int64_t) const
{
    return save_coord_line(doc, element, name, m_value,
                           [](const latlonalt &p, CStringW &text) {
                               text.Format(L"%.*g %.*g %.*g", kDigits, p.latitude, kDigits, p.longitude, kDigits,
                                           p.altitude);
                           });
}

bool CORVAPropertyLatLonAltLine::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                      const wchar_t *name, uint32_t style, int64_t)
{
    // Two numbers are a vertex at altitude 0.
    return load_coord_line(element, name, style, m_value,
                           [](const CStringW &text, latlonalt_line_t &line)
                           {
                               double v[3] = {0, 0, 0};
                               // The count decides the outcome: "10 20" gives altitude 0, "10 20
                               // 30" gives altitude 30, and a single number makes the whole line
                               // fail.
                               const size_t read = parse_numbers(text.GetString(), v, 3);
                               if (read != 2 && read != 3)
                                   return false;
                               line.push_back(latlonalt(v[0], v[1], read == 3 ? v[2] : 0.0));
                               return true;
                           });
}

const wchar_t *CORVAPropertyGlsLatLonAltLine::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                             const EllipsisInfo *) const
{
    return shape_data_text(!m_value.empty(), buf);
}

void CORVAPropertyGlsLatLonAltLine::Canonicalize()
{
    // Taken by reference so that the changes reach the stored vertices; a copy would be thrown
    // away.
    for (gls_latlon_alt &p : m_value)
    {
        canonicalize_number(p.latitude);
        canonicalize_number(p.longitude);
        canonicalize_number(p.altitude);
        canonicalize_number(p.base_altitude);
    }
}

bool CORVAPropertyGlsLatLonAltLine::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                         const xml::named_node_map_ptr &, const wchar_t *name, uint32_t,
                                         int64_t) const
{
    return save_coord_line(doc, element, name, m_value,
                           [](const gls_latlon_alt &p, CStringW &text) {
                               text.Format(L"%.*g %.*g %.*g %.*g", kDigits, p.latitude, kDigits, p.longitude, kDigits,
                                           p.altitude, kDigits, p.base_altitude);
                           });
}

bool CORVAPropertyGlsLatLonAltLine::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                         const wchar_t *name, uint32_t style, int64_t)
{
    return load_coord_line(element, name, style, m_value,
                           [](const CStringW &text, std::vector<gls_latlon_alt> &line)
                           {
                               double v[4];
                               // All four numbers are needed here; no altitude is filled in when
                               // the text is short, and the line loader then empties the whole
                               // line.
                               if (parse_numbers(text.GetString(), v, 4) != 4)
                                   return false;
                               // The braces fill the members in declaration order, so that order
                               // must stay the one Save writes: latitude, longitude, altitude,
                               // base altitude.
                               line.push_back(gls_latlon_alt{v[0], v[1], v[2], v[3]});
                               return true;
                           });
}
} // namespace ORVA
