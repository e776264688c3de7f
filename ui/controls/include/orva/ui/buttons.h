// The library's buttons: a push button that can refuse to become the default one and its
// repeating form, the owner-drawn base that keeps pressed and checked states itself (push
// button, check box or radio button), the gradient colour button, the icon button with a hot
// spot, the file-browsing button of an edit and the group box that shows its parent's background.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/dib_section.h>

#include <orva/pathname.h>
#include <orva/string_type.h>

namespace ORVA
{
using platform::ui::DRAWITEMSTRUCT;

// A push button that, once told so, never takes BS_DEFPUSHBUTTON.
class CORVAButton : public CButton
{
public:
    CORVAButton() = default;
    void PreventDefaultButton(bool prevent) noexcept { m_prevent_default = prevent; }
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    bool m_prevent_default = false;
};

// The record of the -3350 notification: the pressed state changed.
struct NMORVAOWNERDRAWBUTTON
{
    NMHDR hdr;
    int pressed = 0;
};

class CORVAOwnerDrawButton : public CButton
{
public:
    static constexpr int kPressedNotification = -3350;
    enum : unsigned char
    {
        kind_push = 0,
        kind_check = 2,
        kind_radio = 4
    };

    CORVAOwnerDrawButton() = default;

    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    void PreSubclassWindow() override;
    // The kind from a button style alone.
    void setup_style(uint32_t style) noexcept;
    // Posts the parent WM_COMMAND (the id, code 0) with lParam 0.
    void button_click();
    // A press and a release at the client's (0, 0).
    void button_down();
    void button_up();

    bool is_checked() const noexcept { return m_checked; }
    unsigned char kind() const noexcept { return m_kind; }
    unsigned item_state() const noexcept { return m_item_state; }
    bool is_tracking() const noexcept { return m_tracking; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    void notify_pressed(int pressed);
    void on_button_down(unsigned flags, CPoint point);
    void on_button_up(CPoint point);
    // The space bar and a release over the button: a check box toggles, a radio button checks.
    void toggle_by_user();

    bool m_checked = false;
    unsigned char m_kind = kind_push;
    unsigned m_item_state = 0;
    bool m_tracking = false;
};

// A push button that repeats its command (code 100) while held: at the press, after 300 ms,
// then every 30 ms.
class CORVARepeatableButton : public CORVAButton
{
public:
    static constexpr unsigned kRepeatCode = 100;
    static constexpr UINT_PTR kRepeatTimer = 32;

    int GetRepeatCount() const noexcept { return m_repeat_count; }
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void post_repeat();
    bool m_held = false;
    int m_repeat_count = 0;
};

class CORVAColorButtonEx : public CORVAOwnerDrawButton
{
public:
    CORVAColorButtonEx() = default;

    void set_text_color(COLORREF colour);
    void set_back_color(COLORREF colour1, COLORREF colour2);
    void set_image_color(COLORREF colour);
    void set_checked_color(COLORREF text, COLORREF colour1, COLORREF colour2);
    void set_frame_color(COLORREF colour);
    // Not owned; with an image the button shows it (grey pixels tinted) instead of its text.
    void set_image(image_buffer *image, const CPoint &origin, const CSize &size) noexcept;

    void DrawItem(DRAWITEMSTRUCT *item) override;

protected:
    void invalidate_if_window();

    COLORREF m_text_color = 0xFFFFFF;
    COLORREF m_back_color1 = 0xFF0000;
    COLORREF m_back_color2 = 0xFFC000;
    COLORREF m_image_color = 0xFFFFFF;
    COLORREF m_checked_text_color = 0xFFFFFF;
    COLORREF m_checked_back_color1 = 0xFF0000;
    COLORREF m_checked_back_color2 = 0xFFC000;
    COLORREF m_frame_color = 0;
    image_buffer *m_image = nullptr;
    CPoint m_image_origin;
    CSize m_image_size;
};

// Blends the grey pixels of the image's area (origin and size, rows from the top) onto the 24-bit
// section at (x, y) (rows from the top), tinted with the colour's hue and saturation at its
// lightness times the grey; pixels outside either picture are skipped.
void draw_tinted_image(CORVADIBSection &target, int x, int y, const image_buffer &image, const CPoint &origin,
                       const CSize &size, COLORREF colour);

class CORVAIconButton : public CORVAColorButtonEx
{
public:
    CORVAIconButton() = default;
    ~CORVAIconButton() override;

    // Owns the icon: the one it replaces is destroyed and the hot spot cleared.
    void SetIcon(platform::HICON icon, const CSize &size);
    void SetIcon(platform::HICON icon, int size) { SetIcon(icon, CSize(size, size)); }
    // The hot spot, given in a picture of the reference size, scaled to the icon (y counts from
    // the icon's bottom); ignored for a reference side of 0 or less.
    void SetHotSpot(const CSize &reference, const CPoint &point);
    void SetHotSpotX(int reference_width, int x);
    void SetHotSpotY(int reference_height, int y);
    const CPoint &GetHotSpot() const noexcept { return m_hot_spot; }
    platform::HICON GetIcon() const noexcept { return m_icon; }

    void DrawItem(DRAWITEMSTRUCT *item) override;

private:
    platform::HICON m_icon = nullptr;
    CSize m_icon_size;
    CPoint m_hot_spot{-1, -1};
};

// Opens the file dialog for the edit beside it and fills the edit with the chosen path.
class CORVABrowseFileNameButton : public CButton
{
public:
    static constexpr unsigned kBrowseCode = 10000;

    CORVABrowseFileNameButton(unsigned edit_id, int open, const CString &default_extension, const CString &filter,
                              const pathname &initial_folder, uint32_t flags = 0xFFFFFFFF, bool relative = false);
    // The folder made absolute, with a trailing backslash and backslashes only.
    void SetInitialDir(const pathname &folder);
    const pathname &GetInitialDir() const noexcept { return m_initial_folder; }

    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void OnBnClicked();
    unsigned m_edit_id;
    int m_open;
    CString m_default_extension;
    CString m_filter;
    pathname m_initial_folder;
    uint32_t m_flags;
    bool m_relative;
};

// A group box whose background is its parent's.
class CORVAGroupBox : public CButton
{
public:
    CORVAGroupBox() = default;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
};
} // namespace ORVA
