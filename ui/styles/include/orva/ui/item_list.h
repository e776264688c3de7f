// An owner-drawn report list whose rows are the caller's items and whose columns are typed
// (text, line style, fill style, colour, font, check box, point marker). Each cell is drawn as a
// sample of its value; a click on a cell of a selected row edits it in place (an edit box, a
// style popup, or a check box toggled), for every selected row unless the column forbids it.
// All knowledge of the items lives in an accessor; an event sink hears of changes.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/scene/shape_styles.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/sys_conf.h>

namespace ORVA
{
class resource_mgr;
using platform::ui::CDC;

enum ORVAItemListColumnType : int32_t
{
    item_column_none = 0,
    item_column_text = 1,
    item_column_line_style = 2,
    item_column_fill_style = 3,
    item_column_color = 4,
    item_column_font = 5,
    item_column_check = 6,
    item_column_marker = 7,
};

// A closed range; minimum above maximum is empty.
template <class T> struct CValueRange
{
    T minimum;
    T maximum;
    bool empty() const noexcept { return minimum > maximum; }
};

class CORVAItemListAccessor
{
public:
    // The caller's opaque handle of an item.
    struct ItemPtr;

    virtual ~CORVAItemListAccessor() = default;
    virtual int GetColumnCount() const = 0;
    virtual int GetItemCount() const = 0;
    virtual ItemPtr *GetItemPtr(int index) const = 0;
    virtual void SetupEditCtrl(CORVAEditCtrl &edit, int column) const { (void)edit, (void)column; }
    virtual ORVAItemListColumnType GetColumnType(int column) { (void)column; return item_column_none; }
    virtual bool IsEditable(int column) const { (void)column; return false; }
    virtual bool IsMultipleEditable(int column) const { (void)column; return false; }
    // Bits 2: the line popup's no-line entry; 1: alpha editable; 8: the colour popup's
    // no-selection button; 4: its transparency slider.
    virtual uint32_t GetStylePickerMode(int column) const { (void)column; return 14; }
    virtual uint32_t GetAcceptableMarkers(int column) const { (void)column; return 0xFFFFFFFF; }
    virtual CValueRange<int> GetSpinRange(int column) { (void)column; return {0, -1}; }
    virtual const wchar_t *GetText(ItemPtr *item, int column) const { (void)item, (void)column; return nullptr; }
    virtual bool SetText(ItemPtr *item, int column, const wchar_t *text) const
    {
        (void)item, (void)column, (void)text;
        return false;
    }
    virtual const shape_line_style &GetLineStyle(ItemPtr *item, int column) const
    {
        (void)item, (void)column;
        return m_emptyLineStyle;
    }
    virtual bool SetLineStyle(ItemPtr *item, int column, const shape_line_style &style) const
    {
        (void)item, (void)column, (void)style;
        return false;
    }
    virtual const shape_fill_style &GetFillStyle(ItemPtr *item, int column) const
    {
        (void)item, (void)column;
        return m_emptyFillStyle;
    }
    virtual bool SetFillStyle(ItemPtr *item, int column, const shape_fill_style &style) const
    {
        (void)item, (void)column, (void)style;
        return false;
    }
    virtual font_type GetFont(ItemPtr *item, int column) { (void)item, (void)column; return 10; }
    virtual bool SetFont(ItemPtr *item, int column, font_type font) const
    {
        (void)item, (void)column, (void)font;
        return false;
    }
    virtual bool GetCheck(ItemPtr *item, int column) const { (void)item, (void)column; return false; }
    virtual bool SetCheck(ItemPtr *item, int column, bool check) const
    {
        (void)item, (void)column, (void)check;
        return false;
    }
    virtual point_marker_type GetMarkerType(ItemPtr *item, int column)
    {
        (void)item, (void)column;
        return static_cast<point_marker_type>(11);
    }
    virtual bool SetMarkerType(ItemPtr *item, int column, point_marker_type type) const
    {
        (void)item, (void)column, (void)type;
        return false;
    }

    static const shape_line_style m_emptyLineStyle;
    static const shape_fill_style m_emptyFillStyle;
};

class IORVAItemListCtrlEvent
{
public:
    virtual ~IORVAItemListCtrlEvent() = default;
    virtual void OnItemsChanged(unsigned control_id, bool modified) = 0;
    // Once, 200 ms after the last change of the selection.
    virtual void OnSelectionChanged(unsigned control_id) = 0;
};

class CORVAItemListCtrl;

// The in-place edit: ends itself when it loses the focus, telling its list the text (none when
// cancelled with Escape).
class CORVAItemListEditCtrl : public CORVAEditCtrl
{
public:
    static constexpr unsigned kEditId = 1000;
    static constexpr unsigned kSpinId = 1001;

    CORVAItemListEditCtrl(int row, int column) : CORVAEditCtrl(0), m_row(row), m_column(column) {}
    int row() const noexcept { return m_row; }
    int column() const noexcept { return m_column; }
    bool canceled() const noexcept { return m_canceled; }
    CSpinButtonCtrl &spin() noexcept { return m_spin; }
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    // Enter, Escape and Delete, and every key with Ctrl held, go straight to the edit, so the
    // dialog's buttons and the frame's accelerators do not take them.
    bool PreTranslateMessage(MSG *message) override;
    void PostNcDestroy() override;

    // Tells the list the text (none when cancelled) and destroys the edit; once.
    void end_edit();

private:
    int m_row;
    int m_column;
    bool m_canceled = false;
    bool m_ended = false;
    CSpinButtonCtrl m_spin;
};

// The list's header: a click on it first closes the list's in-place edit. The core's list view
// has no header window of its own (the list draws its header row, and a press there closes the
// edit the same way); a backend's native header is subclassed when the list view has one.
class CItemListHeaderCtrl : public CWnd
{
public:
    // Remembers the list and subclasses its header once; false when the list view has none.
    bool SubclassHeader(CORVAItemListCtrl *list);
    CORVAItemListCtrl *list() const noexcept { return m_list; }
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    CORVAItemListCtrl *m_list = nullptr;
};

class CORVAItemListCtrl : public CListCtrl
{
public:
    using ItemPtr = CORVAItemListAccessor::ItemPtr;
    static constexpr UINT_PTR kSelectionTimer = 1;

    CORVAItemListCtrl(CORVAItemListAccessor *accessor, IORVAItemListCtrlEvent *sink);
    ~CORVAItemListCtrl() override;

    void PreSubclassWindow() override;
    bool InitItems(resource_mgr &res, unsigned dialog_id);
    bool InitItems(const wchar_t *columns_text);
    void InsertItems();
    int CountSelectedItems() const;
    void ClearSelectedItems(int keep);
    int dpi() const noexcept { return m_dpi; }
    int check_box_size() const noexcept { return m_check_size; }
    CORVAItemListEditCtrl *open_edit() const noexcept { return m_edit; }
    CItemListHeaderCtrl &header() noexcept { return m_header; }

    // The row's drawing (what the owner-draw pass does for each row).
    virtual void DrawItem(platform::ui::DRAWITEMSTRUCT *item);
    // The sample rectangle of a style cell: inset (dpi x 5 + 48) / 96 on each side, centred with
    // half height (dpi x 6 + 48) / 96.
    CRect style_cell_rect(const CRect &cell) const;

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    // Ends the in-place edit, applying its text.
    void close_edit();
    void edit_ended(int row, int column, const wchar_t *text);

protected:
    CORVAItemListAccessor *accessor() const noexcept { return m_accessor; }

private:
    friend class CORVAItemListEditCtrl;
    bool setup(resource_mgr *res, unsigned dialog_id, const wchar_t *text);
    void paint();
    void paint_header(CDC &dc, const CRect &client);
    void OnLButtonDown(unsigned flags, CPoint point);
    bool cell_at(CPoint point, int &row, int &column, CRect &cell) const;
    ItemPtr *item_of(int row) const;
    void BeginEditLabel(int row, int column, const CRect &cell, CPoint click);
    void ApplyEditText(int row, int column, const wchar_t *text);
    template <class Setter> void ApplyEdit(Setter setter);
    void OnClickLineStyle(int row, int column, const CRect &cell);
    void OnClickFillStyle(int row, int column, const CRect &cell);
    void OnClickColor(int row, int column, const CRect &cell);
    void OnClickFont(int row, int column, const CRect &cell);
    void OnClickMarker(int row, int column, const CRect &cell);
    void OnClickCheckBox(int row, int column);
    int column_width(int column) const;
    int column_format(int column) const;
    void draw_cell(CDC &dc, ItemPtr *item, int row, int column, const CRect &cell, bool selected);

    CORVAItemListAccessor *m_accessor;
    IORVAItemListCtrlEvent *m_sink;
    CORVAItemListEditCtrl *m_edit = nullptr;
    CItemListHeaderCtrl m_header;
    platform::ui::CFont m_bold_font;
    int m_dpi = 96;
    int m_check_size = 12;
};
} // namespace ORVA
