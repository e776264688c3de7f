// Folder and file browsing for path edit boxes, the folder that must exist, and the UTM zone.
#include <orva/ui/browse.h>
#include "control_text.h"

#include <orva/frame.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

#include <cwchar>

namespace ORVA
{
namespace
{
// Texts of the library's table.
constexpr unsigned kFolderNotSpecified = 49;
constexpr unsigned kFolderNotExists = 50;
constexpr unsigned kFolderIsNotADirectory = 52;
constexpr unsigned kCreateFolderFailed = 53;
constexpr unsigned kSelectSpecificFolder = 55;
constexpr unsigned kCaptionUtmZone = 370;
constexpr unsigned kLabelUtmZone = 371;

// The picker: resizable, the current directory left as it is.
constexpr uint32_t kFolderPickerFlags = 0x800008;

HWND control_of(CWnd *dialog, unsigned id)
{
    return dialog != nullptr ? dialog->GetDlgItemHandle(static_cast<int>(id)) : nullptr;
}

using detail::control_text;
using detail::set_control_text;

// Paths compare without regard to case, '/' equal to '\'.
bool same_path(pathname a, pathname b)
{
    a.slash_to_backsl();
    b.slash_to_backsl();
    return pathname::compare(a, b) == 0 && a.length() == b.length();
}

// A question of the folder loop; the answer.
int ask(unsigned text, const wchar_t *argument, unsigned flags)
{
    return ORVAMessageBox(view_resource_mgr().formatString(text, argument).GetString(), flags);
}
} // namespace

bool CORVACheckOverwriteFolder::ok(const pathname &folder)
{
    if (folder.empty())
        return false;
    if (m_fileName.IsEmpty())
        return true;
    pathname file(folder);
    if (!file.has_trail_sepchar())
        file += L'/';
    file += m_fileName;
    file.slash_to_backsl();
    return file.query_write_file(true, nullptr);
}

pathname ORVABrowseFolder(CWnd *parent, const pathname &initial, const wchar_t *title,
                          IORVACheckFolderSelectable *check, bool new_folder)
{
    CORVAFolderPickerDialog picker(initial.c_str(), kFolderPickerFlags, parent, check, new_folder);
    // The item-based picker is always there, so the classic browser is never needed.
    picker.SetTitle(title);
    if (picker.DoModal() != platform::IDOK)
        return pathname();
    return picker.GetPathName();
}

pathname ORVABrowseFolder(CWnd *parent, const wchar_t *initial, const wchar_t *title,
                          IORVACheckFolderSelectable *check, bool new_folder)
{
    return ORVABrowseFolder(parent, pathname(initial != nullptr ? initial : L""), title, check, new_folder);
}

bool ORVABrowseFolder(CWnd *dialog, unsigned id, const wchar_t *title, IORVACheckFolderSelectable *check,
                      const pathname &default_folder, bool new_folder)
{
    HWND edit = control_of(dialog, id);
    if (edit == nullptr)
        return false;
    pathname text(control_text(edit));
    text.trim();
    const pathname chosen =
        ORVABrowseFolder(dialog, text.empty() ? default_folder : text, title, check, new_folder);
    if (chosen.empty() || same_path(chosen, text))
        return false;
    set_control_text(edit, chosen.c_str());
    return true;
}

bool ORVASelectSpecificFolder(pathname &folder, const wchar_t *what, IORVACheckFolderSelectable *check,
                              CWnd *parent)
{
    if (what == nullptr)
        what = L"";
    if (!folder.empty())
        folder = folder.get_full_pathname();
    for (;;)
    {
        bool browse = false;
        if (folder.empty())
        {
            if (ask(kFolderNotSpecified, what, platform::MB_OKCANCEL | platform::MB_ICONWARNING) ==
                platform::IDCANCEL)
                return false;
            browse = true;
        }
        else if (folder.is_directory())
            return true;
        else if (folder.exists())
        {
            if (ask(kFolderIsNotADirectory, folder, platform::MB_OKCANCEL | platform::MB_ICONWARNING) ==
                platform::IDCANCEL)
                return false;
            browse = true;
        }
        else
        {
            const int answer =
                ask(kFolderNotExists, folder, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
            if (answer == platform::IDCANCEL)
                return false;
            if (answer == platform::IDYES)
            {
                if (folder.mkdirheir())
                    continue;
                if (ask(kCreateFolderFailed, folder, platform::MB_OKCANCEL | platform::MB_ICONWARNING) ==
                    platform::IDCANCEL)
                    return false;
            }
            browse = true;
        }
        if (browse)
        {
            const CStringW title = view_resource_mgr().formatString(kSelectSpecificFolder, what);
            folder = ORVABrowseFolder(parent, folder, title.GetString(), check, false);
            if (folder.empty())
                return false;
        }
    }
}

bool ORVABrowseFileName(CWnd *dialog, unsigned id, bool open, const wchar_t *default_extension,
                        const wchar_t *filter, const pathname &base, uint32_t flags, bool relative)
{
    HWND edit = control_of(dialog, id);
    if (edit == nullptr)
        return false;
    pathname text(control_text(edit));
    text.trim();
    pathname folder;
    pathname name;
    if (!text.empty())
    {
        const pathname full = text.combine(base).get_full_pathname();
        if (full.is_directory())
            folder = full;
        else
            full.split(folder, name);
    }
    folder.append_sepchar_gracefully(L'\\');

    if (flags == 0xFFFFFFFF)
        flags = open ? kBrowseOpenFlags : kBrowseSaveFlags;
    CORVAFileDialog chooser(open ? 1 : 0, default_extension, name.c_str(), filter, flags, dialog);
    chooser.SetInitialFolder(!folder.empty() ? folder : base);
    if (chooser.DoModal() != platform::IDOK)
        return false;
    const pathname chosen = chooser.GetPathName();
    set_control_text(edit,
                     relative && !base.empty() ? chosen.get_relative_pathname(base).c_str() : chosen.c_str());
    return true;
}

unsigned GetUtmZone(unsigned zone, CWnd *parent)
{
    CInputUIntInfo info(zone, 1, 60);
    info.m_caption = view_resource_mgr().getString(kCaptionUtmZone);
    info.m_items[0].label = view_resource_mgr().getString(kLabelUtmZone);
    if (zone == 0)
        info.m_items[0].value.Empty();
    CORVANumericInputDialog dialog(info, nullptr, parent);
    if (dialog.DoModal() != platform::IDOK)
        return 0;
    const CStringW text = dialog.GetValue(0);
    return static_cast<unsigned>(std::wcstoul(text.GetString(), nullptr, 10));
}
} // namespace ORVA
