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
    CORVAThemedTabCtrl() = default;
    ~CORVAThemedTabCtrl() override = default;
    CORVAThemedTabCtrl(const CORVAThemedTabCtrl &) = delete;
    CORVAThemedTabCtrl &operator=(const CORVAThemedTabCtrl &) = delete;
    // The background brush of the tab's client area; null when there is none (always here).
    virtual platform::ui::HBRUSH GetBrush() { return nullptr; }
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
