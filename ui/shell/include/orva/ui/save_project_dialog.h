// The save-project dialog (dialog 2019): the project's name and the folder in which a folder of
// that name receives the project, with a live preview of the resulting path. The dialog only
// validates and asks; the caller creates the folder and saves after OK.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/auto_complete_edit.h>
#include <orva/ui/dialog.h>

namespace ORVA
{
inline constexpr unsigned IDD_SAVE_PROJECT = 2019;
inline constexpr unsigned IDC_SAVE_PROJECT_NAME = 3083;
inline constexpr unsigned IDC_SAVE_PROJECT_PLACE = 3084;
inline constexpr unsigned IDC_SAVE_PROJECT_GUIDE = 3085;
inline constexpr unsigned IDC_SAVE_PROJECT_BROWSE = 3000;

class CORVASaveProjectDialog : public CORVADialog
{
public:
    explicit CORVASaveProjectDialog(CWnd *parent = nullptr);
    ~CORVASaveProjectDialog() override;

    // With the library's template and texts: IDOK after a successful validation, else IDCANCEL.
    intptr_t DoModal() override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG *message) override;
    void DoDataExchange(CDataExchange *dx) override;

    // In: the proposal. Out after OK: the trimmed name and the folder with "\" separators.
    CStringW m_name;
    pathname m_place;

    // What is trimmed off both ends of a project name.
    static constexpr const wchar_t *kNameTrim = L" \t\n\r.";

protected:
    void OnEnChangeEdit();
    void OnBnClickedBtnRef();

    CORVAAutoCompleteListEditCtrl m_nameEdit;
    CORVAAutoCompleteListEditCtrl m_placeEdit;
    pathname m_completionFolder;

    DECLARE_MESSAGE_MAP()
};
} // namespace ORVA
