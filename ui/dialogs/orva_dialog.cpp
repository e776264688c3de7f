// The dialog base of the system: templates rewritten from the resource XML, the modal start,
// delayed work, resizable dialogs, activation and the edit getters.
#include <orva/ui/dialog.h>

#include <orva/text_scan.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/menus.h>

namespace ORVA
{
using platform::ui::window_table;

// Implements the base dialog: starting it from a rewritten template, posting delayed work,
// resizing, activation and reading edit controls. Create and DoModal with a resource_mgr load a
// template copy by integer id, and fall back to the framework's own template when that cannot be
// done. OnInitDialog then prepares the frame and the layout manager, which the window position and
// min/max handlers rely on afterwards. The bits in m_state tie calls together, such as DoModal
// with ContinueModal and the delay requests with OnDelayMessage.
IMPLEMENT_DYNAMIC(CORVADialog, CDialogEx)

BEGIN_MESSAGE_MAP(CORVADialog, CDialogEx)
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_MESSAGE(kORVADelayMessage, OnDelayMessage)
ON_WM_NCACTIVATE()
ON_WM_ACTIVATE()
ON_MESSAGE(platform::WM_ACTIVATEAPP, OnActivateApp)
END_MESSAGE_MAP()

const CORVADialog::LayoutData CORVADialog::m_layoutData[] = {{CORVALayoutMgr::kLayoutEnd, 0}};
// Ends the chain of layout tables: it has no rows and no next link, so a dialog that adds no table
// falls back to the manager's default code.
const CORVADialog::LayoutInfo CORVADialog::m_layoutInfo = {CORVADialog::m_layoutData, nullptr};

namespace
{
constexpr unsigned kWA_INACTIVE = 0;
constexpr unsigned kWA_ACTIVE = 1;

unsigned int_template_id(const wchar_t *name) noexcept
{
    // An integer template name is a pointer whose value is the id itself; a real string name gives
    // 0, which callers take as no id.
    return IsIntTemplateName(name) ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)) : 0;
}

// The control's text, cut to limit characters.
CStringW control_text(const CWnd &dialog, unsigned id, int limit)
{
    CStringW text;
    const CWnd *control = dialog.GetDlgItem(static_cast<int>(id));
    if (control == nullptr)
        return text;
    // The extra element leaves room for the terminator, so up to limit characters of text fit.
    std::wstring buffer(static_cast<size_t>(limit) + 1, L'\0');
    const int length = control->GetWindowText(buffer.data(), limit + 1);
    text = CStringW(buffer.c_str(), std::max(0, std::min(length, limit)));
    return text;
}
} // namespace

CORVADialog::CORVADialog(const wchar_t *templateName, CWnd *parent, bool layout)
    : CDialogEx(templateName, parent), m_layoutMgr(layout)
{
}

CORVADialog::CORVADialog(unsigned nIDTemplate, CWnd *parent, bool layout)
    : CDialogEx(nIDTemplate, parent), m_layoutMgr(layout)
{
}

CORVADialog::CORVADialog(bool layout) : m_layoutMgr(layout) {}

bool CORVADialog::Create(unsigned nIDTemplate, CWnd *parent)
{
    return Create(MakeIntTemplateName(nIDTemplate), nullptr, parent);
}

bool CORVADialog::Create(const wchar_t *templateName, CWnd *parent)
{
    return Create(templateName, nullptr, parent);
}

bool CORVADialog::Create(unsigned nIDTemplate, const resource_mgr *res, CWnd *parent)
{
    return Create(MakeIntTemplateName(nIDTemplate), res, parent);
}

bool CORVADialog::Create(const wchar_t *templateName, const resource_mgr *res, CWnd *parent)
{
    const unsigned id = int_template_id(templateName);
    // A null manager, a string name or a failed Load all end in the framework's Create below.
    if (res != nullptr && id != 0)
    {
        CORVADialogTemplate copy;
        if (copy.Load(*res, id))
        {
            m_templateId = id;
            m_lpszTemplateName = templateName;
            m_nIDHelp = id;
            // The copy is needed only while the window is made.
            return CreateIndirect(copy.Data(), copy.Size(), parent, copy.Module());
        }
    }
    return CDialogEx::Create(templateName, parent);
}

intptr_t CORVADialog::DoModal()
{
    // ContinueModal uses this mark to show the window on its first pass.
    m_state |= kModalStart;
    return CDialogEx::DoModal();
}

intptr_t CORVADialog::DoModal(const resource_mgr &res)
{
    return DoModal(&res);
}

intptr_t CORVADialog::DoModal(const resource_mgr *res)
{
    if (res == nullptr)
        return DoModal();
    // A second run of the same object finds its template by the id the first one remembered.
    unsigned id = int_template_id(m_lpszTemplateName);
    if (id == 0 && m_lpszTemplateName == nullptr && m_lpDialogTemplate == nullptr)
        id = m_templateId;
    // The copy is declared before restore and so destroyed after it: the dialog's template
    // pointers are put back while the memory they pointed to still exists.
    CORVADialogTemplate copy;
    const wchar_t *const name = m_lpszTemplateName;
    const void *const memory = m_lpDialogTemplate;
    const size_t memory_size = m_nDialogTemplateSize;
    // The framework's template goes back as it was, whatever ends the run, so the object can
    // run again; the copy dies with this call.
    struct restore_template
    {
        CORVADialog &dialog;
        const wchar_t *name;
        const void *memory;
        size_t size;
        bool replaced = false;
        ~restore_template()
        {
            if (!replaced)
                return;
            dialog.m_lpszTemplateName = name;
            dialog.m_lpDialogTemplate = memory;
            dialog.m_nDialogTemplateSize = size;
        }
    } restore{*this, name, memory, memory_size};
    if (id != 0 && copy.Load(*res, id))
    {
        m_templateId = id;
        restore.replaced = true;
        // An object that had neither a name nor a template in memory leaves this run with its
        // integer name, so the next run finds the id directly.
        if (name == nullptr && memory == nullptr)
            restore.name = MakeIntTemplateName(id);
        // With the name cleared, the copy in memory is the template left for the framework to use.
        m_lpszTemplateName = nullptr;
        m_lpDialogTemplate = copy.Data();
        m_nDialogTemplateSize = copy.Size();
    }
    m_state |= kModalStart;
    return CDialogEx::DoModal();
}

intptr_t CORVADialog::DoModalWithViewResources()
{
    // The module switch lasts for the whole modal run, because the guard is destroyed after
    // DoModal has returned.
    scoped_resource_module view(view_module_handle());
    return DoModal(view_resource_mgr());
}

bool CORVADialog::ContinueModal()
{
    const bool continues = CDialogEx::ContinueModal();
    if ((m_state & kModalStart) != 0)
    {
        // Shown on the first pass of the loop, before the queue has drained.
        if (continues && m_hWnd != nullptr && !IsWindowVisible())
        {
            ShowWindow(platform::SW_SHOWNORMAL);
            UpdateWindow();
        }
        // The mark is dropped on the first pass even if nothing was shown, so a dialog hidden
        // later is not brought back by the loop.
        m_state &= ~kModalStart;
    }
    return continues;
}

unsigned CORVADialog::GetDialogTemplateId() const noexcept
{
    const unsigned id = int_template_id(m_lpszTemplateName);
    return id != 0 ? id : m_templateId;
}

void CORVADialog::EnableChildren(bool enable)
{
    for (CWnd *child = GetWindow(platform::GW_CHILD); child != nullptr; child = child->GetWindow(platform::GW_HWNDNEXT))
        child->EnableWindow(enable);
}

void CORVADialog::Enable(bool enable)
{
    if (enable)
        m_state |= kEnabled;
    else
        m_state &= ~kEnabled;
    // The children are touched just when their recorded state differs. After
    // EnableChildWindows(false), Enable(true) therefore enables them again, while a second
    // Enable(true) leaves them alone.
    if (enable != ((m_state & kChildrenEnabled) != 0))
    {
        if (enable)
            m_state |= kEnabled | kChildrenEnabled;
        else
            m_state &= ~(kEnabled | kChildrenEnabled);
        EnableChildren(enable);
    }
}

void CORVADialog::EnableChildWindows(bool enable)
{
    // kEnabled is left as it is here, so the children can be switched off without changing the
    // dialog's own state.
    if (enable == ((m_state & kChildrenEnabled) != 0))
        return;
    if (enable)
        m_state |= kChildrenEnabled;
    else
        m_state &= ~kChildrenEnabled;
    EnableChildren(enable);
}

void CORVADialog::DelayUpdateUIState()
{
    // Requests made while a message is waiting share it. The bit is set after a successful post,
    // so a failed one can be tried again.
    if ((m_state & kUIStatePosted) == 0 && PostMessage(kORVADelayMessage, 0, 0))
        m_state |= kUIStatePosted;
}

void CORVADialog::RequestDelayExecution(int flags)
{
    if ((m_state & kDelayPosted) == 0 && PostMessage(kORVADelayMessage, 1, 0))
        m_state |= kDelayPosted;
    // Flags add up until the message arrives: requests for 1 and 4 lead to one
    // PerformDelayExecution(5). They are kept even when the post fails, and go out with the next
    // request that succeeds.
    m_pendingDelay |= flags;
}

LRESULT CORVADialog::OnDelayMessage(WPARAM wparam, LPARAM)
{
    if (wparam == 0)
    {
        // Cleared before the update runs, so a request made inside UpdateUIState posts a new
        // message instead of being lost.
        m_state &= ~kUIStatePosted;
        UpdateUIState();
    }
    else if (wparam == 1)
    {
        // The flags are taken and reset before the work starts, so work requested by
        // PerformDelayExecution itself goes into a new message.
        const int flags = m_pendingDelay;
        m_pendingDelay = 0;
        m_state &= ~kDelayPosted;
        PerformDelayExecution(flags);
    }
    return 0;
}

void CORVADialog::OnUpdateUIState()
{
    UpdateUIState();
}

void CORVADialog::OnListCtrl_LVNItemChanged(NMHDR *header, LRESULT *result)
{
    if (result != nullptr)
        *result = 0;
    const auto *item = reinterpret_cast<const platform::ui::NMLISTVIEW *>(header);
    // The exclusive or keeps just a change of selection; a row that merely gains or loses focus
    // causes no update. Selecting many rows sends many notifications, which DelayUpdateUIState
    // joins into one.
    if (item != nullptr && (item->uChanged & platform::LVIF_STATE) != 0 &&
        ((item->uOldState ^ item->uNewState) & platform::LVIS_SELECTED) != 0)
        DelayUpdateUIState();
}

unsigned CORVADialog::GetFocusedCtrlId() const
{
    CWnd *focus = CWnd::GetFocus();
    return focus != nullptr ? static_cast<unsigned>(focus->GetDlgCtrlID()) : 0xFFFFFFFFu;
}

bool CORVADialog::IsEditEmpty(unsigned id, bool trim) const
{
    CStringW text;
    // A missing control leaves the text empty and so counts as an empty edit.
    if (const CWnd *control = GetDlgItem(static_cast<int>(id)))
        control->GetWindowText(text);
    if (trim)
        text.Trim();
    return text.IsEmpty();
}

int CORVADialog::GetEditInt(unsigned id, int def) const
{
    int value = def;
    const CStringW text = control_text(*this, id, 63);
    // The default comes back for a missing control, an empty text or one that does not parse, so
    // callers cannot tell these cases from a typed default.
    return !text.IsEmpty() && parse_number(text.GetString(), value, 10) ? value : def;
}

unsigned CORVADialog::GetEditUInt(unsigned id, unsigned def) const
{
    unsigned value = def;
    const CStringW text = control_text(*this, id, 63);
    return !text.IsEmpty() && parse_number(text.GetString(), value, 10) ? value : def;
}

double CORVADialog::GetEditDouble(unsigned id, double def) const
{
    double value = def;
    const CStringW text = control_text(*this, id, 1023);
    return !text.IsEmpty() && parse_number(text.GetString(), value, 10) ? value : def;
}

CStringW CORVADialog::GetFieldName(unsigned id) const
{
    CStringW text;
    if (const CWnd *control = GetDlgItem(static_cast<int>(id)))
        control->GetWindowText(text);
    // A label such as "Name:" gives "Name", ready for use in a message.
    text.TrimRight(L':');
    return text;
}

void CORVADialog::CanonicalizeFileName(const pathname &base, unsigned id, const wchar_t *defaultExtension)
{
    CWnd *control = GetDlgItem(static_cast<int>(id));
    if (control == nullptr)
        return;
    CStringW text;
    control->GetWindowText(text);
    text.Trim();
    // A relative name is taken relative to base. The full path is made before the default
    // extension is added, and the result replaces the text in the control.
    pathname path = pathname(text.GetString()).combine(base);
    if (!path.empty())
    {
        path = path.get_full_pathname();
        if (defaultExtension != nullptr)
            path.append_suffix_gracefully(defaultExtension, false, true);
    }
    control->SetWindowText(path.c_str());
}

void CORVADialog::MoveLayout(const CSize &offset)
{
    m_layoutMgr.MoveLayout(*this, GetLayoutInfo(), offset);
}

bool CORVADialog::OnInitDialog()
{
    // A child page without WS_POPUP keeps its frame. The frame must grow before the layout
    // manager's OnInitDialog, which records the window size as the smallest one allowed; size
    // changes made until then are ignored by the manager.
    if (m_layoutMgr.IsLayoutEnabled() && (GetStyle() & platform::WS_POPUP) != 0)
        StartResizable();
    m_layoutMgr.OnInitDialog(*this);
    return CDialogEx::OnInitDialog();
}

void CORVADialog::StartResizable()
{
    RECT client{};
    GetClientRect(&client);
    window_table *table = window_table::current();
    // The system menu as the dialog had it, before the frame grows.
    const platform::HMENU menu = table != nullptr ? table->system_menu(m_hWnd) : nullptr;
    ModifyStyle(0, platform::WS_THICKFRAME, platform::SWP_FRAMECHANGED);
    // GetMenuState gives -1 when the item is missing, so an existing size command is not added
    // twice.
    if (menu != nullptr && platform::ui::GetMenuState(menu, platform::SC_SIZE, platform::MF_BYCOMMAND) == ~0u)
    {
        // orvaview's string 18, "menuSize".
        const CStringW text = view_resource_mgr().getString(18);
        platform::ui::InsertMenuW(menu, platform::SC_CLOSE, platform::MF_BYCOMMAND | platform::MF_STRING,
                                  platform::SC_SIZE, text.GetString());
    }
    // The client area keeps its size under the new frame.
    RECT now{};
    GetClientRect(&now);
    RECT window{};
    GetWindowRect(&window);
    // The thick frame takes space from the client area: if 300 shrinks to 294, the window is made
    // 6 wider and the template's controls still fit.
    const int grow_x = (client.right - client.left) - (now.right - now.left);
    const int grow_y = (client.bottom - client.top) - (now.bottom - now.top);
    if (grow_x != 0 || grow_y != 0)
        SetWindowPos(nullptr, 0, 0, window.right - window.left + grow_x, window.bottom - window.top + grow_y,
                     platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void CORVADialog::OnWindowPosChanged(platform::ui::WINDOWPOS *)
{
    // A plain move also arrives here, but with an unchanged client size the layout returns at
    // once. Default must still run, since the standard handling is what sends WM_SIZE and WM_MOVE.
    m_layoutMgr.OnSize(*this, GetLayoutInfo());
    Default();
}

void CORVADialog::OnGetMinMaxInfo(platform::ui::MINMAXINFO *info)
{
    // The default handling runs first so that it cannot overwrite the minimum size set afterwards.
    Default();
    m_layoutMgr.OnGetMinMaxInfo(*this, info);
}

void CORVADialog::OnActivate(unsigned state, CWnd *other, bool)
{
    m_activeState = 0;
    // The window of interest is the one becoming active: this dialog, or on deactivation the other
    // window, which may be null.
    const HWND interest = state != kWA_INACTIVE ? m_hWnd : (other != nullptr ? other->m_hWnd : nullptr);
    if (interest == nullptr)
    {
        SendMessage(platform::WM_NCPAINT, 1, 0);
        return;
    }
    // Bit 1 means this dialog is active. Bit 2 means the newly active window answered the
    // FS_SYNCACTIVE query with nonzero, so the caption stays drawn as active; 3 sets both.
    if (interest == m_hWnd)
        m_activeState = 1;
    else if (window_table *table = window_table::current();
             table != nullptr && table->send(interest, platform::WM_FLOATSTATUS, kFS_SYNCACTIVE, 0) != 0)
        m_activeState = 3;
    // m_activeState must be final before this is sent, because OnNcActivate reads it while
    // handling the message.
    if ((m_activeState & 2) != 0)
        SendMessage(platform::WM_NCACTIVATE, 1, 0);
}

bool CORVADialog::OnNcActivate(bool active)
{
    if ((m_activeState & 1) != 0)
        active = true;
    // A disabled dialog is drawn inactive even when bit 1 is set, unless bit 2 keeps the caption
    // active.
    if ((m_activeState & 2) == 0 && !IsWindowEnabled())
        active = false;
    // Called directly instead of through Default, because active may differ from the value that
    // came with the message.
    return DefWindowProc(platform::WM_NCACTIVATE, active ? 1 : 0, 0) != 0;
}

LRESULT CORVADialog::OnActivateApp(WPARAM wparam, LPARAM)
{
    Default();
    // The message sent here brings OnActivate back to state 1 when the application returns.
    if (wparam != 0)
        SendMessage(platform::WM_ACTIVATE, kWA_ACTIVE, 0);
    else
    {
        // The state is cleared first, or OnNcActivate would turn the inactive caption back into an
        // active one.
        m_activeState = 0;
        SendMessage(platform::WM_NCACTIVATE, 0, 0);
    }
    return 0;
}
} // namespace ORVA
