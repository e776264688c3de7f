// The text of a DOM node or attribute and its typed readings: the one set of accepted text forms
// of every value type the system keeps in XML files.
//
// The text of a node is the value of its first child: an element whose first child is an element,
// or that is empty, has no text; one whose first child is a comment has the comment's text. The
// text of an attribute is its value. No text (an absent node, child, map or attribute) is no
// error: every getter but getSysTime then returns false.
//
// Each getter returns true and writes its target when the text has the accepted form, and
// returns false leaving the target unchanged otherwise. White space is space and characters 9 to
// 13 only. Integers and reals take the whole trimmed text (the kernel's number reader); the forms
// of several values are scanned with the kernel's scanner, a blank of the format matching any
// amount of white space, and text after the last value is ignored. Angles are held in radians
// and read in degrees.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/xml_document.h>

#include <orva/geodata/shape_style.h>
#include <orva/geometry/coordinate_system.h>
#include <orva/geometry/values.h>

#include <platform/gdi_records.h>
#include <platform/guid.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ORVA::xml
{
using platform::COLORREF;
using platform::GUID;
using platform::POINT;
using platform::SIZE;

class textNodeValue
{
public:
    textNodeValue() = default;
    explicit textNodeValue(const node_ptr &node) { init(node); }
    textNodeValue(const named_node_map_ptr &attributes, const wchar_t *name) { init(attributes, name); }
    textNodeValue(const textNodeValue &) = delete;
    textNodeValue &operator=(const textNodeValue &) = delete;

    // Clears, then takes the text of the node's first child; true when there is text.
    bool init(const node_ptr &node);
    // Clears, then takes the value of the named attribute; true when there is one.
    bool init(const named_node_map_ptr &attributes, const wchar_t *name);
    // Takes the text read elsewhere (an attribute of a file read as a stream); true when there is
    // text.
    bool init(std::optional<std::wstring> text) noexcept
    {
        m_value = std::move(text);
        return m_value.has_value();
    }
    void clear() noexcept { m_value.reset(); }

    // The text, or null.
    operator const wchar_t *() const noexcept { return m_value ? m_value->c_str() : nullptr; }

    // Ordinal comparison in UTF-16 code-unit order, null taken as empty: -1, 0 or 1.
    int compare(const wchar_t *text) const noexcept;
    // Case-insensitive comparison (characters folded to lower case), null taken as empty.
    int icompare(const wchar_t *text) const noexcept;
    bool operator==(const wchar_t *text) const noexcept { return compare(text) == 0; }
    bool operator!=(const wchar_t *text) const noexcept { return compare(text) != 0; }

    // The first character of the text that is not white space, with the count of characters up
    // to the last one that is not; null and 0 without text.
    const wchar_t *trim(size_t &length) const noexcept;
    // The trimmed text; empty without text.
    CStringW trimmedString() const;
    // getBool's reading, or the fallback.
    bool toBool(bool fallback) const noexcept;

    // Integers: the whole text in the radix, white space around; unsigned targets refuse '-'.
    bool getChar(char &value, int radix = 10) const noexcept;
    bool getSChar(signed char &value, int radix = 10) const noexcept;
    bool getUChar(unsigned char &value, int radix = 10) const noexcept;
    bool getShort(short &value, int radix = 10) const noexcept;
    bool getUShort(unsigned short &value, int radix = 10) const noexcept;
    bool getInt(int32_t &value, int radix = 10) const noexcept;
    bool getLong(int32_t &value, int radix = 10) const noexcept;
    bool getUInt(uint32_t &value, int radix = 10) const noexcept;
    bool getULong(uint32_t &value, int radix = 10) const noexcept;
    bool getInt64(int64_t &value, int radix = 10) const noexcept;
    bool getUInt64(uint64_t &value, int radix = 10) const noexcept;
    bool getSizeT(size_t &value, int radix = 10) const noexcept;
    // A float must be finite.
    bool getFloat(float &value) const noexcept;
    bool getDouble(double &value) const noexcept;
    // Trimmed "1", "0", "true" or "false" in any ASCII case.
    bool getBool(bool &value) const noexcept;

    // The trimmed text; a path has every '/' turned into '\'. True whenever there is text.
    bool getPathName(pathname &value) const;
    bool getUrl(pathname &value) const;

    // "r , g , b": the low 8 bits of each value; as one word red is in the low byte.
    bool getColor(COLORREF &value) const noexcept;
    bool getColor3ub(color_3<unsigned char> &value) const noexcept;
    // "r , g , b , a".
    bool getColor4ub(color_4<unsigned char> &value) const noexcept;
    // "r , g , b" into a colour whose alpha is kept.
    bool getColor4RGB(color_4<unsigned char> &value) const noexcept;
    bool getColor3f(color_3<float> &value) const noexcept;
    bool getColor4f(color_4<float> &value) const noexcept;
    // Kind, width (or pattern) and the four colour bytes: a line kind is clamped to 0..5 and its
    // width capped at 10, a fill kind clamped to 0..2 and its pattern to 0..41.
    bool getLineStyle(shape_line_style &value) const noexcept;
    bool getFillStyle(shape_fill_style &value) const noexcept;
    // Latitude first, in degrees.
    bool getLatLon(latlon &value) const noexcept;
    bool getLatLonAlt(latlonalt &value) const noexcept;
    bool getAngle2d(angle_2<double> &value) const noexcept;
    bool getDegree2d(degree_2<double> &value) const noexcept;
    // Type 0 to 5 and zone; the plane types need zone 1 to 19, the UTM types 1 to 60.
    bool getCoordinateSystem(CoordinateSystem &value) const noexcept;
    bool getPoint(POINT &value) const noexcept;
    bool getSize(SIZE &value) const noexcept;
    bool getPoint2d(point_2<double> &value) const noexcept;
    // Exactly the 36-character form, untrimmed, digits of either case.
    bool getGuid(GUID &value) const noexcept;
    // The first non-empty item of a ';'-separated list that is an installed font family.
    bool getFontFace(CStringW &value) const;
    // A date or time of any form the time parser knows, as local time of the bias (the process's
    // zone without one); accepted when the field flags of the form found (0 for none, and for no
    // text) masked with mask equal required, so with required 0 a missing text gives time 0.
    bool getSysTime(systime &value, int mask, int required) const noexcept;
    bool getSysTime(systime &value, milliseconds bias, int mask, int required) const noexcept;

private:
    std::optional<std::wstring> m_value;
};
} // namespace ORVA::xml
