// The common-dialog service and its scripted stand-in.
#include <platform/ui/common_dialogs.h>

#include <atomic>

namespace platform::ui
{
namespace
{
// Routes file, folder and colour dialogs to one process-wide service, and supplies a service that
// answers from queued scripts instead of showing anything. The free functions reset the run to
// cancelled and forward it, so without a service a dialog simply reports IDCANCEL. The scripted
// service installs itself when constructed; each run takes the front script of its queue, plays it
// against the caller's run and handlers, and keeps a copy of the run for later inspection.
// Handlers may call back into close_dialog, which talks to the running loop through m_running and
// m_close.
std::atomic<common_dialog_service *> g_dialog_service{nullptr};

// A dot counts only after the last slash, so "a.b\c" has no extension while "a\c.txt" has one.
bool dialog_has_extension(const std::wstring &name)
{
    const size_t slash = name.find_last_of(L"\\/");
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
}

// A leading slash or a colon in second place is enough, so "C:x" also counts and gets no folder
// put before it.
bool dialog_is_absolute(const std::wstring &name)
{
    return (!name.empty() && (name[0] == L'\\' || name[0] == L'/')) || (name.size() > 1 && name[1] == L':');
}
} // namespace

common_dialog_service *set_common_dialog_service(common_dialog_service *service) noexcept
{
    // The exchange hands back the service that was there, which lets a caller put it back later.
    return g_dialog_service.exchange(service);
}

common_dialog_service *get_common_dialog_service() noexcept
{
    return g_dialog_service.load();
}

int run_file_dialog(file_dialog_run &run)
{
    common_dialog_service *service = get_common_dialog_service();
    run.result = IDCANCEL;
    run.files.clear();
    return service != nullptr ? service->run_file_dialog(run) : IDCANCEL;
}

int run_folder_dialog(folder_dialog_run &run)
{
    common_dialog_service *service = get_common_dialog_service();
    run.result = IDCANCEL;
    return service != nullptr ? service->run_folder_dialog(run) : IDCANCEL;
}

int run_colour_dialog(colour_dialog_run &run)
{
    common_dialog_service *service = get_common_dialog_service();
    run.result = IDCANCEL;
    return service != nullptr ? service->run_colour_dialog(run) : IDCANCEL;
}

bool close_common_dialog(bool ok)
{
    common_dialog_service *service = get_common_dialog_service();
    return service != nullptr && service->close_dialog(ok);
}

scripted_dialogs::scripted_dialogs() : m_previous(set_common_dialog_service(this)) {}

// Nested instances must go in the reverse order of their making, or an older service is put back
// over a newer one.
scripted_dialogs::~scripted_dialogs()
{
    set_common_dialog_service(m_previous);
}

int scripted_dialogs::run_file_dialog(file_dialog_run &run)
{
    run.result = IDCANCEL;
    run.files.clear();
    run.current_folder = run.initial_folder;
    // Recorded before the script is looked at, so a dialog asked for without a script still leaves
    // a trace. The exits below overwrite this copy with the final state.
    m_file_runs.push_back(run);
    if (m_files.empty())
        return IDCANCEL;
    file_script script = std::move(m_files.front());
    m_files.pop_front();
    m_running = true;
    // Zero means that no handler has closed the dialog; IDOK and IDCANCEL are both nonzero.
    m_close = 0;
    // Each attempt is one press of OK. An attempt that gives no file or that file_name_ok refuses
    // falls through to the next, and running out of attempts is a cancel.
    for (const file_attempt &attempt : script.attempts)
    {
        if (!attempt.folder.empty())
            run.current_folder = attempt.folder;
        run.typed_name = attempt.typed_name;
        run.selection = attempt.chosen.empty() ? std::wstring() : attempt.chosen.front();
        for (const auto &[control, item] : attempt.combo_picks)
            for (file_dialog_control &c : run.controls)
                if (c.id == control && c.type == file_dialog_control::kind::combo_box)
                {
                    c.selected = item;
                    if (run.combo_changed)
                        run.combo_changed(control, item);
                }
        for (unsigned button : attempt.buttons)
        {
            if (run.button_pressed)
                run.button_pressed(button);
            // A handler that closed the dialog ends the run with its answer.
            if (m_close != 0)
            {
                m_running = false;
                run.result = m_close;
                if (run.result != IDOK)
                    run.files.clear();
                m_file_runs.back() = run;
                return run.result;
            }
        }
        // Filter indexes count from 1, so with three filters 1 to 3 are taken and 0 or 4 leaves
        // the current one.
        if (attempt.filter_index > 0 && static_cast<size_t>(attempt.filter_index) <= run.filters.size())
            run.filter_index = attempt.filter_index;
        // A user who cancels in the end never presses OK on the way.
        if (script.cancel)
            continue;
        std::vector<std::wstring> files;
        // A typed name wins over the chosen files. With folder C:\data and default extension txt,
        // "report" becomes C:\data\report.txt.
        if (!attempt.typed_name.empty())
        {
            std::wstring name = attempt.typed_name;
            if (!dialog_has_extension(name) && !run.default_extension.empty())
                name += L"." + run.default_extension;
            if (!dialog_is_absolute(name) && !run.current_folder.empty())
            {
                const wchar_t last = run.current_folder.back();
                name = run.current_folder + (last == L'\\' || last == L'/' ? L"" : L"\\") + name;
            }
            files.push_back(std::move(name));
        }
        else
            files = attempt.chosen;
        // Without the multiple-selection flag only the first chosen file is kept.
        if (files.size() > 1 && (run.flags & OFN_ALLOWMULTISELECT) == 0)
            files.resize(1);
        if (files.empty())
            continue;
        // Stored before the handler is asked, as file_name_ok judges the run it is given; a
        // refusal clears the files again.
        run.files = std::move(files);
        if (run.file_name_ok && !run.file_name_ok(run))
        {
            run.files.clear();
            continue;
        }
        run.result = IDOK;
        m_running = false;
        m_file_runs.back() = run;
        return IDOK;
    }
    m_running = false;
    run.files.clear();
    m_file_runs.back() = run;
    return IDCANCEL;
}

// Only leaves the answer for the running loop to find after the handler returns; with no dialog
// running there is nothing to close.
bool scripted_dialogs::close_dialog(bool ok)
{
    if (!m_running)
        return false;
    m_close = ok ? IDOK : IDCANCEL;
    return true;
}

int scripted_dialogs::run_folder_dialog(folder_dialog_run &run)
{
    run.result = IDCANCEL;
    m_folder_runs.push_back(run);
    if (m_folders.empty())
        return IDCANCEL;
    folder_script script = std::move(m_folders.front());
    m_folders.pop_front();
    run.current_folder = !script.current_folder.empty() ? script.current_folder : run.initial_folder;
    run.selection = script.selection;
    run.typed_name = script.typed_name;
    m_running = true;
    m_close = 0;
    // Buttons are pressed before the script's own answer counts, so a handler that closes the
    // dialog ends the run without run.folder being set here.
    for (unsigned button : script.buttons)
    {
        if (run.button_pressed)
            run.button_pressed(button);
        if (m_close != 0)
        {
            m_running = false;
            run.result = m_close;
            m_folder_runs.back() = run;
            return run.result;
        }
    }
    m_running = false;
    if (script.ok)
    {
        run.folder = script.folder;
        run.result = IDOK;
    }
    m_folder_runs.back() = run;
    return run.result;
}

int scripted_dialogs::run_colour_dialog(colour_dialog_run &run)
{
    run.result = IDCANCEL;
    m_colour_runs.push_back(run);
    if (m_colours.empty())
        return IDCANCEL;
    colour_script script = std::move(m_colours.front());
    m_colours.pop_front();
    // The custom colours the user edits stay edited even when the dialog is cancelled, as the
    // platform's chooser leaves them in the caller's array.
    for (const auto &[slot, colour] : script.custom)
        if (slot >= 0 && slot < 16)
            run.custom[slot] = colour;
    // A cancelled run leaves run.colour as the caller gave it.
    if (script.ok)
    {
        run.colour = script.colour;
        run.result = IDOK;
    }
    m_colour_runs.back() = run;
    return run.result;
}
} // namespace platform::ui
