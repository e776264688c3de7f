// The hosts of property editing: the settings sheet with its tree of the modules' pages, the
// page base and the property pane; the popup property panel is in property_panel.h.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/dialog.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/panes.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_panel.h>
#include <orva/ui/window_utils.h>

#include <list>
#include <vector>

namespace ORVA
{
class CORVAModule;
class CORVAModuleMgr;
class CORVAPropertySheet;
class resource_mgr;

// One settings page of a module, made inside the sheet from the module's template when it is
// first selected.
class CORVAPropertyPage : public CORVADialog
{
public:
    explicit CORVAPropertyPage(CORVAModule &module);
    CORVAModule &module() const noexcept { return m_module; }
    bool Create(CORVAPropertySheet *sheet);
    // The template's size in pixels at the sheet's font.
    bool GetPageSize(const CORVAPropertySheet &sheet, CSize &out) const;

    // False when the page could not take its values: it stays modified and the sheet open.
    virtual bool OnApply() { return true; }
    virtual void OnSetActive() {}
    virtual void OnKillActive() {}
    virtual bool IsModified() const { return m_modified; }
    virtual CStringW GetTitle() const = 0;
    virtual CImageList *image_list() const { return nullptr; }
    virtual void SetModified(bool modified);
    virtual unsigned GetTemplateId() const = 0;
    virtual const resource_mgr *GetResourceMgr() const;
    void SetStatusText(const wchar_t *text);
    CORVAPropertySheet *sheet() const noexcept { return m_sheet; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    bool m_modified = false;
    CORVAModule &m_module;
    CORVAPropertySheet *m_sheet = nullptr;
};

// The settings dialog (template 2001): a tree of root nodes, folders and pages on the left, the
// current page under a gradient header on the right, OK, Cancel, Apply and a status line.
class CORVAPropertySheet : public CORVADialog
{
public:
    struct PageItem
    {
        CStringW title;
        CORVAPropertyPage *page = nullptr;
        PageItem *last_page = nullptr;
        CImageList *image_list = nullptr;
        int image = 0;
    };
    static constexpr unsigned kTree = 3003, kPageArea = 3082, kApply = 3087, kStatusBar = 59393;

    CORVAPropertySheet(CWnd *parent, CORVAModuleMgr &mgr);
    intptr_t DoModal() override;

    CTreeItem AddRoot(const wchar_t *text, const CTreeItem &parent);
    CTreeItem AddFolder(const wchar_t *text, const CTreeItem &parent);
    CTreeItem AddFolder(const wchar_t *text, int image, int selected_image, CImageList *list,
                        const CTreeItem &parent);
    CTreeItem AddPage(CORVAPropertyPage *page, const wchar_t *text, const CTreeItem &parent);
    CTreeItem AddPage(CORVAPropertyPage *page, const wchar_t *text, int image, int selected_image, CImageList *list,
                      const CTreeItem &parent);
    void SetStatusText(const wchar_t *text);
    void UpdateApplyButton();
    CORVAPropertyPage *current_page() const noexcept { return m_current; }
    CTreeCtrl &tree() noexcept { return m_tree; }
    const std::list<PageItem> &pages() const noexcept { return m_pages; }
    int header_height() const noexcept { return m_header_height; }
    int margin() const noexcept { return m_margin; }
    int status_height() const noexcept { return m_status_height; }
    // Pixels of dialog units at the sheet's font (its template's size against its client size).
    CSize dialog_units_to_pixels(CSize units) const;
    const LayoutInfo &GetLayoutInfo() const override;
    bool Apply();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool CreatePage(CORVAPropertyPage &page);
    void AdjustSheetSize(const CSize &size);
    CSize MeasureMaxSize() const;
    void SetLastPage(PageItem *item, PageItem *last);

private:
    PageItem *item_of(HTREEITEM item) const;
    void paint_header(CDC &dc);
    // One row of the page tree, drawn in place of the tree's own drawing.
    void draw_tree_item(platform::ui::NMTVCUSTOMDRAW &draw);

public:
    // The list behind the shared image indices (roots 4, folders 26, the current-page mark 111,
    // pages 112): the UI manager's default image list, or pictures of the library's own while the
    // shell has none there.
    CImageList &shared_images();

private:
    std::list<PageItem> m_pages;
    CORVAPropertyPage *m_current = nullptr;
    CORVAModuleMgr &m_mgr;
    CTreeCtrl m_tree;
    CORVAStatusBar m_status;
    int m_dpi = 96;
    int m_header_height = 18;
    int m_margin = 4;
    int m_status_height = 24;
    CSize m_template_units{351, 224};
    CSize m_template_pixels{0, 0};
    CImageList m_own_images;
};

// A dockable pane of the main frame whose client area is one property grid.
class CORVAPropertyPane : public CORVADockablePane
{
public:
    explicit CORVAPropertyPane(CORVAModule &module) : CORVADockablePane(module) {}
    ~CORVAPropertyPane() override;
    // 1 when the pane was made and registered with the main frame, else 0.
    int Create(const wchar_t *caption, const CRect &rect, unsigned ctrl_id, uint32_t style, uint32_t style2,
               bool has_gripper, uint32_t tabbed_style, uint32_t control_bar_style);
    CORVAPropertyCtrl &prop_ctrl() noexcept { return m_prop; }
    PaneLayoutInfo LayoutInfo() const override { return kPaneSecondary; }
    unsigned ctrl_id() const noexcept { return m_ctrl_id; }
    void set_ctrl_id(unsigned id) noexcept { m_ctrl_id = id; }

    bool OnCreate() override;
    void OnSize(const CSize &size) override;

private:
    CORVAPropertyCtrl m_prop;
    unsigned m_ctrl_id = 0xFFFFFFFF;
};
} // namespace ORVA
