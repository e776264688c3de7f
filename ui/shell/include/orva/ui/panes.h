// Panes: the docking windows of the desktop (trees, property panes, legends, the modules' graph
// and result panes). A pane is a CDockablePane that also implements IORVAPane and registers with
// the main frame, which arranges it with the others. Docking is geometry of the core: a docked
// pane sits in a block (a child window of the frame with a caption and, for several panes, a tab
// strip) at an edge of the frame or next to another block; a floating pane sits in a top-level
// block of its own. A double click on a block's caption floats it or docks it back.
#pragma once

#include <orva/resource_mgr.h>

#include <orva/ui/layout_mgr.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui
{
class CImageList;
}

namespace ORVA
{
class CORVAModule;
class CORVAFrameWnd;
// The core's image list, as the library's controls name it.
using platform::ui::CImageList;
class CDialog;
class CORVAPaneContainer;

// Bits 0-1: the layout group 0, 1 or 2; bit 2: a secondary pane of the group.
using PaneLayoutInfo = int;
inline constexpr PaneLayoutInfo kPaneSecondary = 4;

// Docking edges (the alignment bits of a pane's docking style).
inline constexpr uint32_t CBRS_ALIGN_LEFT = 0x1000;
inline constexpr uint32_t CBRS_ALIGN_TOP = 0x2000;
inline constexpr uint32_t CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr uint32_t CBRS_ALIGN_ANY = 0xF000;
inline constexpr uint32_t CBRS_BORDER_TOP = 0x0200;
inline constexpr uint32_t CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr uint32_t CBRS_LEFT = CBRS_ALIGN_LEFT;
inline constexpr uint32_t CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr uint32_t CBRS_RIGHT = CBRS_ALIGN_RIGHT;
inline constexpr uint32_t CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

// The part of a window that the frame docks: panes and toolbars.
class CPane : public CWnd
{
public:
    CPane() = default;
    ~CPane() override;

    // Whether the pane is shown: its own window and the block that holds it.
    virtual bool IsVisible() const;
    // Shows or hides the pane (and its block when it is the block's only pane) and lays the
    // frame out again unless delayed.
    virtual void ShowPane(bool show, bool delay, bool activate);
    // The frame the pane was created for.
    CORVAFrameWnd *frame() const noexcept { return m_frame; }

protected:
    CORVAFrameWnd *m_frame = nullptr;
};

class CDockablePane : public CPane
{
public:
    CDockablePane() = default;
    ~CDockablePane() override;

    // The pane window as a child of the frame; the rectangle's width (left or right edge) or
    // height (top or bottom edge) is its default docked size. style carries the docking edge.
    bool Create(const wchar_t *caption, CORVAFrameWnd *frame, const RECT &rect, bool has_gripper, unsigned id,
                uint32_t style);
    bool IsVisible() const override;
    void ShowPane(bool show, bool delay, bool activate) override;

    // Docking, carried out by the frame's docking geometry.
    bool IsFloating() const;
    bool IsDocked() const;
    bool IsTabbed() const;
    // The alignment of the block that holds the pane (0 when floating or not placed).
    uint32_t GetCurrentAlignment() const;
    uint32_t GetDockingEdge() const noexcept { return m_edge; }
    void EnableDocking(uint32_t alignment) noexcept { m_docking = alignment; }
    bool CanBeAttached() const noexcept { return m_can_be_attached; }
    void SetCanBeAttached(bool on) noexcept { m_can_be_attached = on; }
    // Leaves its block (and the layout) without hiding the window.
    void UndockPane(bool delay = true);
    // Docks at its own edge; with a rectangle, that size.
    void DockPane(const RECT *rect = nullptr);
    // Becomes a tab of the block that holds host (shown when show_new).
    void AttachToTabWnd(CDockablePane *host, bool show_new);
    // A block of its own next to the block of host: below it (CBRS_ALIGN_BOTTOM) or to its right.
    void DockToWindow(CDockablePane *host, uint32_t alignment);
    // Floats in a top-level block of its own at the screen rectangle / docks back where it was.
    void FloatPane(const RECT &screen_rect);
    void DockBack();
    // The block that holds the pane (null when it holds none).
    CORVAPaneContainer *container() const noexcept { return m_container; }
    // The window the block of the pane is: its block when docked or floating, else the pane.
    CWnd *host_window() const;

    // The default size along the docking axis.
    int default_size() const noexcept { return m_default_size; }

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    // The default size that gives the pane a client area of this size once docked at its edge
    // (the block's caption and sizing strip come on top).
    void fit_default_size(const CSize &client) noexcept;

private:
    friend class CORVAPaneContainer;
    uint32_t m_edge = CBRS_ALIGN_LEFT;
    uint32_t m_docking = CBRS_ALIGN_ANY;
    bool m_can_be_attached = true;
    int m_default_size = 200;
    CORVAPaneContainer *m_container = nullptr;
    bool m_shown = true;
};

// A block of panes: a caption with the active pane's text and a close box, the active pane, and
// a tab strip when it holds several. Docked blocks are child windows of the frame at an edge (or
// next to another block); a floating block is a top-level window owned by the frame.
class CORVAPaneContainer : public CWnd
{
public:
    static constexpr int kCaptionHeight = 18;
    static constexpr int kTabHeight = 21;
    // The strip along a docked block's inner edge that the pointer drags to resize it.
    static constexpr int kSizingWidth = 4;

    CORVAPaneContainer(CORVAFrameWnd &frame, bool floating);
    ~CORVAPaneContainer() override;
    bool create(const RECT &rect);

    void add(CDockablePane *pane, bool show);
    void remove(CDockablePane *pane);
    const std::vector<CDockablePane *> &panes() const noexcept { return m_panes; }
    // The panes shown as tabs (hidden ones are left out).
    std::vector<CDockablePane *> shown_panes() const;
    CDockablePane *active() const noexcept { return m_active; }
    void set_active(CDockablePane *pane);
    // Places the active pane and hides the others; shows or hides the block by its shown panes.
    void arrange();
    // The rectangles of the caption, the close box, the tab strip and one tab, in client coordinates.
    CRect caption_rect() const;
    CRect close_box_rect() const;
    CRect pane_rect() const;
    CRect tab_rect(size_t index) const;
    // The sizing strip of a block docked at an edge (empty for a floating block or one docked
    // next to another).
    CRect sizing_rect() const;

    bool floating() const noexcept { return m_floating; }
    // Docked: the frame edge (CBRS_ALIGN_*) of the block, or of the block it is docked next to.
    uint32_t edge() const noexcept;
    uint32_t m_edge = CBRS_ALIGN_LEFT;
    // The size across its edge (width at the left or right, height at the top or bottom).
    int m_size = 200;
    // The block this one is docked next to (null at an edge), and how: below or to the right.
    CORVAPaneContainer *m_next_to = nullptr;
    uint32_t m_next_to_alignment = 0;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    void paint(platform::ui::CDC &dc);
    // The pointer's drags: the sizing strip resizes a docked block, the caption floats a docked
    // pane where it is let go and moves a floating block.
    bool on_drag(unsigned message, LPARAM lparam);
    enum class drag_kind
    {
        none,
        sizing,
        moving
    };
    drag_kind m_drag = drag_kind::none;
    CPoint m_drag_from;
    int m_drag_size = 0;
    CRect m_drag_rect;
    CORVAFrameWnd &m_frame;
    bool m_floating;
    std::vector<CDockablePane *> m_panes;
    CDockablePane *m_active = nullptr;
};

class IORVAPane
{
public:
    virtual ~IORVAPane() = default;
    virtual PaneLayoutInfo LayoutInfo() const { return 0; }
    virtual CDockablePane *GetPane() = 0;
    virtual bool IsEnabledLayout() const { return true; }
    virtual bool IsEnabledAttachToTabWnd() const { return true; }
    virtual void OnPaneActivate() {}
    virtual bool ShowInToolBarDialog() const { return true; }
};

class IORVAOutputPane
{
public:
    virtual ~IORVAOutputPane() = default;
    virtual CDockablePane *GetPane() = 0;
    virtual void PostNcDestroy() {}
    virtual bool QueryClosePane() { return true; }
};

class IORVAEnumOutputPaneListener
{
public:
    virtual ~IORVAEnumOutputPaneListener() = default;
    virtual bool OnEnumOutputPane(IORVAOutputPane *pane) = 0;
};

// Active-pane tracking for any pane class: called with whether the keyboard focus is inside it.
void ORVAUpdateActivePane(CDockablePane *pane, bool active);
// The pane that last received the keyboard focus, or null.
CDockablePane *ORVAGetActivePane() noexcept;

class CORVADockablePane : public CDockablePane, public IORVAPane
{
public:
    CORVAModule &module() const noexcept { return m_module; }
    CDockablePane *GetPane() override { return this; }

    // Creates the pane with the module manager's next pane id and registers it with the frame.
    bool Create(const wchar_t *caption, const CRect &rect, uint32_t style, uint32_t style2, bool has_gripper,
                uint32_t tabbed_style, uint32_t control_bar_style);
    platform::HICON SetIcon(platform::HICON icon);
    platform::HICON SetIcon(CImageList &images, int index);

    // The pane's own steps of creation and sizing.
    virtual bool OnCreate() { return true; }
    virtual void OnSize(const CSize & /*size*/) {}
    // The focus entered or left the pane: active-pane tracking.
    void OnUpdateCmdUI(bool active);

protected:
    explicit CORVADockablePane(CORVAModule &module);
    ~CORVADockablePane() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    CORVAModule &m_module;
};

// The dialog-based pane base. Its creation from a dialog template comes with the periphery
// controls; here are its fields, the pane interface and its registration with the frame.
class CORVAPaneDialog : public CDockablePane, public IORVAPane
{
public:
    CORVAModule &module() const noexcept { return m_module; }
    CDockablePane *GetPane() override { return this; }
    unsigned GetDialogTemplateId() const noexcept { return m_template_id; }
    CORVALayoutMgr &layout_mgr() noexcept { return m_layout; }

    // The last pane dialog that was active, or null.
    static CORVAPaneDialog *last_active() noexcept;

    // The pane with a dialog from the template as its client, the template's texts rewritten from
    // the resource file, registered with the frame on success (non-zero). Defined with the
    // periphery controls.
    int Create(const resource_mgr &res, const wchar_t *title, unsigned template_id, bool has_gripper,
               uint32_t style, uint32_t style2, uint32_t tabbed_style, uint32_t control_bar_style);
    void MoveLayout(const CSize &size);
    virtual const CORVALayoutMgr::LayoutInfo *GetLayoutInfo() const { return nullptr; }
    virtual bool OnInitDialog() { return true; }
    // The mouse and cursor messages of the client dialog's own area (between its controls), in
    // its client coordinates; true when the pane took the message.
    virtual bool OnClientMouse(unsigned /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) { return false; }
    CDialog *client() const noexcept { return m_client.get(); }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

protected:
    CORVAPaneDialog(CORVAModule &module, bool layout_enabled);
    ~CORVAPaneDialog() override;
    // Registration with the frame (the template creation calls it once the window exists).
    void register_with_frame();
    void PostNcDestroy() override;

    CORVAModule &m_module;
    CORVALayoutMgr m_layout;
    unsigned m_template_id = 0;
    // Shared so that the frame code, which never sees the dialog class, can destroy panes.
    std::shared_ptr<CDialog> m_client;
};
} // namespace ORVA
