// The about box of the desktop (dialog 2002): the product's splash picture as background, a
// close button, and a semi-transparent panel with the credits that the modules add before it is
// shown, scrolled with its scroll bar, the keys and the wheel.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/ui/splash.h>

#include <vector>

namespace ORVA
{
inline constexpr unsigned IDD_ABOUT_BOX = 2002;
inline constexpr unsigned IDC_ABOUT_SCROLL = 3002;

class CORVAAboutBox : public CORVADialog
{
public:
    // The style flags of a credit entry.
    static constexpr unsigned kIndent = 1;
    static constexpr unsigned kGap8 = 2;
    static constexpr unsigned kGap14Separator = 4;
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;
    static constexpr int kPanelLeft = 32;
    static constexpr int kPanelTop = 128;
    static constexpr unsigned char kPanelAlpha = 154;

    struct credit_entry
    {
        CStringW text;
        CRect rect;
        unsigned flags = 0;
    };

    explicit CORVAAboutBox(CWnd *parent = nullptr);
    ~CORVAAboutBox() override;

    intptr_t DoModal() override;
    // Adds a block of text: one entry a line, before the dialog is shown.
    void add_credit(const CStringW &text, bool indented);

    const std::vector<credit_entry> &credits() const noexcept { return m_credits; }
    int credits_height() const noexcept { return m_total_height; }
    int scroll_pos() const;
    CORVASplashImage &splash() noexcept { return m_splash; }

    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG *message) override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void layout_credits(const CRect &area);
    void paint(platform::ui::CDC &dc);
    void on_vscroll(unsigned code, int track);
    bool on_mouse_wheel(short delta, const CPoint &screen);
    int line_step() const;
    CRect panel_area() const;

    CORVASplashImage m_splash;
    CORVAAlphaDC m_panel;
    CScrollBar m_scroll;
    std::vector<credit_entry> m_credits;
    CRect m_layout{4, 4, 4, 144};
    int m_total_height = 0;
    platform::ui::CBrush m_close_brush;
};
} // namespace ORVA
