// The data-folder dialog of the start-up (dialog 2000): the folder that holds the dataset
// definition, typed or chosen with the folder browser. OK is taken only for a folder that holds
// "dataset.ini"; otherwise the dialog says so and stays open.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/dialog.h>

namespace ORVA
{
inline constexpr unsigned IDD_DATA_FOLDER = 2000;
inline constexpr unsigned IDC_DATA_FOLDER_BROWSE = 3000;
inline constexpr unsigned IDC_DATA_FOLDER_EDIT = 3001;

class CORVADataFolderDialog : public CORVADialog
{
public:
    explicit CORVADataFolderDialog(CWnd *parent = nullptr);

    // Runs with the library's template and texts; IDOK with the folder in m_folder.
    intptr_t Run() { return DoModalWithViewResources(); }

    bool OnInitDialog() override;
    void OnOK() override;

    // In: the folder shown first. Out: the chosen folder with "\" separators and a trailing "\".
    pathname m_folder;

protected:
    void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
} // namespace ORVA
