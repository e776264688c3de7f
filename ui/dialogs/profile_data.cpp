// Settings path values: checking, browsing and applying the edited copy.
#include <orva/format.h>
#include <orva/ui/browse.h>
#include <orva/frame.h>
#include <orva/ui/profile_data.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/wnd.h>


#include <string>

namespace ORVA
{
namespace
{
// The library's message text id with {0} replaced, shown as a warning.
void warn(uint32_t text_id, const wchar_t *argument)
{
    const wchar_t *args[] = {argument};
    const CStringW text = FormatString(view_resource_mgr().getString(text_id).GetString(), args, 1);
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
}

} // namespace

CORVAProfileData::CORVAProfileData(uint32_t sid, const resource_mgr &resources, pathname &setting, bool read_only)
    : m_caption(resources.getString(sid)), m_sid(sid), m_resources(&resources), m_value(setting),
      m_setting(&setting), m_read_only(read_only)
{
}

void CORVAProfileData::Apply()
{
    *m_setting = m_value;
}

const pathname &CORVAProfileData::Value() const
{
    return m_value;
}

void CORVAProfileData::SetValue(const pathname &path)
{
    m_value = path;
    m_value.trim();
}

void CORVAProfileData::InitValue()
{
    m_value = *m_setting;
}

bool CORVAFolderData::Verify() const
{
    // An unchanged setting is accepted as it is, even when its folder is missing.
    if (m_value == *m_setting)
        return true;
    if (!m_value.empty())
        return m_value.ensure_directory();
    warn(49, m_caption.GetString());
    return false;
}

bool CORVAFolderData::Browse(CWnd *parent)
{
    const pathname chosen =
        ORVABrowseFolder(parent, m_value, view_resource_mgr().getString(54).GetString(), nullptr, false);
    if (chosen.empty())
        return false;
    m_value = chosen;
    return true;
}

bool CORVAPathData::Verify() const
{
    if (m_value == *m_setting)
        return true;
    if (!m_value.empty())
    {
        if (m_value.exists())
            return true;
        warn(57, m_value.c_str());
        return false;
    }
    warn(56, m_caption.GetString());
    return false;
}

bool CORVAPathData::Browse(CWnd *parent)
{
    CORVAFileDialog dialog(1, nullptr, m_value.c_str(), m_filter.GetString(),
                           platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR | platform::OFN_PATHMUSTEXIST |
                               platform::OFN_FILEMUSTEXIST | platform::OFN_ENABLESIZING,
                           parent);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    m_value = dialog.GetPathName();
    return true;
}
} // namespace ORVA
