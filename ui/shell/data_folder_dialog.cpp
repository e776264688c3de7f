// The data-folder dialog: foreground at start, the folder browser behind "...", and the check
// for a dataset definition before OK is taken.
#include "data_folder_dialog.h"

#include <orva/ui/app.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <platform/os_path.h>
#include <platform/ui/common_dialogs.h>
#include <platform/win32_codes.h>

namespace ORVA
{
namespace
{
// The folder as the settings keep it: "\" separators and one trailing "\".
pathname data_folder_of(const CStringW &text)
{
    CStringW trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return pathname();
    trimmed.Replace(L'/', L'\\');
    pathname folder(trimmed.GetString());
    folder.append_sepchar(L'\\');
    return folder;
}
} // namespace

BEGIN_MESSAGE_MAP(CORVADataFolderDialog, CORVADialog)
ON_BN_CLICKED(IDC_DATA_FOLDER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CORVADataFolderDialog::CORVADataFolderDialog(CWnd *parent) : CORVADialog(IDD_DATA_FOLDER, parent) {}

bool CORVADataFolderDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // Shown during start-up, before the main window: it must not open behind the splash window.
    ForceSetForegroundWindow(m_hWnd);
    // The folder as the user writes it on this system; OK reads it back into the settings' form.
    std::wstring shown(m_folder.c_str());
    platform::show_linux_separators(shown);
    if (CWnd *edit = GetDlgItem(IDC_DATA_FOLDER_EDIT))
        edit->SetWindowText(shown.c_str());
    return true;
}

void CORVADataFolderDialog::OnBrowse()
{
    platform::ui::folder_dialog_run run;
    run.owner = m_hWnd;
    run.title = view_resource_mgr().getString(L"selectDataFolder").GetString();
    CWnd *edit = GetDlgItem(IDC_DATA_FOLDER_EDIT);
    if (edit == nullptr)
        return;
    CStringW current;
    edit->GetWindowText(current);
    run.initial_folder = current.GetString();
    if (platform::ui::run_folder_dialog(run) == platform::IDOK)
        edit->SetWindowText(run.folder.c_str());
}

void CORVADataFolderDialog::OnOK()
{
    CStringW text;
    if (CWnd *edit = GetDlgItem(IDC_DATA_FOLDER_EDIT))
        edit->GetWindowText(text);
    const pathname folder = data_folder_of(text);
    if (folder.empty() || !(folder + L"dataset.ini").exists())
    {
        AfxMessageBox(view_resource_mgr().getString(L"datasetNotFound"), platform::MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_DATA_FOLDER_EDIT));
        return;
    }
    m_folder = folder;
    CORVADialog::OnOK();
}
} // namespace ORVA
