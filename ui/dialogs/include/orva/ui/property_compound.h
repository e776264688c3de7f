// Property values that hold a table, a list or a compound object: a float grid with a
// run-length element form, a list of typed strings, 2-D float points (also a piecewise-linear
// curve), saved view parameters and a legend. None is edited in place; the "..." button hands
// the value to the item.
#pragma once

#include <orva/geodata/legend_value.h>
#include <orva/geodata/view_parameters.h>
#include <orva/ui/property_geometry.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace ORVA
{
// Row-major storage with its counts.
template <class T> struct property_array_2
{
    std::vector<T> elements;
    uint32_t rows = 0;
    uint32_t cols = 0;

    // New elements get fill; existing ones keep their flat positions. Nothing when unchanged.
    void resize(uint32_t new_rows, uint32_t new_cols, const T &fill)
    {
        if (new_rows == rows && new_cols == cols)
            return;
        rows = new_rows;
        cols = new_cols;
        elements.resize(static_cast<size_t>(rows) * cols, fill);
    }
    T &operator()(uint32_t r, uint32_t c) { return elements[static_cast<size_t>(r) * cols + c]; }
    const T &operator()(uint32_t r, uint32_t c) const { return elements[static_cast<size_t>(r) * cols + c]; }
    bool operator==(const property_array_2 &) const = default;
};

// Saved as an element with "nrows" and "ncols" and one "row" child per row, whose text is runs
// ("n v": n times v) and literal blocks ("-n v1 .. vn"); trailing zeros are left out.
class CORVAPropertyFloatArray2 : public CORVAPropertyValueT<property_array_2<float>>
{
public:
    CORVAPropertyFloatArray2() = default;
    explicit CORVAPropertyFloatArray2(const property_array_2<float> &value) : CORVAPropertyValueT(value) {}
    void Canonicalize() override;
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;

    // The text of one row of values.
    static CStringW row_text(const float *values, uint32_t count);
};

// (text, type) pairs saved as children named by the item tag, whose string must outlive every
// copy (a literal).
class CORVAPropertyTypedStringList : public CORVAPropertyValueT<std::vector<std::pair<CStringW, CStringW>>>
{
public:
    using list_type = std::vector<std::pair<CStringW, CStringW>>;
    explicit CORVAPropertyTypedStringList(const list_type &value = list_type(), const wchar_t *item_tag = L"value")
        : CORVAPropertyValueT(value), m_item_tag(item_tag)
    {
    }
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;
    const wchar_t *item_tag() const noexcept { return m_item_tag; }

private:
    const wchar_t *m_item_tag;
};

// "count x y x y ..." with 6 significant digits; a count of -1 reads every point of the text.
class CORVAPropertyPoints2f : public CORVAPropertyValueT<std::vector<point_2<float>>>
{
public:
    CORVAPropertyPoints2f() = default;
    explicit CORVAPropertyPoints2f(const std::vector<point_2<float>> &value) : CORVAPropertyValueT(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void Canonicalize() override;
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;
    bool SaveCSV(csv_file_writer &writer, const wchar_t *caption, uint32_t style, int64_t data,
                 bool end_record) const override;
};

// Points sorted by x, read as a curve.
class CORVAPropertyQuantities : public CORVAPropertyPoints2f
{
public:
    using CORVAPropertyPoints2f::CORVAPropertyPoints2f;
    // Linear between neighbours, the last y at and beyond the last x; false below the first x or
    // without points.
    bool Get(float x, float &y) const;
};

class CORVAPropertyViewParameters : public CORVAPropertyValueT<CORVAViewParameters>
{
public:
    CORVAPropertyViewParameters() = default;
    explicit CORVAPropertyViewParameters(const CORVAViewParameters &value) : CORVAPropertyValueT(value) {}
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;
};

class CORVAMultiLegendPrintContext;
class CLegendPatternImpl;

// A legend: saved as the kernel's legend element, shown in the grid as one fixed text, and drawn
// and printed item by item for the legend pane and printed legends.
class CORVAPropertyLegendValue : public CORVAPropertyValueT<CLegendValue>
{
public:
    CORVAPropertyLegendValue() = default;
    explicit CORVAPropertyLegendValue(const CLegendValue &value) : CORVAPropertyValueT(value) {}
    CORVAPropertyLegendValue(const CORVAPropertyLegendValue &) = default;
    CORVAPropertyLegendValue &operator=(const CORVAPropertyLegendValue &) = default;
    ~CORVAPropertyLegendValue() override = default;

    // The value has no raw text: the buffer comes back unchanged.
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    // The library's "legendSetting" text, whatever the legend holds.
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
              int64_t data) const override;
    bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes, const wchar_t *name,
              uint32_t style, int64_t data) override;

    using CORVAPropertyValueT::DrawItem;
    // One legend row on screen: the sample from 2 to 42 pixels, the item's text from 44 pixels.
    virtual void DrawItem(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern, size_t index) const;
    // The sample of the item by the pattern's style: a line, a fill, or a colour swatch (a
    // gradient from the previous item's colour in an interpolating pattern).
    virtual void DrawItemStyle(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern, size_t index) const;
    // The printed row's size: the text's extent widened by the swatch column.
    virtual platform::ui::CSize GetExtent(CORVAMultiLegendPrintContext &context, const CLegendPatternImpl &pattern,
                            size_t index) const;
    // The rows of the pattern in the rectangle, the highest item on top.
    virtual void Print(CORVAMultiLegendPrintContext &context, const CRect &rect,
                       const CLegendPatternImpl &pattern) const;
    virtual void PrintItem(CORVAMultiLegendPrintContext &context, const CRect &rect,
                           const CLegendPatternImpl &pattern, size_t index) const;
    virtual void PrintItemStyle(CORVAMultiLegendPrintContext &context, const CRect &rect,
                                const CLegendPatternImpl &pattern, size_t index) const;

private:
    // The sample at a resolution: scale multiplies line and frame widths, inset is the line
    // sample's distance from the edges.
    void draw_style(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern, size_t index, int scale_dpi,
                    bool printing) const;
};
} // namespace ORVA
