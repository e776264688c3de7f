// Folder and file browsing for a path edit box beside a "..." button: the choosers run for the
// pair, paths stay relative to a base folder when asked, a folder that must exist is insisted
// on, and a UTM zone is asked for. These functions never raise; what goes wrong is told to the
// user through the kernel's message box and they answer false, an empty path or 0.
// User-interface thread only.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/chooser_dialogs.h>

#include <cstdint>

namespace ORVA
{
// Accepts a folder into which a file of the given name is to be written.
class CORVACheckOverwriteFolder : public IORVACheckFolderSelectable
{
public:
    explicit CORVACheckOverwriteFolder(const CStringW &fileName) : m_fileName(fileName) {}
    // False for an empty folder, true for an empty file name; otherwise the kernel's write check
    // of the file in the folder, which asks before an existing file is overwritten.
    bool ok(const pathname &folder) override;

private:
    CStringW m_fileName;
};

// The folder picker at the initial folder with the title (the New Folder button when wanted); the
// chosen folder, empty when cancelled.
pathname ORVABrowseFolder(CWnd *parent, const wchar_t *initial, const wchar_t *title,
                          IORVACheckFolderSelectable *check, bool new_folder);
pathname ORVABrowseFolder(CWnd *parent, const pathname &initial, const wchar_t *title,
                          IORVACheckFolderSelectable *check, bool new_folder);
// The picker at the edit's trimmed text (the default folder when it is empty); a chosen folder
// other than that text (without regard to case, '/' equal to '\') replaces it: true.
bool ORVABrowseFolder(CWnd *dialog, unsigned id, const wchar_t *title, IORVACheckFolderSelectable *check,
                      const pathname &default_folder, bool new_folder);
// Insists on an existing folder, `what` naming it in the messages: offers to create a missing
// one and browses for another where it is not usable. True with folder an existing folder.
bool ORVASelectSpecificFolder(pathname &folder, const wchar_t *what, IORVACheckFolderSelectable *check,
                              CWnd *parent);
// The file dialog for the edit's path (resolved against base); flags 0xFFFFFFFF are the defaults
// for opening or saving. On OK the edit receives the chosen path (relative to base with relative
// set and a base given): true.
bool ORVABrowseFileName(CWnd *dialog, unsigned id, bool open, const wchar_t *default_extension,
                        const wchar_t *filter, const pathname &base, uint32_t flags, bool relative);
// Asks for a zone of 1 to 60, starting from zone (an empty field for 0); 0 when cancelled or
// unreadable.
unsigned GetUtmZone(unsigned zone, CWnd *parent);

// The default flags: resizable, no change of the current directory, read-only box hidden, path
// must exist; opening also file must exist, saving also confirm overwriting.
inline constexpr uint32_t kBrowseOpenFlags = 0x80180C;
inline constexpr uint32_t kBrowseSaveFlags = 0x80080E;
} // namespace ORVA
