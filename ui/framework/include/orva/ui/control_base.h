// The base of the library's custom-drawn controls, the state of the small buttons painted inside
// one control, the records of a rich tooltip and the base of the library's popup windows.
//
// A custom-drawn control never paints in WM_PAINT itself: it draws its whole picture into a
// memory context (its own, or one shared by several controls of one owner) when the picture is
// dirty, and WM_PAINT copies that buffer to the window. Input goes to virtual handlers that
// answer true when they took the message.
#pragma once

#include <orva/ui/drawing_contexts.h>
#include <orva/ui/wnd.h>

#include <orva/string_type.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVADialog;

class CORVAControlBase : public CWnd
{
public:
    // A shared context is not owned and must outlive the control; null gives the control its own.
    explicit CORVAControlBase(CORVAMemDC *shared_dc = nullptr);
    ~CORVAControlBase() override;

    // A child window of class class_name(), no title, extended style 0. The class must have
    // been registered (register_class).
    bool create(uint32_t style, const CRect &rect, CWnd *parent, unsigned id);
    // The class class_name(): no background brush, the arrow cursor, CS_VREDRAW | CS_HREDRAW |
    // CS_DBLCLKS | CS_GLOBALCLASS. Always true.
    bool register_class();

    // Marks the picture dirty and invalidates the window (no erase) while redrawing is on; with
    // update_now the window paints at once.
    void refresh(bool update_now = false);
    // Redrawing on or off; switching it on draws the picture at once and shows it.
    void SetRedraw(bool on);
    CSize get_border_size() const;
    CPoint get_cursor_pos() const;
    void start_timer(UINT_PTR id, unsigned milliseconds);
    void stop_timer(UINT_PTR id);
    // Fills the head of the record (this window, its id, the code) and sends WM_NOTIFY to the
    // parent; the parent's answer, 0 without a parent.
    LRESULT notify_parent(int code, NMHDR *record) const;
    CORVAMemDC &get_memdc() const noexcept { return *m_memdc; }
    const CSize &client_size() const noexcept { return m_client_size; }
    bool is_dirty() const noexcept { return m_dirty; }
    bool redraw_on() const noexcept { return m_redraw; }

    // ---- what a derived control supplies ----
    virtual const wchar_t *class_name() const = 0;
    // Once, when the window exists and the memory context has its first size.
    virtual void init_control() {}
    // The complete picture: the background is never erased.
    virtual void draw_control(CORVAMemDC &dc) const = 0;
    virtual bool on_keydown(WPARAM key, LPARAM flags);
    virtual bool on_keyup(WPARAM key, LPARAM flags);
    virtual bool on_lbutton_down(unsigned flags, const CPoint &point);
    virtual bool on_lbutton_up(unsigned flags, const CPoint &point);
    virtual bool on_lbutton_dblclk(unsigned flags, const CPoint &point);
    virtual bool on_rbutton_down(unsigned flags, const CPoint &point);
    virtual bool on_rbutton_up(unsigned flags, const CPoint &point);
    virtual bool on_rbutton_dblclk(unsigned flags, const CPoint &point);
    virtual bool on_hscroll(unsigned code, unsigned position);
    virtual bool on_vscroll(unsigned code, unsigned position);
    virtual bool on_mouse_wheel(unsigned flags, short delta, CPoint point);
    // Both redraw (refresh) and answer true.
    virtual bool on_set_focus(CWnd *old_focus);
    virtual bool on_kill_focus(CWnd *new_focus);
    virtual bool on_mouse_move(unsigned flags, const CPoint &point);
    // The default handling; true when it answered non-zero.
    virtual bool on_setcursor(CWnd *window, unsigned hit_test, unsigned message);
    virtual bool on_timer(UINT_PTR id);
    virtual void on_setfont(platform::HFONT font);

    void PreSubclassWindow() override;
    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    // Steps of the creation, shared by creation and attaching.
    void creation_step();
    // Pauses (false) or resumes the main frame's 3-D view; nothing without a frame or a view.
    static void set_main_view_live_rendering(bool on);

private:
    CORVAMemDC *m_memdc;
    CSize m_client_size;
    bool m_redraw = true;
    bool m_dirty = true;
    bool m_creating = false;
    CORVAMemDC m_own_dc;
};

// The hover and pushed bits of up to six sub-buttons painted inside one control (bit 2i hover,
// 2i + 1 pushed of sub-button i), bit 12 for the mouse capture held, and a value of the owner's.
class CORVAButtonState
{
public:
    static constexpr int kCaptureBit = 0x1000;

    bool SetHover(bool on, int index) noexcept { return set_bit(on, 2 * index); }
    bool SetPushed(bool on, int index) noexcept { return set_bit(on, 2 * index + 1); }
    bool IsHover(int index) const noexcept { return (m_state & (1 << (2 * index))) != 0; }
    bool IsPushed(int index) const noexcept { return (m_state & (1 << (2 * index + 1))) != 0; }
    void SetParam(int64_t param) noexcept { m_param = param; }
    int64_t GetParam() const noexcept { return m_param; }
    int GetState() const noexcept { return m_state; }
    // Takes the capture at the first set bit, releases it (and clears state and parameter) once
    // none is left; true when the capture changed.
    bool UpdateMouseCapture(HWND window);

private:
    bool set_bit(bool on, int bit) noexcept
    {
        const int before = m_state;
        m_state = on ? (m_state | (1 << bit)) : (m_state & ~(1 << bit));
        return m_state != before;
    }
    int m_state = 0;
    int64_t m_param = 0;
};

// The rich tooltip: a popup that never takes the mouse and shows a plain text or a table of
// name, value and unit rows next to a point or centred above a rectangle of its owner. Its
// records live with the control base; the window (placing, timers, showing and hiding) is the
// shell's.
class CORVAToolTipCtrl : public CORVAControlBase
{
public:
    // One row: label, value and unit.
    struct tooltip_info_field
    {
        CString name;
        CString value;
        CString unit;
    };

    // The content of one tooltip.
    struct tooltip_info
    {
        tooltip_info() = default;
        tooltip_info(const tooltip_info &other);
        tooltip_info(tooltip_info &&other) noexcept;
        tooltip_info &operator=(const tooltip_info &other);
        tooltip_info &operator=(tooltip_info &&other) noexcept;

        // Keeps of each text only what follows its last line feed.
        void append_field(const CString &name, const CString &value, const CString &unit);
        // Equal keys and tool rectangles, and then equal non-empty titles or equal non-empty
        // rows; the hold rectangle does not count.
        bool operator==(const tooltip_info &other) const;
        bool operator!=(const tooltip_info &other) const { return !(*this == other); }

        int key = 0;
        CString title;
        std::vector<tooltip_info_field> fields;
        // In the client coordinates of the tooltip's owner.
        RECT tool_rect{0, 0, 0, 0};
        // Left not below right: the owner's whole client area.
        RECT hold_rect{0, 0, -1, -1};
    };

    // The corner of the tip that lies at the order position: above-left, above-right,
    // below-left, below-right of the point.
    enum tt_pos
    {
        tt_top_left = 0,
        tt_top_right = 1,
        tt_bottom_left = 2,
        tt_bottom_right = 3
    };

    // What the owner is told and asked.
    class IToolTipEventHandler
    {
    public:
        IToolTipEventHandler() = default;
        IToolTipEventHandler(const IToolTipEventHandler &) noexcept {}
        IToolTipEventHandler &operator=(const IToolTipEventHandler &) noexcept { return *this; }
        virtual ~IToolTipEventHandler() = default;
        // The tooltip has just been hidden.
        virtual void on_hidden(CORVAToolTipCtrl *tooltip) = 0;
        // May it hide now that the pointer left the hold area? False keeps it up.
        virtual bool can_hide(CORVAToolTipCtrl *tooltip) = 0;
    };

    static constexpr UINT_PTR kAutoHideTimer = 1;
    static constexpr UINT_PTR kHideTimer = 2;
    static constexpr UINT_PTR kShowTimer = 3;
    static constexpr unsigned kAutoHidePeriod = 1000;

    explicit CORVAToolTipCtrl(CORVAMemDC *shared_dc = nullptr) : CORVAControlBase(shared_dc) {}
    ~CORVAToolTipCtrl() override;

    // The popup window of class "ORVAToolTipCtrl", owned by the owner, 0 x 0 and hidden.
    bool create(CWnd *owner);
    // Shows the description unless the same one is shown; track places it at the order
    // position, else it is centred above the tool rectangle.
    void set_tooltip_info(const tooltip_info &info, bool track);
    // Delayed: hides after the time unless a delayed hide runs already; else at once.
    void hide(bool delayed = false, unsigned milliseconds = 0);
    void set_order_position(const CPoint &point, tt_pos position) noexcept
    {
        m_order_pos = point;
        m_pos_kind = position;
    }
    void set_auto_hide(bool on);
    void set_grid_lines(bool on) noexcept { m_grid_lines = on; }
    void set_labels_bold(bool on) noexcept { m_labels_bold = on; }
    void set_event_handler(IToolTipEventHandler *handler) noexcept { m_handler = handler; }

    bool is_visible() const noexcept { return m_visible; }
    const tooltip_info &last_info() const noexcept { return m_last_info; }
    void set_delay_show_interval(int milliseconds) noexcept { m_delay_show = milliseconds; }
    int get_delay_show_interval() const noexcept { return m_delay_show; }
    // The column widths of the last table laid out.
    int name_width() const noexcept { return m_name_width; }
    int value_width() const noexcept { return m_value_width; }
    int unit_width() const noexcept { return m_unit_width; }

    const wchar_t *class_name() const override { return L"ORVAToolTipCtrl"; }
    void draw_control(CORVAMemDC &dc) const override;
    bool on_timer(UINT_PTR id) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    tooltip_info m_last_info;
    bool m_visible = false;
    CWnd *m_owner = nullptr;
    int m_name_width = 0;
    int m_value_width = 0;
    int m_unit_width = 0;
    CPoint m_order_pos{0, 0};
    tt_pos m_pos_kind = tt_bottom_left;
    bool m_auto_hide = true;
    bool m_grid_lines = false;
    bool m_labels_bold = false;
    bool m_hide_pending = false;
    int m_delay_show = -1;
    RECT m_hold_rect{0, 0, -1, -1};
    IToolTipEventHandler *m_handler = nullptr;

private:
    CSize measure(const tooltip_info &info);
    void hide_now();
};

// The base of the library's popup windows and popup dialogs (T is CWnd or CORVADialog): it
// answers the frame's float-status question so that the owner frame keeps its caption active
// while the popup has the activation.
template <class T> class CORVASyncActiveWnd : public T
{
public:
    CORVASyncActiveWnd() = default;

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        if (message == platform::WM_FLOATSTATUS)
        {
            if (result != nullptr)
                *result = (wparam & platform::FS_SYNCACTIVE) != 0 ? 1 : 0;
            return true;
        }
        return T::OnWndMsg(message, wparam, lparam, result);
    }
};

// The system arrow cursor as window classes name it.
platform::HCURSOR arrow_cursor() noexcept;
// Asks for WM_MOUSELEAVE (TME_LEAVE) or ends the request (TME_CANCEL).
bool TrackMouseEvent(platform::ui::TRACKMOUSEEVENT *request);
// The next (or previous) control of the control's WS_GROUP group in the dialog, wrapping round.
CWnd *GetNextDlgGroupItem(const CWnd *dialog, const CWnd *control, bool previous = false);
// The scale of n pixels at 96 dots per inch to dpi: (n x dpi + 48) / 96.
constexpr int scale_dpi(int n, int dpi) noexcept { return (n * dpi + 48) / 96; }
// The drop-down button's width of the library's combo-box-like fields.
constexpr int drop_button_width(int dpi) noexcept { return ((dpi + 3) * 16) / 96; }
} // namespace ORVA
