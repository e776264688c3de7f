// The browse button of a path edit: it tells its parent, then runs the file dialog for the edit.
#include <orva/ui/browse.h>
#include <orva/ui/buttons.h>

namespace ORVA
{
CORVABrowseFileNameButton::CORVABrowseFileNameButton(unsigned edit_id, int open, const CString &default_extension,
                                                     const CString &filter, const pathname &initial_folder,
                                                     uint32_t flags, bool relative)
    : m_edit_id(edit_id), m_open(open), m_default_extension(default_extension), m_filter(filter), m_flags(flags),
      m_relative(relative)
{
    SetInitialDir(initial_folder);
}

void CORVABrowseFileNameButton::SetInitialDir(const pathname &folder)
{
    m_initial_folder = folder.get_full_pathname();
    if (!m_initial_folder.empty())
    {
        m_initial_folder.append_sepchar(L'\\');
        m_initial_folder.slash_to_backsl();
    }
}

void CORVABrowseFileNameButton::OnBnClicked()
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return;
    // The parent may prepare the edit (or the folder) before the dialog opens.
    parent->SendMessage(platform::WM_COMMAND,
                        platform::MAKEWPARAM(static_cast<uint16_t>(GetDlgCtrlID()), static_cast<uint16_t>(kBrowseCode)),
                        reinterpret_cast<LPARAM>(m_hWnd));
    ORVABrowseFileName(parent, m_edit_id, m_open != 0,
                       m_default_extension.IsEmpty() ? nullptr : m_default_extension.GetString(),
                       m_filter.IsEmpty() ? nullptr : m_filter.GetString(), m_initial_folder, m_flags, m_relative);
}

bool CORVABrowseFileNameButton::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_COMMAND && platform::HIWORD(wparam) == platform::BN_CLICKED)
    {
        OnBnClicked();
        if (result != nullptr)
            *result = 1;
        return true;
    }
    return CButton::OnChildNotify(message, wparam, lparam, result);
}
} // namespace ORVA
