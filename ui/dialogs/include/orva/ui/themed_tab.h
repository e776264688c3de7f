// Tab pages on a themed tab control: the page dialog hands out the tab control's background
// brush for its static texts and edits (and, when asked, for itself) so they show the tab's
// background. GTK notebooks draw their own page background, so the tab control has no brush on
// this platform and the pages look like ordinary dialogs; the brush-origin handling stays for a
// tab control that has one.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>

#include <platform/ui/dc.h>

namespace ORVA
{
class CORVAThemedTabCtrl : public CTabCtrl
{
public:
    // The notification code of a tab move; the record is swap_tab_notify.
    static constexpr int kSwapTabCode = 1000;
    struct swap_tab_notify
    {
        NMHDR hdr;
        int from;
        int to;
    };

    CORVAThemedTabCtrl() = default;
    ~CORVAThemedTabCtrl() override = default;
    CORVAThemedTabCtrl(const CORVAThemedTabCtrl &) = delete;
    CORVAThemedTabCtrl &operator=(const CORVAThemedTabCtrl &) = delete;

    // Lets the user reorder the tabs by dragging them.
    void EnableDrag(bool on) noexcept { m_dragEnabled = on; }
    // The background brush of the tab's client area; null when there is none (visual styles
    // off, as always here).
    virtual platform::ui::HBRUSH GetBrush();

    bool IsDragging() const noexcept { return m_dragging; }
    int DraggedIndex() const noexcept { return m_dragIndex; }

    void PreSubclassWindow() override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    // Asks the parent to move the tab (and its page) from one index to another; true when it did.
    bool notifySwapTab(int from, int to);
    // Whether the point's x lies in the tab item's rectangle.
    bool checkInner(int index, const CPoint &point) const;
    // The tab under a client point, -1 for none.
    int hitTest(const CPoint &point) const;

private:
    void UpdateBackgroundBrush();
    void OnLButtonDownDrag(const CPoint &point);
    void OnMouseMoveDrag(const CPoint &point);

    bool m_dragEnabled = false;
    bool m_dragging = false;
    bool m_inside = false;
    int m_dragIndex = -1;
    platform::ui::CBrush m_brush;
};

class CORVAThemedTabDialog : public CORVADialog
{
public:
    CORVAThemedTabDialog(CORVAThemedTabCtrl &tab, const wchar_t *templateName, CWnd *parent = nullptr,
                         bool layout = false)
        : CORVADialog(templateName, parent, layout), m_tab(tab)
    {
    }
    CORVAThemedTabDialog(CORVAThemedTabCtrl &tab, unsigned nIDTemplate, CWnd *parent = nullptr, bool layout = false)
        : CORVADialog(nIDTemplate, parent, layout), m_tab(tab)
    {
    }
    CORVAThemedTabDialog(CORVAThemedTabCtrl &tab, bool layout) : CORVADialog(layout), m_tab(tab) {}

    // The page's own background takes the tab's brush as well.
    void EnableCtlColorSelf(bool on) noexcept { m_colorSelf = on; }
    bool IsCtlColorSelf() const noexcept { return m_colorSelf; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    CORVAThemedTabCtrl &m_tab;
    bool m_colorSelf = false;
};
} // namespace ORVA
