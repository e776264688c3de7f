// The models of the standard controls: what each keeps, the messages of its class, and the
// notifications it sends its parent (WM_COMMAND with a notification code, or WM_NOTIFY) as the
// platform's controls send them. Each model also has typed members, and the user's actions
// (click, type, pick) as calls that a test makes in place of the mouse and the keys.
#pragma once

#include <platform/ui/control_model.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::ui
{
class CDC;

// Push buttons, check boxes, radio buttons and group boxes.
class button_model final : public control_model
{
public:
    explicit button_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    int check() const noexcept { return m_check; }
    // A click as the user makes it: automatic boxes and radio buttons change, then BN_CLICKED
    // goes to the parent; nothing for a disabled button or a group box.
    void click(window_table &table);

private:
    int m_check = BST_UNCHECKED;
    bool m_pushed = false;
    bool m_focused = false;
    HGDIOBJ m_image = nullptr;
};

// Single- and multi-line edit controls; the text is the window's text.
class edit_model final : public control_model
{
public:
    explicit edit_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    size_t selection_start() const noexcept { return m_start; }
    size_t selection_end() const noexcept { return m_end; }
    size_t limit() const noexcept { return m_limit; }
    bool modified() const noexcept { return m_modified; }
    // The user types these characters (as WM_CHAR would bring them).
    void type(window_table &table, std::wstring_view characters);

private:
    // Replaces the selection as far as the limit allows; false when nothing could go in.
    bool replace_selection(window_table &table, std::wstring_view text, bool by_user);
    void changed(window_table &table);
    size_t m_start = 0;
    size_t m_end = 0;
    size_t m_limit = 30000;
    bool m_modified = false;
};

class static_model final : public control_model
{
public:
    explicit static_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;
    HGDIOBJ image() const noexcept { return m_image; }

private:
    HGDIOBJ m_image = nullptr;
    // The image is an icon (STM_SETICON, or STM_SETIMAGE with IMAGE_ICON), drawn by an SS_ICON static.
    bool m_image_is_icon = false;
};

// The items of list and combo boxes.
struct string_list
{
    struct item
    {
        std::wstring text;
        LPARAM data = 0;
        bool selected = false;
    };
    std::vector<item> items;
    bool sorted = false;

    // The index it went to.
    int add(std::wstring text);
    int insert(int index, std::wstring text);
    bool remove(int index);
    // First item from after `start` (-1: from the beginning), wrapping: its text begins with (or,
    // exact, equals) the text, without case.
    int find(int start, std::wstring_view text, bool exact) const;
    bool valid(int index) const noexcept { return index >= 0 && static_cast<size_t>(index) < items.size(); }
};

class listbox_model final : public control_model
{
public:
    explicit listbox_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const string_list &list() const noexcept { return m_list; }
    int current() const noexcept { return m_current; }
    // The user picks an item: the selection changes and LBN_SELCHANGE goes to the parent (with
    // LBS_NOTIFY); double: LBN_DBLCLK after it.
    void pick(window_table &table, int index, bool double_click = false);

private:
    bool multiple(window_table &table) const;
    string_list m_list;
    int m_current = -1;
    int m_caret = 0;
    int m_top = 0;
    int m_item_height = 16;
};

// Combo boxes; a drop-down or simple one has an edit child (id 1001) that holds the text.
class combobox_model final : public control_model
{
public:
    explicit combobox_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const string_list &list() const noexcept { return m_list; }
    int current() const noexcept { return m_current; }
    HWND edit() const noexcept { return m_edit; }
    bool dropped() const noexcept { return m_dropped; }
    // The user drops the list, picks an item and the list closes: CBN_DROPDOWN, CBN_SELCHANGE,
    // CBN_SELENDOK, CBN_CLOSEUP.
    void pick(window_table &table, int index);
    void show_drop_down(window_table &table, bool show);

private:
    void select(window_table &table, int index);
    string_list m_list;
    int m_current = -1;
    HWND m_edit = nullptr;
    bool m_dropped = false;
    int m_item_height = 16;
    int m_dropped_width = 0;
};

// The changes of a control's items for its native form to apply in the order they came. Changes
// nobody takes are not kept for ever: past a bound set by the number of items (where applying
// them one by one would cost more than reading all items again) they are dropped, and the reader
// is told to read the whole control again.
template <class Change> class change_log
{
public:
    void add(const Change &change, size_t items)
    {
        if (m_lost)
            return;
        if (m_changes.size() >= 4096 + 2 * items)
        {
            m_changes.clear();
            m_changes.shrink_to_fit();
            m_lost = true;
            return;
        }
        m_changes.push_back(change);
    }
    // All items changed at once: what came before counts no more.
    void restart() { m_changes.clear(); }
    // The changes since the last call, moved into `out`; false when some were dropped.
    bool take(std::vector<Change> &out)
    {
        out.clear();
        out.swap(m_changes);
        const bool kept = !m_lost;
        m_lost = false;
        return kept;
    }

private:
    std::vector<Change> m_changes;
    bool m_lost = false;
};

// Report list views: columns, items with sub-items, item data and states; with LVS_OWNERDATA
// only a count and the states, the texts come from the parent through LVN_GETDISPINFOW.
class listview_model final : public control_model
{
public:
    struct column
    {
        int format = LVCFMT_LEFT;
        int width = 0;
        std::wstring text;
        int sub_item = 0;
    };
    struct row
    {
        std::vector<std::wstring> texts;
        int image = 0;
        LPARAM data = 0;
        unsigned state = 0;
        int indent = 0;
    };
    static constexpr int header_height = 24;
    // The height of a row unless the owner of an owner-drawn list tells another one.
    static constexpr int row_height = 17;

    // One change of the rows, as a native list applies it: a row inserted at an index, removed
    // from one, edited (texts, image, state), or all rows changed at once (emptied, sorted, the
    // count of an owner-data list set, columns added or taken away).
    struct change
    {
        enum class kind : uint8_t
        {
            inserted,
            removed,
            edited,
            reset
        };
        kind what = kind::edited;
        int index = 0;
    };

    explicit listview_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    bool repaint_changes_it() const noexcept override { return true; }
    // The changes since the last call, in the order they were made, moved into `out`; false when
    // more came than are kept (the reader reads the whole list again).
    bool take_changes(std::vector<change> &out);

    const std::vector<column> &columns() const noexcept { return m_columns; }
    int count() const noexcept;
    // The text of a cell, asked of the parent for owner data and text callbacks.
    std::wstring text(window_table &table, int item, int sub_item);
    unsigned state(int item) const;
    LPARAM data(int item) const;
    uint32_t extended_style() const noexcept { return m_extended; }
    // The user clicks an item: it becomes the selected and focused one (alone, unless control is
    // held and the list allows several), then NM_CLICK; double: NM_DBLCLK and LVN_ITEMACTIVATE.
    void click(window_table &table, int item, bool double_click = false);
    void click_column(window_table &table, int column);
    // The user toggles the check box of an item (LVS_EX_CHECKBOXES).
    void toggle_check(window_table &table, int item);

private:
    // Changes an item's state bits under the mask with LVN_ITEMCHANGING/LVN_ITEMCHANGED; false when
    // the parent refused.
    bool change_state(window_table &table, int item, unsigned state, unsigned mask);
    LRESULT notify_item(window_table &table, unsigned code, int item, int sub_item, unsigned new_state,
                        unsigned old_state, unsigned changed);
    bool owner_data(window_table &table) const;
    // An owner-drawn list asks its owner for the row height, as the platform does when it is made
    // and whenever its size changes.
    void measure_rows(window_table &table);
    // An owner-drawn list has its owner draw each visible row, below the header it draws itself.
    void draw_rows(window_table &table, WPARAM dc_handle);
    void draw_header(window_table &table, CDC &dc, const RECT &client);
    // Scrolling by whole rows, as the platform's report list scrolls: the first shown row stays
    // where a full last page ends, and the window's vertical bar shows the rows (WS_VSCROLL while
    // they do not all fit).
    int page_rows(window_table &table) const;
    void set_top(window_table &table, int top);
    void sync_scroll_bar(window_table &table);
    void scroll_message(window_table &table, unsigned code);
    void record(change::kind what, int index = 0);
    change_log<change> m_changes;
    std::vector<column> m_columns;
    std::vector<row> m_rows;
    int m_row_height = row_height;
    std::vector<unsigned> m_owner_states;
    int m_owner_count = 0;
    uint32_t m_extended = 0;
    int m_selection_mark = -1;
    int m_top = 0;
    // What is left of the wheel's turns below one row.
    int m_wheel_rest = 0;
    intptr_t m_image_lists[3] = {0, 0, 0};
    COLORREF m_colours[3] = {0xFFFFFF, 0, 0xFFFFFF};
    std::vector<int> m_order;
};

// Tree views: items with text, images, data, state bits (overlay 8-11, state image 12-15) and
// children; with TVS_CHECKBOXES state image 1 is unchecked, 2 checked.
class treeview_model final : public control_model
{
public:
    struct node
    {
        HTREEITEM handle = nullptr;
        HTREEITEM parent = nullptr;
        std::vector<HTREEITEM> children;
        std::wstring text;
        bool text_callback = false;
        int image = 0;
        int selected_image = 0;
        int children_flag = 0;
        unsigned state = 0;
        LPARAM data = 0;
        // Where the item was last seen among its siblings: checked before it is used, and found
        // again (with all its siblings' places) when the siblings moved.
        mutable size_t place = 0;
    };
    static constexpr int row_height = 18;
    // One change of the items, as a native tree applies it: an item inserted under its parent at
    // a place among its siblings, removed (its children are removed before it), edited (text,
    // images, state, children flag), or the children of an item (null: the roots) put in
    // another order.
    struct change
    {
        enum class kind : uint8_t
        {
            inserted,
            removed,
            edited,
            reordered
        };
        kind what = kind::edited;
        HTREEITEM item = nullptr;
        HTREEITEM parent = nullptr;
        size_t position = 0;
    };

    explicit treeview_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;
    bool reports_changes() const noexcept override { return true; }
    // The selection, the scrolling and text callbacks show afresh.
    bool repaint_changes_it() const noexcept override { return true; }

    // By handle, in constant time.
    const node *find(HTREEITEM item) const;
    size_t count() const noexcept { return m_nodes.size(); }
    // The changes since the last call, in the order they were made, moved into `out`; false when
    // more came than are kept (the reader reads the whole tree again).
    bool take_changes(std::vector<change> &out);
    const std::vector<HTREEITEM> &roots() const noexcept { return m_roots; }
    HTREEITEM selection() const noexcept { return m_caret; }
    uint32_t extended_style() const noexcept { return m_extended; }
    // The user selects an item (TVN_SELCHANGINGW, then TVN_SELCHANGEDW with TVC_BYMOUSE).
    bool select_by_user(window_table &table, HTREEITEM item);
    // The user clicks an item's check box: its check state toggles, then NM_CLICK.
    void toggle_check(window_table &table, HTREEITEM item);

private:
    node *find_mutable(HTREEITEM item);
    HTREEITEM insert(window_table &table, const TVINSERTSTRUCTW &insert);
    // `unlink`: the item leaves its parent's children (not needed when the parent goes too).
    bool remove(window_table &table, HTREEITEM item, bool unlink = true);
    // Keeps the change for the native tree and moves the window's change count.
    void record(window_table &table, change::kind what, HTREEITEM item, HTREEITEM parent = nullptr,
                size_t position = 0);
    // Moves the change count for a change no item shows (the first shown item, indent, images).
    void touched(window_table &table);
    bool expand(window_table &table, HTREEITEM item, unsigned code);
    bool select(window_table &table, HTREEITEM item, unsigned code, unsigned action);
    HTREEITEM next(HTREEITEM item, unsigned relation) const;
    std::vector<HTREEITEM> visible_items() const;
    void fill_item(window_table &table, const node &n, TVITEMW &item);
    std::vector<HTREEITEM> &siblings_of(HTREEITEM parent);
    const std::vector<HTREEITEM> &siblings_of(const node &n) const;
    // The item's index among its siblings.
    size_t sibling_index(const node &n) const;
    std::unordered_map<HTREEITEM, std::unique_ptr<node>> m_nodes;
    change_log<change> m_changes;
    std::vector<HTREEITEM> m_roots;
    HTREEITEM m_caret = nullptr;
    HTREEITEM m_drop = nullptr;
    HTREEITEM m_first_visible = nullptr;
    uintptr_t m_next = 1;
    uint32_t m_extended = 0;
    intptr_t m_image_lists[3] = {0, 0, 0};
    int m_indent = 19;
    int m_item_height = row_height;
    COLORREF m_colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
};

class tab_model final : public control_model
{
public:
    struct tab
    {
        std::wstring text;
        int image = -1;
        LPARAM data = 0;
        unsigned state = 0;
    };
    static constexpr int tab_height = 21;
    static constexpr int tab_width = 60;

    explicit tab_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const std::vector<tab> &tabs() const noexcept { return m_tabs; }
    int current() const noexcept { return m_current; }
    // The height of the tab strip: tab_height, or the native strip's where that is higher, so
    // the display area (TCM_ADJUSTRECT) starts below the whole tab labels.
    int strip_height(const window_table &table) const;
    // The user clicks a tab: TCN_SELCHANGING (a non-zero answer keeps the old one), then
    // TCN_SELCHANGE.
    bool pick(window_table &table, int index);

private:
    std::vector<tab> m_tabs;
    int m_current = -1;
    int m_focus = -1;
};

class progress_model final : public control_model
{
public:
    explicit progress_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    int low() const noexcept { return m_low; }
    int high() const noexcept { return m_high; }
    int position() const noexcept { return m_position; }
    COLORREF bar_colour() const noexcept { return m_bar; }
    COLORREF background() const noexcept { return m_background; }
    bool marquee() const noexcept { return m_marquee; }

private:
    int clamp(int position) const noexcept;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    int m_step = 10;
    COLORREF m_bar = 0xFF000000;
    COLORREF m_background = 0xFF000000;
    bool m_marquee = false;
};

// Up-down controls: the range runs from 100 down to 0 until it is set, as the platform's does;
// with UDS_SETBUDDYINT the buddy's text follows the position.
class updown_model final : public control_model
{
public:
    explicit updown_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    int low() const noexcept { return m_low; }
    int high() const noexcept { return m_high; }
    int position() const noexcept { return m_position; }
    HWND buddy() const noexcept { return m_buddy; }
    // The user presses an arrow: UDN_DELTAPOS (non-zero answer refuses), the new position (kept in
    // the range or wrapped with UDS_WRAP), then WM_VSCROLL or WM_HSCROLL with SB_THUMBPOSITION.
    void spin(window_table &table, int delta);

private:
    void set_position(window_table &table, int position);
    // Takes the field: placed beside it (UDS_ALIGNRIGHT, UDS_ALIGNLEFT) with `width` taken off
    // its side, and its Up and Down keys (UDS_ARROWKEYS).
    void attach(window_table &table, HWND buddy, int width);
    int m_low = 100;
    int m_high = 0;
    int m_position = 0;
    int m_base = 10;
    HWND m_buddy = nullptr;
    std::vector<UDACCEL> m_accel;
};

// Scroll-bar controls: the range, page and position; the parent moves the position, as with
// the platform's.
class scrollbar_model final : public control_model
{
public:
    explicit scrollbar_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const SCROLLINFO &info() const noexcept { return m_info; }
    // The user scrolls: WM_HSCROLL or WM_VSCROLL with the code and the thumb position to the parent.
    void scroll(window_table &table, unsigned code, int thumb = 0);

private:
    int clamp(int position) const noexcept;
    SCROLLINFO m_info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
};

// Date-time pickers: a time of day and date, the "none" state of DTS_SHOWNONE, a range, and a
// display format of fields (d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh H HH, m mm, s ss,
// t tt, and callback fields: runs of X that the parent formats through DTN_FORMATW, measures
// through DTN_FORMATQUERYW and steps through DTN_WMKEYDOWNW) with literal text in '...' and ''
// for a quote. One field is current: Left and Right move it, Up, Down, Home, End, + and - step
// it, and with DTS_UPDOWN a spin child at the right edge steps it by its delta.
class datetime_model final : public control_model
{
public:
    // A run of one field letter, or literal text.
    struct segment
    {
        bool field = false;
        wchar_t letter = 0;
        size_t run = 0;
        std::wstring text; // the literal, or the run itself for a field
    };
    explicit datetime_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const SYSTEMTIME &time() const noexcept { return m_time; }
    bool none() const noexcept { return m_none; }
    const std::wstring &format() const noexcept { return m_format; }
    // The text shown for the present value (callback fields as their parent formats them).
    std::wstring text(window_table &table) const;
    // The user sets a value: DTN_DATETIMECHANGE goes to the parent.
    bool set_by_user(window_table &table, const SYSTEMTIME &time, bool none = false);
    // The format in effect, split into fields and literals.
    std::vector<segment> segments(window_table &table) const;
    // The index of the current field within `segments` (-1 without fields).
    int current_field() const noexcept { return m_field; }
    // The user moves to a field (an index of `segments` that is a field).
    bool select_field(window_table &table, int index);
    // The widest size each callback field's parent answered, in the order of the segments.
    const std::vector<SIZE> &callback_sizes() const noexcept { return m_callback_sizes; }
    // The spin child of DTS_UPDOWN (null without).
    HWND spin() const noexcept { return m_spin; }

private:
    bool in_range(const SYSTEMTIME &time) const;
    std::wstring effective_format(window_table &table) const;
    void format_changed(window_table &table);
    // Steps the current field (callback fields ask the parent); true when the value changed.
    bool step_field(window_table &table, int key, int delta);
    // A digit or Backspace typed into a field of next; false when the field takes none.
    bool type_into(SYSTEMTIME &next, wchar_t letter, int key);
    void place_spin(window_table &table);
    SYSTEMTIME m_time{2000, 1, 6, 1, 0, 0, 0, 0};
    bool m_none = false;
    std::wstring m_format;
    unsigned m_range_flags = 0;
    SYSTEMTIME m_range[2];
    int m_field = -1;
    std::wstring m_typed; // the digits typed into the current field
    std::vector<SIZE> m_callback_sizes;
    HWND m_spin = nullptr;
};

// Formats a date and time by a picker's format string.
std::wstring format_date_time(const SYSTEMTIME &time, std::wstring_view format);
// The day of the week (0 Sunday) of a Gregorian date.
int day_of_week(int year, int month, int day);

// Tooltip windows: tools, each a window with an id or the window itself (TTF_IDISHWND), a
// rectangle in its client coordinates and a text (LPSTR_TEXTCALLBACKW: asked with
// TTN_GETDISPINFOW). The mouse messages relayed to it (TTM_RELAYEVENT) show the tip of the tool
// under the pointer once the pointer has rested there for the initial delay: sized to its text in
// the tooltip's font, below the pointer unless the tool's window places it itself when told
// (TTN_SHOW answered non-zero). It goes when the pointer leaves the tool, on a button or the wheel,
// when the tool goes or the tooltip is deactivated; the pointer's messages on the shown tip go
// on to the tool's window, as if the tip were not there.
class tooltip_model final : public control_model
{
public:
    struct tool
    {
        unsigned flags = 0;
        HWND window = nullptr;
        UINT_PTR id = 0;
        RECT rect{0, 0, 0, 0};
        std::wstring text;
        bool callback = false;
        LPARAM data = 0;
    };
    explicit tooltip_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;

    const std::vector<tool> &tools() const noexcept { return m_tools; }
    bool active() const noexcept { return m_active; }
    int max_width() const noexcept { return m_max_width; }
    // The tool under a point of a window's client area and its text; false when none.
    bool tip_at(window_table &table, HWND window, POINT point, std::wstring &text);

    // The tool whose tip is on the screen, or null.
    const tool *shown() const noexcept;

private:
    tool *find(HWND window, UINT_PTR id);
    tool *hit(window_table &table, HWND window, POINT point);
    std::wstring text_of(window_table &table, tool &t);
    // The pointer's last place that was relayed, looked at again when the tools change.
    void track(window_table &table);
    void show(window_table &table);
    void pop(window_table &table);
    void paint(window_table &table);

    std::vector<tool> m_tools;
    bool m_active = true;
    int m_max_width = -1;
    unsigned m_initial_delay = 500;
    HWND m_pointer_window = nullptr;
    POINT m_pointer{0, 0};
    // The tool waiting for its delay and the one shown, by window and id.
    struct tool_key
    {
        HWND window = nullptr;
        UINT_PTR id = 0;
        bool set = false;
    };
    tool_key m_pending;
    tool_key m_shown;
    std::wstring m_text;
};

// Dialog windows: the default push button's id and the result field.
class dialog_model final : public control_model
{
public:
    explicit dialog_model(HWND window) noexcept : control_model(window) {}
    LRESULT handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override;
    int default_id() const noexcept { return m_default_id; }
    LRESULT result() const noexcept { return m_result; }
    void set_result(LRESULT result) noexcept { m_result = result; }

private:
    int m_default_id = 0;
    LRESULT m_result = 0;
};

// The keyboard of a dialog for a message to it or one of its controls: Tab and Shift+Tab move
// along the tab stops, Enter presses the default button (DM_GETDEFID, else IDOK), Escape sends
// IDCANCEL, unless the control wants the key (WM_GETDLGCODE); their characters are swallowed.
// Other messages of the dialog are translated and dispatched. False for a message of another
// window.
bool is_dialog_message(window_table &table, HWND dialog, const MSG &message);
// The next (or previous) tab stop among the dialog's visible and enabled children after the
// control, wrapping round; null when there is none.
HWND next_dialog_tab_item(window_table &table, HWND dialog, HWND control, bool previous);
// The next (or previous) visible and enabled control of the control's group among the dialog's
// children, wrapping round inside the group: a group runs from a child with WS_GROUP to the
// child before the next one with it. The control itself when no other qualifies; null when the
// control is no child of the dialog.
HWND next_dialog_group_item(window_table &table, HWND dialog, HWND control, bool previous);
// The state-image index of a state word (bits 12-15) and the state word of an index.
constexpr unsigned state_image_index(unsigned state) noexcept
{
    return (state >> 12) & 0xF;
}
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned index) noexcept
{
    return index << 12;
}
constexpr unsigned INDEXTOOVERLAYMASK(unsigned index) noexcept
{
    return index << 8;
}
} // namespace platform::ui
