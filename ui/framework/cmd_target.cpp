// Message map lookup and command dispatch.
#include <orva/ui/cmd_target.h>

namespace ORVA
{
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace
{
// Holds nothing but the end mark, so a search of this map finds no entry.
const AFX_MSGMAP_ENTRY kCmdTargetEntries[] = {{0, 0, 0, 0, AfxSig_end, {.v_v = nullptr}, nullptr}};
// The null base function ends the walk up the maps in FindMessageEntry.
const AFX_MSGMAP kCmdTargetMap = {nullptr, &kCmdTargetEntries[0]};

// An entry's message number: registered messages are read from their variable, which is set
// when the module that owns the map loads.
unsigned entry_message(const AFX_MSGMAP_ENTRY &entry)
{
    // The variable is read at each lookup rather than copied into the table, so a number assigned
    // after the table was built is still found.
    if (entry.nMessage == ORVA_REGISTERED_ENTRY && entry.pRegistered != nullptr)
        return *entry.pRegistered;
    return entry.nMessage;
}
} // namespace

const AFX_MSGMAP *CCmdTarget::GetThisMessageMap()
{
    return &kCmdTargetMap;
}

// Searches the given map first and then its bases, and the first match wins, so a derived class's
// entry hides a base's. The id range includes both ends: an entry from 100 to 110 takes 105 and
// 110. Within one map, an earlier range also hides a later single entry.
const AFX_MSGMAP_ENTRY *CCmdTarget::FindMessageEntry(const AFX_MSGMAP *map, unsigned message, unsigned code,
                                                     unsigned id)
{
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr)
    {
        // Every entry array must finish with AfxSig_end, as nothing else stops this loop from
        // running past it.
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry != nullptr && entry->nSig != AfxSig_end;
             ++entry)
        {
            if (entry_message(*entry) == message && entry->nCode == code && entry->nID <= id &&
                id <= entry->nLastID)
                return entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(unsigned nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    // The high word carries WM_NOTIFY (plain or reflected) for notifications; 0 means WM_COMMAND.
    unsigned message = static_cast<unsigned>(nCode) >> 16;
    // For a WM_NOTIFY with code -2, nCode is 0x004EFFFE: the message becomes 0x004E and the code
    // 0xFFFE, which the sign extension below turns into 0xFFFFFFFE, the unsigned form of -2.
    unsigned code = static_cast<unsigned>(nCode) & 0xFFFF;
    // This code is matched whole, so the split is undone and the entry is looked up under
    // WM_COMMAND.
    if (nCode == CN_UPDATE_COMMAND_UI)
    {
        message = 0;
        code = static_cast<unsigned>(CN_UPDATE_COMMAND_UI);
    }
    else if (message != 0)
        code = static_cast<unsigned>(static_cast<int16_t>(code)); // notification codes are negative
    if (message == 0)
        message = platform::WM_COMMAND;

    const AFX_MSGMAP_ENTRY *entry = FindMessageEntry(GetMessageMap(), message, code, nID);
    if (entry == nullptr)
        return false;
    // A caller that passes a handler record only asks who would handle the command; the handler is
    // not run.
    if (pHandlerInfo != nullptr)
    {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = entry->pfn;
        return true;
    }
    return DispatchCmdMsg(*entry, nID, pExtra);
}

// The entry's signature picks the union member to call through, so it must agree with the
// handler's real type. Void handlers count as having handled the command.
bool CCmdTarget::DispatchCmdMsg(const AFX_MSGMAP_ENTRY &entry, unsigned nID, void *pExtra)
{
    switch (entry.nSig)
    {
    case AfxSig_v_v:
        (this->*entry.pfn.v_v)();
        return true;
    case AfxSig_v_u:
        (this->*entry.pfn.v_u)(nID);
        return true;
    case AfxSig_b_v:
        return (this->*entry.pfn.b_v)();
    case AfxSig_cmdui:
    {
        auto *cmd_ui = static_cast<CCmdUI *>(pExtra);
        // Cleared before the call, so a handler that sets it is reported as not having handled the
        // update.
        cmd_ui->m_bContinueRouting = false;
        (this->*entry.pfn.cmdui)(cmd_ui);
        return !cmd_ui->m_bContinueRouting;
    }
    case AfxSig_notify:
    case AfxSig_notify_u:
    {
        auto *notify = static_cast<AFX_NOTIFY *>(pExtra);
        if (entry.nSig == AfxSig_notify)
            (this->*entry.pfn.notify)(notify->pNMHDR, notify->pResult);
        else
            (this->*entry.pfn.notify_u)(nID, notify->pNMHDR, notify->pResult);
        return true;
    }
    default:
        return false;
    }
}

void CCmdUI::Enable(bool on)
{
    m_state.enable_set = true;
    m_state.enabled = on;
    // Tells DoUpdate that a handler has decided the state, which keeps the default from overriding
    // it.
    m_bEnableChanged = true;
    apply_enable(on);
}

void CCmdUI::SetCheck(int check)
{
    m_state.check_set = true;
    m_state.check = check;
    apply_check(check);
}

void CCmdUI::SetRadio(bool on)
{
    m_state.radio_set = true;
    m_state.radio = on;
    apply_check(on ? 1 : 0);
}

void CCmdUI::SetText(const wchar_t *text)
{
    m_state.text_set = true;
    m_state.text = text != nullptr ? text : L"";
    apply_text(m_state.text);
}

// A record without an id or a target has nothing to update and counts as handled.
bool CCmdUI::DoUpdate(CCmdTarget *target, bool disable_if_no_handler)
{
    if (m_nID == 0 || target == nullptr)
        return true;
    m_bEnableChanged = false;
    const bool handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disable_if_no_handler && !m_bEnableChanged)
    {
        // An element whose command nobody handles is disabled.
        AFX_CMDHANDLERINFO info{nullptr, {.v_v = nullptr}};
        // The non-null info makes this a query, so the command itself does not run during an
        // update.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    // Reports whether the update was handled, even when the default above has set the enable
    // state.
    return handled;
}
} // namespace ORVA
