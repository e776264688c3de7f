// The visual manager of the desktop: how toolbar backgrounds and combo boxes of the library's own
// controls are drawn. The frame makes it the default when it is created; controls that draw a bar
// background or a combo box ask the default one (made on first use when no frame made it yet).
// Everything draws through the core's drawing context, so headless pictures are the screen's.
#pragma once

#include <orva/ui/afx_object.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

namespace ORVA
{
using platform::ui::CDC;
using platform::ui::COLORREF;

class CORVAToolBarComboBoxButton;

class CORVAVisualManager : public CObject
{
    DECLARE_DYNCREATE(CORVAVisualManager)
public:
    explicit CORVAVisualManager(bool temporary = false);
    ~CORVAVisualManager() override;

    // The default manager; made on first use.
    static CORVAVisualManager *GetInstance();
    // Makes a new object of the class (a class derived from CORVAVisualManager) the default.
    static void SetDefaultManager(const CRuntimeClass *cls);

    // The background of a toolbar (and of the controls that sit on one): the bar face colour over
    // the client rectangle, limited to the clip rectangle when it is not empty.
    virtual void OnFillBarBackground(CDC *dc, CWnd *bar, CRect client, CRect clip, bool nc_area = false);
    // The drop button and the border of a classic combo box.
    virtual void OnDrawComboDropButton(CDC *dc, CRect rect, bool disabled, bool dropped, bool highlighted,
                                       CORVAToolBarComboBoxButton *button);
    virtual void OnDrawComboBorder(CDC *dc, CRect rect, bool disabled, bool dropped, bool highlighted,
                                   CORVAToolBarComboBoxButton *button);
    // A check box filling the square: a sunken frame around the window colour (the button face
    // when disabled or pressed, a light highlight shade when highlighted) and, for state 1, a
    // tick in the window-text colour (grey when disabled).
    virtual void OnDrawCheckBox(CDC *dc, CRect rect, bool highlighted, int state, bool enabled, bool pressed);

    // A combo box in the manager's theme: the border in the state disabled, focused, hot or
    // normal, then the drop button grown by one pixel in the state disabled, pressed, hot or
    // normal. False when the manager has no theme (then the classic drawing applies).
    bool DrawComboBox(CDC *dc, const CRect &rect, const CRect &button, bool disabled, bool focused, bool hot,
                      bool button_pressed, bool button_hot);
    // The themed drawing when the manager is a CORVAVisualManager whose theme draws it, else the
    // classic drawing with the manager's border and drop button.
    static void DrawComboBox(CORVAVisualManager *manager, CDC *dc, const CRect &rect, const CRect &button,
                             bool disabled, bool dropped, bool highlighted, bool button_dropped,
                             bool button_highlighted, CORVAToolBarComboBoxButton *combo_button);

    // The looks of menu-like items (popup palettes, style panels, list check boxes).
    // The text colour of a menu item.
    virtual COLORREF GetMenuItemTextColor(bool highlighted, bool disabled);
    // The colour of a hot item's highlight.
    virtual COLORREF GetHighlightColor();
    // The interior of a button-like item that is checked, pressed or both.
    virtual void OnFillHighlightedButton(CDC *dc, const CRect &rect, bool checked, bool pressed);
    // The highlight of a hot menu item; the text colour to draw over it.
    virtual COLORREF OnHighlightMenuItem(CDC *dc, const CRect &rect, COLORREF text);
    // A check box of the size of the rectangle.
    virtual void OnDrawCheckBox(CDC *dc, const CRect &rect, bool highlighted, bool pressed, bool enabled,
                                bool checked);
    // The caption bar of a pane (or of a tool pane's dialog), active or not.
    virtual void OnDrawPaneCaption(CDC *dc, const CRect &rect, bool active);
    // A caption's close button: a cross, framed while hot, sunken while pushed.
    virtual void OnDrawCaptionButton(CDC *dc, const CRect &rect, bool active, bool highlighted, bool pushed);

    // Whether the themed combo drawing is on (it is unless a test or a setting turns it off).
    bool has_combo_theme() const noexcept { return m_combo_theme; }
    void set_combo_theme(bool on) noexcept { m_combo_theme = on; }

private:
    bool m_combo_theme = true;
};
} // namespace ORVA
