// Toolbar buttons of the shell's configurable toolbars: a text label that never looks disabled and
// a combo box whose edit field reports Enter, Escape and focus loss to its owner as commands; and
// the toolbar chooser, which switches the frame's panes and toolbars on and off.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/toolbars.h>

#include <memory>

namespace ORVA
{
class CORVAModuleMgr;
class CPane;

// The command codes a toolbar combo edit posts with its button's id.
inline constexpr unsigned kComboEditEnter = 1000;
inline constexpr unsigned kComboEditEscape = 1001;
inline constexpr unsigned kComboEditKillFocus = 4; // CBN_KILLFOCUS

class CORVAToolbarLabelButton : public CMFCToolBarButton
{
    DECLARE_DYNCREATE(CORVAToolbarLabelButton)
public:
    CORVAToolbarLabelButton() : CORVAToolbarLabelButton(0, nullptr) {}
    CORVAToolbarLabelButton(unsigned id, const wchar_t *text);
    void OnDraw(CDC *dc, const CRect &rect, bool horizontal, bool highlight) override;
};

class CMFCToolBarComboBoxButton;

// The edit field of a toolbar combo box.
class CMFCToolBarComboBoxEdit : public CEdit
{
public:
    explicit CMFCToolBarComboBoxEdit(CMFCToolBarComboBoxButton &combo) : m_combo(combo) {}

protected:
    CMFCToolBarComboBoxButton &m_combo;
};

// A combo box on a toolbar: the list as a drop-down list box and, for an editable one, an edit
// field of its own over it.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton
{
public:
    CMFCToolBarComboBoxButton() = default;
    CMFCToolBarComboBoxButton(unsigned id, int image, uint32_t style = platform::CBS_DROPDOWN, int width = 150);
    ~CMFCToolBarComboBoxButton() override;

    CSize OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal) override;
    void OnChangeParentWnd(CWnd *parent) override;
    void OnMove() override;
    void OnDraw(CDC *, const CRect &, bool, bool) override {}
    virtual CEdit *CreateEdit(CWnd *parent, const CRect &rect, uint32_t style);

    CComboBox *GetComboBox() const noexcept { return m_combo.get(); }
    CEdit *GetEditCtrl() const noexcept { return m_edit.get(); }

protected:
    uint32_t m_combo_style = platform::CBS_DROPDOWN;
    int m_width = 150;
    std::unique_ptr<CComboBox> m_combo;
    std::unique_ptr<CEdit> m_edit;
};

class CORVAToolBarComboBoxButton : public CMFCToolBarComboBoxButton
{
    DECLARE_DYNCREATE(CORVAToolBarComboBoxButton)
public:
    CORVAToolBarComboBoxButton() = default;
    CORVAToolBarComboBoxButton(unsigned id, int image, uint32_t style = platform::CBS_DROPDOWN, int width = 150)
        : CMFCToolBarComboBoxButton(id, image, style, width)
    {
    }
    CEdit *CreateEdit(CWnd *parent, const CRect &rect, uint32_t style) override;
};

class CORVAToolBarComboBoxEdit : public CMFCToolBarComboBoxEdit
{
public:
    explicit CORVAToolBarComboBoxEdit(CMFCToolBarComboBoxButton &combo) : CMFCToolBarComboBoxEdit(combo) {}
    bool PreTranslateMessage(MSG *message) override;
    // Posts WM_COMMAND (button id, code) with the combo's handle to the combo's owner, or its
    // parent when it has none; false without a combo window or a target.
    bool NotifyCommand(unsigned code);

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
};

// The toolbar chooser (dialog 2008, "toolbarDialog").
class CORVAToolBarDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2008;
    static constexpr unsigned kListId = 3035;

    CORVAToolBarDialog(CORVAModuleMgr &mgr, CWnd *parent);
    bool OnInitDialog() override;
    void OnOK() override;
    // Binds the list; on saving, shows or hides each listed pane by its check box.
    void DoDataExchange(bool save);
    intptr_t DoModal() override;
    CListCtrl &list() noexcept { return m_list; }

private:
    void insert(CPane *pane);

    CORVAModuleMgr &m_mgr;
    CListCtrl m_list;
};
} // namespace ORVA
