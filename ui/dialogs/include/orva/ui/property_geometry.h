// Property values holding one geometric quantity: positions, angles, boxes, sizes, positions
// along a line and whole lines. None is edited in place; the "..." button (where the entry asks
// for one) hands the value to the item. Texts that do not parse set the positions, boxes, points
// and sizes to zeros; the angles and line positions keep their value.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/scene/gls_latlon_alt.h>
#include <orva/ui/property_item.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace ORVA
{
// A value holding one T. The button tells the item and repaints the cell.
template <class T> class CORVAPropertyValueT : public CORVAPropertyValue
{
public:
    CORVAPropertyValueT() : m_value() {}
    CORVAPropertyValueT(const T &value) : m_value(value) {}
    CORVAPropertyValueT(const CORVAPropertyValueT &) = default;
    CORVAPropertyValueT(CORVAPropertyValueT &&) noexcept = default;
    CORVAPropertyValueT &operator=(const CORVAPropertyValueT &) = default;
    CORVAPropertyValueT &operator=(CORVAPropertyValueT &&) noexcept = default;
    ~CORVAPropertyValueT() override = default;

    using CORVAPropertyValue::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override { ButtonClicked(grid, true); }

    T &operator*() noexcept { return m_value; }
    const T &operator*() const noexcept { return m_value; }
    T *operator->() noexcept { return &m_value; }
    const T *operator->() const noexcept { return &m_value; }

protected:
    T m_value;
};

// Style records start as the shapes' defaults: a solid line 1 pixel wide, a fill of hatch 40.
template <> inline CORVAPropertyValueT<shape_line_style>::CORVAPropertyValueT() : m_value{0, 1, {0, 0, 0, 255}} {}
template <> inline CORVAPropertyValueT<shape_fill_style>::CORVAPropertyValueT() : m_value{0, 40, {0, 0, 0, 255}} {}
template <>
inline CORVAPropertyValueT<color_4<unsigned char>>::CORVAPropertyValueT() : m_value{0, 0, 0, 255}
{
}

// Latitude and longitude in radians: "lat lon".
class CORVAPropertyLatLon : public CORVAPropertyValueT<latlon>
{
public:
    explicit CORVAPropertyLatLon(const latlon &value = latlon(0, 0)) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

class CORVAPropertyLatLonAlt : public CORVAPropertyValueT<latlonalt>
{
public:
    explicit CORVAPropertyLatLonAlt(const latlonalt &value = latlonalt(0, 0, 0)) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

// "south west north east"; a grid row shows one bound (style & 7: 1 south, 2 west, 3 north,
// 4 east) in degrees, minutes and seconds behind its hemisphere's prefix.
class CORVAPropertyLatLonRange : public CORVAPropertyValueT<latlon_range>
{
public:
    explicit CORVAPropertyLatLonRange(const latlon_range &value = latlon_range(0, 0, 0, 0))
        : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;

private:
    static void FormatAngle(uint32_t text_id, double angle, CStringW &out);
    static void FormatLat(double angle, CStringW &out);
    static void FormatLon(double angle, CStringW &out);
};

// Radians, shown as degrees, minutes and whole seconds.
class CORVAPropertyLatLonAngle : public CORVAPropertyValueT<angle_2<double>>
{
public:
    explicit CORVAPropertyLatLonAngle(const angle_2<double> &value = angle_2<double>{0}) : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

// Degrees, shown as degrees, minutes, seconds and milliseconds; the largest double is no value.
class CORVAPropertyLatLonDegree : public CORVAPropertyValueT<degree_2<double>>
{
public:
    explicit CORVAPropertyLatLonDegree(const degree_2<double> &value = degree_2<double>{0})
        : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

// Radians as a number; the largest double is no value.
class CORVAPropertyAngle : public CORVAPropertyValueT<angle_2<double>>
{
public:
    explicit CORVAPropertyAngle(const angle_2<double> &value = angle_2<double>{0}) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

class CORVAPropertyDegree : public CORVAPropertyValueT<degree_2<double>>
{
public:
    explicit CORVAPropertyDegree(const degree_2<double> &value = degree_2<double>{0}) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

class CORVAPropertyPoint2d : public CORVAPropertyValueT<point_2<double>>
{
public:
    explicit CORVAPropertyPoint2d(const point_2<double> &value = point_2<double>{0, 0}) : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

class CORVAPropertySize2i : public CORVAPropertyValueT<size2i>
{
public:
    explicit CORVAPropertySize2i(const size2i &value = size2i{0, 0}) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
};

// Counts of rows and columns of a table.
struct CRowColDimension
{
    uint32_t rows = 0;
    uint32_t cols = 0;
    bool operator==(const CRowColDimension &) const = default;
};

// "rows cols", both above 0.
class CORVAPropertyRowColDimension : public CORVAPropertyValueT<CRowColDimension>
{
public:
    explicit CORVAPropertyRowColDimension(const CRowColDimension &value = CRowColDimension{})
        : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
};

// "index fraction", read strictly: both numbers and nothing else.
class CORVAPropertyLatLonPosition : public CORVAPropertyValueT<latlon_position>
{
public:
    explicit CORVAPropertyLatLonPosition(const latlon_position &value = latlon_position())
        : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
};

// Lines are saved as an element named after the property with one "coord" child per vertex; at
// least style & 3 vertices must load. The cell shows "propShapeData" when there are vertices.
class CORVAPropertyLatLonLine : public CORVAPropertyValueT<latlon_line_t>
{
public:
    CORVAPropertyLatLonLine() = default;
    explicit CORVAPropertyLatLonLine(const latlon_line_t &value) : CORVAPropertyValueT(value) {}
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    void Canonicalize() override;
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;
};

class CORVAPropertyLatLonAltLine : public CORVAPropertyValueT<latlonalt_line_t>
{
public:
    CORVAPropertyLatLonAltLine() = default;
    explicit CORVAPropertyLatLonAltLine(const latlonalt_line_t &value) : CORVAPropertyValueT(value) {}
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    void Canonicalize() override;
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;
};

class CORVAPropertyGlsLatLonAltLine : public CORVAPropertyValueT<std::vector<gls_latlon_alt>>
{
public:
    CORVAPropertyGlsLatLonAltLine() = default;
    explicit CORVAPropertyGlsLatLonAltLine(const std::vector<gls_latlon_alt> &value) : CORVAPropertyValueT(value) {}
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    void Canonicalize() override;
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;
};

namespace detail
{
// The text of an element: its text and CDATA children joined (leading elements ended by none).
CStringW property_element_text(const xml::node_ptr &node);
// Appends an element named name holding the text to parent.
void property_append_text_element(const xml::document_ptr &doc, const xml::node_ptr &parent, const wchar_t *name,
                                  const wchar_t *text);
} // namespace detail
} // namespace ORVA
