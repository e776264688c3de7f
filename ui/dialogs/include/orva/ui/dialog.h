// Dialogs: the framework's CDialog and CDialogEx over the user-interface core, and CORVADialog,
// the base of every dialog of the system.
//
// A dialog is made from template bytes (the RT_DIALOG resource found by the framework's search,
// or bytes the caller holds): the core builds the window and its controls from dialog units under
// the dialog font, then WM_INITDIALOG reaches OnInitDialog. A modal run disables the owner, nests
// a modal loop in the core's queue and ends with EndDialog; headless tests drive that loop with a
// modal script (platform::ui::window_table::set_modal_script).
//
// CORVADialog rewrites a copy of its template from the "dialogs" section of the module's resource
// XML (dialog_template.h) before the window is made, shows a modal dialog on the first pass of its
// loop, coalesces posted requests for UI-state updates and deferred work, anchors the controls of
// a resizable dialog (layout_mgr.h) and keeps its caption active while a synchronised popup is.
#pragma once

#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/ui/dialog_template.h>
#include <orva/ui/layout_mgr.h>
#include <orva/ui/wnd.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
// Whether a template name is an integer id (1..0xFFFF) and the name of an id.
inline bool IsIntTemplateName(const wchar_t *name) noexcept
{
    return reinterpret_cast<uintptr_t>(name) != 0 && reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}
inline const wchar_t *MakeIntTemplateName(unsigned id) noexcept
{
    return reinterpret_cast<const wchar_t *>(static_cast<uintptr_t>(id & 0xFFFF));
}

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(const wchar_t *templateName, CWnd *parent = nullptr);
    explicit CDialog(unsigned nIDTemplate, CWnd *parent = nullptr);
    ~CDialog() override;

    // Modeless creation from the RT_DIALOG resource found by the framework's search.
    virtual bool Create(const wchar_t *templateName, CWnd *parent = nullptr);
    virtual bool Create(unsigned nIDTemplate, CWnd *parent = nullptr);
    // Modeless creation from template bytes; module is the instance of the controls (null: the
    // current resource module).
    virtual bool CreateIndirect(const void *data, size_t size, CWnd *parent = nullptr,
                                platform::HINSTANCE module = nullptr);
    // A later DoModal runs these bytes (they must live until it returns).
    bool InitModalIndirect(const void *data, size_t size, CWnd *parent = nullptr);

    // Runs the dialog modally: IDOK, IDCANCEL or what EndDialog gave; -1 when the template is
    // missing or the window could not be made.
    virtual intptr_t DoModal();
    // Ends a modal run with the result (also before its loop started); hides a modeless dialog.
    void EndDialog(int result);

    // WM_INITDIALOG: loads the members into the controls (UpdateData (false)); true sets the
    // focus to the first tab stop.
    virtual bool OnInitDialog();
    // IDOK saves the controls into the members (UpdateData (true)) and ends the dialog with IDOK
    // unless a validation failed; IDCANCEL ends it with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    // The modal loop of this window in the core's queue; ContinueModal is asked at each pass.
    virtual int RunModalLoop();
    virtual bool ContinueModal();
    virtual void EndModalLoop(int result);

    void SetDefID(unsigned id);
    unsigned GetDefID() const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd *control);
    // Dialog units of this dialog's font in pixels.
    bool MapDialogRect(RECT *rect) const;

    bool PreTranslateMessage(MSG *message) override;

    // The template: a name (an integer id when IsIntTemplateName) or bytes in memory.
    const wchar_t *m_lpszTemplateName = nullptr;
    unsigned m_nIDHelp = 0;
    const void *m_lpDialogTemplate = nullptr;
    size_t m_nDialogTemplateSize = 0;
    CWnd *m_pParentWnd = nullptr;
    int m_nModalResult = -1;

protected:
    // The window made from bytes with this object's procedure.
    bool CreateDlgIndirect(const void *data, size_t size, CWnd *parent, platform::HINSTANCE module);
    // The owner of a modal run: the given parent's top-level window, else the main window.
    platform::HWND PreModal();
    LRESULT HandleInitDialog(WPARAM wparam, LPARAM lparam);
    void HandleOK();
    void HandleCancel();

    DECLARE_MESSAGE_MAP()

private:
    void centre_on_owner(platform::ui::window_table &table);
    bool m_continueModal = false;
};

// The framework's dialog with background and themes; here the same as CDialog.
class CDialogEx : public CDialog
{
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(const wchar_t *templateName, CWnd *parent = nullptr) : CDialog(templateName, parent) {}
    explicit CDialogEx(unsigned nIDTemplate, CWnd *parent = nullptr) : CDialog(nIDTemplate, parent) {}
};

// The posted message of delayed work: wParam 0 UI-state update, 1 delay execution.
inline constexpr unsigned kORVADelayMessage = 0xBFFF;
// The framework's float-status query and its "synchronise activation" flag.
inline constexpr unsigned kFS_SYNCACTIVE = 0x40;

class CORVADialog : public CDialogEx
{
    DECLARE_DYNAMIC(CORVADialog)
public:
    using LayoutData = CORVALayoutMgr::LayoutData;
    using LayoutInfo = CORVALayoutMgr::LayoutInfo;

    // State bits.
    static constexpr uint32_t kModalStart = 0x1;
    static constexpr uint32_t kUIStatePosted = 0x2;
    static constexpr uint32_t kEnabled = 0x4;
    static constexpr uint32_t kChildrenEnabled = 0x8;
    static constexpr uint32_t kDelayPosted = 0x10;

    explicit CORVADialog(const wchar_t *templateName, CWnd *parent = nullptr, bool layout = false);
    explicit CORVADialog(unsigned nIDTemplate, CWnd *parent = nullptr, bool layout = false);
    explicit CORVADialog(bool layout = false);
    // A lone int or enum id would otherwise become the layout flag.
    template <class T> explicit CORVADialog(T) = delete;

    // Forward to the named form without a resource manager: the template as stored.
    bool Create(unsigned nIDTemplate, CWnd *parent = nullptr) override;
    bool Create(const wchar_t *templateName, CWnd *parent = nullptr) override;
    virtual bool Create(unsigned nIDTemplate, const resource_mgr *res, CWnd *parent);
    // Modeless creation; with a resource manager and an integer id from a rewritten copy.
    virtual bool Create(const wchar_t *templateName, const resource_mgr *res, CWnd *parent);
    // The stored template, shown on the first pass of the loop.
    intptr_t DoModal() override;
    virtual intptr_t DoModal(const resource_mgr &res);
    // With a resource manager: a rewritten copy of the template; also for a second run of the
    // same object.
    virtual intptr_t DoModal(const resource_mgr *res);
    // Called for delayed UI-state updates and work; nothing in the base.
    virtual void UpdateUIState() {}
    virtual void PerformDelayExecution(int flags) { (void)flags; }
    virtual const LayoutInfo &GetLayoutInfo() const { return m_layoutInfo; }

    bool ContinueModal() override;
    bool OnInitDialog() override;

    // The framework's template name when it is an integer id, else the remembered one.
    unsigned GetDialogTemplateId() const noexcept;
    uint32_t GetStateFlags() const noexcept { return m_state; }
    bool IsEnabled() const noexcept { return (m_state & kEnabled) != 0; }
    void Enable(bool enable);
    void EnableChildWindows(bool enable);
    int GetPendingDelayExecutionFlags() const noexcept { return m_pendingDelay; }
    void DelayUpdateUIState();
    void RequestDelayExecution(int flags);

    // The id of the control with the keyboard focus; 0xFFFFFFFF when no window has it.
    unsigned GetFocusedCtrlId() const;
    bool IsEditEmpty(unsigned id, bool trim) const;
    // The control's text as a whole number (63 characters at most) or a real one (1023); def
    // when it is empty or not entirely a number of that type.
    int GetEditInt(unsigned id, int def) const;
    unsigned GetEditUInt(unsigned id, unsigned def) const;
    double GetEditDouble(unsigned id, double def) const;
    // The control's text without its trailing colons.
    CStringW GetFieldName(unsigned id) const;
    // The trimmed text resolved against base, made absolute and given the default extension when
    // it has none; written back into the control (an empty text stays empty).
    void CanonicalizeFileName(const pathname &base, unsigned id, const wchar_t *defaultExtension);

    void MoveLayout(const CSize &offset);
    // Activation state: bit 1 the dialog is active, bit 2 its caption stays active for a
    // synchronised popup.
    unsigned GetActivationState() const noexcept { return m_activeState; }

    // Scroll codes 0..7 (line, page, thumb position and track, top, bottom); not end-scroll.
    static bool IsValidVerticalSBCode(unsigned code) noexcept { return code <= 7; }
    static bool IsValidHorizontalSBCode(unsigned code) noexcept { return code <= 7; }

    // The base's layout table (only its end) and chain head.
    static const LayoutData m_layoutData[];
    static const LayoutInfo m_layoutInfo;

protected:
    CORVALayoutMgr &LayoutMgr() noexcept { return m_layoutMgr; }
    // The shared modal body of the library's own dialogs: the view library is the current
    // resource module and its resource manager rewrites the template while the dialog runs;
    // the previous module comes back afterwards, also when an exception ends the run.
    intptr_t DoModalWithViewResources();

    void OnUpdateUIState();
    void OnListCtrl_LVNItemChanged(NMHDR *header, LRESULT *result);

    void OnWindowPosChanged(platform::ui::WINDOWPOS *position);
    void OnGetMinMaxInfo(platform::ui::MINMAXINFO *info);
    LRESULT OnDelayMessage(WPARAM wparam, LPARAM lparam);
    bool OnNcActivate(bool active);
    void OnActivate(unsigned state, CWnd *other, bool minimized);
    LRESULT OnActivateApp(WPARAM wparam, LPARAM lparam);

    DECLARE_MESSAGE_MAP()

private:
    void StartResizable();
    void EnableChildren(bool enable);

    CORVALayoutMgr m_layoutMgr;
    uint32_t m_state = kEnabled | kChildrenEnabled;
    int m_pendingDelay = 0;
    unsigned m_templateId = 0;
    unsigned m_activeState = 0;
};
} // namespace ORVA
