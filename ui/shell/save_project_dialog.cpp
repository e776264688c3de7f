// The save-project dialog: the live preview and OK state, the folder browser, and the checks of
// the name and the folder before OK is taken.
#include <orva/frame.h>
#include <orva/ui/browse.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/save_project_dialog.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <platform/os_path.h>
#include <platform/win32_codes.h>

namespace ORVA
{
namespace
{
CStringW control_text(const CWnd &dialog, unsigned id)
{
    CStringW text;
    if (CWnd *control = dialog.GetDlgItem(static_cast<int>(id)))
        control->GetWindowText(text);
    return text;
}

CStringW trimmed_name(const CStringW &text)
{
    CStringW name(text);
    name.Trim(CORVASaveProjectDialog::kNameTrim);
    return name;
}

// A path in a message, as the user writes it on this system.
std::wstring shown_path(const pathname &path)
{
    std::wstring shown(path.c_str());
    platform::show_linux_separators(shown);
    return shown;
}

// A refusal: the message, then the exchange fails with the focus on the field.
[[noreturn]] void refuse(CDataExchange *dx, const CStringW &text)
{
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
    dx->Fail();
}

// A question: anything but Yes fails the exchange.
void ask(CDataExchange *dx, const CStringW &text)
{
    if (ORVAMessageBox(text.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        dx->Fail();
}
} // namespace

BEGIN_MESSAGE_MAP(CORVASaveProjectDialog, CORVADialog)
ON_EN_CHANGE(IDC_SAVE_PROJECT_NAME, OnEnChangeEdit)
ON_EN_CHANGE(IDC_SAVE_PROJECT_PLACE, OnEnChangeEdit)
ON_BN_CLICKED(IDC_SAVE_PROJECT_BROWSE, OnBnClickedBtnRef)
END_MESSAGE_MAP()

CORVASaveProjectDialog::CORVASaveProjectDialog(CWnd *parent) : CORVADialog(IDD_SAVE_PROJECT, parent, false) {}

CORVASaveProjectDialog::~CORVASaveProjectDialog() = default;

intptr_t CORVASaveProjectDialog::DoModal()
{
    return DoModalWithViewResources() == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

bool CORVASaveProjectDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    m_nameEdit.Init(auto_complete::kAutoSuggest | auto_complete::kUpDownKeyDropsList, file_system_list::kNone);
    m_placeEdit.Init(auto_complete::kAutoSuggest | auto_complete::kUpDownKeyDropsList,
                     file_system_list::kFileSysOnly | file_system_list::kFileSysDirs);
    OnEnChangeEdit();
    return true;
}

bool CORVASaveProjectDialog::PreTranslateMessage(MSG *message)
{
    return CORVADialog::PreTranslateMessage(message);
}

void CORVASaveProjectDialog::OnEnChangeEdit()
{
    if (m_hWnd == nullptr)
        return;
    const CStringW name = trimmed_name(control_text(*this, IDC_SAVE_PROJECT_NAME));
    CStringW place = control_text(*this, IDC_SAVE_PROJECT_PLACE);
    place.Trim();
    enable_control(this, platform::IDOK, !name.IsEmpty() && !place.IsEmpty());

    const resource_mgr &texts = view_resource_mgr();
    pathname folder;
    CStringW shown;
    if (!place.IsEmpty())
    {
        folder = pathname(place.GetString()).get_full_pathname();
        folder.slash_to_backsl();
        folder.append_sepchar(L'\\');
        CStringW shown_name = name;
        if (name.IsEmpty())
            shown_name.Format(L"<%s>", texts.getString(L"noProjectName").GetString());
        shown = CStringW(folder.c_str()) + shown_name;
    }
    else
        shown.Format(L"<%s>", texts.getString(L"noPlaceName").GetString());
    // The preview shows the path as the user writes it on this system.
    std::wstring preview(shown.GetString());
    platform::show_linux_separators(preview);
    if (CWnd *guide = GetDlgItem(IDC_SAVE_PROJECT_GUIDE))
        guide->SetWindowText(texts.formatString(322, preview.c_str()).GetString());

    if (!(folder == m_completionFolder) && m_nameEdit.AcList2Ptr() != nullptr)
    {
        // The name field proposes what that folder holds already.
        m_nameEdit.SetCurrentWorkingDirectory(folder);
        m_completionFolder = folder;
    }
}

void CORVASaveProjectDialog::OnBnClickedBtnRef()
{
    ORVABrowseFolder(this, IDC_SAVE_PROJECT_PLACE, nullptr, nullptr, pathname(), false);
}

void CORVASaveProjectDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SAVE_PROJECT_NAME, m_nameEdit);
    DDX_Control(dx, IDC_SAVE_PROJECT_PLACE, m_placeEdit);
    DDX_Text(dx, IDC_SAVE_PROJECT_NAME, m_name);
    if (dx->m_bSaveAndValidate)
    {
        const resource_mgr &texts = view_resource_mgr();
        m_name.Trim(kNameTrim);
        if (m_name.IsEmpty())
            refuse(dx, texts.getString(319));
        // No separator, ".." or other name the file system refuses reaches the folder made.
        if (!pathname::is_valid_filename(m_name.GetString()))
            refuse(dx, texts.getString(L"invalidProjectName"));
    }
    DDX_PathName(dx, IDC_SAVE_PROJECT_PLACE, m_place, pathname(), false);
    if (!dx->m_bSaveAndValidate)
        return;
    const resource_mgr &texts = view_resource_mgr();
    m_place.trim();
    if (m_place.empty())
        refuse(dx, texts.getString(321));
    m_place.slash_to_backsl();
    if (!m_place.exists())
        ask(dx, texts.formatString(50, shown_path(m_place).c_str()));
    pathname target(m_place);
    target.append_sepchar(L'\\');
    target += m_name.GetString();
    if (target.exists())
        ask(dx, texts.formatString(48, shown_path(target).c_str()));
}
} // namespace ORVA
