// The common dialogs as a service: file open and save, the folder chooser and the colour
// chooser. The user interface asks the installed service; without one every dialog is
// cancelled. The native forms come with the windowing backend; tests install the scripted
// stand-in, which plays what the user would do.
#pragma once

#include <platform/ui/records.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui
{
// A control added to a file dialog: a group, a combo box with items, or a push button.
struct file_dialog_control
{
    enum class kind
    {
        group,
        combo_box,
        push_button
    };
    kind type = kind::push_button;
    unsigned id = 0;
    std::wstring label;
    // The combo box's items (id, text) and the one selected; a group's controls by id.
    std::vector<std::pair<unsigned, std::wstring>> items;
    unsigned selected = 0;
    std::vector<unsigned> members;
};

struct file_filter
{
    std::wstring description;
    // Patterns separated by ';', as "*.csv;*.txt".
    std::wstring patterns;
};

// One run of a file dialog: what the caller asks, what the dialog answers.
struct file_dialog_run
{
    bool save = false;
    uint32_t flags = 0;
    HWND owner = nullptr;
    std::wstring title;
    std::vector<file_filter> filters;
    // 1-based, as the platform counts it.
    int filter_index = 1;
    std::wstring default_extension;
    std::wstring initial_folder;
    std::wstring file_name;
    std::vector<file_dialog_control> controls;
    // Asked before the dialog closes with OK; false keeps it open (the name was refused).
    std::function<bool(const file_dialog_run &run)> file_name_ok;
    std::function<void(unsigned control, unsigned item)> combo_changed;
    std::function<void(unsigned control)> button_pressed;

    // What the dialog shows while it runs, for the callbacks: the selected item's path (empty
    // when none) and the text typed in the name field. current_folder is kept up to date too.
    std::wstring selection;
    std::wstring typed_name;

    // The answer.
    int result = IDCANCEL;
    std::vector<std::wstring> files;
    std::wstring current_folder;
};

struct folder_dialog_run
{
    HWND owner = nullptr;
    std::wstring title;
    std::wstring initial_folder;
    uint32_t flags = 0;
    // Push buttons added to the chooser and what pressing one does.
    std::vector<file_dialog_control> controls;
    std::function<void(unsigned control)> button_pressed;
    // While it runs, for the callbacks: the selected folder (empty when none), the folder shown
    // and the text typed in the name field.
    std::wstring selection;
    std::wstring current_folder;
    std::wstring typed_name;

    int result = IDCANCEL;
    std::wstring folder;
};

struct colour_dialog_run
{
    HWND owner = nullptr;
    uint32_t flags = 0;
    COLORREF initial = 0;
    COLORREF custom[16] = {};
    int result = IDCANCEL;
    COLORREF colour = 0;
};

class common_dialog_service
{
public:
    virtual ~common_dialog_service() = default;
    // Each fills in the run's answer and returns its result (IDOK or IDCANCEL).
    virtual int run_file_dialog(file_dialog_run &run) = 0;
    virtual int run_folder_dialog(folder_dialog_run &run) = 0;
    virtual int run_colour_dialog(colour_dialog_run &run) = 0;
    // Closes the file or folder chooser now open as the user would, with OK or cancel (from a
    // callback of the run or a timer meanwhile); false when none is open.
    virtual bool close_dialog(bool ok)
    {
        (void)ok;
        return false;
    }
};

common_dialog_service *set_common_dialog_service(common_dialog_service *service) noexcept;
common_dialog_service *get_common_dialog_service() noexcept;
int run_file_dialog(file_dialog_run &run);
int run_folder_dialog(folder_dialog_run &run);
int run_colour_dialog(colour_dialog_run &run);
bool close_common_dialog(bool ok);

// The scripted stand-in: each dialog takes the next script of its kind (none: cancelled) and
// keeps a copy of what it was asked.
class scripted_dialogs final : public common_dialog_service
{
public:
    // One try of the user in a file dialog: combo picks and button presses first, then a name
    // typed (joined to the folder, with the default extension when it has none) or files chosen.
    struct file_attempt
    {
        std::vector<std::pair<unsigned, unsigned>> combo_picks;
        std::vector<unsigned> buttons;
        std::wstring folder;
        std::wstring typed_name;
        std::vector<std::wstring> chosen;
        int filter_index = 0;
    };
    // The tries in turn, each closing with OK; a try whose name is refused leaves the dialog
    // open for the next, and when the tries run out the dialog is cancelled. With cancel set,
    // the tries only pick, press and browse, and the dialog closes with cancel.
    struct file_script
    {
        std::vector<file_attempt> attempts;
        bool cancel = false;
    };
    // One run of a folder chooser. Before it closes, the user may browse to current_folder,
    // select a folder, type a name and press added buttons in turn; a button whose handler closes
    // the chooser ends the run with that answer.
    struct folder_script
    {
        bool ok = true;
        std::wstring folder;
        std::vector<unsigned> buttons;
        std::wstring current_folder;
        std::wstring selection;
        std::wstring typed_name;
    };
    struct colour_script
    {
        bool ok = true;
        COLORREF colour = 0;
        // Custom colours the user changed: (slot, colour).
        std::vector<std::pair<int, COLORREF>> custom;
    };

    scripted_dialogs();
    ~scripted_dialogs() override;
    scripted_dialogs(const scripted_dialogs &) = delete;
    scripted_dialogs &operator=(const scripted_dialogs &) = delete;

    void push(file_script script) { m_files.push_back(std::move(script)); }
    void push(folder_script script) { m_folders.push_back(std::move(script)); }
    void push(colour_script script) { m_colours.push_back(std::move(script)); }
    const std::vector<file_dialog_run> &file_runs() const noexcept { return m_file_runs; }
    const std::vector<folder_dialog_run> &folder_runs() const noexcept { return m_folder_runs; }
    const std::vector<colour_dialog_run> &colour_runs() const noexcept { return m_colour_runs; }

    int run_file_dialog(file_dialog_run &run) override;
    int run_folder_dialog(folder_dialog_run &run) override;
    int run_colour_dialog(colour_dialog_run &run) override;
    bool close_dialog(bool ok) override;

private:
    // The close a callback asked for during the current run: 0 none, else IDOK or IDCANCEL.
    int m_close = 0;
    bool m_running = false;
    std::deque<file_script> m_files;
    std::deque<folder_script> m_folders;
    std::deque<colour_script> m_colours;
    std::vector<file_dialog_run> m_file_runs;
    std::vector<folder_dialog_run> m_folder_runs;
    std::vector<colour_dialog_run> m_colour_runs;
    common_dialog_service *m_previous = nullptr;
};
} // namespace platform::ui
