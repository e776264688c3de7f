// Column titles, widths and alignments of list views and matrix controls, read from the
// "columns" attribute of the control's element in the module's resource XML (the dialog's own
// element, else the dialogs' defaults), scaled to the screen and shared out among stretching
// columns; and the colour cell that lists draw to let the user pick a colour per row.
//
// The attribute: column descriptions separated by ";", each "title[,width[*][,alignment]]" with the
// width in pixels at 96 dpi ("*" stretches the column) and the alignment left, center or right.
// The text comes from resource files that modules carry: widths are read in 64-bit arithmetic
// and a width that does not fit an int after scaling keeps the default.
#pragma once

#include <orva/geometry/values.h>
#include <orva/ui/controls.h>

#include <platform/ui/records.h>

#include <type_traits>
#include <vector>

namespace ORVA
{
class resource_mgr;

struct column_description
{
    CStringW title;
    int width = 0;
    int alignment = 0; // 0 left, 1 right, 2 center (the list view's column formats)
    bool stretch = false;
};

// The columns a matrix control shows, as the column set-up needs them: column 0 is the row
// header; alignments are 2 left, 3 center, 4 right, and the cells of a column follow it.
class IORVAMatrixColumnSink
{
public:
    virtual ~IORVAMatrixColumnSink() = default;
    virtual HWND column_window() const = 0;
    virtual int column_count() const = 0;
    virtual void set_column_header_text(int column, const wchar_t *text) = 0;
    virtual void set_column_width(int column, int width) = 0;
    virtual void set_column_alignment(int column, int alignment) = 0;
};

// Plugs a matrix control into the set-up: Matrix provides GetSafeHwnd(), GetColumnCount(),
// SetColumnHeaderText(int, const wchar_t *), SetColumnWidth(int, int) and
// SetColumnAlignment(int, int); a control that names them otherwise specialises this adapter.
template <class Matrix> class matrix_column_sink final : public IORVAMatrixColumnSink
{
public:
    explicit matrix_column_sink(Matrix &matrix) noexcept : m_matrix(matrix) {}
    HWND column_window() const override { return m_matrix.GetSafeHwnd(); }
    int column_count() const override { return m_matrix.GetColumnCount(); }
    void set_column_header_text(int column, const wchar_t *text) override
    {
        m_matrix.SetColumnHeaderText(column, text);
    }
    void set_column_width(int column, int width) override { m_matrix.SetColumnWidth(column, width); }
    void set_column_alignment(int column, int alignment) override { m_matrix.SetColumnAlignment(column, alignment); }

private:
    Matrix &m_matrix;
};

// The library's matrix control takes its columns through its own operations: the headers are
// row 0, the widths those of the columns, the alignment of row 0 is the column's.
class CORVAMatrixCtrl;
template <> class matrix_column_sink<CORVAMatrixCtrl> final : public IORVAMatrixColumnSink
{
public:
    explicit matrix_column_sink(CORVAMatrixCtrl &matrix) noexcept : m_matrix(matrix) {}
    HWND column_window() const override;
    int column_count() const override;
    void set_column_header_text(int column, const wchar_t *text) override;
    void set_column_width(int column, int width) override;
    void set_column_alignment(int column, int alignment) override;

private:
    CORVAMatrixCtrl &m_matrix;
};
// The sink of a control type: the matrix control's own for it and every class derived from it.
template <class Matrix>
using column_sink_for = std::conditional_t<std::is_base_of_v<CORVAMatrixCtrl, Matrix>,
                                           matrix_column_sink<CORVAMatrixCtrl>, matrix_column_sink<Matrix>>;

// The set-up of one control: the defaults for its client width, the attribute applied, the
// columns handed to the control.
class CInitColumnsHelper
{
public:
    CInitColumnsHelper(HWND control, bool reserve_scroll_bar, int minimum_width);
    virtual ~CInitColumnsHelper() = default;

    // False for a count below 1 or a first column below 0 (nothing applied).
    bool run(const resource_mgr *res, unsigned dialog_id, const wchar_t *text, int count, int first);
    const std::vector<column_description> &columns() const noexcept { return m_columns; }
    int dpi() const noexcept { return m_dpi; }

    // Reads the attribute text of the control from the resource document: the dialog's element,
    // else the defaults; false when there is none (a reading failure is logged).
    static bool read_columns_text(const resource_mgr &res, unsigned dialog_id, unsigned control_id, CStringW &text);
    // Parses the attribute over the columns (widths scaled to the dpi), then shares out the free
    // width among stretching columns.
    static void parse_columns_text(const wchar_t *text, std::vector<column_description> &columns, int dpi,
                                   int total);

protected:
    virtual void apply(int first) = 0;

    HWND m_control;
    int m_dpi = 96;
    int m_minimum_width;
    bool m_reserve_scroll_bar;
    std::vector<column_description> m_columns;
};

class CInitListColumnsHelper final : public CInitColumnsHelper
{
public:
    CInitListColumnsHelper(CListCtrl &list, bool reserve_scroll_bar, int minimum_width);

protected:
    void apply(int first) override;

private:
    CListCtrl &m_list;
};

class CInitMatrixColumnsHelper final : public CInitColumnsHelper
{
public:
    CInitMatrixColumnsHelper(IORVAMatrixColumnSink &matrix, bool reserve_scroll_bar, int minimum_width);

protected:
    void apply(int first) override;

private:
    IORVAMatrixColumnSink &m_matrix;
};

bool InitListColumns(const resource_mgr &res, unsigned dialog_id, CListCtrl &list, int count, bool reserve_scroll_bar,
                     int minimum_width, int first);
bool InitListColumns(CListCtrl &list, const wchar_t *text, int count, bool reserve_scroll_bar, int minimum_width,
                     int first);
bool InitMatrixColumns(const resource_mgr &res, unsigned dialog_id, IORVAMatrixColumnSink &matrix, int count,
                       bool reserve_scroll_bar, int minimum_width, int first);
bool InitMatrixColumns(IORVAMatrixColumnSink &matrix, const wchar_t *text, int count, bool reserve_scroll_bar,
                       int minimum_width, int first);
template <class Matrix>
    requires(!std::is_base_of_v<IORVAMatrixColumnSink, Matrix>)
bool InitMatrixColumns(const resource_mgr &res, unsigned dialog_id, Matrix &matrix, int count,
                       bool reserve_scroll_bar, int minimum_width, int first)
{
    column_sink_for<Matrix> sink(matrix);
    return InitMatrixColumns(res, dialog_id, static_cast<IORVAMatrixColumnSink &>(sink), count, reserve_scroll_bar,
                             minimum_width, first);
}
template <class Matrix>
    requires(!std::is_base_of_v<IORVAMatrixColumnSink, Matrix>)
bool InitMatrixColumns(Matrix &matrix, const wchar_t *text, int count, bool reserve_scroll_bar, int minimum_width,
                       int first)
{
    column_sink_for<Matrix> sink(matrix);
    return InitMatrixColumns(static_cast<IORVAMatrixColumnSink &>(sink), text, count, reserve_scroll_bar,
                             minimum_width, first);
}

// The colour cell of a sub-item during the list's custom drawing: a swatch of the colour and a
// small drop button, sunk while the row is the pressed item.
void DrawListCtrlColorPicker(const platform::ui::NMLVCUSTOMDRAW *draw, CListCtrl &list, const color_4<unsigned char> &colour,
                             int pressed_item);
// A click on a colour cell: outside the rightmost 13 pixels false at once; otherwise the palette
// opens below the cell, and true when the chosen colour differs (alpha 255 unless editable).
bool OnClickedListCtrlColorPicker(const platform::ui::NMITEMACTIVATE *click, CListCtrl &list,
                                  color_4<unsigned char> &colour, int *pressed_item, bool alpha_editable);
} // namespace ORVA
