// Settings path values: checking, browsing and applying the edited copy.
#include <orva/format.h>
#include <orva/frame.h>
#include <orva/ui/profile_data.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/wnd.h>

#include <platform/ui/common_dialogs.h>

#include <string>

namespace ORVA
{
namespace
{
// The library's message text id with {0} replaced, shown as a warning.
void warn(uint32_t text_id, const wchar_t *argument)
{
    const wchar_t *args[] = {argument};
    // The one-element array supplies {0}; text holds the formatted string until the message box
    // returns.
    const CStringW text = FormatString(view_resource_mgr().getString(text_id).GetString(), args, 1);
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
}

// "description|patterns|..." pairs; an empty description ends the list.
std::vector<platform::ui::file_filter> split_filter(const CStringW &filter)
{
    std::vector<platform::ui::file_filter> filters;
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t *p = filter.GetString(); *p != L'\0'; ++p)
    {
        // Each bar closes a part, even an empty one, so descriptions stay at even indexes and
        // patterns at odd ones. "Text|*.txt|All|*.*|" gives four parts and so two filters.
        if (*p == L'|')
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part.push_back(*p);
    }
    // Keeps the text after the last bar; a string that ends in a bar leaves nothing here.
    if (!part.empty())
        parts.push_back(part);
    // The test on i + 1 drops a last description that has no pattern part.
    for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

platform::HWND owner_of(CWnd *parent)
{
    // Without a parent the dialog is run with no owner window.
    return parent != nullptr ? parent->GetSafeHwnd() : nullptr;
}
} // namespace

// The object edits its own copy, m_value, and keeps only pointers to the setting and the
// resources, so both must outlive it.
CORVAProfileData::CORVAProfileData(uint32_t sid, const resource_mgr &resources, pathname &setting, bool read_only)
    : m_caption(resources.getString(sid)), m_sid(sid), m_resources(&resources), m_value(setting),
      m_setting(&setting), m_read_only(read_only)
{
}

// Writes the edited copy back to the caller's setting, the reverse of InitValue. It does not call
// Verify itself.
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
    // Trimming here means that a path of blanks alone counts as empty in Verify.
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
    // For a path that is not empty the result of ensure_directory decides; the warning below is
    // for an empty one.
    if (!m_value.empty())
        return m_value.ensure_directory();
    warn(49, m_caption.GetString());
    return false;
}

bool CORVAFolderData::Browse(CWnd *parent)
{
    platform::ui::folder_dialog_run run;
    run.owner = owner_of(parent);
    run.initial_folder = m_value.c_str();
    run.title = view_resource_mgr().getString(54).GetString();
    // On cancel or an empty result m_value keeps its old text. On success only the copy changes,
    // until Apply.
    if (platform::ui::run_folder_dialog(run) != platform::IDOK || run.folder.empty())
        return false;
    m_value = run.folder.c_str();
    return true;
}

bool CORVAPathData::Verify() const
{
    if (m_value == *m_setting)
        return true;
    // The two failures warn differently: a missing file is named by its path, an empty value by
    // the caption of the setting.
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
    platform::ui::file_dialog_run run;
    run.owner = owner_of(parent);
    // OFN_NOCHANGEDIR keeps the process's current directory as it was, whatever folder the user
    // visits.
    run.flags = platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR | platform::OFN_PATHMUSTEXIST |
                platform::OFN_FILEMUSTEXIST | platform::OFN_ENABLESIZING | platform::OFN_EXPLORER;
    run.file_name = m_value.c_str();
    run.filters = split_filter(m_filter);
    if (platform::ui::run_file_dialog(run) != platform::IDOK || run.files.empty())
        return false;
    // One path is stored, so only the first chosen file counts.
    m_value = run.files.front().c_str();
    return true;
}
} // namespace ORVA
