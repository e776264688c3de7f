// The settings sheet and its pages: the tree of the modules' pages, pages made when first
// selected, the sheet grown to the largest page, the header strip and Apply.
#include <orva/ui/property_pages.h>

#include <orva/binary_resource.h>
#include <orva/frame.h>
#include <orva/resource_mgr.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <optional>

namespace ORVA
{
namespace
{
// Runs a modal settings dialog over pages that the modules supply. DoModal leads to OnInitDialog,
// where the modules add tree nodes through AddRoot, AddFolder and AddPage; then the sheet is
// measured, resized and its first node selected. After that the tree's notifications switch pages:
// OnNotify takes the data of the page being left, creates the next one if needed and makes it
// m_current, which the header strip, the tree's mark and Apply read. m_pages holds one entry per
// page or folder added, and each tree node carries a pointer to its entry. A dockable pane that
// hosts the m_prop control is here as well.
platform::ui::COLORREF sheet_color(int index)
{
    return detail::property_sys_color(index);
}

// Pairs a control id with its layout code. The kLayoutEnd entry closes the table and has to stay
// last.
constexpr CORVALayoutMgr::LayoutData kSheetLayout[] = {
    {CORVAPropertySheet::kTree, 13},      {platform::IDOK, 10},
    {platform::IDCANCEL, 10},             {CORVAPropertySheet::kApply, 10},
    {CORVAPropertySheet::kPageArea, 15},  {CORVAPropertySheet::kStatusBar, 11},
    {CORVALayoutMgr::kLayoutDefault, 15}, {CORVALayoutMgr::kLayoutEnd, 0}};

// Shared images of the tree: roots, folders, pages and the current-page mark, drawn when the
// shell's image list has none.
constexpr int kRootImage = 4, kFolderImage = 26, kCurrentMark = 111, kPageImage = 112;
} // namespace

// ---- page ----------------------------------------------------------------------------------------

CORVAPropertyPage::CORVAPropertyPage(CORVAModule &module) : CORVADialog(true), m_module(module) {}

const resource_mgr *CORVAPropertyPage::GetResourceMgr() const
{
    return m_module.get_resource_mgr();
}

// Called by CreatePage when the page is first shown, not when it is added to the tree. On failure
// m_sheet keeps its old value, so the page does not report to a sheet it has no window in.
bool CORVAPropertyPage::Create(CORVAPropertySheet *sheet)
{
    // A plug-in's page has its template among the plug-in's own resources.
    std::optional<scoped_resource_module> own;
    // The scope object makes the plug-in's module the resource source until the method returns, so
    // it has to outlive the dialog creation below. A module without a handle leaves the current
    // source alone.
    if (m_module.resource_handle() != nullptr)
        own.emplace(m_module.resource_handle());
    const resource_mgr *res = GetResourceMgr();
    if (res == nullptr)
        res = &view_resource_mgr();
    if (!CORVADialog::Create(GetTemplateId() & 0xFFFF, res, sheet))
        return false;
    // Set only after the dialog exists: on a first creation m_sheet is still null while
    // OnInitDialog fills the controls, so a SetModified call made there does not reach the sheet.
    m_sheet = sheet;
    // Filling the controls during creation may have marked the page as changed; clearing the flag
    // here makes a new page start unmodified.
    m_modified = false;
    return true;
}

// Reads the size from the dialog template without creating a window, which lets the sheet measure
// pages that are never opened. The result is in pixels of the given sheet, so the sheet must have
// recorded m_template_pixels first. Returns false, with out untouched, when the template can't be
// found or parsed.
bool CORVAPropertyPage::GetPageSize(const CORVAPropertySheet &sheet, CSize &out) const
{
    std::optional<scoped_resource_module> own;
    if (m_module.resource_handle() != nullptr)
        own.emplace(m_module.resource_handle());
    const resource_mgr *res = GetResourceMgr();
    if (res == nullptr)
        res = &view_resource_mgr();
    const unsigned id = GetTemplateId() & 0xFFFF;
    CORVADialogTemplate copy;
    platform::ui::dialog_template parsed;
    if (copy.Load(*res, id))
    {
        if (!platform::ui::parse_dialog_template(copy.Data(), copy.Size(), parsed))
            return false;
    }
    else
    {
        // A template the resource texts do not name is used as it is.
        const platform::resource_key name{nullptr, static_cast<uint16_t>(id)};
        const platform::resource_key type{nullptr, 5};
        const binary_resource raw(AfxFindResourceHandle(name, type), static_cast<int>(id),
                                  reinterpret_cast<const wchar_t *>(5));
        if (!raw || !platform::ui::parse_dialog_template(raw.data(), static_cast<size_t>(raw.size()), parsed))
            return false;
    }
    out = sheet.dialog_units_to_pixels(CSize(parsed.cx, parsed.cy));
    return true;
}

bool CORVAPropertyPage::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    ModifyStyle(platform::WS_THICKFRAME, 0);
    // False tells the dialog manager not to set the focus itself, so showing a page does not pull
    // the focus into its first control.
    return false;
}

// Escape inside a page closes the whole sheet: the command goes to the sheet, whose own OnCancel
// then runs, instead of ending the page's dialog alone.
void CORVAPropertyPage::OnCancel()
{
    if (m_sheet != nullptr)
        m_sheet->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
}

void CORVAPropertyPage::SetModified(bool modified)
{
    // The flag is stored before the sheet is told, since UpdateApplyButton reads it back through
    // IsModified. A page without a window just keeps the flag.
    m_modified = modified;
    if (m_sheet != nullptr && IsWindow())
        m_sheet->UpdateApplyButton();
}

void CORVAPropertyPage::SetStatusText(const wchar_t *text)
{
    if (m_sheet != nullptr && IsWindow())
        m_sheet->SetStatusText(text);
}

// ---- pane ----------------------------------------------------------------------------------------

CORVAPropertyPane::~CORVAPropertyPane()
{
    if (m_prop.IsWindow())
        m_prop.DestroyWindow();
}

int CORVAPropertyPane::Create(const wchar_t *caption, const CRect &rect, unsigned ctrl_id, uint32_t style,
                              uint32_t style2, bool has_gripper, uint32_t tabbed_style, uint32_t control_bar_style)
{
    // OnCreate reads m_ctrl_id while the base class is creating the window, so the id must be
    // stored before that call.
    m_ctrl_id = ctrl_id;
    return CORVADockablePane::Create(caption, rect, style, style2, has_gripper, tabbed_style, control_bar_style) ? 1
                                                                                                                : 0;
}

bool CORVAPropertyPane::OnCreate()
{
    // Created with an empty rectangle; OnSize gives the control its real size, filling the pane.
    if (!m_prop.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER, CRect(0, 0, 0, 0), this,
                       m_ctrl_id))
        return false;
    m_prop.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0);
    m_prop.SetFont(static_cast<platform::HFONT>(uiConfig().ui_font().GetSafeHandle()), false);
    return true;
}

void CORVAPropertyPane::OnSize(const CSize &size)
{
    // A size can arrive while the inner control does not exist, before it is created or after its
    // creation failed.
    if (m_prop.IsWindow())
        m_prop.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
}

// ---- sheet ---------------------------------------------------------------------------------------

CORVAPropertySheet::CORVAPropertySheet(CWnd *parent, CORVAModuleMgr &mgr)
    : CORVADialog(2001u, parent, true), m_mgr(mgr)
{
}

const CORVADialog::LayoutInfo &CORVAPropertySheet::GetLayoutInfo() const
{
    static const LayoutInfo info{kSheetLayout, &CORVADialog::GetLayoutInfo()};
    return info;
}

intptr_t CORVAPropertySheet::DoModal()
{
    return CORVADialog::DoModal(view_resource_mgr());
}

// Scales by the ratio between the sheet's own template size and its measured client size, rounding
// to nearest. With a template 200 units wide shown at 350 pixels, 101 units give (101 * 350 + 100)
// / 200 = 177. While no client size is recorded, the units come back unscaled.
CSize CORVAPropertySheet::dialog_units_to_pixels(CSize units) const
{
    if (m_template_pixels.cx <= 0 || m_template_pixels.cy <= 0)
        return units;
    return CSize((units.cx * m_template_pixels.cx + m_template_units.cx / 2) / m_template_units.cx,
                 (units.cy * m_template_pixels.cy + m_template_units.cy / 2) / m_template_units.cy);
}

// The node's data is the PageItem pointer that AddPage stored, so a node inserted into this tree
// in another way must carry a PageItem as well. Null for a null node, and while the tree has no
// window.
CORVAPropertySheet::PageItem *CORVAPropertySheet::item_of(HTREEITEM item) const
{
    return item != nullptr && m_tree.IsWindow() ? reinterpret_cast<PageItem *>(m_tree.GetItemData(item)) : nullptr;
}

bool CORVAPropertySheet::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // The sheet is sized to its pages below; the layout manager records the sizes after that.
    LayoutMgr().UnInitialize();
    CRect client;
    GetClientRect(&client);
    // Measured before the sheet is resized: dialog_units_to_pixels needs the pixel size that
    // belongs to the untouched template, and a later reading would scale the pages too large.
    m_template_pixels = CSize(client.Width(), client.Height());
    m_tree.SubclassWindow(GetDlgItemHandle(kTree));
    // One stretching text pane (indicator 0).
    static constexpr unsigned status_panes[] = {0};
    if (m_status.Create(this, platform::WS_CHILD | platform::WS_VISIBLE | CBRS_BOTTOM, kStatusBar))
        m_status.SetIndicators(status_panes, 1);
    m_dpi = GetDPI(m_hWnd);
    // Sizes are given for 96 dpi and scaled with rounding. At 120 dpi the header is (120 * 18 +
    // 48) / 96 = 23 pixels, the margin 5 and the status bar 30.
    m_header_height = (m_dpi * 18 + 48) / 96;
    m_margin = (m_dpi * 4 + 48) / 96;
    m_status_height = (m_dpi * 24 + 48) / 96;

    int added = 0;
    // Modules add their nodes below the tree's root here and may return an empty item when they
    // have no pages. The count is of modules that added something, not of pages.
    for (CORVAModule *module : m_mgr.modules())
        if (module->OnAddConfigPages(this, CTreeItem(platform::TVI_ROOT, &m_tree)).IsItem())
            ++added;
    if (added == 0)
    {
        ORVAMessageBox(view_resource_mgr().getString(17).GetString(), platform::MB_ICONEXCLAMATION);
        EndDialog(platform::IDCANCEL);
        return false;
    }
    // Has to follow the loop above, as only pages already in m_pages are measured, and has to
    // precede the selection below, because CreatePage places a page by the area's final rectangle.
    AdjustSheetSize(MeasureMaxSize());
    LayoutMgr().OnInitDialog(*this);
    {
        CClientDC dc(this);
        if (GetFontHandle() != nullptr)
            dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
        platform::ui::TEXTMETRICW tm{};
        dc.GetTextMetrics(&tm);
        // Rows are drawn by draw_tree_item, so they need room for the picture as well as the text:
        // a font 13 pixels high gives the minimum of 18, one 20 pixels high gives 23.
        m_tree.SendMessage(platform::TVM_SETITEMHEIGHT, static_cast<WPARAM>(std::max(18, tm.tmHeight + 3)));
    }
    if (HTREEITEM first = m_tree.GetRootItem())
    {
        // Selecting the node sends the selection notifications, and it is their handler that
        // creates and shows the first page.
        m_tree.SelectItem(first);
        m_tree.Expand(first, platform::TVE_EXPAND);
    }
    if (CWnd *apply = GetDlgItem(kApply))
        apply->EnableWindow(false);
    return true;
}

// Width and height are maximised separately, so the result may match no single page: 300 x 200 and
// 250 x 260 give 300 x 260. Folders and pages whose template can't be read are passed over.
CSize CORVAPropertySheet::MeasureMaxSize() const
{
    CSize largest(0, 0);
    for (const PageItem &item : m_pages)
    {
        CSize size;
        if (item.page != nullptr && item.page->GetPageSize(*this, size))
        {
            largest.cx = std::max(largest.cx, size.cx);
            largest.cy = std::max(largest.cy, size.cy);
        }
    }
    return largest;
}

// Needs the tree to be subclassed and the margins set. The rectangles of the sheet, tree and page
// area are read before anything moves, since the new positions are all computed from the old ones.
void CORVAPropertySheet::AdjustSheetSize(const CSize &size)
{
    CRect w, t, r;
    GetWindowRect(&w);
    m_tree.GetWindowRect(&t);
    ScreenToClient(&t);
    CWnd *area = GetDlgItem(kPageArea);
    if (area == nullptr)
        return;
    area->GetWindowRect(&r);
    ScreenToClient(&r);
    const int m = m_margin, h = m_header_height, s = m_status_height;
    // The page area's own size is what a page gets; the sheet grows by what the largest page
    // needs beyond it and never shrinks.
    int dx = size.cx - r.Width();
    if (dx < 1)
        dx = 0;
    int dy = size.cy - r.Height();
    if (dy < 1)
        dy = 0;
    // The height also grows by the margin and the status bar, which the template has no room for:
    // at 96 dpi that is 4 + 24 = 28 pixels even when dx and dy are 0.
    SetWindowPos(nullptr, 0, 0, w.Width() + dx, w.Height() + dy + m + s, platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    m_tree.SetWindowPos(nullptr, 0, 0, t.Width(), t.Height() + dy, platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    // The left edge goes one margin right of the tree and the top below the header strip. The
    // width is chosen so that the right edge lands at its old place plus dx.
    area->SetWindowPos(nullptr, t.right + m, t.top + h + m, dx + r.right - m - t.right, dy + r.bottom - h - m - r.top,
                       platform::SWP_NOZORDER);
    for (unsigned id : {unsigned(platform::IDOK), unsigned(platform::IDCANCEL), kApply})
        if (CWnd *button = GetDlgItem(id))
        {
            CRect b;
            button->GetWindowRect(&b);
            ScreenToClient(&b);
            // The buttons keep their size and move with the lower right corner, down by one more
            // margin to stay clear of the grown page area.
            button->SetWindowPos(nullptr, b.left + dx, b.top + dy + m, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
        }
    CRect client;
    GetClientRect(&client);
    m_status.MoveWindow(client.left, client.bottom - s, client.Width(), s);
}

CTreeItem CORVAPropertySheet::AddRoot(const wchar_t *text, const CTreeItem &parent)
{
    return AddPage(nullptr, text, kRootImage, kRootImage, nullptr, parent);
}

CTreeItem CORVAPropertySheet::AddFolder(const wchar_t *text, const CTreeItem &parent)
{
    return AddPage(nullptr, text, kFolderImage, kFolderImage, nullptr, parent);
}

CTreeItem CORVAPropertySheet::AddFolder(const wchar_t *text, int image, int selected_image, CImageList *list,
                                        const CTreeItem &parent)
{
    return AddPage(nullptr, text, image, selected_image, list, parent);
}

CTreeItem CORVAPropertySheet::AddPage(CORVAPropertyPage *page, const wchar_t *text, const CTreeItem &parent)
{
    return AddPage(page, text, kPageImage, kPageImage, nullptr, parent);
}

CTreeItem CORVAPropertySheet::AddPage(CORVAPropertyPage *page, const wchar_t *text, int image, int selected_image,
                                      CImageList *list, const CTreeItem &parent)
{
    // The entry is recorded before the parent is checked, so a page whose node can't be inserted
    // is still measured and still takes part in Apply.
    m_pages.push_back(PageItem{CStringW(text != nullptr ? text : L""), page, nullptr, list, image});
    // This address goes into the tree node and into last_page, so m_pages must be a container that
    // leaves its elements in place when it grows.
    PageItem *item = &m_pages.back();
    if (parent.TreeItem() == nullptr || text == nullptr || parent.Tree() == nullptr || !parent.Tree()->IsWindow())
        return {};
    CTreeCtrl *tree = parent.Tree();
    platform::ui::TVINSERTSTRUCTW insert{};
    insert.hParent = parent.TreeItem();
    insert.hInsertAfter = platform::TVI_LAST;
    insert.item.mask = platform::TVIF_TEXT | platform::TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t *>(text);
    insert.item.lParam = reinterpret_cast<LPARAM>(item);
    // A negative index leaves the image out of the mask, so the tree control keeps its own default
    // for the node.
    if (image >= 0)
    {
        insert.item.mask |= platform::TVIF_IMAGE;
        insert.item.iImage = image;
    }
    if (selected_image >= 0)
    {
        insert.item.mask |= platform::TVIF_SELECTEDIMAGE;
        insert.item.iSelectedImage = selected_image;
    }
    HTREEITEM node = tree->InsertItem(&insert);
    tree->Invalidate(false);
    return node != nullptr ? CTreeItem(node, tree) : CTreeItem();
}

void CORVAPropertySheet::SetLastPage(PageItem *item, PageItem *last)
{
    if (item != nullptr)
        item->last_page = last;
}

void CORVAPropertySheet::SetStatusText(const wchar_t *text)
{
    if (m_status.IsWindow())
        m_status.SetMessageText(text);
}

// Looks at all pages rather than the current one: a changed page that has been left still keeps
// Apply enabled.
void CORVAPropertySheet::UpdateApplyButton()
{
    bool modified = false;
    for (const PageItem &item : m_pages)
        modified = modified || (item.page != nullptr && item.page->IsModified());
    if (CWnd *apply = GetDlgItem(kApply))
        apply->EnableWindow(modified);
}

bool CORVAPropertySheet::CreatePage(CORVAPropertyPage &page)
{
    // A page is created once and then only hidden and shown, so its controls live as long as the
    // sheet's use of it.
    if (page.IsWindow())
        return true;
    if (!page.Create(this))
        return false;
    // Lets the dialog manager walk into the page's controls with the Tab key; without this style
    // the page would count as a single control.
    page.ModifyStyleEx(0, platform::WS_EX_CONTROLPARENT);
    CRect area;
    if (CWnd *marker = GetDlgItem(kPageArea))
    {
        marker->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    page.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                      platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
    return true;
}

// Returns false when the current page's data is refused or a page's OnApply fails. Pages applied
// before the failing one stay applied and unmodified; the failing page and those after it keep
// their flag, so a second try resumes with them.
bool CORVAPropertySheet::Apply()
{
    // Other pages had their data taken when the selection left them, so only the page now shown
    // still has unread controls.
    if (m_current != nullptr && !m_current->UpdateData(true))
        return false;
    for (PageItem &item : m_pages)
        if (item.page != nullptr && item.page->IsWindow() && item.page->IsModified())
        {
            if (!item.page->OnApply())
            {
                UpdateApplyButton();
                return false;
            }
            item.page->SetModified(false);
        }
    UpdateApplyButton();
    return true;
}

void CORVAPropertySheet::OnOK()
{
    // A failed Apply leaves the sheet open, so the user can correct the page.
    if (Apply())
        CORVADialog::OnOK();
}

void CORVAPropertySheet::OnCancel()
{
    // The page is told that it is no longer active, but its controls are not read, so input not
    // yet taken is dropped.
    if (m_current != nullptr)
        m_current->OnKillActive();
    CORVADialog::OnCancel();
}

bool CORVAPropertySheet::OnCommand(WPARAM wparam, LPARAM lparam)
{
    if (platform::LOWORD(wparam) == kApply && platform::HIWORD(wparam) == platform::BN_CLICKED)
    {
        Apply();
        return true;
    }
    return CORVADialog::OnCommand(wparam, lparam);
}

namespace
{
// The library's own pictures of the shared indices, 16 x 15 on a mask colour.
constexpr platform::ui::COLORREF kImageMask = platform::ui::RGB(255, 0, 255);

// Draws into the 16 pixel wide cell that starts at x. Whatever is left in kImageMask becomes
// transparent when the strip is added to the image list.
void draw_shared_picture(CDC &dc, int index, int x)
{
    using platform::ui::RGB;
    switch (index)
    {
    case kRootImage: // a module: a block with a lit top
        dc.FillSolidRect(x + 2, 2, 12, 11, RGB(60, 100, 170));
        dc.FillSolidRect(x + 2, 2, 12, 3, RGB(120, 160, 220));
        dc.FillSolidRect(x + 5, 7, 6, 4, RGB(230, 236, 245));
        break;
    case kFolderImage: // a folder with its tab
        dc.FillSolidRect(x + 1, 2, 6, 2, RGB(200, 150, 40));
        dc.FillSolidRect(x + 1, 4, 14, 9, RGB(200, 150, 40));
        dc.FillSolidRect(x + 2, 5, 12, 7, RGB(245, 205, 90));
        break;
    case kCurrentMark: { // a pointer to the page shown
        for (int row = 0; row < 9; ++row)
        {
            // Rows 0 to 8 get widths 1, 2, 3, 4, 5, 4, 3, 2, 1, which makes a triangle pointing
            // right.
            const int half = row <= 4 ? row : 8 - row;
            dc.FillSolidRect(x + 6, 3 + row, half + 1, 1, RGB(0, 120, 215));
        }
        break;
    }
    case kPageImage: // a sheet with lines of text
        dc.FillSolidRect(x + 3, 1, 10, 13, RGB(120, 120, 120));
        dc.FillSolidRect(x + 4, 2, 8, 11, RGB(255, 255, 255));
        for (int line = 4; line <= 10; line += 2)
            dc.FillSolidRect(x + 5, line, 6, 1, RGB(150, 150, 150));
        break;
    default:
        break;
    }
}
} // namespace

// Returns a list in which the four shared indices are valid. The list made here is built on first
// need and kept in m_own_images; the first module's list is preferred at each call.
CImageList &CORVAPropertySheet::shared_images()
{
    for (CORVAModule *module : m_mgr.modules())
    {
        // The UI manager is the first module; its list serves once it holds the shared pictures.
        if (module->default_image_list() && module->default_image_list().GetImageCount() > kPageImage)
            return module->default_image_list();
        break;
    }
    if (!m_own_images)
    {
        constexpr int count = kPageImage + 1;
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CDC strip_dc;
        strip_dc.CreateCompatibleDC(&screen);
        platform::ui::CBitmap strip;
        strip.CreateCompatibleBitmap(&screen, 16 * count, 15);
        platform::ui::CBitmap *old = strip_dc.SelectObject(&strip);
        strip_dc.FillSolidRect(0, 0, 16 * count, 15, kImageMask);
        // The cells stand at their shared index, so callers use the same numbers with either list.
        // The cells between them stay in the mask colour and show nothing.
        for (const int index : {kRootImage, kFolderImage, kCurrentMark, kPageImage})
            draw_shared_picture(strip_dc, index, 16 * index);
        // A bitmap must not be selected into a device context while an image list reads it, so it
        // is released before Add.
        strip_dc.SelectObject(old);
        m_own_images.Create(16, 15, platform::ui::ILC_COLOR24 | platform::ui::ILC_MASK, count, 0);
        m_own_images.Add(&strip, kImageMask);
    }
    return m_own_images;
}

// Paints a whole row, as the caller then suppresses the control's own drawing. From the indent the
// picture starts at 2 and is 16 wide, the title's box starts at 20 and the text at 22.
void CORVAPropertySheet::draw_tree_item(platform::ui::NMTVCUSTOMDRAW &draw)
{
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    PageItem *node = item_of(item);
    CDC *dc = CDC::FromHandle(draw.nmcd.hdc);
    const CRect row(draw.nmcd.rc);
    if (node == nullptr || dc == nullptr || row.IsRectEmpty())
        return;
    platform::ui::TVITEMW images{};
    images.mask = platform::TVIF_HANDLE | platform::TVIF_IMAGE | platform::TVIF_SELECTEDIMAGE;
    images.hItem = item;
    if (!m_tree.GetItem(&images))
        return;
    platform::ui::SCROLLINFO scroll;
    scroll.fMask = platform::SIF_POS;
    const int x0 = platform::ui::table().get_scroll_info(m_tree.m_hWnd, platform::SB_HORZ, scroll) ? -scroll.nPos : 0;
    const int indent = static_cast<int>(m_tree.SendMessage(platform::TVM_GETINDENT)) * draw.iLevel;

    auto background = static_cast<platform::ui::COLORREF>(m_tree.SendMessage(platform::TVM_GETBKCOLOR));
    if (background == static_cast<platform::ui::COLORREF>(-1))
        background = sheet_color(platform::COLOR_WINDOW);
    // Filling a rectangle changes the context's background colour. The colour the control had set
    // is put back, because the title's opaque box below is filled with it and that is how a
    // selected row differs.
    const platform::ui::COLORREF kept = dc->GetBkColor();
    CRect fill = row;
    fill.OffsetRect(x0, 0);
    dc->FillSolidRect(&fill, background);
    dc->SetBkColor(kept);

    CImageList &shared = shared_images();
    CImageList *list = node->image_list != nullptr ? node->image_list : &shared;
    const bool selected = (draw.nmcd.uItemState & platform::CDIS_SELECTED) != 0;
    list->Draw(dc, selected ? images.iSelectedImage : images.iImage,
               platform::ui::POINT{x0 + (draw.iLevel > 0 ? indent : 0) + 2, row.top}, platform::ui::ILD_NORMAL);
    // The mark sits in the 16 pixels left of the node's picture, so a top-level node, which has no
    // indent to hold it, gets none.
    if (draw.iLevel > 0 && node->page != nullptr && node->page == m_current)
        shared.Draw(dc, kCurrentMark, platform::ui::POINT{x0 + indent - 16, row.top}, platform::ui::ILD_NORMAL);

    const CStringW title = m_tree.GetItemText(item);
    const CSize extent = dc->GetTextExtent(title.GetString(), title.GetLength());
    // Centres a box 4 pixels taller than the text: a row of 20 with text of 12 gives 2, so the box
    // leaves 2 pixels free above and below and the text starts 4 below the row's top.
    const int o = (row.bottom - extent.cy - row.top - 4) / 2;
    const CRect clip(x0 + indent + 20, row.top + o, x0 + indent + 24 + extent.cx, row.bottom - o);
    dc->ExtTextOut(x0 + indent + 22, row.top + o + 2, platform::ui::ETO_OPAQUE | platform::ui::ETO_CLIPPED, &clip,
                   title.GetString(), static_cast<platform::ui::UINT>(title.GetLength()), nullptr);
}

bool CORVAPropertySheet::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    auto *header = reinterpret_cast<NMHDR *>(lparam);
    // Only the tree's notifications carry the structures that lparam is cast to below, so the
    // others leave here.
    if (header->idFrom != kTree)
        return CORVADialog::OnNotify(wparam, lparam, result);
    const auto *tv = reinterpret_cast<const platform::ui::NMTREEVIEWW *>(lparam);
    switch (header->code)
    {
    case platform::TVN_SELCHANGINGW:
        if (m_current != nullptr)
        {
            // Taking the focus out of the page first lets an edit field there finish its input
            // before the data is read.
            m_tree.SetFocus();
            if (!m_current->UpdateData(true))
            {
                if (result != nullptr)
                    *result = 1;
                return true;
            }
            m_current->OnKillActive();
        }
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::TVN_SELCHANGEDW: {
        PageItem *n = item_of(tv->itemNew.hItem);
        if (n == nullptr)
            return true;
        PageItem *target = nullptr;
        PageItem *owner = nullptr;
        if (n->page != nullptr)
        {
            target = n;
            owner = item_of(m_tree.GetParentItem(tv->itemNew.hItem));
        }
        else
        {
            // A folder shows the page last used in it, or its first child if there is none yet.
            // With pages A and B, the folder opens A at first; once B was selected, clicking the
            // folder brings B back.
            owner = n;
            target = n->last_page;
            if (target == nullptr)
                target = item_of(m_tree.GetChildItem(tv->itemNew.hItem));
            if (target == nullptr || target->page == nullptr)
            {
                // A folder with no page under it (the layer folder of a dataset without layers):
                // the page it replaces was told it is no longer active, so it leaves the screen
                // rather than stand for the folder.
                if (m_current != nullptr)
                {
                    m_current->ShowWindow(platform::SW_HIDE);
                    // With no current page, paint_header draws no strip and Apply has no page to
                    // read.
                    m_current = nullptr;
                    Invalidate();
                    m_tree.Invalidate();
                }
                return true;
            }
        }
        if (target->page == nullptr)
            return true;
        // Done before the test for the same page, so the folder remembers the choice even when
        // nothing has to be switched. A null owner is ignored.
        SetLastPage(owner, target);
        if (target->page == m_current)
            return true;
        Invalidate();
        if (!CreatePage(*target->page))
            return true;
        // Runs at each switch to another page, not just after creation, so the controls are filled
        // from the page's members again before OnSetActive and before the page becomes visible.
        target->page->UpdateData(false);
        target->page->OnSetActive();
        target->page->ShowWindow(platform::SW_SHOW);
        if (m_current != nullptr)
        {
            m_current->ShowWindow(platform::SW_HIDE);
            m_tree.Invalidate();
        }
        // Changed last: until here m_current still names the old page, which is the one hidden
        // above.
        m_current = target->page;
        // Keeps the focus in the tree, so the arrow keys can go on from node to node.
        m_tree.SetFocus();
        return true;
    }
    case platform::NM_CUSTOMDRAW: {
        auto &draw = *reinterpret_cast<platform::ui::NMTVCUSTOMDRAW *>(lparam);
        LRESULT answer = platform::CDRF_DODEFAULT;
        // The control asks once per paint and reports single rows only if told to; each row is
        // then drawn here and its default drawing skipped.
        if (draw.nmcd.dwDrawStage == platform::CDDS_PREPAINT)
            answer = platform::CDRF_NOTIFYITEMDRAW;
        else if (draw.nmcd.dwDrawStage == platform::CDDS_ITEMPREPAINT)
        {
            draw_tree_item(draw);
            answer = platform::CDRF_SKIPDEFAULT;
        }
        if (result != nullptr)
            *result = answer;
        return true;
    }
    case platform::TVN_ITEMEXPANDINGW:
        if (result != nullptr)
            *result = (tv->action & 1) != 0 && tv->itemNew.hItem == m_tree.GetRootItem() ? 1 : 0;
        return true;
    default:
        return CORVADialog::OnNotify(wparam, lparam, result);
    }
}

void CORVAPropertySheet::paint_header(CDC &dc)
{
    if (m_current == nullptr || !m_tree.IsWindow())
        return;
    CRect t, w;
    m_tree.GetWindowRect(&t);
    ScreenToClient(&t);
    GetWindowRect(&w);
    const CRect header(t.right + m_margin, t.top, w.Width() - t.left, t.top + m_header_height);
    const platform::ui::COLORREF from = sheet_color(platform::COLOR_BTNSHADOW);
    const platform::ui::COLORREF to = sheet_color(platform::COLOR_BTNFACE);
    const int width = std::max(1, header.Width());
    for (int x = 0; x < width; ++x)
    {
        // Blends one colour channel from the left edge to the right. From 160 to 240 over 5
        // columns, column 2 gets 160 + 80 * 2 / 4 = 200 and column 4 exactly 240. The inner
        // maximum avoids a division by zero for a strip one pixel wide.
        const auto mix = [&](int a, int b) { return a + (b - a) * x / std::max(1, width - 1); };
        dc.FillSolidRect(header.left + x, header.top, 1, header.Height(),
                         platform::ui::RGB(mix(platform::ui::GetRValue(from), platform::ui::GetRValue(to)),
                                           mix(platform::ui::GetGValue(from), platform::ui::GetGValue(to)),
                                           mix(platform::ui::GetBValue(from), platform::ui::GetBValue(to))));
    }
    const PageItem *shown = nullptr;
    for (const PageItem &item : m_pages)
        if (item.page == m_current)
            shown = &item;
    if (shown == nullptr)
        return;
    CImageList *list = shown->image_list != nullptr ? shown->image_list : &shared_images();
    list->Draw(&dc, shown->image, platform::ui::POINT{header.left + 2, header.top + (m_header_height - 15) / 2},
               platform::ui::ILD_NORMAL);
    platform::ui::LOGFONTW lf{};
    // Declared outside the block below because the font has to exist until the title is drawn and
    // the previous font is selected again.
    platform::ui::CFont bold;
    platform::ui::HGDIOBJ previous = nullptr;
    if (platform::ui::CFont *font = platform::ui::CFont::FromHandle(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
        font != nullptr && font->GetLogFont(&lf))
    {
        lf.lfWeight = 700;
        // A negative height asks for the character height without the internal leading: 18 - 6 =
        // 12 pixels at 96 dpi.
        lf.lfHeight = -(m_header_height - 6);
        bold.CreateFontIndirect(&lf);
        previous = dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(bold.GetSafeHandle()));
    }
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(sheet_color(platform::COLOR_CAPTIONTEXT));
    CRect text = header;
    text.left += 22;
    const CStringW title = m_current->GetTitle();
    dc.DrawText(title.GetString(), title.GetLength(), &text,
                platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX);
    if (previous != nullptr)
        dc.SelectObject(previous);
}

bool CORVAPropertySheet::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_PAINT)
    {
        // The paint context must be created for each WM_PAINT, since that validates the window;
        // otherwise the system would keep sending the message.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, sheet_color(platform::COLOR_BTNFACE));
        paint_header(dc);
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVADialog::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
