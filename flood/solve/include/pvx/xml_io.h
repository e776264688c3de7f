// The XML form of a flood project's values: the io object that reads or writes one condition's
// element, the attribute members (a constant attribute name with its value, optional kinds with a
// set flag), the coordinate lists written as "coord" child elements, and the pair table.
//
// Every class lists its attributes once, in its IoAttributes, and the io object's mode decides
// whether each call reads or writes. Writing sets the attributes in call order, so the call order
// is the file order. Reading never raises for a malformed number: the value is kept, set to 0 or
// left unset as each kind says. DOM failures raise ORVA::xml::dom_error and are not caught here.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>

#include <cstdint>
#include <optional>
#include <vector>

// An attribute member: the XML attribute name and the value.
template <class T> struct CPvxAttr
{
    const wchar_t *name;
    T value;
};

// An optional attribute member: unset values write the empty text (the 64-bit integer writes
// nothing) and blank texts read back as unset.
template <class T> struct CPvxOptAttr
{
    const wchar_t *name;
    T value;
    bool set;
};

// A point of the four-value coordinate lists: latitude and longitude in radians and two further
// values whose meaning belongs to the list's user.
struct CPvxLatLonPair
{
    double latitude;
    double longitude;
    double z;
    double w;

    bool operator==(const CPvxLatLonPair &) const = default;
};
using CPvxLatLonPairLine = std::vector<CPvxLatLonPair>;

// A coordinate list member: the name of its child element and its points.
template <class Line> struct CPvxCoordList
{
    const wchar_t *name;
    Line points;
};

// An ordered table of (x, y) pairs of floats: stage-discharge, volume and time-series tables.
class CPvxPairTable : public std::vector<ORVA::point_2<float>>
{
public:
    using std::vector<ORVA::point_2<float>>::vector;

    // Prepares the table for lookups: sorted by x then y, then (last x + 1, last y) appended and,
    // when the first x is above 0, (0, 0) and (first x - 1, 0); (0, 0) alone for an empty table;
    // (-1, 0) always last. The appended rows stay unsorted.
    void PadEnds();

    // The engine's two arrays of the table: x and y in row order, a row whose x repeats the last
    // x taken dropped (never the first); one (0, 0) for an empty table; with pad, fewer than two
    // values get (last x + 1, last y). The number of x values.
    static int32_t Split(const CPvxPairTable &table, std::vector<float> &x, std::vector<float> &y, bool pad);
    // The pairs with an even, non-zero count: themselves when they have one, else a copy in
    // scratch with (0, 0) for no pairs and (last x + 1, last y) appended to an odd count.
    static const CPvxPairTable &PadToEven(const CPvxPairTable &pairs, CPvxPairTable &scratch);
};

class CPvxXmlIo
{
public:
    CPvxXmlIo(ORVA::xml::document_ptr document, ORVA::xml::element_ptr element, bool save);

    const ORVA::xml::document_ptr &Document() const noexcept { return m_document; }
    const ORVA::xml::element_ptr &Element() const noexcept { return m_element; }
    bool IsSaving() const noexcept { return m_save; }
    // The attribute map of the element, fetched once per IoAttributes by the caller.
    ORVA::xml::named_node_map_ptr Attributes() const;
    // An io for another element of the same document, in the same mode.
    CPvxXmlIo For(const ORVA::xml::element_ptr &element) const { return CPvxXmlIo(m_document, element, m_save); }

    using map_t = ORVA::xml::named_node_map_ptr;
    void IoString(const map_t &map, CPvxAttr<ORVA::CStringW> &attr) const;
    void IoBool(const map_t &map, CPvxAttr<bool> &attr) const;
    void IoInt(const map_t &map, CPvxAttr<int32_t> &attr) const;
    void IoUInt(const map_t &map, CPvxAttr<uint32_t> &attr) const;
    void IoInt64(const map_t &map, CPvxAttr<int64_t> &attr) const;
    void IoFloat(const map_t &map, CPvxAttr<float> &attr) const;
    void IoDouble(const map_t &map, CPvxAttr<double> &attr) const;
    void IoDoublePair(const map_t &map, CPvxAttr<ORVA::point_2<double>> &attr) const;
    void IoUIntPair(const map_t &map, CPvxAttr<ORVA::point_2<uint32_t>> &attr) const;
    void IoIntPair(const map_t &map, CPvxAttr<ORVA::point_2<int32_t>> &attr) const;
    void IoOptionalInt64(const map_t &map, CPvxOptAttr<int64_t> &attr) const;
    void IoOptionalUInt(const map_t &map, CPvxOptAttr<uint32_t> &attr) const;
    void IoOptionalInt(const map_t &map, CPvxOptAttr<int32_t> &attr) const;
    void IoOptionalFloat(const map_t &map, CPvxOptAttr<float> &attr) const;
    void IoOptionalDouble(const map_t &map, CPvxOptAttr<double> &attr) const;
    void IoOptionalBool(const map_t &map, CPvxOptAttr<bool> &attr) const;
    // count doubles separated by single blanks; a text that does not hold exactly count numbers
    // reads as count times the fallback, a missing attribute leaves the values.
    void IoDoubles(const map_t &map, const wchar_t *name, double *values, size_t count, double fallback) const;
    void IoLinePosition(const map_t &map, CPvxAttr<ORVA::latlon_position> &attr) const;
    void IoTable(const map_t &map, CPvxAttr<CPvxPairTable> &attr) const;

    // Coordinate lists: one child element named by the list, one "coord" text element per point.
    void WriteLatLonList(const CPvxCoordList<ORVA::latlon_line_t> &list) const;
    void WriteLatLonAltList(const CPvxCoordList<ORVA::latlonalt_line_t> &list) const;
    void WriteLatLonPairList(const CPvxCoordList<CPvxLatLonPairLine> &list) const;
    // Reading needs at least two "coord" nodes, each with exactly the point's count of numbers
    // (the altitude list also takes two, with altitude 0); anything else empties the list.
    void ReadLatLonList(CPvxCoordList<ORVA::latlon_line_t> &list) const;
    void ReadLatLonAltList(CPvxCoordList<ORVA::latlonalt_line_t> &list) const;
    void ReadLatLonPairList(CPvxCoordList<CPvxLatLonPairLine> &list) const;
    // The write or the read by the mode.
    void IoLatLonList(CPvxCoordList<ORVA::latlon_line_t> &list) const;
    void IoLatLonAltList(CPvxCoordList<ORVA::latlonalt_line_t> &list) const;
    void IoLatLonPairList(CPvxCoordList<CPvxLatLonPairLine> &list) const;

    // The attribute's text; none when the element has no such attribute (an attribute present
    // with empty text is the empty text).
    static std::optional<ORVA::CStringW> GetXmlAttribute(const wchar_t *name, const map_t &map);

    // The text forms: a double with 15 significant digits; a float with 6 when they read back to
    // the same float, else with the first of 7, 8 or 9 that does, so a written project reads back
    // to the values it was written from.
    static ORVA::CStringW DoubleText(double value);
    static ORVA::CStringW FloatText(float value);

private:
    void SetAttribute(const map_t &map, const wchar_t *name, const wchar_t *text) const;

    ORVA::xml::document_ptr m_document;
    ORVA::xml::element_ptr m_element;
    bool m_save;
};
