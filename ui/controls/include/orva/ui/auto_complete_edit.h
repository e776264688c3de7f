// Edit boxes that propose completions as the user types: CORVAAutoCompleteEditCtrl takes any
// completion source, CORVAAutoCompleteListEditCtrl the file system's (the files and folders of the
// folder named by the typed text, absolute or relative to a working folder).
//
// The completer is the library's own: a source lists proposals for a typed text, and the
// completion object bound to the edit keeps the drop-down list of proposals (options
// kAutoSuggest | kUpDownKeyDropsList: the list shows while typing, Up and Down move in it, Enter
// takes the chosen proposal and Escape closes it). A display's backend shows the same list.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/controls.h>

#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
// What proposes completions for a typed text.
class completion_source
{
public:
    virtual ~completion_source() = default;
    // The proposals in the order shown; each is the whole text the edit would hold.
    virtual std::vector<std::wstring> proposals(const std::wstring &typed) = 0;
};

// The file system's list. Options: 0 everything, 1 relative to the working folder, 16 file-system
// items only (all items are), 32 folders only.
class file_system_list : public completion_source
{
public:
    static constexpr unsigned kNone = 0;
    static constexpr unsigned kCurrentDir = 1;
    static constexpr unsigned kFileSysOnly = 16;
    static constexpr unsigned kFileSysDirs = 32;

    void SetOptions(unsigned options) noexcept { m_options = options; }
    unsigned GetOptions() const noexcept { return m_options; }
    void SetDirectory(const std::wstring &folder) { m_directory = folder; }
    const std::wstring &directory() const noexcept { return m_directory; }

    // The one folder the text names, not following symbolic links; names starting with the last
    // component (case-sensitive) in name order, names beginning with "." only for a component
    // that does.
    std::vector<std::wstring> proposals(const std::wstring &typed) override;

private:
    unsigned m_options = kNone;
    std::wstring m_directory;
};

class completion_list;

// The completion object bound to one edit window. While its drop-down is visible a popup window
// below the edit shows the proposals, the chosen one highlighted; a click on one takes it.
class auto_complete
{
public:
    static constexpr unsigned kAutoSuggest = 1;
    static constexpr unsigned kUpDownKeyDropsList = 32;

    auto_complete(HWND edit, std::shared_ptr<completion_source> source, unsigned options);
    ~auto_complete();
    auto_complete(const auto_complete &) = delete;
    auto_complete &operator=(const auto_complete &) = delete;

    unsigned options() const noexcept { return m_options; }
    void SetOptions(unsigned options) noexcept { m_options = options; }
    // The drop-down: shown with proposals, the chosen one (-1 none).
    bool drop_down_visible() const noexcept { return m_visible; }
    const std::vector<std::wstring> &items() const noexcept { return m_items; }
    int selected() const noexcept { return m_selected; }
    // Forgets the proposals; the next change of the text asks the source again.
    void ResetEnumerator();
    // The edit's text changed: the proposals for it.
    void text_changed();
    // A key for the edit; true when the drop-down took it.
    bool key_down(unsigned key);
    // The proposal takes the edit's text and the drop-down closes.
    void choose(int index);
    // The popup window that shows the drop-down; null while it has never shown.
    HWND list_window() const noexcept;

private:
    // The popup follows the drop-down's state.
    void show_list();

    HWND m_edit;
    std::shared_ptr<completion_source> m_source;
    unsigned m_options;
    bool m_visible = false;
    std::vector<std::wstring> m_items;
    int m_selected = -1;
    std::unique_ptr<completion_list> m_list;
};

class CORVAAutoCompleteEditCtrl : public CEdit
{
public:
    CORVAAutoCompleteEditCtrl() = default;
    ~CORVAAutoCompleteEditCtrl() override;

    // Binds a completion object with the options and the source to the edit; false without a
    // window or a source.
    bool Init(unsigned options, std::shared_ptr<completion_source> source);
    auto_complete *AutoComplete2Ptr() const noexcept { return m_auto_complete.get(); }

    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    std::unique_ptr<auto_complete> m_auto_complete;
};

class CORVAAutoCompleteListEditCtrl : public CORVAAutoCompleteEditCtrl
{
public:
    ~CORVAAutoCompleteListEditCtrl() override;

    bool Init(unsigned options, unsigned list_options);
    // A folder that exists: proposals relative to it (options 1); anything else: absolute paths
    // (options 0). The proposals are reset either way; false without Init.
    bool SetCurrentWorkingDirectory(const pathname &folder);
    file_system_list *AcList2Ptr() const noexcept { return m_list.get(); }

private:
    std::shared_ptr<file_system_list> m_list;
};
} // namespace ORVA
