// The two checks of a path that talk to the user: before a file is written and before a folder is
// used. They speak only through the message-box hook, so a console program whose hook logs gets
// log lines instead of dialogs.
#include <orva/format.h>
#include <orva/frame.h>
#include <orva/kernel_strings.h>
#include <orva/message_texts.h>
#include <orva/pathname.h>

#include <platform/win32_codes.h>

namespace ORVA
{
namespace
{
CStringW with_name(unsigned id, const wchar_t *name)
{
    const wchar_t *args[] = {name};
    return FormatString(kernel_string(id), args, 1);
}
} // namespace

bool pathname::query_write_file(bool ask, const wchar_t *display_name) const
{
    const wchar_t *name = display_name != nullptr && display_name[0] != 0 ? display_name : c_str();
    const uint32_t code = check_writable();
    if (code == platform::ERROR_FILE_NOT_FOUND || code == platform::ERROR_PATH_NOT_FOUND)
        return true; // not there yet
    if (code != 0)
    {
        CStringW reason;
        if (code == platform::ERROR_ACCESS_DENIED && is_read_only())
        {
            reason = kernel_string(kstr_isReadOnlyFile);
        }
        else
        {
            reason = ORVAGetWin32ErrorMessage(code, 0);
            if (reason.IsEmpty())
                reason = kernel_string(kstr_createFileFailed);
        }
        const wchar_t *args[] = {name, reason};
        ORVAMessageBox(FormatString(L"{0}\n{1}", args, 2), platform::MB_ICONWARNING);
        return false;
    }
    if (!ask)
        return true;
    return ORVAMessageBox(with_name(kstr_overwritePrompt, name), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::IDYES;
}

bool pathname::ensure_directory() const
{
    if (!exists())
    {
        if (ORVAMessageBox(with_name(kstr_folderNotExists, c_str()), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES)
            return false;
        if (mkdirheir())
            return true;
        ORVAMessageBox(with_name(kstr_createFolderFailed_selectOther, c_str()), platform::MB_ICONWARNING);
        return false;
    }
    if (is_directory())
        return true;
    ORVAMessageBox(with_name(kstr_folderIsNotADirectory, c_str()), platform::MB_ICONWARNING);
    return false;
}
} // namespace ORVA
