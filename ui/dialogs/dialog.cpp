// The framework's dialog over the user-interface core: creation from template bytes, the modal
// run with the owner disabled, and the standard buttons.
#include <orva/ui/dialog.h>
#include <orva/ui/dialog_template.h>

#include <orva/syslog.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>

#include <platform/ui/controls.h>
#include <platform/ui/dialog_box.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::window_table;

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(platform::WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(platform::IDOK, HandleOK)
ON_COMMAND(platform::IDCANCEL, HandleCancel)
END_MESSAGE_MAP()

namespace
{
// A template is named by text or by a number carried in the pointer value itself. The number goes
// into the key's id beside a null name, so such a pointer is not read as text here: a pointer
// value of 0x65 gives {nullptr, 101}.
platform::resource_key dialog_template_key(const wchar_t *name) noexcept
{
    if (IsIntTemplateName(name))
        return platform::resource_key{nullptr, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name))};
    return platform::resource_key{name, 0};
}

constexpr platform::resource_key kDialogType{nullptr, kRT_DIALOG};
// WM_KEYFIRST and WM_KEYLAST.
constexpr unsigned kKeyFirst = 0x0100;
constexpr unsigned kKeyLast = 0x0109;
} // namespace

CDialog::CDialog(const wchar_t *templateName, CWnd *parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
    if (IsIntTemplateName(templateName))
        m_nIDHelp = static_cast<unsigned>(reinterpret_cast<uintptr_t>(templateName));
}

CDialog::CDialog(unsigned nIDTemplate, CWnd *parent)
    : m_lpszTemplateName(MakeIntTemplateName(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(parent)
{
}

// By now the derived part of the object is gone, so messages sent while the window is destroyed
// reach only the handlers of CDialog and its bases.
CDialog::~CDialog()
{
    // A dialog object that goes first takes its window with it, so no procedure calls a freed
    // object.
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CDialog::Create(const wchar_t *templateName, CWnd *parent)
{
    m_lpszTemplateName = templateName;
    if (IsIntTemplateName(templateName))
        m_nIDHelp = static_cast<unsigned>(reinterpret_cast<uintptr_t>(templateName));
    // The template bytes come from this object, so it stays in scope until CreateIndirect has
    // returned.
    binary_resource found;
    const HINSTANCE module = AfxFindResourceHandle(dialog_template_key(templateName), kDialogType, &found);
    if (!found)
        return false;
    return CreateIndirect(found.data(), static_cast<size_t>(found.size()), parent, module);
}

bool CDialog::Create(unsigned nIDTemplate, CWnd *parent)
{
    return Create(MakeIntTemplateName(nIDTemplate), parent);
}

// The substitution takes data and size by reference and may point them at its own rewritten copy,
// so it has to run before CreateDlgIndirect reads them. DoModal calls CreateDlgIndirect itself and
// does not pass through here.
bool CDialog::CreateIndirect(const void *data, size_t size, CWnd *parent, platform::HINSTANCE module)
{
    if (parent == nullptr)
        parent = m_pParentWnd;
    // A pane dialog being created rewrites its template's texts.
    if (CORVAOccManager *substitution = CORVAOccManager::current())
        substitution->PreCreateDialog(data, size, module != nullptr ? module : AfxGetResourceHandle());
    return CreateDlgIndirect(data, size, parent, module != nullptr ? module : AfxGetResourceHandle());
}

bool CDialog::InitModalIndirect(const void *data, size_t size, CWnd *parent)
{
    // DoModal prefers a template name to stored bytes, so the name is cleared to make it use
    // these. Only the pointer is kept: the caller's bytes must stay alive until DoModal has
    // created the window. A null parent leaves the one given earlier in place.
    m_lpszTemplateName = nullptr;
    m_lpDialogTemplate = data;
    m_nDialogTemplateSize = size;
    if (parent != nullptr)
        m_pParentWnd = parent;
    return data != nullptr;
}

// Shared by modeless creation and DoModal. It refuses when the thread has no window table, when
// the object already has a window or when there are no bytes; in these cases nothing has been
// changed.
bool CDialog::CreateDlgIndirect(const void *data, size_t size, CWnd *parent, platform::HINSTANCE module)
{
    window_table *table = window_table::current();
    if (table == nullptr || m_hWnd != nullptr || data == nullptr)
        return false;
    install_framework_hooks(*table);
    platform::ui::dialog_creation how;
    how.parent = parent != nullptr ? parent->m_hWnd : nullptr;
    how.module = module;
    how.procedure = make_procedure();
    // Set ahead of creation because messages, the initialisation among them, can reach the object
    // while the window is being made.
    m_subclassed = true;
    HWND window = platform::ui::create_dialog_indirect(*table, data, size, how);
    if (window == nullptr)
    {
        // Creation can fail after the window was attached to this object; that window is removed
        // while the flag still marks it as the object's own.
        if (m_hWnd != nullptr)
            DestroyWindow();
        m_subclassed = false;
        return false;
    }
    return true;
}

// Picks the window to disable: the given parent, else the main window, else the active one. The
// choice is raised to its root, so a control passed as parent leads to its whole top-level window
// being disabled.
HWND CDialog::PreModal()
{
    window_table *table = window_table::current();
    if (table == nullptr)
        return nullptr;
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (owner == nullptr)
        if (CWnd *main = AfxGetMainWnd())
            owner = main->m_hWnd;
    if (owner == nullptr)
        owner = table->active_window();
    return owner != nullptr && table->exists(owner) ? table->root(owner) : nullptr;
}

// Returns the value given to EndDialog, or -1 when there is no window table, no template or no
// window.
intptr_t CDialog::DoModal()
{
    window_table *table = window_table::current();
    if (table == nullptr)
        return -1;
    const void *data = m_lpDialogTemplate;
    size_t size = m_nDialogTemplateSize;
    HINSTANCE module = AfxGetResourceHandle();
    binary_resource found;
    if (m_lpszTemplateName != nullptr)
    {
        module = AfxFindResourceHandle(dialog_template_key(m_lpszTemplateName), kDialogType, &found);
        if (!found)
            return -1;
        data = found.data();
        size = static_cast<size_t>(found.size());
    }
    if (data == nullptr)
        return -1;

    HWND owner = PreModal();
    // The owner takes no input while the dialog runs; it comes back whatever ends the run.
    struct restore_owner
    {
        window_table &table;
        CDialog &dialog;
        HWND owner;
        bool enable = false;
        ~restore_owner()
        {
            // The owner is enabled before the dialog is destroyed, since a disabled window cannot
            // take the activation and it would pass to some other window. Activation moves only if
            // the dialog still holds it, so a window the user has switched to keeps it.
            if (enable && table.exists(owner))
                table.enable_window(owner, true);
            if (owner != nullptr && dialog.m_hWnd != nullptr && table.active_window() == dialog.m_hWnd)
                table.set_active_window(owner);
            if (dialog.m_hWnd != nullptr)
                dialog.DestroyWindow();
        }
    } after{*table, *this, owner};
    // Only an owner disabled here is enabled again; one that was already disabled, say by an outer
    // modal dialog, stays so.
    if (owner != nullptr && table->is_enabled(owner))
    {
        table->enable_window(owner, false);
        after.enable = true;
    }

    // Both are set before creation, because OnInitDialog may already call EndDialog. With
    // EndDialog(2) there, the result becomes 2, the flag is cleared, the loop below is skipped and
    // DoModal returns 2.
    m_continueModal = true;
    m_nModalResult = -1;
    if (CreateDlgIndirect(data, size, owner != nullptr ? CWnd::FromHandle(owner) : nullptr, module))
    {
        if (m_continueModal)
            RunModalLoop();
        if (m_hWnd != nullptr)
            table->show_window(m_hWnd, platform::SW_HIDE);
    }
    else
        ORVASysLog(syslog_error, "Cannot create dialog 0x%04X from its template.\n", m_nIDHelp);
    m_continueModal = false;
    // The result is read before the guard's destructor runs, so a handler called while the window
    // is destroyed cannot change what is returned.
    return m_nModalResult;
}

int CDialog::RunModalLoop()
{
    window_table *table = window_table::current();
    if (table == nullptr || m_hWnd == nullptr)
        return -1;
    platform::ui::modal_loop_hooks hooks;
    // A template without WS_VISIBLE leaves the dialog hidden at first; the loop then shows it once
    // it is idle, after initialisation has finished.
    hooks.show_on_idle = (GetStyle() & platform::WS_VISIBLE) == 0;
    hooks.continue_modal = [this] { return ContinueModal(); };
    const int result = table->run_modal_loop(m_hWnd, hooks);
    // A loop that ended without EndDialog (WM_QUIT, a window that went) keeps its -1.
    if (m_continueModal)
    {
        m_continueModal = false;
        m_nModalResult = result;
    }
    return m_nModalResult;
}

bool CDialog::ContinueModal()
{
    return m_continueModal;
}

// The flag is cleared before the table is told, so a repeated call can still replace the result
// but does not end the loop twice.
void CDialog::EndModalLoop(int result)
{
    m_nModalResult = result;
    if (m_continueModal)
    {
        m_continueModal = false;
        if (window_table *table = window_table::current(); table != nullptr && m_hWnd != nullptr)
            table->end_modal_loop(m_hWnd, result);
    }
}

// Outside a modal run the window is only hidden; it and the object live on, and the result is
// dropped.
void CDialog::EndDialog(int result)
{
    if (m_continueModal)
        EndModalLoop(result);
    else if (m_hWnd != nullptr)
        ShowWindow(platform::SW_HIDE);
}

bool CDialog::OnInitDialog()
{
    // The members go into the controls; a failure has been reported and the dialog still opens.
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open with the focus on the field.
    if (!UpdateData(true))
        return;
    EndDialog(platform::IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(platform::IDCANCEL);
}

void CDialog::HandleOK()
{
    OnOK();
}

void CDialog::HandleCancel()
{
    OnCancel();
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    window_table *table = window_table::current();
    // Taken before OnInitDialog so that a move made there can be recognised afterwards and left
    // alone.
    const RECT before = table != nullptr ? table->window_rect(m_hWnd) : RECT{};
    // For WM_INITDIALOG, 1 lets the system place the focus and 0 says that OnInitDialog has placed
    // it.
    const LRESULT focus = OnInitDialog() ? 1 : 0;
    // A modal dialog that its initialisation left where the template put it (the owner's client
    // origin) opens centred on its owner, as the framework's dialogs do.
    if (table != nullptr && m_continueModal && m_hWnd != nullptr && table->exists(m_hWnd))
    {
        const RECT after = table->window_rect(m_hWnd);
        const uint32_t style = table->style(m_hWnd);
        if ((style & (platform::WS_CHILD | platform::WS_VISIBLE)) == 0 && after.left == before.left &&
            after.top == before.top)
            centre_on_owner(*table);
    }
    return focus;
}

void CDialog::centre_on_owner(window_table &table)
{
    const RECT own = table.window_rect(m_hWnd);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const HWND owner = table.owner(m_hWnd);
    // On the owner while it is on show, else on the screen; kept inside the screen's work area.
    const bool on_owner = owner != nullptr && table.exists(owner) && table.is_visible(owner) &&
                          (table.style(owner) & platform::WS_MINIMIZE) == 0;
    const RECT around = on_owner ? table.window_rect(owner) : table.monitor_work_area(own);
    const RECT area = table.monitor_work_area(around);
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350. The lower
    // bound is applied last, so a dialog larger than the work area starts at its left or top edge
    // and runs over on the far side.
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    left = std::max<int>(area.left, std::min<int>(left, area.right - width));
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
    table.set_window_pos(m_hWnd, nullptr, left, top, 0, 0,
                         platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void CDialog::SetDefID(unsigned id)
{
    SendMessage(platform::DM_SETDEFID, id, 0);
}

unsigned CDialog::GetDefID() const
{
    return static_cast<unsigned>(SendMessage(platform::DM_GETDEFID, 0, 0));
}

void CDialog::NextDlgCtrl() const
{
    SendMessage(platform::WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    SendMessage(platform::WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd *control)
{
    // A last argument of 1 makes the first one a window handle; with 0, as in NextDlgCtrl and
    // PrevDlgCtrl, it is a direction.
    if (control != nullptr)
        SendMessage(platform::WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

bool CDialog::MapDialogRect(RECT *rect) const
{
    window_table *table = window_table::current();
    return table != nullptr && rect != nullptr && platform::ui::map_dialog_rect(*table, m_hWnd, *rect);
}

bool CDialog::PreTranslateMessage(MSG *message)
{
    if (message == nullptr || m_hWnd == nullptr)
        return false;
    // Only keys take the dialog's keyboard handling (Tab, Enter, Escape); everything else is
    // dispatched as it comes.
    if (message->message < kKeyFirst || message->message > kKeyLast)
        return false;
    window_table *table = window_table::current();
    return table != nullptr && platform::ui::is_dialog_message(*table, m_hWnd, *message);
}
} // namespace ORVA
