// Tool panes: a dockable pane that stacks small tool dialogs in one column, each under a caption
// bar, and scrolls them when they do not fit. A dialog is open (caption and dialog), minimised
// (caption only) or closed (not shown); a double click on the caption minimises or restores it
// and the caption's close button closes it. State changes never lay out at once: each posts
// kToolPaneLayoutMessage to the pane, which lays out once when it arrives.
#pragma once

#include <orva/ui/dialog.h>
#include <orva/ui/panes.h>

#include <vector>

namespace ORVA
{
class CORVAToolPane;
class CORVAToolPaneImpl;
class resource_mgr;

// WM_APP + 0x64: to the pane a layout (wParam: fit a floating frame to the content), to the
// pane's inner window "bring the focused control into view".
inline constexpr unsigned kToolPaneLayoutMessage = 0x8064;

class CORVAToolPaneDialog : public CORVADialog
{
public:
    enum PaneDialogState
    {
        closed = 0,
        opened = 1,
        minimized = 2
    };

    CORVAToolPaneDialog(unsigned nIDTemplate, const CString &caption = CString());
    ~CORVAToolPaneDialog() override;

    // Makes the dialog window as a child of parent (the pane's inner window); false fails the
    // pane's creation.
    virtual bool CreatePaneDialog(CWnd *parent) = 0;
    // Whether the caption shows a close button.
    virtual bool AllowClose() const { return true; }
    // Escape in the dialog, with the focused control's id (-1 for none).
    virtual void CancelEdit(int control_id) { (void)control_id; }
    // Enter in the dialog, or an edit losing the focus.
    virtual void EndEdit(int control_id, bool from_focus_loss)
    {
        (void)control_id;
        (void)from_focus_loss;
    }
    // The dialog becomes open; from_closed tells whether it was closed or minimised before.
    virtual void OnShowDialog(bool from_closed) { (void)from_closed; }
    virtual void OnCloseDialog() {}

    void Show(bool fit);
    void Close();
    void Minimize();
    void SetState(PaneDialogState state, bool fit);
    PaneDialogState State() const noexcept { return m_state; }
    const CSize &OriginalSize() const noexcept { return m_initialSize; }
    // The pane: the parent of the dialog's parent.
    CORVAToolPane *ToolPane() const;

    bool Create(unsigned nIDTemplate, CWnd *parent = nullptr) override;
    bool Create(unsigned nIDTemplate, const resource_mgr *res, CWnd *parent) override;
    using CORVADialog::Create;
    bool PreTranslateMessage(MSG *message) override;
    void OnOK() override;
    void OnCancel() override;
    // For derived message maps that route EN_KILLFOCUS of their edits here.
    void OnEnKillFocusEdit(int control_id);

private:
    friend class CORVAToolPane;
    friend class CORVAToolPaneImpl;
    void post_layout(bool fit) const;

    CString m_caption;
    PaneDialogState m_state = closed;
    CSize m_initialSize{0, 0};
};

class CORVAToolPane : public CORVADockablePane
{
public:
    explicit CORVAToolPane(CORVAModule &owner);
    ~CORVAToolPane() override;

    // Appends a dialog (not owned); before the pane's window is made. Always true.
    bool AddDialog(CORVAToolPaneDialog *dialog);
    // Posts the layout message with wParam fit to the pane.
    void PaneDialogLayout(bool fit);
    // Posts the layout message to the inner window: the focused control comes into view.
    void EnsurePaneDialog();
    CORVAToolPaneImpl &impl() const noexcept { return *m_impl; }

    void OnSize(const CSize &size) override;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    int OnCreatePane();
    void OnDelayShow(bool fit);

    CORVAToolPaneImpl *m_impl;
};

// The inner window of a tool pane: draws the captions, places and scrolls the dialogs.
class CORVAToolPaneImpl : public CORVADialog
{
public:
    // The mouse flags.
    static constexpr int kHotBit = 0x1;
    static constexpr int kPressedBit = 0x2;
    static constexpr int kCapturedBit = 0x1000;
    static constexpr int kLineStep = 10;
    static constexpr int kWheelStep = 10;

    enum class hit_kind
    {
        none,
        caption,
        close_button
    };
    struct hit
    {
        hit_kind kind = hit_kind::none;
        CORVAToolPaneDialog *dialog = nullptr;
    };

    CORVAToolPaneImpl();
    ~CORVAToolPaneImpl() override;

    // The window from an empty in-memory template, child of the pane.
    bool CreateImpl(CWnd *pane);
    std::vector<CORVAToolPaneDialog *> &dialogs() noexcept { return m_dialogs; }
    int CaptionHeight() const noexcept { return m_captionHeight; }
    int ScrollPos() const noexcept { return m_scrollPos; }
    int MouseFlags() const noexcept { return m_mouseFlags; }
    CORVAToolPaneDialog *HotDialog() const noexcept { return m_hotDialog; }
    // Height of the open and minimised dialogs with their captions, widest open dialog.
    CSize ContentSize() const;
    // Clamps the wanted position and places the dialogs; with only_changed nothing happens when
    // the clamped position is the current one.
    void Layout(int position, bool only_changed);
    hit HitTest(const CPoint &point) const;
    // The close button of the caption bar whose top is y.
    CRect CloseButtonRect(int y) const;

    void OnOK() override;
    void OnCancel() override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void DrawCaptions(platform::ui::CDC &dc);
    void OnVScrollPane(unsigned code);
    void OnMouseChange(unsigned message, const CPoint &point);
    void EnsureFocusVisible();

    std::vector<CORVAToolPaneDialog *> m_dialogs;
    int m_captionHeight;
    int m_scrollPos = 0;
    int m_mouseFlags = 0;
    CORVAToolPaneDialog *m_hotDialog = nullptr;
    std::vector<unsigned char> m_template;
};
} // namespace ORVA
