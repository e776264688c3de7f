// Completing edits over the library's own completer.
#include <orva/ui/auto_complete_edit.h>

#include <orva/syslog.h>
#include <orva/ui/window_dc.h>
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
    std::vector<std::wstring> out;
    if (typed.empty())
        return out;
    const size_t slash = typed.rfind(L'/');
    const std::wstring folder_part = slash == std::wstring::npos ? std::wstring() : typed.substr(0, slash + 1);
    const std::wstring component = slash == std::wstring::npos ? typed : typed.substr(slash + 1);
    std::wstring folder;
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
    for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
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
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        out.push_back(folder_part + platform::from_utf8(name));
    return out;
}

// ---- the drop-down's window ----

// A popup of the edit's top-level window, as wide as the edit and just below it, one row for each
// proposal (at most kShownRows, the first ones). It takes no activation: the keys stay the edit's.
class completion_list final : public CWnd
{
public:
    static constexpr int kShownRows = 8;

    explicit completion_list(auto_complete &owner) : m_owner(owner) {}
    ~completion_list() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }

    void show(HWND edit, const std::vector<std::wstring> &items, int selected)
    {
        m_edit = edit;
        m_items.assign(items.begin(), items.begin() + std::min<size_t>(items.size(), kShownRows));
        m_selected = selected;
        m_font = table().stored_font(edit);
        if (m_hWnd == nullptr &&
            !CreateEx(0, nullptr, L"", platform::WS_POPUP | platform::WS_BORDER, RECT{0, 0, 0, 0},
                      CWnd::FromHandle(table().root(edit)), 0))
            return;
        CRect below;
        CWnd::FromHandle(edit)->GetWindowRect(&below);
        m_row = row_height();
        const int height = m_row * static_cast<int>(m_items.size()) + 2;
        table().set_window_pos(m_hWnd, platform::HWND_TOPMOST, below.left, below.bottom, below.Width(), height,
                               platform::SWP_NOACTIVATE);
        table().show_window(m_hWnd, platform::SW_SHOWNOACTIVATE);
        Invalidate();
    }
    void hide()
    {
        if (m_hWnd != nullptr)
            ShowWindow(platform::SW_HIDE);
    }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        switch (message)
        {
        case platform::WM_PAINT:
            paint();
            *result = 0;
            return true;
        case platform::WM_ERASEBKGND:
            *result = 1;
            return true;
        case platform::WM_MOUSEACTIVATE:
            *result = platform::MA_NOACTIVATE;
            return true;
        case platform::WM_LBUTTONDOWN:
        {
            const int row = m_row > 0 ? (platform::GET_Y_LPARAM(lparam) - 1) / m_row : -1;
            *result = 0;
            if (row >= 0 && row < static_cast<int>(m_items.size()))
                m_owner.choose(row);
            // The press gave this window the focus; the keys are the edit's again.
            if (table().exists(m_edit))
                table().set_focus(m_edit);
            return true;
        }
        default:
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        }
    }

private:
    platform::ui::CGdiObject *select_font(platform::ui::CDC &dc) const
    {
        return m_font != nullptr
                   ? dc.SelectObject(platform::ui::CGdiObject::FromHandle(static_cast<platform::ui::HGDIOBJ>(m_font)))
                   : dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    }
    int row_height()
    {
        CClientDC dc(this);
        platform::ui::CGdiObject *old = select_font(dc);
        const int text = static_cast<int>(dc.GetTextExtent(std::wstring_view(L"Ag")).cy);
        if (old != nullptr)
            dc.SelectObject(old);
        return text + 4;
    }
    void paint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, table().sys_color(platform::COLOR_WINDOW));
        platform::ui::CBrush frame(table().sys_color(platform::COLOR_WINDOWFRAME));
        dc.FrameRect(&client, &frame);
        platform::ui::CGdiObject *old = select_font(dc);
        dc.SetBkMode(platform::ui::TRANSPARENT);
        for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        {
            CRect row(client.left, client.top + 1 + i * m_row, client.right, client.top + 1 + (i + 1) * m_row);
            const bool chosen = i == m_selected;
            if (chosen)
                dc.FillSolidRect(&row, table().sys_color(platform::COLOR_HIGHLIGHT));
            dc.SetTextColor(table().sys_color(chosen ? platform::COLOR_HIGHLIGHTTEXT : platform::COLOR_WINDOWTEXT));
            row.left += 3;
            dc.DrawText(std::wstring_view(m_items[static_cast<size_t>(i)]), &row,
                        platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX |
                            platform::ui::DT_END_ELLIPSIS);
        }
        if (old != nullptr)
            dc.SelectObject(old);
    }

    auto_complete &m_owner;
    HWND m_edit = nullptr;
    std::vector<std::wstring> m_items;
    int m_selected = -1;
    int m_row = 0;
    platform::HFONT m_font = nullptr;
};

// ---- the completion object ----

auto_complete::auto_complete(HWND edit, std::shared_ptr<completion_source> source, unsigned options)
    : m_edit(edit), m_source(std::move(source)), m_options(options)
{
}

auto_complete::~auto_complete() = default;

HWND auto_complete::list_window() const noexcept
{
    return m_list ? m_list->m_hWnd : nullptr;
}

void auto_complete::show_list()
{
    if (!m_visible || !table().exists(m_edit))
    {
        if (m_list)
            m_list->hide();
        return;
    }
    if (!m_list)
        m_list = std::make_unique<completion_list>(*this);
    m_list->show(m_edit, m_items, m_selected);
}

void auto_complete::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    const std::wstring chosen = m_items[static_cast<size_t>(index)];
    table().set_window_text(m_edit, chosen);
    table().send(m_edit, platform::EM_SETSEL, chosen.size(), chosen.size());
    ResetEnumerator();
}

void auto_complete::ResetEnumerator()
{
    m_items.clear();
    m_visible = false;
    m_selected = -1;
    show_list();
}

void auto_complete::text_changed()
{
    m_selected = -1;
    m_items = m_source ? m_source->proposals(edit_text(m_edit)) : std::vector<std::wstring>();
    m_visible = (m_options & kAutoSuggest) != 0 && !m_items.empty();
    show_list();
}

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
        if (key == platform::VK_DOWN)
            m_selected = m_selected + 1 >= count ? -1 : m_selected + 1;
        else
            m_selected = m_selected < 0 ? count - 1 : m_selected - 1;
        show_list();
        return true;
    case platform::VK_RETURN:
        if (m_selected >= 0)
            choose(m_selected);
        else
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
        LRESULT code = Default();
        if (!m_auto_complete)
            ORVASysLog(L"CORVAAutoCompleteEditCtrl::OnGetDlgCode: %s\n", kInvalidPointer);
        else if (m_auto_complete->drop_down_visible())
            code |= platform::DLGC_WANTALLKEYS;
        *result = code;
        return true;
    }
    case platform::WM_KILLFOCUS:
        // The focus going elsewhere closes the drop-down; a press on the drop-down's own list
        // takes the focus there for the moment of the click.
        if (m_auto_complete && m_auto_complete->drop_down_visible() &&
            reinterpret_cast<HWND>(wparam) != m_auto_complete->list_window())
            m_auto_complete->ResetEnumerator();
        break;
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
    if (!folder.empty() && folder.is_directory())
    {
        m_list->SetOptions(file_system_list::kCurrentDir);
        m_list->SetDirectory(folder.c_str());
    }
    else
        m_list->SetOptions(file_system_list::kNone);
    m_auto_complete->ResetEnumerator();
    return true;
}
} // namespace ORVA
