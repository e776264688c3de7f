// The typed get and put operations of the node and attribute readers and writers, instantiated for
// those four carriers.
#include <orva/xml_common_io.h>
#include <orva/xml_node_io.h>

#include <orva/format.h>
#include <orva/number_format.h>

namespace ORVA
{
namespace
{
// Angles, latitudes and longitudes are multiplied by this when written, so 0.5 radians becomes
// 28.6478897565412 degrees. degree_2 values are written as they stand.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The equality of the If and IfNot forms: floating components as numbers, the rest by all bits.
template <class V> bool same(const V &a, const V &b) noexcept
{
    // Taken when no closer overload below fits. For plain float and double this is a numeric
    // comparison: 0.0 equals -0.0, and a NaN equals nothing, so an IfNot put of a NaN is always
    // written. It looks at the full value and not at the text: doubles are written with 15
    // significant digits and floats with 6, so two values that differ further down still count as
    // different.
    return a == b;
}
bool same(const degree_2<double> &a, const degree_2<double> &b) noexcept
{
    return a.value == b.value;
}
bool same(const angle_2<double> &a, const angle_2<double> &b) noexcept
{
    return a.value == b.value;
}
bool same(const point_2<double> &a, const point_2<double> &b) noexcept
{
    return a.x == b.x && a.y == b.y;
}
template <class C> bool same(const color_3<C> &a, const color_3<C> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
template <class C> bool same(const color_4<C> &a, const color_4<C> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// Needs the color_4 overload above it: a call in a plain function sees only what is declared
// before it, and would otherwise fall to the general template.
bool same(const shape_line_style &a, const shape_line_style &b) noexcept
{
    return a.style == b.style && a.width == b.width && same(a.colour, b.colour);
}
bool same(const shape_fill_style &a, const shape_fill_style &b) noexcept
{
    return a.kind == b.kind && a.pattern == b.pattern && same(a.colour, b.colour);
}

// Widens a colour byte to the unsigned int that %u reads. putColor needs no such step, as it masks
// the bytes out of its COLORREF, red lowest: 0x00FF8040 gives 64,128,255.
unsigned byte(unsigned char value) noexcept
{
    return value;
}
} // namespace

// --- writer ----------------------------------------------------------------------------------------

template <class T> bool CXmlCommonWriter<T>::streq(const wchar_t *a, const wchar_t *b) noexcept
{
    // Null equals only null and not an empty string, although putString writes both as an empty
    // text. So putStringIfNot with a null value and an empty default does write.
    if (a == nullptr || b == nullptr)
        return a == b;
    // The end is tested only while both characters agree, so neither string is read past its
    // terminator: for ab and abc the loop stops where the terminator meets c, and the answer is
    // false.
    for (; *a == *b; ++a, ++b)
        if (*a == 0)
            return true;
    return false;
}

// The puts below end here, whatever they formatted. The static cast reaches the carrier's
// _PutValue, so T must be the class that derives from CXmlCommonWriter<T>.
template <class T> xml::node_ptr CXmlCommonWriter<T>::put(const wchar_t *name, const wchar_t *text) const
{
    return static_cast<const T &>(*this)._PutValue(name, text);
}

// The If and IfNot forms of a put, which compare before anything is formatted.
#define ORVA_XML_PUT_CONDITIONS(Name, Param, Equal)                                                          \
    template <class T>                                                                                       \
    xml::node_ptr CXmlCommonWriter<T>::Name##If(const wchar_t *name, Param value, Param comparand) const     \
    {                                                                                                        \
        return Equal(value, comparand) ? Name(name, value) : nullptr;                                        \
    }                                                                                                        \
    template <class T>                                                                                       \
    xml::node_ptr CXmlCommonWriter<T>::Name##IfNot(const wchar_t *name, Param value, Param def) const        \
    {                                                                                                        \
        return Equal(value, def) ? nullptr : Name(name, value);                                              \
    }

// A put that formats into an inline buffer of that capacity, with its If and IfNot forms.
#define ORVA_XML_PUT_FORMATTED(Name, Param, Capacity, ...)                                                   \
    template <class T> xml::node_ptr CXmlCommonWriter<T>::Name(const wchar_t *name, Param value) const       \
    {                                                                                                        \
        return put(name, small_format_buffer<Capacity>(__VA_ARGS__));                                        \
    }                                                                                                        \
    ORVA_XML_PUT_CONDITIONS(Name, Param, same)

// Each line makes three members: the put itself, an If form that writes only when the value equals
// the comparand, and an IfNot form that writes only when it differs from the default; a skipped
// write answers null. char goes through signed char so that its sign does not depend on the
// compiler's plain char: the byte 0xE9 is written as -23. A letter is written as its number, A as
// 65. The longest 32-bit value, -2147483648, takes 11 characters and a terminator, which fits in
// 16.
ORVA_XML_PUT_FORMATTED(putChar, char, 16, L"%d", static_cast<int>(static_cast<signed char>(value)))
ORVA_XML_PUT_FORMATTED(putSChar, signed char, 16, L"%d", static_cast<int>(value))
ORVA_XML_PUT_FORMATTED(putUChar, unsigned char, 16, L"%u", static_cast<unsigned>(value))
ORVA_XML_PUT_FORMATTED(putShort, short, 16, L"%d", static_cast<int>(value))
ORVA_XML_PUT_FORMATTED(putUShort, unsigned short, 16, L"%u", static_cast<unsigned>(value))
ORVA_XML_PUT_FORMATTED(putInt, int32_t, 16, L"%d", value)
ORVA_XML_PUT_FORMATTED(putUInt, uint32_t, 16, L"%u", value)
ORVA_XML_PUT_FORMATTED(putLong, int32_t, 32, L"%ld", value)
ORVA_XML_PUT_FORMATTED(putULong, uint32_t, 32, L"%lu", value)
ORVA_XML_PUT_FORMATTED(putInt64, int64_t, 32, L"%I64d", value)
ORVA_XML_PUT_FORMATTED(putUInt64, uint64_t, 32, L"%I64u", value)
ORVA_XML_PUT_FORMATTED(putSizeT, size_t, 32, L"%Iu", value)
ORVA_XML_PUT_FORMATTED(putDouble, double, 64, L"%.*g", 15, value)
ORVA_XML_PUT_FORMATTED(putFloat, float, 64, L"%.*g", 6, static_cast<double>(value))
ORVA_XML_PUT_FORMATTED(putDegree2d, const degree_2<double> &, 256, L"%.*g", 15, value.value)
ORVA_XML_PUT_FORMATTED(putAngle2d, const angle_2<double> &, 256, L"%.*g", 15,
                       (value.value * kDegreesPerRadian))
ORVA_XML_PUT_FORMATTED(putPoint2d, const point_2<double> &, 256, L"%.*g,%.*g", 15, value.x, 15, value.y)
ORVA_XML_PUT_FORMATTED(putLatLon, const latlon &, 256, L"%.*g,%.*g", 15, (value.latitude * kDegreesPerRadian),
                       15, (value.longitude * kDegreesPerRadian))
ORVA_XML_PUT_FORMATTED(putLatLonAlt, const latlonalt &, 256, L"%.*g,%.*g,%.*g", 15,
                       (value.latitude * kDegreesPerRadian), 15, (value.longitude * kDegreesPerRadian), 15,
                       value.altitude)
ORVA_XML_PUT_FORMATTED(putColor, xml::COLORREF, 256, L"%u,%u,%u", value & 0xFFu, (value >> 8) & 0xFFu,
                       (value >> 16) & 0xFFu)
ORVA_XML_PUT_FORMATTED(putColor3ub, const color_3<unsigned char> &, 256, L"%u,%u,%u", byte(value.r),
                       byte(value.g), byte(value.b))
ORVA_XML_PUT_FORMATTED(putColor4ub, const color_4<unsigned char> &, 256, L"%u,%u,%u,%u", byte(value.r),
                       byte(value.g), byte(value.b), byte(value.a))
ORVA_XML_PUT_FORMATTED(putColor4RGB, const color_4<unsigned char> &, 256, L"%u,%u,%u", byte(value.r),
                       byte(value.g), byte(value.b))
ORVA_XML_PUT_FORMATTED(putColor3f, const color_3<float> &, 256, L"%.*g,%.*g,%.*g", 6,
                       static_cast<double>(value.r), 6, static_cast<double>(value.g), 6,
                       static_cast<double>(value.b))
ORVA_XML_PUT_FORMATTED(putColor4f, const color_4<float> &, 256, L"%.*g,%.*g,%.*g,%.*g", 6,
                       static_cast<double>(value.r), 6, static_cast<double>(value.g), 6,
                       static_cast<double>(value.b), 6, static_cast<double>(value.a))
// Line and fill styles share one form: the kind, the width or pattern, then the colour bytes.
ORVA_XML_PUT_FORMATTED(putLineStyle, const shape_line_style &, 256, L"%u,%u,%u,%u,%u,%u",
                       static_cast<uint32_t>(value.style), static_cast<uint32_t>(value.width), byte(value.colour.r),
                       byte(value.colour.g), byte(value.colour.b), byte(value.colour.a))
ORVA_XML_PUT_FORMATTED(putFillStyle, const shape_fill_style &, 256, L"%u,%u,%u,%u,%u,%u",
                       static_cast<uint32_t>(value.kind), static_cast<uint32_t>(value.pattern),
                       byte(value.colour.r), byte(value.colour.g), byte(value.colour.b), byte(value.colour.a))

template <class T> xml::node_ptr CXmlCommonWriter<T>::putBool(const wchar_t *name, bool value) const
{
    return put(name, value ? L"true" : L"false");
}
// Only the conditional forms are generated here, since putBool has its own body above.
// putBoolIfNot with the value false and the default false answers null and writes nothing; with
// the value true it writes.
ORVA_XML_PUT_CONDITIONS(putBool, bool, same)

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putGuid(const wchar_t *name, const xml::GUID &value) const
{
    // Room for the 36 characters of a GUID in hyphenated form without braces, and the terminator.
    // The size passed below must stay equal to the array's.
    wchar_t text[37];
    FormatGuid(text, 37, value);
    return put(name, text);
}
ORVA_XML_PUT_CONDITIONS(putGuid, const xml::GUID &, same)

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putString(const wchar_t *name, const wchar_t *value) const
{
    // A null becomes an empty text, so the name is still written; putNonEmptyString is the form
    // that leaves it out.
    return put(name, value != nullptr ? value : L"");
}
// Compares the characters with streq. The general same would compare two pointers and take equal
// texts at different addresses for different.
ORVA_XML_PUT_CONDITIONS(putString, const wchar_t *, streq)

#undef ORVA_XML_PUT_FORMATTED
#undef ORVA_XML_PUT_CONDITIONS

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putPoint(const wchar_t *name, const xml::POINT &value) const
{
    // Two 32-bit values take at most 11 characters each, so with the comma and the terminator 24
    // of the 64 places are enough.
    return put(name, small_format_buffer<64>(L"%ld,%ld", value.x, value.y));
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putSize(const wchar_t *name, const xml::SIZE &value) const
{
    // Width takes the place of x and height that of y, so a size of 640 by 480 is written as
    // 640,480.
    return putPoint(name, xml::POINT{value.cx, value.cy});
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putNonEmptyString(const wchar_t *name, const wchar_t *text) const
{
    // Null and empty both answer null without calling put, so a value the carrier already holds
    // under this name is not cleared.
    return text != nullptr && *text != 0 ? put(name, text) : nullptr;
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putPathName(const wchar_t *name, const pathname &value) const
{
    return put(name, value.c_str());
}

template <class T> xml::node_ptr CXmlCommonWriter<T>::putUrl(const wchar_t *name, const pathname &value) const
{
    return putPathName(name, value);
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putNonEmptyPathName(const wchar_t *name, const pathname &value) const
{
    // An empty path is skipped here, where putPathName would write an empty text.
    return value.length() != 0 ? putPathName(name, value) : nullptr;
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putSysTime(const wchar_t *name, const systime &value, milliseconds bias,
                                              dtfmt form) const
{
    wchar_t text[256];
    text[0] = 0;
    // When the time cannot be formatted, whatever format() left in the buffer is dropped and an
    // empty text is put, so the name is written either way.
    if (!value.format(form, text, 256, bias))
        text[0] = 0;
    return put(name, text);
}

template <class T>
xml::node_ptr CXmlCommonWriter<T>::putSysTime(const wchar_t *name, const systime &value, dtfmt form) const
{
    // Uses the process-wide bias as it stands at the time of the call. The getSysTime overload
    // without a bias takes the same value, so the two belong together.
    return putSysTime(name, value, systime::g_timezone, form);
}

// The member bodies live in this file, so other files can link only to the carriers instantiated
// here. A new writer class needs its own line, placed after the definitions so that they are all
// instantiated.
template class CXmlCommonWriter<CXmlAttributeWriter>;
template class CXmlCommonWriter<CXmlNodeWriter>;

// --- reader ----------------------------------------------------------------------------------------

template <class T> bool CXmlCommonReader<T>::hasValue(const wchar_t *name) const
{
    // The text value backs the pointer taken from it, so it has to live as long as found is used.
    // A null and an empty text both answer false; only the first character is looked at.
    xml::textNodeValue text;
    const wchar_t *found = self()._Init(text, name);
    return found != nullptr && *found != 0;
}

// A get that hands the text to the text value's reading of that name.
#define ORVA_XML_GET(Name, Param, ...)                                                                       \
    template <class T> bool CXmlCommonReader<T>::Name(const wchar_t *name, Param &value) const               \
    {                                                                                                        \
        xml::textNodeValue text;                                                                             \
        return self()._Init(text, name).Name(value __VA_OPT__(, ) __VA_ARGS__);                              \
    }

// Each line makes one getter: the carrier fills a local text value through _Init, and the member
// of the same name on the result converts the text and decides the answer. The name given here
// must therefore match a member of the text value. The optional last argument is passed on only
// where it is given: getInt ends in .getInt(value, 10), getFloat in .getFloat(value).
ORVA_XML_GET(getBool, bool)
ORVA_XML_GET(getChar, char, 10)
ORVA_XML_GET(getSChar, signed char, 10)
ORVA_XML_GET(getUChar, unsigned char, 10)
ORVA_XML_GET(getShort, short, 10)
ORVA_XML_GET(getUShort, unsigned short, 10)
ORVA_XML_GET(getInt, int32_t, 10)
ORVA_XML_GET(getLong, int32_t, 10)
ORVA_XML_GET(getUInt, uint32_t, 10)
ORVA_XML_GET(getULong, uint32_t, 10)
ORVA_XML_GET(getInt64, int64_t, 10)
ORVA_XML_GET(getUInt64, uint64_t, 10)
ORVA_XML_GET(getSizeT, size_t, 10)
ORVA_XML_GET(getFloat, float)
ORVA_XML_GET(getDouble, double)
ORVA_XML_GET(getDegree2d, degree_2<double>)
ORVA_XML_GET(getAngle2d, angle_2<double>)
ORVA_XML_GET(getPoint2d, point_2<double>)
ORVA_XML_GET(getPoint, xml::POINT)
ORVA_XML_GET(getSize, xml::SIZE)
ORVA_XML_GET(getLatLon, latlon)
ORVA_XML_GET(getLatLonAlt, latlonalt)
ORVA_XML_GET(getColor, xml::COLORREF)
ORVA_XML_GET(getColor3ub, color_3<unsigned char>)
ORVA_XML_GET(getColor4ub, color_4<unsigned char>)
ORVA_XML_GET(getColor4RGB, color_4<unsigned char>)
ORVA_XML_GET(getColor3f, color_3<float>)
ORVA_XML_GET(getColor4f, color_4<float>)
ORVA_XML_GET(getLineStyle, shape_line_style)
ORVA_XML_GET(getFillStyle, shape_fill_style)
ORVA_XML_GET(getGuid, xml::GUID)
ORVA_XML_GET(getPathName, pathname)
ORVA_XML_GET(getUrl, pathname)
ORVA_XML_GET(getFontFace, CStringW)

#undef ORVA_XML_GET

template <class T>
bool CXmlCommonReader<T>::getSysTime(const wchar_t *name, systime &value, milliseconds bias, int mask,
                                     int required) const
{
    // Has its own body because the caller supplies more than the output value, which the macro's
    // parameter list does not allow. mask and required go on to the text value unchanged, so the
    // recognised fields are checked there.
    xml::textNodeValue text;
    return self()._Init(text, name).getSysTime(value, bias, mask, required);
}

template <class T>
bool CXmlCommonReader<T>::getSysTime(const wchar_t *name, systime &value, int mask, int required) const
{
    return getSysTime(name, value, systime::g_timezone, mask, required);
}

// Readers are listed for the same reason as the writers: their bodies are not visible to other
// files. The streamed attribute reader has no counterpart among the writers instantiated above.
template class CXmlCommonReader<CXmlAttributeReader>;
template class CXmlCommonReader<CXmlNodeReader>;
template class CXmlCommonReader<CXmlStreamedAttributeReader>;
} // namespace ORVA
