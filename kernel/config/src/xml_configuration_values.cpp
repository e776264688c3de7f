// The typed entries of the settings document: every value type read in its accepted text form
// with a default, and written in its one written form through putString.
#include "default_text.h"

#include <orva/xml_configuration.h>

#include <orva/format.h>
#include <orva/number_format.h>

#include <cstdarg>

namespace ORVA::xml
{
namespace
{
constexpr double kDegreesPerRadian = 57.29577951308232;

// The value read when the entry has text in the accepted form, else the default; no partial value
// is returned, since the conversion starts from the default and only a whole success is taken.
template <class T, class Convert>
T typed_value(bool present, const textNodeValue &text, bool *found, const T &def, Convert convert)
{
    T value = def;
    const bool ok = present && convert(text, value);
    if (found != nullptr)
        *found = ok;
    return ok ? value : def;
}

bool put_formatted(CConfiguration &conf, const wchar_t *section, const wchar_t *entry, const wchar_t *format, ...)
{
    small_format_buffer<256> text;
    va_list args;
    va_start(args, format);
    try
    {
        text.vformat(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return conf.putString(section, entry, text);
}
} // namespace

// The getters whose text goes straight to the value reader, with and without the found flag.
#define ORVA_CONFIG_GETTER(Type, Param, Name, Read)                                                                   \
    Type CConfiguration::Name(const wchar_t *section, const wchar_t *entry, bool *found, Param def) const            \
    {                                                                                                                 \
        textNodeValue text;                                                                                           \
        const bool present = getNode(section, entry, text);                                                           \
        return typed_value<Type>(present, text, found, def, [](const textNodeValue &t, Type &v) { return t.Read; }); \
    }                                                                                                                 \
    Type CConfiguration::Name(const wchar_t *section, const wchar_t *entry, Param def) const                         \
    {                                                                                                                 \
        bool found = false;                                                                                           \
        return Name(section, entry, &found, def);                                                                     \
    }

ORVA_CONFIG_GETTER(bool, bool, getBool, getBool(v))
ORVA_CONFIG_GETTER(char, char, getChar, getChar(v, 10))
ORVA_CONFIG_GETTER(signed char, signed char, getSChar, getSChar(v, 10))
ORVA_CONFIG_GETTER(unsigned char, unsigned char, getUChar, getUChar(v, 10))
ORVA_CONFIG_GETTER(short, short, getShort, getShort(v, 10))
ORVA_CONFIG_GETTER(unsigned short, unsigned short, getUShort, getUShort(v, 10))
ORVA_CONFIG_GETTER(int32_t, int32_t, getInt, getInt(v, 10))
ORVA_CONFIG_GETTER(int32_t, int32_t, getLong, getLong(v, 10))
ORVA_CONFIG_GETTER(uint32_t, uint32_t, getUInt, getUInt(v, 10))
ORVA_CONFIG_GETTER(uint32_t, uint32_t, getULong, getULong(v, 10))
ORVA_CONFIG_GETTER(int64_t, int64_t, getInt64, getInt64(v, 10))
ORVA_CONFIG_GETTER(uint64_t, uint64_t, getUInt64, getUInt64(v, 10))
ORVA_CONFIG_GETTER(float, float, getFloat, getFloat(v))
ORVA_CONFIG_GETTER(double, double, getDouble, getDouble(v))
ORVA_CONFIG_GETTER(COLORREF, COLORREF, getColor, getColor(v))
ORVA_CONFIG_GETTER(color_3<unsigned char>, const color_3<unsigned char> &, getColor3ub, getColor3ub(v))
ORVA_CONFIG_GETTER(color_4<unsigned char>, const color_4<unsigned char> &, getColor4ub, getColor4ub(v))
ORVA_CONFIG_GETTER(color_4<unsigned char>, const color_4<unsigned char> &, getColor4RGB, getColor4RGB(v))
ORVA_CONFIG_GETTER(color_3<float>, const color_3<float> &, getColor3f, getColor3f(v))
ORVA_CONFIG_GETTER(color_4<float>, const color_4<float> &, getColor4f, getColor4f(v))
ORVA_CONFIG_GETTER(shape_line_style, const shape_line_style &, getLineStyle, getLineStyle(v))
ORVA_CONFIG_GETTER(shape_fill_style, const shape_fill_style &, getFillStyle, getFillStyle(v))
ORVA_CONFIG_GETTER(latlon, const latlon &, getLatLon, getLatLon(v))
ORVA_CONFIG_GETTER(latlonalt, const latlonalt &, getLatLonAlt, getLatLonAlt(v))
ORVA_CONFIG_GETTER(angle_2<double>, const angle_2<double> &, getAngle2d, getAngle2d(v))
ORVA_CONFIG_GETTER(degree_2<double>, const degree_2<double> &, getDegree2d, getDegree2d(v))
ORVA_CONFIG_GETTER(CoordinateSystem, const CoordinateSystem &, getCoordinateSystem, getCoordinateSystem(v))
ORVA_CONFIG_GETTER(POINT, const POINT &, getPoint, getPoint(v))
ORVA_CONFIG_GETTER(SIZE, const SIZE &, getSize, getSize(v))
ORVA_CONFIG_GETTER(point_2<double>, const point_2<double> &, getPoint2d, getPoint2d(v))
ORVA_CONFIG_GETTER(GUID, const GUID &, getGuid, getGuid(v))

#undef ORVA_CONFIG_GETTER

systime CConfiguration::getSysTime(const wchar_t *section, const wchar_t *entry, milliseconds bias, int mask,
                                   int required, bool *found, const systime &def) const
{
    textNodeValue text;
    const bool present = getNode(section, entry, text);
    return typed_value<systime>(present, text, found, def, [&](const textNodeValue &t, systime &v)
                                { return t.getSysTime(v, bias, mask, required); });
}

systime CConfiguration::getSysTime(const wchar_t *section, const wchar_t *entry, int mask, int required,
                                   bool *found, const systime &def) const
{
    return getSysTime(section, entry, systime::g_timezone, mask, required, found, def);
}

systime CConfiguration::getSysTime(const wchar_t *section, const wchar_t *entry, milliseconds bias, int mask,
                                   int required, const systime &def) const
{
    bool found = false;
    return getSysTime(section, entry, bias, mask, required, &found, def);
}

systime CConfiguration::getSysTime(const wchar_t *section, const wchar_t *entry, int mask, int required,
                                   const systime &def) const
{
    bool found = false;
    return getSysTime(section, entry, systime::g_timezone, mask, required, &found, def);
}

CStringW CConfiguration::getFontFace(const wchar_t *section, const wchar_t *entry, bool *found,
                                     const wchar_t *def) const
{
    textNodeValue text;
    CStringW face;
    const bool ok = getNode(section, entry, text) && text.getFontFace(face);
    if (found != nullptr)
        *found = ok;
    return ok ? face : detail::default_text(def);
}

CStringW CConfiguration::getFontFace(const wchar_t *section, const wchar_t *entry, const wchar_t *def) const
{
    bool found = false;
    return getFontFace(section, entry, &found, def);
}

pathname CConfiguration::getPathName(const wchar_t *section, const wchar_t *entry, bool *found,
                                     const pathname &def) const
{
    textNodeValue text;
    const bool present = getNode(section, entry, text);
    pathname path = typed_value<pathname>(present, text, found, def,
                                          [](const textNodeValue &t, pathname &v) { return t.getPathName(v); });
    path.slash_to_backsl();
    return path;
}

pathname CConfiguration::getUrl(const wchar_t *section, const wchar_t *entry, bool *found, const pathname &def) const
{
    textNodeValue text;
    const bool present = getNode(section, entry, text);
    return typed_value<pathname>(present, text, found, def,
                                 [](const textNodeValue &t, pathname &v) { return t.getUrl(v); });
}

pathname CConfiguration::getPathName(const wchar_t *section, const wchar_t *entry, const pathname &def) const
{
    bool found = false;
    return getPathName(section, entry, &found, def);
}

pathname CConfiguration::getUrl(const wchar_t *section, const wchar_t *entry, const pathname &def) const
{
    bool found = false;
    return getUrl(section, entry, &found, def);
}

// --- Putters -----------------------------------------------------------------------------------

bool CConfiguration::putBool(const wchar_t *section, const wchar_t *entry, bool value)
{
    return putString(section, entry, value ? L"true" : L"false");
}

bool CConfiguration::putChar(const wchar_t *section, const wchar_t *entry, char value)
{
    return put_formatted(*this, section, entry, L"%d", static_cast<int>(value));
}

bool CConfiguration::putSChar(const wchar_t *section, const wchar_t *entry, signed char value)
{
    return put_formatted(*this, section, entry, L"%d", static_cast<int>(value));
}

bool CConfiguration::putUChar(const wchar_t *section, const wchar_t *entry, unsigned char value)
{
    return put_formatted(*this, section, entry, L"%u", static_cast<unsigned>(value));
}

bool CConfiguration::putShort(const wchar_t *section, const wchar_t *entry, short value)
{
    return put_formatted(*this, section, entry, L"%d", static_cast<int>(value));
}

bool CConfiguration::putUShort(const wchar_t *section, const wchar_t *entry, unsigned short value)
{
    return put_formatted(*this, section, entry, L"%u", static_cast<unsigned>(value));
}

bool CConfiguration::putInt(const wchar_t *section, const wchar_t *entry, int32_t value)
{
    return put_formatted(*this, section, entry, L"%d", value);
}

bool CConfiguration::putLong(const wchar_t *section, const wchar_t *entry, int32_t value)
{
    return put_formatted(*this, section, entry, L"%ld", value);
}

bool CConfiguration::putUInt(const wchar_t *section, const wchar_t *entry, uint32_t value)
{
    return put_formatted(*this, section, entry, L"%u", value);
}

bool CConfiguration::putULong(const wchar_t *section, const wchar_t *entry, uint32_t value)
{
    return put_formatted(*this, section, entry, L"%lu", value);
}

bool CConfiguration::putInt64(const wchar_t *section, const wchar_t *entry, int64_t value)
{
    return put_formatted(*this, section, entry, L"%I64d", value);
}

bool CConfiguration::putUInt64(const wchar_t *section, const wchar_t *entry, uint64_t value)
{
    return put_formatted(*this, section, entry, L"%I64u", value);
}

bool CConfiguration::putFloat(const wchar_t *section, const wchar_t *entry, float value)
{
    return put_formatted(*this, section, entry, L"%.*g", 6, static_cast<double>(value));
}

bool CConfiguration::putDouble(const wchar_t *section, const wchar_t *entry, double value)
{
    return put_formatted(*this, section, entry, L"%.*g", 15, value);
}

bool CConfiguration::putColor(const wchar_t *section, const wchar_t *entry, COLORREF value)
{
    return put_formatted(*this, section, entry, L"%u,%u,%u", value & 0xFFu, (value >> 8) & 0xFFu,
                         (value >> 16) & 0xFFu);
}

bool CConfiguration::putColor3ub(const wchar_t *section, const wchar_t *entry, const color_3<unsigned char> &value)
{
    return put_formatted(*this, section, entry, L"%u,%u,%u", static_cast<unsigned>(value.r),
                         static_cast<unsigned>(value.g), static_cast<unsigned>(value.b));
}

bool CConfiguration::putColor4RGB(const wchar_t *section, const wchar_t *entry, const color_4<unsigned char> &value)
{
    return putColor3ub(section, entry, color_3<unsigned char>{value.r, value.g, value.b});
}

bool CConfiguration::putColor4ub(const wchar_t *section, const wchar_t *entry, const color_4<unsigned char> &value)
{
    return put_formatted(*this, section, entry, L"%u,%u,%u,%u", static_cast<unsigned>(value.r),
                         static_cast<unsigned>(value.g), static_cast<unsigned>(value.b),
                         static_cast<unsigned>(value.a));
}

bool CConfiguration::putColor3f(const wchar_t *section, const wchar_t *entry, const color_3<float> &value)
{
    return put_formatted(*this, section, entry, L"%.*g,%.*g,%.*g", 6, static_cast<double>(value.r), 6,
                         static_cast<double>(value.g), 6, static_cast<double>(value.b));
}

bool CConfiguration::putColor4f(const wchar_t *section, const wchar_t *entry, const color_4<float> &value)
{
    return put_formatted(*this, section, entry, L"%.*g,%.*g,%.*g,%.*g", 6, static_cast<double>(value.r), 6,
                         static_cast<double>(value.g), 6, static_cast<double>(value.b), 6,
                         static_cast<double>(value.a));
}

namespace
{
// Line and fill styles share one form: the kind, the width or pattern, then the colour bytes.
bool put_style(CConfiguration &conf, const wchar_t *section, const wchar_t *entry, int32_t kind, uint32_t second,
               const color_4<uint8_t> &colour)
{
    return put_formatted(conf, section, entry, L"%u,%u,%u,%u,%u,%u", static_cast<uint32_t>(kind), second,
                         static_cast<unsigned>(colour.r), static_cast<unsigned>(colour.g),
                         static_cast<unsigned>(colour.b), static_cast<unsigned>(colour.a));
}
} // namespace

bool CConfiguration::putLineStyle(const wchar_t *section, const wchar_t *entry, const shape_line_style &value)
{
    return put_style(*this, section, entry, value.style, static_cast<uint32_t>(value.width), value.colour);
}

bool CConfiguration::putFillStyle(const wchar_t *section, const wchar_t *entry, const shape_fill_style &value)
{
    return put_style(*this, section, entry, value.kind, static_cast<uint32_t>(value.pattern), value.colour);
}

bool CConfiguration::putLatLon(const wchar_t *section, const wchar_t *entry, const latlon &value)
{
    return put_formatted(*this, section, entry, L"%.*g,%.*g", 15, value.latitude * kDegreesPerRadian, 15,
                         value.longitude * kDegreesPerRadian);
}

bool CConfiguration::putLatLonAlt(const wchar_t *section, const wchar_t *entry, const latlonalt &value)
{
    return put_formatted(*this, section, entry, L"%.*g,%.*g,%.*g", 15, value.latitude * kDegreesPerRadian, 15,
                         value.longitude * kDegreesPerRadian, 15, value.altitude);
}

bool CConfiguration::putAngle2d(const wchar_t *section, const wchar_t *entry, const angle_2<double> &value)
{
    return put_formatted(*this, section, entry, L"%.*g", 15, value.value * kDegreesPerRadian);
}

bool CConfiguration::putDegree2d(const wchar_t *section, const wchar_t *entry, const degree_2<double> &value)
{
    return put_formatted(*this, section, entry, L"%.*g", 15, value.value);
}

bool CConfiguration::putCoordinateSystem(const wchar_t *section, const wchar_t *entry, const CoordinateSystem &value)
{
    const bool zoned = value.type >= CoordinateSystemProjJprJgd && value.type <= CoordinateSystemProjUtmS;
    return put_formatted(*this, section, entry, L"%d,%u", value.type, zoned ? value.zone : 0u);
}

bool CConfiguration::putPoint(const wchar_t *section, const wchar_t *entry, const POINT &value)
{
    return put_formatted(*this, section, entry, L"%ld,%ld", value.x, value.y);
}

bool CConfiguration::putSize(const wchar_t *section, const wchar_t *entry, const SIZE &value)
{
    return putPoint(section, entry, POINT{value.cx, value.cy});
}

bool CConfiguration::putPoint2d(const wchar_t *section, const wchar_t *entry, const point_2<double> &value)
{
    return put_formatted(*this, section, entry, L"%.*g,%.*g", 15, value.x, 15, value.y);
}

bool CConfiguration::putGuid(const wchar_t *section, const wchar_t *entry, const GUID &value)
{
    wchar_t text[37];
    FormatGuid(text, 37, value);
    return putString(section, entry, text);
}

bool CConfiguration::putSysTime(const wchar_t *section, const wchar_t *entry, const systime &value,
                                milliseconds bias, dtfmt form)
{
    wchar_t text[256];
    if (!value.format(form, text, 256, bias))
        text[0] = 0;
    return putString(section, entry, text);
}

bool CConfiguration::putSysTime(const wchar_t *section, const wchar_t *entry, const systime &value, dtfmt form)
{
    return putSysTime(section, entry, value, systime::g_timezone, form);
}

bool CConfiguration::putPathName(const wchar_t *section, const wchar_t *entry, const pathname &value)
{
    return putString(section, entry, value.c_str());
}

bool CConfiguration::putUrl(const wchar_t *section, const wchar_t *entry, const pathname &value)
{
    return putPathName(section, entry, value);
}
} // namespace ORVA::xml
