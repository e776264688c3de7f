// The text of a node or attribute and its typed readings.
#include <orva/xml_value.h>

#include <orva/desktop_utils.h>
#include <orva/number_format.h>
#include <orva/text_scan.h>

#include <platform/text_case.h>
#include <platform/text_format.h>

#include <algorithm>

namespace ORVA::xml
{
namespace
{
constexpr double radians_per_degree = 0.017453292519943295;

constexpr bool is_white(wchar_t c) noexcept
{
    // Codes 9 to 13 are tab to carriage return. The set is fixed and does not follow the locale,
    // so a no-break space is not trimmed.
    return c == L' ' || (c >= 9 && c <= 13);
}

// The order of UTF-16 code units for characters held as code points: the characters from
// U+E000 to U+FFFF come after every character beyond U+FFFF, whose units are surrogates.
constexpr uint32_t utf16_order(wchar_t c) noexcept
{
    const uint32_t u = static_cast<uint32_t>(c);
    // Adding 0x110000 lifts these characters above 0x10FFFF, the last code point: U+FF21 becomes
    // 0x11FF21 and sorts after U+1F600, whose first UTF-16 unit is 0xD83D.
    return u >= 0xE000 && u <= 0xFFFF ? u + 0x110000 : u;
}

int sign(long long difference) noexcept
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

template <class T> T clamped(T value, T low, T high) noexcept
{
    return std::min(std::max(value, low), high);
}

unsigned char low_byte(uint32_t value) noexcept
{
    // Larger numbers wrap and are not limited to 255: 256 gives 0 and 300 gives 44.
    return static_cast<unsigned char>(value & 0xFF);
}

template <class... T> bool scan(const wchar_t *text, const wchar_t *format, T *...targets) noexcept
{
    // Success needs every target converted; text after the last number is not looked at. A failed
    // scan may have filled some targets, which is why callers scan into locals.
    return text != nullptr && platform::scan_text(text, format, targets...) == static_cast<int>(sizeof...(T));
}

// The scanner's reading of "%u , %u , ..." without its walk of the format and its C library call
// for each number, for the texts of plain digits, commas and spaces that the system writes.
// 1 read, 0 not read (where the scanner stops too), -1 for a text only the scanner itself reads
// as the C library does: a sign, a character that the locale may count as a space, or a number
// long enough to overflow.
int scan_plain_unsigned(const wchar_t *text, uint32_t *targets, size_t count) noexcept
{
    const auto white = [](wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); };
    // The terminator is left out through c > 0, so a text that ends too early is a definite 0 and
    // is not scanned again. For example "1;2;3" gives 0 at the semicolon, while "1,-2,3" gives -1
    // at the minus sign.
    const auto undecided = [](wchar_t c)
    { return c >= 0x80 || (c > 0 && c < 0x20) || c == L'+' || c == L'-'; };
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
    // overflow. A tenth digit hands the text over, even when the leading digits are zeros.
    constexpr int kMaxDigits = 9;
    for (size_t n = 0; n < count; ++n)
    {
        if (n > 0)
        {
            while (white(*text))
                ++text;
            if (*text != L',')
                return undecided(*text) ? -1 : 0;
            ++text;
        }
        while (white(*text))
            ++text;
        if (*text < L'0' || *text > L'9')
            return undecided(*text) ? -1 : 0;
        uint32_t value = 0;
        for (int digits = 0; *text >= L'0' && *text <= L'9'; ++text)
        {
            if (++digits > kMaxDigits)
                return -1;
            value = value * 10 + static_cast<uint32_t>(*text - L'0');
        }
        targets[n] = value;
    }
    // What follows the last number is ignored, as in the scanner: "1,2,3 x" is read as three
    // numbers.
    return 1;
}

// N unsigned numbers separated by commas, as "%u , %u , ..." reads them.
template <size_t N> bool scan_unsigned(const wchar_t *text, uint32_t (&v)[N]) noexcept
{
    // Each count has its format written out below, so another N needs a branch of its own as well
    // as an entry here.
    static_assert(N == 3 || N == 4 || N == 6);
    if (text == nullptr)
        return false;
    // Only -1 goes on to the scanner, which starts again at the beginning of the text and
    // overwrites any targets filled so far.
    if (const int plain = scan_plain_unsigned(text, v, N); plain >= 0)
        return plain == 1;
    if constexpr (N == 3)
        return scan(text, L"%u , %u , %u", &v[0], &v[1], &v[2]);
    else if constexpr (N == 4)
        return scan(text, L"%u , %u , %u , %u", &v[0], &v[1], &v[2], &v[3]);
    else
        return scan(text, L"%u , %u , %u , %u , %u , %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
}

template <class T> bool number(const wchar_t *text, T &value, int radix) noexcept
{
    // An absent value converts to a null pointer, which is stopped here so that the numeric
    // getters need no check of their own.
    return text != nullptr && parse_number(text, value, radix);
}
} // namespace

bool textNodeValue::init(const node_ptr &node)
{
    // Clearing first means that a failed init leaves no value, not the old one.
    clear();
    if (!node)
        return false;
    const node_ptr child = node->firstChild();
    if (!child)
        return false;
    // Only the first child is read. An element without children has no value at all, and one whose
    // first child is another element has none either, since DOM elements carry no nodeValue.
    m_value = child->nodeValue();
    return m_value.has_value();
}

bool textNodeValue::init(const named_node_map_ptr &attributes, const wchar_t *name)
{
    clear();
    if (!attributes || name == nullptr)
        return false;
    const attribute_ptr attribute = attributes->getNamedItem(name);
    if (!attribute)
        return false;
    m_value = attribute->nodeValue();
    return m_value.has_value();
}

int textNodeValue::compare(const wchar_t *text) const noexcept
{
    // An absent value and a null text both count as empty, so they compare as equal.
    const wchar_t *a = *this ? static_cast<const wchar_t *>(*this) : L"";
    const wchar_t *b = text ? text : L"";
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }
    // The loop stops at the first difference or at a common end. A terminator orders as 0, so "ab"
    // comes before "abc".
    return sign(static_cast<long long>(utf16_order(*a)) - static_cast<long long>(utf16_order(*b)));
}

int textNodeValue::icompare(const wchar_t *text) const noexcept
{
    const wchar_t *a = *this ? static_cast<const wchar_t *>(*this) : L"";
    const wchar_t *b = text ? text : L"";
    for (;; ++a, ++b)
    {
        // Both sides are lowercased before comparing, which also affects order: "_" (0x5F) comes
        // before "A", compared as "a" (0x61), whereas compare puts "A" (0x41) first.
        const wchar_t x = platform::to_lower(*a);
        const wchar_t y = platform::to_lower(*b);
        if (x != y || x == 0)
            return sign(static_cast<long long>(x) - static_cast<long long>(y));
    }
}

// Returns a pointer into the stored text, so it holds only while the value is unchanged, and the
// text does not end at length. Null means no value; a text of white space only gives a valid
// pointer with length 0.
const wchar_t *textNodeValue::trim(size_t &length) const noexcept
{
    length = 0;
    if (!m_value)
        return nullptr;
    const wchar_t *first = m_value->c_str();
    const wchar_t *last = first + m_value->size();
    while (first < last && is_white(*first))
        ++first;
    while (last > first && is_white(last[-1]))
        --last;
    length = static_cast<size_t>(last - first);
    return first;
}

CStringW textNodeValue::trimmedString() const
{
    size_t length = 0;
    const wchar_t *first = trim(length);
    return first ? CStringW(first, static_cast<int>(length)) : CStringW();
}

bool textNodeValue::toBool(bool fallback) const noexcept
{
    bool value = fallback;
    // getBool writes only when it recognises the text, so for "yes" or an absent value the
    // fallback remains.
    getBool(value);
    return value;
}

bool textNodeValue::getChar(char &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getSChar(signed char &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getUChar(unsigned char &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getShort(short &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getUShort(unsigned short &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getInt(int32_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getLong(int32_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getUInt(uint32_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getULong(uint32_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getInt64(int64_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getUInt64(uint64_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getSizeT(size_t &value, int radix) const noexcept
{
    return number(*this, value, radix);
}

bool textNodeValue::getFloat(float &value) const noexcept
{
    return number(*this, value, 10);
}

bool textNodeValue::getDouble(double &value) const noexcept
{
    return number(*this, value, 10);
}

bool textNodeValue::getBool(bool &value) const noexcept
{
    size_t length = 0;
    const wchar_t *text = trim(length);
    if (text == nullptr)
        return false;
    // The length is compared first because the trimmed text is not terminated at its end; it also
    // keeps "10" or "true1" from matching by prefix. Case is ignored for the words, so " True " is
    // accepted.
    if (length == 1 && (text[0] == L'1' || text[0] == L'0'))
    {
        value = text[0] == L'1';
        return true;
    }
    if (length == 4 && wmemicmp(text, L"TRUE", 4) == 0)
    {
        value = true;
        return true;
    }
    if (length == 5 && wmemicmp(text, L"FALSE", 5) == 0)
    {
        value = false;
        return true;
    }
    return false;
}

bool textNodeValue::getPathName(pathname &value) const
{
    if (!m_value)
        return false;
    // Surrounding white space is dropped and slashes are turned, so " cfg/a.xml " becomes
    // "cfg\a.xml". A value of white space only still succeeds, with an empty path.
    pathname path(trimmedString());
    path.slash_to_backsl();
    value = path;
    return true;
}

bool textNodeValue::getUrl(pathname &value) const
{
    if (!m_value)
        return false;
    // Slashes stay as written, which is the difference from getPathName.
    value = trimmedString();
    return true;
}

bool textNodeValue::getColor(COLORREF &value) const noexcept
{
    uint32_t v[3];
    if (!scan_unsigned(*this, v))
        return false;
    // Red takes the lowest byte, as COLORREF requires: "255,128,0" gives 0x000080FF.
    value = low_byte(v[0]) | (static_cast<COLORREF>(low_byte(v[1])) << 8) |
            (static_cast<COLORREF>(low_byte(v[2])) << 16);
    return true;
}

bool textNodeValue::getColor3ub(color_3<unsigned char> &value) const noexcept
{
    uint32_t v[3];
    if (!scan_unsigned(*this, v))
        return false;
    value = {low_byte(v[0]), low_byte(v[1]), low_byte(v[2])};
    return true;
}

bool textNodeValue::getColor4ub(color_4<unsigned char> &value) const noexcept
{
    uint32_t v[4];
    if (!scan_unsigned(*this, v))
        return false;
    value = {low_byte(v[0]), low_byte(v[1]), low_byte(v[2]), low_byte(v[3])};
    return true;
}

bool textNodeValue::getColor4RGB(color_4<unsigned char> &value) const noexcept
{
    uint32_t v[3];
    if (!scan_unsigned(*this, v))
        return false;
    // Only three components are read, and the caller's alpha is kept; getColor4ub needs all four.
    value.r = low_byte(v[0]);
    value.g = low_byte(v[1]);
    value.b = low_byte(v[2]);
    return true;
}

bool textNodeValue::getColor3f(color_3<float> &value) const noexcept
{
    float r, g, b;
    // The scan goes into locals, so a text with only two numbers leaves the caller's colour
    // untouched.
    if (!scan(*this, L"%f , %f , %f", &r, &g, &b))
        return false;
    value = {r, g, b};
    return true;
}

bool textNodeValue::getColor4f(color_4<float> &value) const noexcept
{
    float r, g, b, a;
    if (!scan(*this, L"%f , %f , %f , %f", &r, &g, &b, &a))
        return false;
    value = {r, g, b, a};
    return true;
}

bool textNodeValue::getLineStyle(shape_line_style &value) const noexcept
{
    uint32_t v[6];
    if (!scan_unsigned(*this, v))
        return false;
    // Style and width are limited to their ranges while the colour bytes wrap: "9,20,255,0,0,256"
    // gives style 5, width 10 and a last colour byte of 0. The signed cast turns a style above
    // 2147483647 negative, so it ends as 0, whereas an equally large width ends as 10.
    value.style = clamped(static_cast<int32_t>(v[0]), 0, 5);
    value.width = std::min(v[1], 10u);
    value.colour = {low_byte(v[2]), low_byte(v[3]), low_byte(v[4]), low_byte(v[5])};
    return true;
}

bool textNodeValue::getFillStyle(shape_fill_style &value) const noexcept
{
    uint32_t v[6];
    if (!scan_unsigned(*this, v))
        return false;
    // Kind is held to 0 to 2 and pattern to 0 to 41 instead of the text being rejected, so code
    // that indexes by them gets a value within those limits.
    value.kind = clamped(static_cast<int32_t>(v[0]), 0, 2);
    value.pattern = clamped(static_cast<int32_t>(v[1]), 0, 41);
    value.colour = {low_byte(v[2]), low_byte(v[3]), low_byte(v[4]), low_byte(v[5])};
    return true;
}

bool textNodeValue::getLatLon(latlon &value) const noexcept
{
    double latitude, longitude;
    if (!scan(*this, L"%lf , %lf", &latitude, &longitude))
        return false;
    // The text holds degrees and the result radians: "90,180" becomes about 1.5708 and 3.1416. The
    // range is not checked.
    value.latitude = latitude * radians_per_degree;
    value.longitude = longitude * radians_per_degree;
    return true;
}

bool textNodeValue::getLatLonAlt(latlonalt &value) const noexcept
{
    double latitude, longitude, altitude;
    if (!scan(*this, L"%lf , %lf , %lf", &latitude, &longitude, &altitude))
        return false;
    value.latitude = latitude * radians_per_degree;
    value.longitude = longitude * radians_per_degree;
    // The altitude is not an angle and is stored unscaled.
    value.altitude = altitude;
    return true;
}

bool textNodeValue::getAngle2d(angle_2<double> &value) const noexcept
{
    double degrees;
    if (!number(*this, degrees, 10))
        return false;
    // Converted to radians, whereas getDegree2d stores the number as read: "180" gives about
    // 3.1416 here and 180 there.
    value.value = degrees * radians_per_degree;
    return true;
}

bool textNodeValue::getDegree2d(degree_2<double> &value) const noexcept
{
    return number(*this, value.value, 10);
}

bool textNodeValue::getCoordinateSystem(CoordinateSystem &value) const noexcept
{
    int32_t type;
    uint32_t zone;
    // Both numbers must be present, even for types whose zone is not checked below.
    if (!scan(*this, L"%d , %u", &type, &zone))
        return false;
    if (type < CoordinateSystemGeogGrs || type > CoordinateSystemProjUtmS)
        return false;
    // Japanese plane rectangular systems have zones 1 to 19 and UTM has 1 to 60 in each
    // hemisphere. The caller's value is written only after these checks, so type and zone change
    // together or not at all.
    if ((type == CoordinateSystemProjJprJgd || type == CoordinateSystemProjJprTky) && (zone < 1 || zone > 19))
        return false;
    if ((type == CoordinateSystemProjUtmN || type == CoordinateSystemProjUtmS) && (zone < 1 || zone > 60))
        return false;
    value.type = type;
    value.zone = zone;
    return true;
}

bool textNodeValue::getPoint(POINT &value) const noexcept
{
    int32_t x, y;
    if (!scan(*this, L"%ld , %ld", &x, &y))
        return false;
    value = {x, y};
    return true;
}

bool textNodeValue::getSize(SIZE &value) const noexcept
{
    int32_t cx, cy;
    if (!scan(*this, L"%ld , %ld", &cx, &cy))
        return false;
    value = {cx, cy};
    return true;
}

bool textNodeValue::getPoint2d(point_2<double> &value) const noexcept
{
    double x, y;
    if (!scan(*this, L"%lf , %lf", &x, &y))
        return false;
    value = {x, y};
    return true;
}

bool textNodeValue::getGuid(GUID &value) const noexcept
{
    // Parsing into a local keeps the caller's GUID intact when the text is malformed.
    GUID parsed{};
    if (!m_value || !ParseGuid(m_value->c_str(), parsed))
        return false;
    value = parsed;
    return true;
}

bool textNodeValue::getFontFace(CStringW &value) const
{
    if (!m_value)
        return false;
    const wchar_t *p = m_value->c_str();
    const wchar_t *end = p + m_value->size();
    // The test includes end so that an empty last entry, as in "Arial;", is visited and skipped.
    // When no semicolon is left, stop is end and the step below moves p past it, which ends the
    // loop.
    while (p <= end)
    {
        const wchar_t *stop = std::find(p, end, L';');
        const wchar_t *first = p;
        const wchar_t *last = stop;
        while (first < last && is_white(*first))
            ++first;
        while (last > first && is_white(last[-1]))
            --last;
        if (first < last)
        {
            const CStringW face(first, static_cast<int>(last - first));
            // The first installed face wins, so the list is an order of preference: in "A; B" the
            // second name is tried only if A is missing. If none is installed, value keeps what it
            // had.
            if (CheckFontInstalled(face))
            {
                value = face;
                return true;
            }
        }
        p = stop + 1;
    }
    return false;
}

bool textNodeValue::getSysTime(systime &value, int mask, int required) const noexcept
{
    // Without a bias of its own, the text is read with the process-wide time zone setting.
    return getSysTime(value, systime::g_timezone, mask, required);
}

bool textNodeValue::getSysTime(systime &value, milliseconds bias, int mask, int required) const noexcept
{
    systime parsed(0);
    const dtfmt form = m_value ? parsed.parse(m_value->c_str(), bias) : -1;
    // A text that is absent or cannot be parsed counts as having no fields, so it passes only when
    // required is 0.
    const int fields = form < 0 ? 0 : systime::get_dtfmt_spec(form);
    // Bits outside mask are ignored, and those inside must equal required exactly. With mask 6 and
    // required 4, fields 5 pass (5 & 6 is 4) but fields 6 do not. A required bit that mask lacks
    // can never be met.
    if ((fields & mask) != required)
        return false;
    value = parsed;
    return true;
}
} // namespace ORVA::xml
