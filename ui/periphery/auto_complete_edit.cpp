// Completing edits over the library's own completer.
#include <orva/ui/auto_complete_edit.h>

#include <orva/syslog.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>
#include <platform/utf.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ORVA
{
namespace
{
using platform::ui::table;

// The failure text of a missing completion object, as the system words an invalid pointer.
constexpr const wchar_t *kInvalidPointer = L"Invalid pointer";

std::wstring edit_text(HWND edit)
{
    return table().get_window_text(edit);
}
} // namespace

// ---- the file system's list ----

std::vector<std::wstring> file_system_list::proposals(const std::wstring &typed)
{
    // The folder part is kept exactly as typed and put back in front of each match, so a proposal
    // can replace the whole edit text. With "maps/ri" the folder part is "maps/" and the component
    // "ri", so an entry "river" comes back as "maps/river".
    std::vector<std::wstring> out;
    if (typed.empty())
        return out;
    const size_t slash = typed.rfind(L'/');
    const std::wstring folder_part = slash == std::wstring::npos ? std::wstring() : typed.substr(0, slash + 1);
    const std::wstring component = slash == std::wstring::npos ? typed : typed.substr(slash + 1);
    std::wstring folder;
    // Text with a leading slash is looked up as it stands. Other text needs both kCurrentDir and a
    // stored directory, otherwise there is nothing to resolve it against and the result is empty.
    if (!typed.empty() && typed[0] == L'/')
        folder = folder_part;
    else if ((m_options & kCurrentDir) != 0 && !m_directory.empty())
        folder = m_directory + L"/" + folder_part;
    else
        return out;
    std::error_code error;
    const std::filesystem::path where(platform::to_utf8(folder.empty() ? L"/" : folder));
    const std::string prefix = platform::to_utf8(component);
    std::vector<std::string> names;
    // Errors end the loop instead of throwing: a folder that cannot be opened yields no names, and
    // a failed step keeps those already gathered.
    for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // The match compares UTF-8 bytes, so it is case-sensitive. An empty component, as after a
        // trailing slash, matches every name.
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Dot names stay hidden until the typed component itself starts with a dot.
        if (name[0] == '.' && (prefix.empty() || prefix[0] != '.'))
            continue;
        if ((m_options & kFileSysDirs) != 0)
        {
            // The entry itself: a link to a folder is no folder here.
            std::error_code status_error;
            if (!std::filesystem::is_directory(it->symlink_status(status_error)))
                continue;
        }
        names.push_back(name);
    }
    // Directory iteration has no defined order; sorting by bytes keeps the list stable between
    // keystrokes.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        out.push_back(folder_part + platform::from_utf8(name));
    return out;
}

// ---- the completion object ----

auto_complete::auto_complete(HWND edit, std::shared_ptr<completion_source> source, unsigned options)
    : m_edit(edit), m_source(std::move(source)), m_options(options)
{
}

void auto_complete::ResetEnumerator()
{
    m_items.clear();
    m_visible = false;
    m_selected = -1;
}

// Reads the edit's current text, so it must run after the edit has taken the character. The old
// selection is dropped first because it indexes the previous items.
void auto_complete::text_changed()
{
    m_selected = -1;
    m_items = m_source ? m_source->proposals(edit_text(m_edit)) : std::vector<std::wstring>();
    // Without kAutoSuggest the items are still gathered but never shown, and key_down then
    // declines every key.
    m_visible = (m_options & kAutoSuggest) != 0 && !m_items.empty();
}

// True means the key is used up and must not reach the edit.
bool auto_complete::key_down(unsigned key)
{
    if (!m_visible)
        return false;
    const int count = static_cast<int>(m_items.size());
    switch (key)
    {
    case platform::VK_DOWN:
    case platform::VK_UP:
        if ((m_options & kUpDownKeyDropsList) == 0)
            return false;
        // The value -1, no selection, is one stop in the cycle. With three items Down runs -1, 0,
        // 1, 2, -1 and Up runs -1, 2, 1, 0, -1.
        if (key == platform::VK_DOWN)
            m_selected = m_selected + 1 >= count ? -1 : m_selected + 1;
        else
            m_selected = m_selected < 0 ? count - 1 : m_selected - 1;
        return true;
    case platform::VK_RETURN:
        if (m_selected >= 0)
        {
            const std::wstring chosen = m_items[static_cast<size_t>(m_selected)];
            table().set_window_text(m_edit, chosen);
            // Equal start and end select nothing and put the caret behind the inserted text.
            table().send(m_edit, platform::EM_SETSEL, chosen.size(), chosen.size());
        }
        // Enter with nothing selected also closes the list and is used up, leaving the text as
        // typed.
        ResetEnumerator();
        return true;
    case platform::VK_ESCAPE:
        ResetEnumerator();
        return true;
    default:
        return false;
    }
}

// ---- the edits ----

CORVAAutoCompleteEditCtrl::~CORVAAutoCompleteEditCtrl() = default;

// The window must exist first, since the completion object keeps its handle. A failed call leaves
// an earlier completion object in place.
bool CORVAAutoCompleteEditCtrl::Init(unsigned options, std::shared_ptr<completion_source> source)
{
    if (m_hWnd == nullptr || !source)
        return false;
    m_auto_complete = std::make_unique<auto_complete>(m_hWnd, std::move(source), options);
    return true;
}

bool CORVAAutoCompleteEditCtrl::PreTranslateMessage(MSG *message)
{
    if (message->message == platform::WM_KEYDOWN && message->wParam == static_cast<WPARAM>(platform::VK_TAB))
    {
        // Tab leaves the edit even while the proposals are shown.
        SetNextFocus(m_hWnd, nullptr, table().get_key_state(platform::VK_SHIFT) < 0);
        return true;
    }
    return CEdit::PreTranslateMessage(message);
}

bool CORVAAutoCompleteEditCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_GETDLGCODE:
    {
        // All keys are claimed only while the list shows, so that Enter and Escape reach key_down;
        // otherwise the dialog keeps its usual handling of them.
        LRESULT code = Default();
        if (!m_auto_complete)
            ORVASysLog(L"CORVAAutoCompleteEditCtrl::OnGetDlgCode: %s\n", kInvalidPointer);
        else if (m_auto_complete->drop_down_visible())
            code |= platform::DLGC_WANTALLKEYS;
        *result = code;
        return true;
    }
    case platform::WM_KEYDOWN:
        if (m_auto_complete && m_auto_complete->key_down(static_cast<unsigned>(wparam)))
        {
            *result = 0;
            return true;
        }
        break;
    case platform::WM_CHAR:
        // Enter and Escape went to the drop-down; the edit takes no character for them.
        if (m_auto_complete && (wparam == L'\r' || wparam == 0x1B))
        {
            *result = 0;
            return true;
        }
        if (m_auto_complete)
        {
            // The character goes into the edit first; asking for proposals earlier would complete
            // the text without it.
            const bool handled = CEdit::OnWndMsg(message, wparam, lparam, result);
            if (!handled)
                *result = Default();
            m_auto_complete->text_changed();
            return true;
        }
        break;
    default:
        break;
    }
    return CEdit::OnWndMsg(message, wparam, lparam, result);
}

CORVAAutoCompleteListEditCtrl::~CORVAAutoCompleteListEditCtrl() = default;

// The list is shared with the completion object, so later changes through m_list affect the next
// proposals. It is set even if the base Init fails, hence the check of both pointers in
// SetCurrentWorkingDirectory.
bool CORVAAutoCompleteListEditCtrl::Init(unsigned options, unsigned list_options)
{
    auto list = std::make_shared<file_system_list>();
    list->SetOptions(list_options);
    m_list = list;
    return CORVAAutoCompleteEditCtrl::Init(options, list);
}

bool CORVAAutoCompleteListEditCtrl::SetCurrentWorkingDirectory(const pathname &folder)
{
    if (!m_list || !m_auto_complete)
    {
        ORVASysLog(L"CORVAAutoCompleteListEditCtrl::SetCurrentWorkingDirectory: %s\n", kInvalidPointer);
        return false;
    }
    // An empty path or one that is no folder is not an error: relative completion is switched off
    // and the call still succeeds.
    if (!folder.empty() && folder.is_directory())
    {
        m_list->SetOptions(file_system_list::kCurrentDir);
        m_list->SetDirectory(folder.c_str());
    }
    else
        m_list->SetOptions(file_system_list::kNone);
    // Proposals from the former folder must not stay selectable; new ones come with the next typed
    // character.
    m_auto_complete->ResetEnumerator();
    return true;
}
} // namespace ORVA
