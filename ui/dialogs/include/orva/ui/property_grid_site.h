// The property grid as its values see it, and the in-place editors that the values open over
// their cells. A value reaches the grid only through the site's operations, so that values are
// built and tested without the grid control; the grid implements the site.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/controls.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/property_item.h>

#include <string>
#include <utility>
#include <vector>

namespace ORVA
{
class CORVAPropertyComboValue;

class IORVAPropertyGridSite
{
public:
    // Hook dispatch, the shown item's hook first, then the grid's own. The grid swallows what
    // these throw; validate answers false for a refusal, an exception or no shown item.
    virtual void before_edit(CORVAPropertyExchange &px) = 0;
    virtual bool validate(CORVAPropertyExchange &px) = 0;
    virtual void before_apply(CORVAPropertyExchange &px) = 0;
    virtual void after_edit(CORVAPropertyExchange &px) = 0;
    // The shown item's OnPropClicked, nothing else.
    virtual void button_clicked(CORVAPropertyExchange &px) = 0;

    // The active row: its entry's style (with the disabled bit where the grid decides so), data
    // word and the editor window the value keeps there (null when none).
    virtual uint32_t get_item_style() const = 0;
    virtual int64_t get_item_data() const = 0;
    // The active row's caption, which messages about its value name.
    virtual CStringW get_item_caption() const { return CStringW(); }
    virtual CWnd *get_item_param() const = 0;
    virtual void set_item_param(CWnd *editor) = 0;
    // In the grid's client coordinates: the active value's text area, that area reduced to the
    // font height and centred, and the "..." button part of its cell. Empty when nothing is active.
    virtual CRect get_item_rect() const = 0;
    virtual CRect get_item_edit_rect() const = 0;
    virtual CRect get_item_button_rect() const = 0;
    // Commits (or cancels) the active value and leaves no row active.
    virtual void deactivate_item(bool cancel) = 0;

    virtual platform::HFONT font() const = 0;
    virtual int text_height() const = 0;
    virtual int dpi() const = 0;
    virtual int button_width() const = 0;
    virtual CORVAPropertyItemImpl *shown_item() const = 0;
    // The grid's window: the editors' parent, whose client area the text areas are given in.
    virtual CWnd *window() const = 0;
    // The window that owns what a value shows modally (the grid's top-level window).
    virtual CWnd *modal_parent() const = 0;

    // The editors, created over the rectangle as children of the grid's window, with its font and
    // the focus; null when creation failed. A value that takes an editor out of the record hands
    // it to release_editor, which destroys and frees it once none of its handlers runs.
    virtual CORVAPropertyEditCtrl *create_edit(CORVAPropertyValue &value, const CRect &rect) = 0;
    virtual CORVAPropertyComboBox *create_selector(CORVAPropertyComboValue &value, const CRect &rect) = 0;
    virtual CORVAPropertyDateTimeCtrl *create_date_time(CORVAPropertyDateTime &value, const CRect &rect,
                                                        int format) = 0;
    virtual void release_editor(CWnd *editor) = 0;
    // An editor lost the focus to the window: the grid commits the active value unless the focus
    // stays with the grid, its editor or its modal window.
    virtual void kill_focus(CWnd *window) { (void)window; }

protected:
    ~IORVAPropertyGridSite() = default;
};

// The in-place edit of a text value: a filtering edit child (WS_CHILD, WS_VISIBLE, ES_AUTOHSCROLL),
// generic without flags until the value sets the filter of its kind (a number's sign, point and
// digits) before the text is shown.
class CORVAPropertyEditCtrl : public CORVAEditCtrl
{
public:
    CORVAPropertyEditCtrl(IORVAPropertyGridSite *grid, CORVAPropertyValue *value) noexcept
        : m_grid(grid), m_value(value)
    {
    }
    ~CORVAPropertyEditCtrl() override;
    bool Create(const RECT &rect, CWnd *parent, unsigned id);

    IORVAPropertyGridSite *m_grid;
    CORVAPropertyValue *m_value;

protected:
    // Tab and Enter commit, Escape cancels, the row keys go to the grid, focus loss to the grid.
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
};

class CORVAPropertyComboBox;

// The selector's popup list: a bordered popup owned by the selector, at most a page of rows, with
// a hot row that the keys and the mouse move and that a choice sends back to the selector.
class CORVAPropertyComboBoxList : public CORVASyncActiveWnd<CWnd>
{
public:
    bool Create(const CRect &selector_screen, int selected, int count, int max_rows, int text_width,
                int item_height, CORVAPropertyComboBox *selector);
    int top_index() const noexcept { return m_top; }
    int hot_index() const noexcept { return m_hot; }
    int page() const noexcept { return m_page; }
    int count() const noexcept { return m_count; }
    void update_hot_index(int index);
    void update_top_index(int index);

protected:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void choose(int index);
    void ensure_visible(int index);
    CORVAPropertyComboBox *m_selector = nullptr;
    int m_count = 0;
    int m_item_height = 1;
    int m_top = 0;
    int m_hot = -1;
    int m_page = 1;
    bool m_created = false;
};

// The in-place selector of a choice value: a child window that keeps its entries (text, item
// data) and the chosen one, draws the chosen text with a drop button and opens its popup list.
class CORVAPropertyComboBox : public CWnd
{
public:
    CORVAPropertyComboBox(IORVAPropertyGridSite *grid, CORVAPropertyComboValue *value) noexcept
        : m_grid(grid), m_value(value)
    {
    }
    ~CORVAPropertyComboBox() override;
    bool Create(const RECT &rect, CWnd *parent, unsigned id);

    int AddString(const wchar_t *text, int64_t data);
    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    int GetCurSel() const noexcept { return m_current; }
    // Only an index below the count is taken.
    bool SetCurSel(int index);
    // 0 for a bad index.
    int64_t GetItemData(int index) const noexcept;
    const CStringW &GetText(int index) const;
    // The popup list window, when one is open.
    virtual bool IsDescendants(CWnd *window) const;
    // An entry's text at rect.left + x_offset, centred on the grid's text height; nothing for a
    // bad index.
    virtual void DrawItem(CDC &dc, int index, const CRect &rect, int x_offset);

    // Opens the list with the entry highlighted (-1 none); nothing while it is open.
    void open_list(int hot);
    CORVAPropertyComboBoxList &list() noexcept { return m_list; }
    platform::HFONT font() const noexcept { return m_font; }

    // Draws the drop button at the rectangle's right (sizes at the dpi) and narrows the rectangle
    // to what is left of it.
    static void DoPaint(CDC &dc, CRect &rect, bool pressed, int dpi);

    IORVAPropertyGridSite *m_grid;
    CORVAPropertyComboValue *m_value;

protected:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void calc_extent();
    CORVAPropertyComboBoxList m_list;
    platform::HFONT m_font = nullptr;
    std::vector<std::pair<CStringW, int64_t>> m_items;
    int m_extent = -1;
    int m_item_height = -1;
    int m_current = -1;
};

// The in-place date-time picker of a date-time value, over the core's picker.
class CORVAPropertyDateTimeCtrl : public CDateTimeCtrl
{
public:
    CORVAPropertyDateTimeCtrl(IORVAPropertyGridSite *grid, CORVAPropertyValue *value) noexcept
        : m_grid(grid), m_value(value)
    {
    }
    ~CORVAPropertyDateTimeCtrl() override;
    // A picker (WS_CHILD, WS_VISIBLE, DTS_UPDOWN) over the rectangle grown 2 pixels to the left
    // and top, in the format's picture.
    bool Create(const RECT &rect, CWnd *parent, unsigned id, int format);
    int format() const noexcept { return m_format; }
    // Between the value's milliseconds and the picker's fields: local fields, durations (5, 6) as
    // UTC fields from the base 1900-01-01, times of day (9, 10) on the base's day.
    bool get_time(systime &time) const;
    void set_time(systime time);
    // Clamped to 1 to 9999.
    void SetMaxHours(int hours) noexcept { m_max_hours = hours < 1 ? 1 : (hours > 9999 ? 9999 : hours); }
    int max_hours() const noexcept { return m_max_hours; }

    // The picker's format of an index (11 to 15 as 4) and the value's text in that format.
    static const wchar_t *get_fmt_string(int format);
    static const wchar_t *get_text(systime time, int format, CStringW &text);
    // The base of durations: 1900-01-01 00:00 UTC.
    static constexpr int64_t duration_base = 0xBDC5EEE82C00;
    // Whole hours since the base of the fields read as UTC, and the milliseconds left over; and
    // the fields of hours and milliseconds after the base.
    static int64_t to_hours(const platform::ui::SYSTEMTIME &fields, int64_t *remainder = nullptr);
    static void to_system_time(platform::ui::SYSTEMTIME &fields, int64_t hours, int64_t milliseconds);
    // The hour count of a duration picker under a key: Up (or +) adds an hour below the maximum,
    // Down (or -) takes one above 0, Home gives 0, End the maximum; minutes and seconds stay.
    // True when the key was one of these.
    bool hour_key(unsigned key);
    int hour_digits() const noexcept { return m_hour_digits; }

protected:
    // Tab and Enter commit, Escape cancels; focus loss commits.
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    // The hour field of a duration is a callback field: its text, its widest size and its keys
    // (wide and narrow forms).
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    // The spin: the picker's own step first; what leaves minutes and seconds as they were steps
    // the hours.
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    IORVAPropertyGridSite *m_grid;
    CORVAPropertyValue *m_value;

private:
    void update_digits(int64_t hours);
    // The hour key applied to fields (false for another key).
    bool step_hours(int key, platform::ui::SYSTEMTIME &fields);
    // The width of as many zeros as the hours have digits, in the picker's font.
    platform::ui::SIZE hour_field_size();
    int m_format = 4;
    int m_hour_digits = -1;
    int m_max_hours = 9999;
    CStringW m_typed_hours; // the digits typed into the hour count
};

namespace detail
{
// A value's text as cells draw it: at left + 1, centred on the grid's text height, clipped and
// opaque, grey when the style carries ORVA_PROP_DISABLED.
void draw_value_text(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                     const wchar_t *text);
// The colour of a system colour index of the current window table.
platform::ui::COLORREF property_sys_color(int index);
} // namespace detail

// Opens a link of a property value or a balloon: http, https and mailto through the desktop's
// opener (xdg-open, the address its one argument, no shell); file only for a regular file that
// is no program, after the user said Yes to a question naming it; every other scheme refused.
// The answer is a shell-execute result: above 32 opened, else the failure that ORVASEErrorMessage
// describes.
platform::HINSTANCE ORVAOpenLink(CWnd *owner, const wchar_t *address);
} // namespace ORVA
