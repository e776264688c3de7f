// The legend settings on the headless core: a legend file of 200,000 items (the screen test's)
// imported with Import..., from the file chosen to the new tab with its rows and column widths;
// the dialog is opened and closed around each import. Reported as items per second.
#include "bench_folder.h"

#include <elevation_legend.h>

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/window_table.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace ORVA;

namespace
{
// The id by which the script finds the button to click; it must match the dialog's own.
constexpr int kImport = 3045;

bool english_texts()
{
    // The result is kept for the whole process, so a failed load is not tried again.
    static const bool loaded = []
    {
        const pathname folder(ORVA_BENCH_LANG_DIR);
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return resource_mgr::initialize_instances(nullptr) && view_resource_mgr();
    }();
    return loaded;
}

// Stands in for message boxes and answers at once, so that none waits for a user during the run.
int no_box(const wchar_t *, unsigned)
{
    return platform::IDOK;
}

void BM_LegendImportIntoDialog(benchmark::State &state)
{
    const int items = static_cast<int>(state.range(0));
    const bench::bench_folder folder("many.legend");
    if (!folder.ok() || !english_texts())
    {
        state.SkipWithError("no folder or no texts");
        return;
    }
    // Written before the loop, so making the file is not timed.
    orva_test::write_elevation_legend(folder.file(), items);
    platform::ui::window_table table;
    CWinApp app{L"Rivora"};
    platform::ui::scripted_dialogs choosers;
    // Kept so that the handler can be put back after the loop.
    const message_box_handler previous = set_message_box_handler(no_box);
    const std::vector<CORVALegendSettingDialog::field_name> fields = {{lvt_double, L"elevation"}};
    CORVAPropertyLegendValue value;
    for (auto _ : state)
    {
        CORVALegendSettingDialog dialog(value, fields, 7);
        bool imported = false;
        // The script is set before DoModal, which blocks until the dialog closes; it works on the
        // open dialog and passes its result out through imported.
        table.set_modal_script({[&](platform::HWND dlg)
                                {
                                    platform::ui::scripted_dialogs::file_attempt attempt;
                                    attempt.chosen = {folder.wide_file()};
                                    // The chooser's answer is queued before the click, because the
                                    // import asks for its file while the click is being handled.
                                    choosers.push(platform::ui::scripted_dialogs::file_script{{attempt}, false});
                                    table.send(table.child_by_id(dlg, kImport), platform::BM_CLICK, 0, 0);
                                    // Checked before the dialog is closed. Exactly one pattern is
                                    // expected, so a dialog that started with patterns already in
                                    // the shared value would fail here too.
                                    imported = dialog.working_copy().patterns().size() == 1 &&
                                               dialog.working_copy().patterns()[0]->size() ==
                                                   static_cast<size_t>(items);
                                    // Ends the modal loop by Cancel, so that DoModal returns.
                                    table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0,
                                               0);
                                }});
        dialog.DoModal();
        CWnd::DeleteTempMap();
        if (!imported)
        {
            state.SkipWithError("the file was not imported");
            // Leaves the loop rather than the function, so that the previous message box handler
            // is still restored.
            break;
        }
    }
    set_message_box_handler(previous);
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_LegendImportIntoDialog)->Arg(200000)->Unit(benchmark::kMillisecond);
} // namespace
