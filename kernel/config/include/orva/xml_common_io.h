// The bases of the node and attribute readers and writers, over the class that derives from them,
// which give those carriers their typed get and put operations in the text forms of xml_value.h.
// They hold no data: every operation reaches the carrier by a static cast of this, the reader
// through its _Init, the writer through its _PutValue. Both are instantiated in orvacore for the
// two carriers of each kind only.
//
// Writer: each put formats the value and writes it under the name, returning the node written.
// The If form writes only when the value equals the comparand, the IfNot form only when it differs
// from the default; they compare first, so a failing condition formats nothing and touches no
// node, and returns null. Floating values compare as numbers (a NaN equals nothing, +0 equals -0),
// everything else by all its bits, color_4 by all four bytes also where alpha is not written, and
// texts by streq. DOM failures raise dom_error.
//
// Reader: each get is true when the named value has text in the accepted form, and only then
// writes its target; integers are read in base 10. A missing value is no error.
#pragma once

#include <orva/xml_document.h>
#include <orva/xml_value.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
template <class T> class CXmlCommonReader
{
public:
    // True when the value has text whose first character is not 0 (" " counts).
    bool hasValue(const wchar_t *name) const;

    bool getBool(const wchar_t *name, bool &value) const;
    bool getChar(const wchar_t *name, char &value) const;
    bool getSChar(const wchar_t *name, signed char &value) const;
    bool getUChar(const wchar_t *name, unsigned char &value) const;
    bool getShort(const wchar_t *name, short &value) const;
    bool getUShort(const wchar_t *name, unsigned short &value) const;
    bool getInt(const wchar_t *name, int32_t &value) const;
    bool getLong(const wchar_t *name, int32_t &value) const;
    bool getUInt(const wchar_t *name, uint32_t &value) const;
    bool getULong(const wchar_t *name, uint32_t &value) const;
    bool getInt64(const wchar_t *name, int64_t &value) const;
    bool getUInt64(const wchar_t *name, uint64_t &value) const;
    bool getSizeT(const wchar_t *name, size_t &value) const;
    bool getFloat(const wchar_t *name, float &value) const;
    bool getDouble(const wchar_t *name, double &value) const;
    bool getDegree2d(const wchar_t *name, degree_2<double> &value) const;
    bool getAngle2d(const wchar_t *name, angle_2<double> &value) const;
    bool getPoint2d(const wchar_t *name, point_2<double> &value) const;
    bool getPoint(const wchar_t *name, xml::POINT &value) const;
    bool getSize(const wchar_t *name, xml::SIZE &value) const;
    bool getLatLon(const wchar_t *name, latlon &value) const;
    bool getLatLonAlt(const wchar_t *name, latlonalt &value) const;
    bool getColor(const wchar_t *name, xml::COLORREF &value) const;
    bool getColor3ub(const wchar_t *name, color_3<unsigned char> &value) const;
    bool getColor4ub(const wchar_t *name, color_4<unsigned char> &value) const;
    // Red, green and blue; the target's alpha is kept.
    bool getColor4RGB(const wchar_t *name, color_4<unsigned char> &value) const;
    bool getColor3f(const wchar_t *name, color_3<float> &value) const;
    bool getColor4f(const wchar_t *name, color_4<float> &value) const;
    bool getLineStyle(const wchar_t *name, shape_line_style &value) const;
    bool getFillStyle(const wchar_t *name, shape_fill_style &value) const;
    bool getGuid(const wchar_t *name, xml::GUID &value) const;
    // The one get that may succeed without text: see textNodeValue::getSysTime.
    bool getSysTime(const wchar_t *name, systime &value, milliseconds bias, int mask, int required) const;
    bool getSysTime(const wchar_t *name, systime &value, int mask, int required) const;
    // The trimmed text, every '/' turned into '\'; an empty text gives an empty path.
    bool getPathName(const wchar_t *name, pathname &value) const;
    // The trimmed text as it stands.
    bool getUrl(const wchar_t *name, pathname &value) const;
    // The first installed face of a ';'-separated list.
    bool getFontFace(const wchar_t *name, CStringW &value) const;

private:
    const T &self() const noexcept { return static_cast<const T &>(*this); }
};

// Declares the put operation of a value type with its If and IfNot forms.
#define ORVA_XML_PUT_FAMILY(Name, Param)                                                                     \
    xml::node_ptr Name(const wchar_t *name, Param value) const;                                              \
    xml::node_ptr Name##If(const wchar_t *name, Param value, Param comparand) const;                         \
    xml::node_ptr Name##IfNot(const wchar_t *name, Param value, Param def) const;

template <class T> class CXmlCommonWriter
{
public:
    ORVA_XML_PUT_FAMILY(putBool, bool)
    ORVA_XML_PUT_FAMILY(putChar, char)
    ORVA_XML_PUT_FAMILY(putSChar, signed char)
    ORVA_XML_PUT_FAMILY(putUChar, unsigned char)
    ORVA_XML_PUT_FAMILY(putShort, short)
    ORVA_XML_PUT_FAMILY(putUShort, unsigned short)
    ORVA_XML_PUT_FAMILY(putInt, int32_t)
    ORVA_XML_PUT_FAMILY(putUInt, uint32_t)
    ORVA_XML_PUT_FAMILY(putLong, int32_t)
    ORVA_XML_PUT_FAMILY(putULong, uint32_t)
    ORVA_XML_PUT_FAMILY(putInt64, int64_t)
    ORVA_XML_PUT_FAMILY(putUInt64, uint64_t)
    ORVA_XML_PUT_FAMILY(putSizeT, size_t)
    // 15 significant digits for doubles, 6 for floats.
    ORVA_XML_PUT_FAMILY(putDouble, double)
    ORVA_XML_PUT_FAMILY(putFloat, float)
    ORVA_XML_PUT_FAMILY(putDegree2d, const degree_2<double> &)
    // Radians written in degrees.
    ORVA_XML_PUT_FAMILY(putAngle2d, const angle_2<double> &)
    ORVA_XML_PUT_FAMILY(putPoint2d, const point_2<double> &)
    // Latitude first, in degrees; the altitude in metres as held.
    ORVA_XML_PUT_FAMILY(putLatLon, const latlon &)
    ORVA_XML_PUT_FAMILY(putLatLonAlt, const latlonalt &)
    // Red, green and blue; the top byte is not written but takes part in the comparisons.
    ORVA_XML_PUT_FAMILY(putColor, xml::COLORREF)
    ORVA_XML_PUT_FAMILY(putColor3ub, const color_3<unsigned char> &)
    ORVA_XML_PUT_FAMILY(putColor4ub, const color_4<unsigned char> &)
    // Red, green and blue; alpha is not written but takes part in the comparisons.
    ORVA_XML_PUT_FAMILY(putColor4RGB, const color_4<unsigned char> &)
    ORVA_XML_PUT_FAMILY(putColor3f, const color_3<float> &)
    ORVA_XML_PUT_FAMILY(putColor4f, const color_4<float> &)
    ORVA_XML_PUT_FAMILY(putLineStyle, const shape_line_style &)
    ORVA_XML_PUT_FAMILY(putFillStyle, const shape_fill_style &)
    // 36 lower-case characters without braces.
    ORVA_XML_PUT_FAMILY(putGuid, const xml::GUID &)
    // A null text writes an empty value.
    ORVA_XML_PUT_FAMILY(putString, const wchar_t *)

    xml::node_ptr putPoint(const wchar_t *name, const xml::POINT &value) const;
    xml::node_ptr putSize(const wchar_t *name, const xml::SIZE &value) const;
    // Nothing, and null, for a null or empty text.
    xml::node_ptr putNonEmptyString(const wchar_t *name, const wchar_t *text) const;
    // The path as held, separators unchanged.
    xml::node_ptr putPathName(const wchar_t *name, const pathname &value) const;
    xml::node_ptr putUrl(const wchar_t *name, const pathname &value) const;
    // Nothing, and null, for an empty path.
    xml::node_ptr putNonEmptyPathName(const wchar_t *name, const pathname &value) const;
    // The time in the form, as local time of the bias (the process's zone without one); a form the
    // formatter does not know writes an empty value.
    xml::node_ptr putSysTime(const wchar_t *name, const systime &value, dtfmt form) const;
    xml::node_ptr putSysTime(const wchar_t *name, const systime &value, milliseconds bias, dtfmt form) const;

private:
    // Two nulls are equal, a null and any text are not; otherwise every code unit counts.
    static bool streq(const wchar_t *a, const wchar_t *b) noexcept;
    xml::node_ptr put(const wchar_t *name, const wchar_t *text) const;
};

#undef ORVA_XML_PUT_FAMILY
} // namespace ORVA
