// The log message dialog.
#include "log_message_dialog.h"

#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>
#include <orva/ui/winapp.h>

#include <platform/ui/dc.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
namespace
{
// Shows the entries of a log buffer as rows of a list with up to two buttons. OnInitDialog sets up
// the base dialog, then the buttons, then the list. The list is given just a row count, and
// OnGetDispInfo fills in text and icon from m_entries on request. That member is a reference, so
// the caller's vector must stay alive and unchanged while the dialog runs.
constexpr int kErrorImage = 114;
constexpr int kWarningImage = 115;
constexpr int LVIR_LABEL = 2;

// Code 15 (3 + 12) stretches the list in both directions, and 10 (2 + 8) keeps the buttons at the
// bottom right corner. Controls without a row here are looked up in the base dialog's table next.
const CORVALayoutMgr::LayoutData kLogLayout[] = {{CLogMessageDialog::kList, 15},
                                                 {CLogMessageDialog::kRightButton, 10},
                                                 {CLogMessageDialog::kLeftButton, 10},
                                                 {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVALayoutMgr::LayoutInfo kLogLayoutInfo = {kLogLayout, &CORVADialog::m_layoutInfo};
} // namespace

BEGIN_MESSAGE_MAP(CLogMessageDialog, CORVADialog)
ON_BN_CLICKED(CLogMessageDialog::kRightButton, OnRightButton)
ON_BN_CLICKED(CLogMessageDialog::kLeftButton, OnLeftButton)
ON_NOTIFY(platform::LVN_GETDISPINFOW, CLogMessageDialog::kList, OnGetDispInfo)
END_MESSAGE_MAP()

CLogMessageDialog::CLogMessageDialog(const std::vector<CORVALogBuffer::LogData> &entries, unsigned buttons,
                                     CWnd *parent)
    : CORVADialog(kTemplate, parent, true), m_entries(entries), m_buttons(buttons == 0 ? 1u : buttons)
{
}

const CORVADialog::LayoutInfo &CLogMessageDialog::GetLayoutInfo() const
{
    return kLogLayoutInfo;
}

bool CLogMessageDialog::OnInitDialog()
{
    // The base goes first because it makes the frame resizable and records the sizes that later
    // layout is measured from.
    CORVADialog::OnInitDialog();
    const CWinApp *app = AfxGetApp();
    SetWindowText(app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : L"");
    SetUpButtons();
    SetUpList();
    return true;
}

void CLogMessageDialog::SetUpButtons()
{
    // Ignore is placed before OK, each in the next free button, the right one first.
    struct kind
    {
        unsigned bit;
        int result;
        uint32_t caption;
    };
    static constexpr kind kinds[] = {{2u, platform::IDIGNORE, 363}, {1u, platform::IDOK, 362}};
    const unsigned ids[2] = {kRightButton, kLeftButton};
    size_t next = 0;
    for (const kind &k : kinds)
    {
        if ((m_buttons & k.bit) == 0 || next == 2)
            continue;
        // m_results and ids share the index, so a click on a button ends the dialog with the
        // result stored for it here.
        m_results[next] = k.result;
        if (CWnd *button = GetDlgItem(static_cast<int>(ids[next])))
            button->SetWindowText(view_resource_mgr().getString(k.caption).GetString());
        ++next;
    }
    for (size_t i = next; i < 2; ++i)
        if (CWnd *button = GetDlgItem(static_cast<int>(ids[i])))
            button->ShowWindow(platform::SW_HIDE);
    // With buttons 3, Ignore takes the right button and OK the left, which becomes the default.
    // With buttons 1, OK takes the right one, m_results[1] stays 0 and the right button is the
    // default.
    SetDefaultButton(m_hWnd, m_results[1] != 0 ? kLeftButton : kRightButton);
}

void CLogMessageDialog::SetUpList()
{
    if (!m_list.SubclassDlgItem(kList, this))
        return;
    m_list.SetExtendedStyle(platform::LVS_EX_DOUBLEBUFFER | platform::LVS_EX_INFOTIP | platform::LVS_EX_FULLROWSELECT |
                            platform::LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, L"", platform::LVCFMT_LEFT, 0);
    // The icons are the user-interface manager's small images; without that module the rows
    // show no icon.
    m_list.SetItemCount(static_cast<int>(m_entries.size()));

    RECT client{};
    m_list.GetClientRect(&client);
    int width = client.right - client.left;
    platform::ui::CDC dc;
    if (dc.CreateCompatibleDC(nullptr))
    {
        // The list's own font must be selected before measuring, or the text widths would be those
        // of another font.
        if (const platform::HFONT font = m_list.GetFontHandle())
            dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(font));
        // The column is at least as wide as the client area and otherwise fits the longest text
        // plus 8. In a client of 400, a text of 500 gives 508, and a label starting at 20 behind
        // the icon makes it 528.
        for (const CORVALogBuffer::LogData &entry : m_entries)
            width = std::max(width, static_cast<int>(dc.GetTextExtent(std::wstring_view(
                                                                       entry.text.GetString(),
                                                                       static_cast<size_t>(entry.text.GetLength())))
                                                         .cx) +
                                        8);
    }
    if (!m_entries.empty())
    {
        RECT label{};
        if (m_list.GetItemRect(0, &label, LVIR_LABEL))
            width += label.left;
    }
    m_list.SendMessage(platform::LVM_SETCOLUMNWIDTH, 0, width);
}

void CLogMessageDialog::OnGetDispInfo(NMHDR *header, LRESULT *result)
{
    auto *info = reinterpret_cast<platform::ui::NMLVDISPINFOW *>(header);
    *result = 0;
    const int row = info->item.iItem;
    // A row outside the entries is left unanswered, which keeps the index below in range.
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return;
    const CORVALogBuffer::LogData &entry = m_entries[static_cast<size_t>(row)];
    if ((info->item.mask & platform::LVIF_TEXT) != 0 && info->item.pszText != nullptr && info->item.cchTextMax > 0)
    {
        // One place is kept for the terminator: a buffer of 260 takes at most 259 characters, and
        // longer text is cut. Text and icon are tested separately because a request may ask for
        // just one of them.
        const size_t room = static_cast<size_t>(info->item.cchTextMax) - 1;
        const size_t n = std::min(room, static_cast<size_t>(entry.text.GetLength()));
        std::wmemcpy(info->item.pszText, entry.text.GetString(), n);
        info->item.pszText[n] = L'\0';
    }
    if ((info->item.mask & platform::LVIF_IMAGE) != 0)
        info->item.iImage = entry.type == CORVALogBuffer::error ? kErrorImage : kWarningImage;
}
} // namespace ORVA
