// The progress dialogs and their bar: scaled ranges, moves that pump messages only when the bar
// moved, cancelling with a question, the disabled parent and the placement in a corner.
#include <orva/ui/progress_dialog.h>

#include <orva/binary_resource.h>
#include <orva/frame.h>
#include <orva/ui/app.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/dc.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <climits>

namespace ORVA
{
namespace
{
constexpr unsigned kQueryQuitProcess = 218;
constexpr unsigned kWaitIcon = 102;
constexpr unsigned kWaitIconNoProgress = 103;
// The icon resources' type.
const wchar_t *const kIconResourceType = MakeIntTemplateName(3);

bool batch_mode()
{
    const CORVAApp *app = ORVAGetApp();
    return app != nullptr && app->IsBatchMode();
}
} // namespace

// ---- bar ----

void CORVAProgressCtrl::SetRange32(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    if (m_hWnd != nullptr)
        CProgressCtrl::SetRange32(minimum, maximum);
}

int CORVAProgressCtrl::SetPos(int position)
{
    const int previous = m_position;
    m_position = std::clamp(position, m_minimum, std::max(m_minimum, m_maximum));
    if (m_hWnd == nullptr)
        return previous;
    // A bar that animates towards a new position jumps when it is asked to go back: one past the
    // position and back shows it at once. At the maximum the range grows by one for that.
    if (m_position < m_maximum)
    {
        CProgressCtrl::SetPos(m_position + 1);
        CProgressCtrl::SetPos(m_position);
    }
    else
    {
        CProgressCtrl::SetRange32(m_minimum, m_maximum + 1);
        CProgressCtrl::SetPos(m_position + 1);
        CProgressCtrl::SetPos(m_position);
        CProgressCtrl::SetRange32(m_minimum, m_maximum);
    }
    return previous;
}

int CORVAProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    if (step > 0)
    {
        m_step = step;
        if (m_hWnd != nullptr)
            CProgressCtrl::SetStep(step);
    }
    return previous;
}

// ---- dialog base ----

CORVAProgressDialog_Base::CORVAProgressDialog_Base(unsigned barId, unsigned messageId, unsigned iconId)
    : CORVADialog(false), m_barId(barId), m_messageId(messageId), m_iconId(iconId)
{
    m_range.SetRange(0, 100, 100);
}

CORVAProgressDialog_Base::~CORVAProgressDialog_Base()
{
    EnableParent();
    if (m_hWnd != nullptr)
        CORVADialog::DestroyWindow();
    if (m_iconHandle != nullptr)
        platform::ui::DestroyIcon(m_iconHandle);
}

bool CORVAProgressDialog_Base::DestroyWindow()
{
    EnableParent();
    return m_hWnd == nullptr || CORVADialog::DestroyWindow();
}

void CORVAProgressDialog_Base::EnableParent()
{
    if (m_disabledParent == nullptr)
        return;
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        if (table->exists(m_disabledParent))
            table->enable_window(m_disabledParent, true);
    m_disabledParent = nullptr;
}

void CORVAProgressDialog_Base::DisableParent(CWnd *parent)
{
    m_disabledParent = nullptr;
    if (parent == nullptr || parent->m_hWnd == nullptr || !parent->IsWindowEnabled())
        return;
    m_disabledParent = parent->m_hWnd;
    parent->EnableWindow(false);
}

bool CORVAProgressDialog_Base::Create(unsigned id, CWnd *parent)
{
    return Create(id, nullptr, parent, nullptr, kAlignNone);
}

bool CORVAProgressDialog_Base::Create(unsigned id, const resource_mgr *res, CWnd *parent)
{
    return Create(id, res, parent, nullptr, kAlignNone);
}

bool CORVAProgressDialog_Base::Create(unsigned id, CWnd *parent, CWnd *alignTo, Align align)
{
    return Create(id, nullptr, parent, alignTo, align);
}

bool CORVAProgressDialog_Base::Create(unsigned id, const resource_mgr *res, CWnd *parent, CWnd *alignTo,
                                      Align align)
{
    if (batch_mode())
        return true;
    DisableParent(parent);
    if (!CORVADialog::Create(id, res, parent))
    {
        EnableParent();
        return false;
    }
    if (alignTo != nullptr && alignTo->m_hWnd != nullptr && align != kAlignNone)
    {
        RECT client{}, outer{};
        alignTo->GetClientRect(&client);
        GetWindowRect(&outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        POINT at{(align & kAlignLeft) != 0 ? 0 : client.right - width,
                 (align & kAlignTop) != 0 ? 0 : client.bottom - height};
        alignTo->ClientToScreen(&at);
        SetWindowPos(nullptr, at.x, at.y, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    else if (parent != nullptr && parent->m_hWnd != nullptr)
    {
        // Not placed by the caller: centred on the window it keeps from the user meanwhile, as
        // a dialog that does not place itself opens.
        RECT over{}, outer{};
        parent->GetWindowRect(&over);
        GetWindowRect(&outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        SetWindowPos(nullptr, over.left + (over.right - over.left - width) / 2,
                     over.top + (over.bottom - over.top - height) / 2, 0, 0,
                     platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    ShowWindow(platform::SW_SHOW);
    UpdateWindow();
    return true;
}

bool CORVAProgressDialog_Base::CreateWithViewResources(unsigned id, CWnd *parent, CWnd *alignTo, Align align)
{
    scoped_resource_module view(view_module_handle());
    return Create(id, &view_resource_mgr(), parent, alignTo, align);
}

void CORVAProgressDialog_Base::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    if (m_barId != kNoControl)
        DDX_Control(dx, static_cast<int>(m_barId), m_bar);
    if (m_messageId != kNoControl)
        DDX_Control(dx, static_cast<int>(m_messageId), m_message);
    if (m_iconId != kNoControl)
        DDX_Control(dx, static_cast<int>(m_iconId), m_icon);
}

bool CORVAProgressDialog_Base::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    if (m_bar.m_hWnd != nullptr)
    {
        // The bar as the range was set before the window existed.
        m_bar.SetRange32(0, m_range.GetValue(m_range.maximum));
        m_bar.SetPos(m_range.GetValue(m_position));
        if (m_noProgress)
            m_bar.ShowWindow(platform::SW_HIDE);
    }
    if (m_icon.m_hWnd != nullptr)
    {
        if (m_iconHandle != nullptr)
            platform::ui::DestroyIcon(m_iconHandle);
        m_iconHandle = LoadIconW();
        if (m_iconHandle != nullptr)
            m_icon.SendMessage(platform::STM_SETICON, reinterpret_cast<WPARAM>(m_iconHandle));
    }
    return true;
}

platform::HICON CORVAProgressDialog_Base::LoadIconW()
{
    binary_resource icon(view_module_handle(), static_cast<int>(m_noProgress ? kWaitIconNoProgress : kWaitIcon),
                         kIconResourceType);
    if (!icon)
        return nullptr;
    return platform::create_icon_from_resource(static_cast<const unsigned char *>(icon.data()),
                                               static_cast<uint32_t>(icon.size()), 32, 32);
}

void CORVAProgressDialog_Base::OnCancel()
{
    if (m_canceled)
        return;
    if (ORVAMessageBox(view_resource_mgr().getString(kQueryQuitProcess).GetString(),
                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
        m_canceled = true;
}

void CORVAProgressDialog_Base::SetMessage(const wchar_t *message)
{
    SetMessageOf(m_message, message);
}

void CORVAProgressDialog_Base::SetPathEllipsis(bool on)
{
    SetPathEllipsisOf(m_message, on);
}

void CORVAProgressDialog_Base::SetRange(int64_t min, int64_t max, int steps)
{
    m_position = SetRangeOf(m_bar, m_range, min, max, steps);
}

void CORVAProgressDialog_Base::SetMessageOf(CStatic &control, const wchar_t *message)
{
    if (control.m_hWnd != nullptr)
        control.SetWindowText(message != nullptr ? message : L"");
}

void CORVAProgressDialog_Base::SetPathEllipsisOf(CStatic &control, bool on)
{
    if (control.m_hWnd != nullptr)
        control.ModifyStyle(on ? 0 : platform::SS_PATHELLIPSIS, on ? platform::SS_PATHELLIPSIS : 0);
}

int64_t CORVAProgressDialog_Base::SetRangeOf(CORVAProgressCtrl &bar, CORVAScaledRangeValue &range, int64_t min,
                                             int64_t max, int steps)
{
    const int span = range.SetRange(min, max, steps);
    if (bar.m_hWnd != nullptr)
    {
        bar.SetRange32(0, span);
        bar.SetPos(0);
    }
    return range.minimum;
}

bool CORVAProgressDialog_Base::Advance(CORVAProgressCtrl &bar, const CORVAScaledRangeValue &range, int64_t position,
                                       bool moveBar)
{
    if (moveBar && !MoveBar(bar, range, position) && !m_surplusProcessEvents)
        return true;
    return m_processEventsDisabled || DoEvents();
}

bool CORVAProgressDialog_Base::MoveBar(CORVAProgressCtrl &bar, const CORVAScaledRangeValue &range, int64_t position)
{
    if (bar.m_hWnd == nullptr)
        return true;
    const int value = range.GetValue(position);
    if (value == bar.GetPos())
        return false;
    bar.SetPos(value);
    return true;
}

bool CORVAProgressDialog_Base::SetPos(int64_t position)
{
    m_position = m_range.Clamp(position);
    return Advance(m_bar, m_range, m_position, !m_noProgress);
}

bool CORVAProgressDialog_Base::DoEvents()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return true;
    // What the user did meanwhile comes in first, without waiting.
    if (platform::ui::ui_backend *native = table->backend())
        native->wait(0);
    MSG message;
    while (table->peek(message, nullptr, 0, 0, platform::PM_NOREMOVE))
    {
        // The application is ending: the quit message stays queued for the loop that ends it.
        if (message.message == platform::WM_QUIT)
            return false;
        if (!table->pump_message())
        {
            table->post_quit(static_cast<int>(message.wParam));
            return false;
        }
        if (m_canceled)
            return false;
    }
    return true;
}

void CORVAProgressDialog_Base::Update()
{
    if (m_hWnd == nullptr)
        return;
    UpdateWindow();
    if (!m_noProgress && m_bar.m_hWnd != nullptr)
        m_bar.UpdateWindow();
}

// ---- the three dialogs ----

bool CORVAProgressDialog::Create(CWnd *parent, CWnd *alignTo, Align align)
{
    return CreateWithViewResources(kTemplateId, parent, alignTo, align);
}

bool CORVAMiniProgressDialog::Create(CWnd *parent, CWnd *alignTo, Align align)
{
    return CreateWithViewResources(kTemplateId, parent, alignTo, align);
}

bool CORVADualProgressDialog::Create(CWnd *parent, CWnd *alignTo, Align align)
{
    return CreateWithViewResources(kTemplateId, parent, alignTo, align);
}

void CORVADualProgressDialog::DoDataExchange(CDataExchange *dx)
{
    CORVAProgressDialog_Base::DoDataExchange(dx);
    DDX_Control(dx, 3041, m_bar2);
    DDX_Control(dx, 3062, m_message2);
}

void CORVADualProgressDialog::SetMessage2(const wchar_t *message)
{
    SetMessageOf(m_message2, message);
}

void CORVADualProgressDialog::SetPathEllipsis2(bool on)
{
    SetPathEllipsisOf(m_message2, on);
}

void CORVADualProgressDialog::SetRange2(int64_t min, int64_t max, int steps)
{
    m_position2 = SetRangeOf(m_bar2, m_range2, min, max, steps);
}

bool CORVADualProgressDialog::SetPos2(int64_t position)
{
    m_position2 = m_range2.Clamp(position);
    return Advance(m_bar2, m_range2, m_position2, true);
}
} // namespace ORVA
