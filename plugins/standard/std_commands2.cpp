// The dataset category menus with their status-bar texts, and the commands that hand work to the
// host's tools: printing the active pane, movie output, the time item, the buildings switch, the
// toolbar dialog, the scrolling tool and the undo and redo of the running map tool.
#include "std_command_ids.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/geodata/dataset.h>
#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/handler.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/app.h>
#include <orva/ui/datetime_ctrl.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/make_movie.h>
#include <orva/ui/menu.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/print.h>
#include <orva/ui/toolbar_buttons.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/view.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

using ORVA::CCmdUI;

namespace
{
// The pane argument for the ordinary menus. Printing, the buildings switch, the camera query and
// the surface opacity use it as well, so they all address the same pane.
constexpr int kStdMenuPane = -2;
// The pane argument for the two wideMap ranges; std_menu_pane_of is the one place that picks it.
constexpr int kStdMenuWidePane = 4;
// The print dialog without selection, page numbers or printing to a file.
constexpr unsigned long kStdPrintFlags = 0x10000C;
// The pixel count grows with the square of the resolution: an A4 sheet at 600 dots per inch is
// about 4961 by 7016 pixels, some 35 million.
constexpr int kStdPrintMaxDpi = 600;

// The frame sampler of movie output: the base's timing and rendering, and no options of its own.
// The writer follows the file type the user chose in the settings dialog, so that a movie is what
// its name says (an ".mp4" is H.264 in MPEG-4, a ".wmv" is Windows Media).
class CSample : public ORVA::CORVAMakeMovieSampler
{
public:
    bool HasOptionSettings() const override { return false; }
    void OnSetOptionProps(ORVA::CORVAMakeMovieOptions & /*options*/) override {}
    bool OnOptionPropValidate(const ORVA::CORVAPropertyExchange &px) override { return !px(m_option); }
    // Copies the chosen type out of the settings, so that OutputFileType can answer later without
    // access to them.
    bool OnEndSetting(ORVA::ORVAMakeMovieSettings &settings) override
    {
        m_chosen_type = settings.m_fileType;
        return true;
    }
    int32_t OutputFileType() override
    {
        // Zero counts as a chosen type; only a negative value falls back to the base's answer.
        return m_chosen_type >= 0 ? m_chosen_type : ORVA::CORVAMakeMovieSampler::OutputFileType();
    }

private:
    ORVA::CORVAPropertyBool m_option{false};
    int32_t m_chosen_type = -1; // none until the dialog's OK
};

// The raw pointer is not owned by the caller. The helpers and handlers here fetch it anew on each
// use instead of storing it, and they all have to expect null when there is no application.
ORVA::dataset_manager_interface *std_menu_datasets() noexcept
{
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    return app != nullptr ? app->dataset_mgr().get() : nullptr;
}

// Null either without a manager or when the manager has no texture dataset; callers pass that null
// on to the dataset menu.
const ORVA::dataset_interface *std_menu_textures()
{
    ORVA::dataset_manager_interface *datasets = std_menu_datasets();
    return datasets != nullptr ? datasets->texture_dataset().get() : nullptr;
}

const ORVA::dataset_interface *std_menu_vectors()
{
    ORVA::dataset_manager_interface *datasets = std_menu_datasets();
    return datasets != nullptr ? datasets->vector_dataset().get() : nullptr;
}

// Whether id lies in the range of a named row and its 15 unnamed rows.
bool std_menu_in_range(unsigned id, unsigned first, const unsigned (&rest)[15]) noexcept
{
    // Before ids are assigned, first and rest[14] are both 0, and id 0 would pass the two
    // comparisons; the test for 0 stops that. With first 200 and rest[14] 215, the ids 200 to 215
    // match. This counts on the rows being adjacent in the command table.
    return first != 0 && id >= first && id <= rest[14];
}

// Expects the first id of a range. An id from inside one, such as viewTexture_range[3], gives
// false, so callers go through std_menu_range_first before asking.
bool std_menu_is_texture(unsigned first) noexcept
{
    return first == StdCmd::viewTexture || first == StdCmd::wideMapTexture;
}

// The first id of the dataset range that holds id, or 0.
unsigned std_menu_range_first(unsigned id) noexcept
{
    using namespace StdCmd;
    // The four ranges don't overlap, since each table row has its own id, so the order of these
    // tests doesn't matter.
    if (std_menu_in_range(id, viewTexture, viewTexture_range))
        return viewTexture;
    if (std_menu_in_range(id, viewVector, viewVector_range))
        return viewVector;
    if (std_menu_in_range(id, wideMapTexture, wideMapTexture_range))
        return wideMapTexture;
    if (std_menu_in_range(id, wideMapVector, wideMapVector_range))
        return wideMapVector;
    // The handlers take 0 as "not a dataset command" and leave.
    return 0;
}

int std_menu_pane_of(unsigned first) noexcept
{
    // Any other value, 0 included, gives the main pane, so callers rule out 0 first.
    return first == StdCmd::wideMapTexture || first == StdCmd::wideMapVector ? kStdMenuWidePane
                                                                             : kStdMenuPane;
}
} // namespace

// Adds this file's handlers to the module's message map. They go in before the last entry, which
// has to stay last as the map's end mark, so entries must not be empty. The table is a plain
// local, not a static, and reads the id variables when the call runs: call it only after the ids
// are assigned, or every row gets id 0.
void CStdModule::append_more_entries(std::vector<ORVA::AFX_MSGMAP_ENTRY> &entries)
{
    using ThisClass = CStdModule;
    using namespace StdCmd;
    // clang-format off
    const ORVA::AFX_MSGMAP_ENTRY table[] = {
        ON_COMMAND(print, OnPrint)
        ON_COMMAND(movieOutput, OnMovieOutput)
        ON_COMMAND_RANGE(viewTexture, viewTexture_range[14], OnViewTexture)
        ON_UPDATE_COMMAND_UI_RANGE(viewTexture, viewTexture_range[14], OnUpdateViewTexture)
        ON_COMMAND_RANGE(wideMapTexture, wideMapTexture_range[14], OnViewTexture)
        ON_UPDATE_COMMAND_UI_RANGE(wideMapTexture, wideMapTexture_range[14], OnUpdateViewTexture)
        ON_COMMAND_RANGE(viewVector, viewVector_range[14], OnViewVector)
        ON_UPDATE_COMMAND_UI_RANGE(viewVector, viewVector_range[14], OnUpdateViewVector)
        ON_COMMAND_RANGE(wideMapVector, wideMapVector_range[14], OnViewVector)
        ON_UPDATE_COMMAND_UI_RANGE(wideMapVector, wideMapVector_range[14], OnUpdateViewVector)
        ON_COMMAND(showBuildings, OnShowBuildings)
        ON_UPDATE_COMMAND_UI(showBuildings, OnUpdateShowBuildings)
        ON_COMMAND(configToolBar, OnConfigToolBar)
        ON_UPDATE_COMMAND_UI(configToolBar, OnUpdateBound)
        ON_COMMAND(scrollMode, OnScrollMode)
        ON_UPDATE_COMMAND_UI(scrollMode, OnUpdateScrollMode)
        ON_COMMAND(undo, OnUndo)
        ON_UPDATE_COMMAND_UI(undo, OnUpdateUndo)
        ON_COMMAND(redo, OnRedo)
        ON_UPDATE_COMMAND_UI(redo, OnUpdateRedo)
        ON_NOTIFY(ORVA::CORVADateTimeCtrl::kChanged, globalTime, OnGlobalTimeNotify)
        ON_NOTIFY(platform::NM_RCLICK, globalTime, OnGlobalTimeRClick)
        ON_UPDATE_COMMAND_UI(globalTime, OnUpdateGlobalTime)
    };
    // clang-format on
    entries.insert(entries.end() - 1, std::begin(table), std::end(table));
}

// ---- dataset menus ----------------------------------------------------------------------------

ORVA::CORVADatasetMenu *CStdModule::dataset_menu_of(unsigned first) noexcept
{
    if (first == 0)
        return nullptr;
    // The main and the wide map ranges share one menu object per kind, so the same index means the
    // same category in both.
    return std_menu_is_texture(first) ? &texture_menu : &vector_menu;
}

bool CStdModule::GetMessageString(unsigned command, ORVA::CStringW &text)
{
    const unsigned first = std_menu_range_first(command);
    // The range's first entry is the placeholder of the menu resource: no text of ours.
    if (first == 0 || command == first)
        return false;
    // Looks up the named first row, because the other rows of the range have an empty name in the
    // command table.
    const ORVA::ORVACommandInfo *info = mgr().FindCommandInfo(first);
    const ORVA::dataset_interface *dataset =
        std_menu_is_texture(first) ? std_menu_textures() : std_menu_vectors();
    // The menu pointer can't be null here, as first was found to be nonzero above.
    return dataset_menu_of(first)->get_message_string(
        command, first, info != nullptr ? info->extra_guidance.GetString() : L"", text, dataset);
}

void CStdModule::update_dataset_menu(ORVA::CMenu *menu, unsigned position, unsigned id)
{
    using namespace StdCmd;
    // Only the named head of a range stands for a dataset menu; other items are left as they are.
    if (id != viewTexture && id != wideMapTexture && id != viewVector && id != wideMapVector)
        return;
    const ORVA::ORVACommandInfo *info = mgr().FindCommandInfo(id);
    // An id without command information gives an empty caption rather than stopping the update.
    const ORVA::CStringW caption = info != nullptr ? info->caption : ORVA::CStringW();
    const ORVA::dataset_interface *dataset =
        std_menu_is_texture(id) ? std_menu_textures() : std_menu_vectors();
    dataset_menu_of(id)->update_menu(menu, position, id, dataset, caption.GetString());
}

// Serves both texture ranges. The range decides the pane and the distance from its first id
// decides the category: with viewTexture at 200, id 203 is category index 3 for the main pane.
void CStdModule::OnViewTexture(unsigned id)
{
    ORVA::view3d *v = view();
    const unsigned first = std_menu_range_first(id);
    if (v == nullptr || first == 0)
        return;
    const int pane = std_menu_pane_of(first);
    const ORVA::category_id category = texture_menu.category_id(id - first);
    // Choosing the category that is shown goes back to the default imagery.
    v->set_pane_texture_category(category == v->get_pane_texture_category(pane) ? 0 : category, pane);
}

void CStdModule::OnUpdateViewTexture(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    const unsigned first = std_menu_range_first(ui->m_nID);
    if (v == nullptr || first == 0)
        return;
    // Makes the same comparison as OnViewTexture, so the checked item is the one whose choice
    // returns to the default imagery.
    ui->SetCheck(texture_menu.category_id(ui->m_nID - first) ==
                         v->get_pane_texture_category(std_menu_pane_of(first))
                     ? 1
                     : 0);
}

// Vector layers are toggled one by one, so several can be shown together, whereas a pane has a
// single texture category.
void CStdModule::OnViewVector(unsigned id)
{
    const platform::ui::wait_cursor wait;
    ORVA::dataset_manager_interface *datasets = std_menu_datasets();
    const unsigned first = std_menu_range_first(id);
    // The dataset manager makes the change here, not the view itself, so both it and an active
    // view are needed.
    if (datasets == nullptr || first == 0 || !active_view3d())
        return;
    datasets->attributes().show_vector(active_view3d(), vector_menu.category_id(id - first),
                                       ORVA::svflags_toggle,
                                       static_cast<ORVA::view3d_pane_id>(std_menu_pane_of(first)), true);
}

void CStdModule::OnUpdateViewVector(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    const unsigned first = std_menu_range_first(ui->m_nID);
    if (v == nullptr || first == 0)
        return;
    const int pane = std_menu_pane_of(first);
    const ORVA::category_id category = vector_menu.category_id(ui->m_nID - first);
    // The category_none entry is checked when the pane shows no vector layer at all; any other
    // entry is checked when its own layer is shown.
    const bool shown = category == ORVA::category_none ? v->get_pane_vector_layers(pane) == 0
                                                       : v->get_pane_vector_layer(category, pane);
    ui->SetCheck(shown ? 1 : 0);
}

// ---- view switches and tools ------------------------------------------------------------------

namespace
{
// The category is found by name on each call, so a changed dataset is picked up. Without a vector
// dataset the result is category_none, which both buildings handlers treat as nothing to switch.
ORVA::category_id std_menu_housing_category()
{
    const ORVA::dataset_interface *vectors = std_menu_vectors();
    return vectors != nullptr ? vectors->find_category(L"housingMap") : ORVA::category_none;
}
} // namespace

void CStdModule::OnShowBuildings()
{
    ORVA::view3d *v = view();
    const ORVA::category_id category = std_menu_housing_category();
    if (v == nullptr || category == ORVA::category_none)
        return;
    // Flips only the variant; whether the layer is shown stays as it was.
    v->set_pane_vector_variant(category, !v->get_pane_vector_variant(category, kStdMenuPane), kStdMenuPane);
}

void CStdModule::OnUpdateShowBuildings(CCmdUI *ui)
{
    ORVA::view3d *v = view();
    const ORVA::category_id category = std_menu_housing_category();
    // The order of the tests matters: the view is asked only once it is known to exist. When shown
    // is true, v is therefore not null, and the next statement relies on that.
    const bool shown =
        v != nullptr && category != ORVA::category_none && v->get_pane_vector_layer(category, kStdMenuPane);
    ui->SetCheck(shown && v->get_pane_vector_variant(category, kStdMenuPane) ? 1 : 0);
    ui->Enable(shown);
}

void CStdModule::OnConfigToolBar()
{
    ORVA::CORVAToolBarDialog dialog(mgr(), nullptr);
    dialog.DoModal();
}

void CStdModule::OnScrollMode()
{
    // Scrolling is what remains when no tool runs, so ending the active handler is all it takes to
    // get back to it.
    if (ORVA::CORVAHandlerMgr *handlers = handler_mgr())
        handlers->terminate_handler();
}

void CStdModule::OnUpdateScrollMode(CCmdUI *ui)
{
    ORVA::view_options options;
    if (frame() != nullptr && read_options(options))
    {
        // The camera kind is tested before the option flag. With camera kind 1 the vehicle picture
        // appears whatever the flags are; otherwise flags of 0x8001 give the grip picture and
        // flags of 0x0001 the drag picture.
        const unsigned shown = view()->get_camera_kind(kStdMenuPane) == 1 ? StdCmd::viewVehicle
                               : (options.flags & 0x8000) != 0            ? StdCmd::gripScroll
                                                                          : StdCmd::dragScroll;
        // The picture is named by a command id, not by an index into an image list.
        frame()->update_toolbar_image(ui, static_cast<int>(shown));
    }
    ORVA::CORVAHandlerMgr *handlers = handler_mgr();
    // Checked when no tool is running, and also when there is no handler manager.
    ui->SetCheck(handlers == nullptr || handlers->active_handler() == nullptr ? 1 : 0);
    ui->Enable(handlers != nullptr && handlers->is_handler_terminatable());
}

void CStdModule::OnUndo()
{
    ORVA::CORVAHandlerMgr *handlers = handler_mgr();
    // Doesn't ask CanUndo itself; OnUpdateUndo keeps the item disabled when there is no step to
    // take back.
    if (ORVA::controller *step = handlers != nullptr ? handlers->active_controller() : nullptr)
        step->OnUndo();
}

void CStdModule::OnUpdateUndo(CCmdUI *ui)
{
    ORVA::CORVAHandlerMgr *handlers = handler_mgr();
    const ORVA::controller *step = handlers != nullptr ? handlers->active_controller() : nullptr;
    // Finds the controller in the same way as OnUndo, so the item is enabled for the very tool
    // that would get the command.
    ui->Enable(step != nullptr && step->CanUndo());
}

void CStdModule::OnRedo()
{
    ORVA::CORVAHandlerMgr *handlers = handler_mgr();
    if (ORVA::controller *step = handlers != nullptr ? handlers->active_controller() : nullptr)
        step->OnRedo();
}

void CStdModule::OnUpdateRedo(CCmdUI *ui)
{
    ORVA::CORVAHandlerMgr *handlers = handler_mgr();
    const ORVA::controller *step = handlers != nullptr ? handlers->active_controller() : nullptr;
    ui->Enable(step != nullptr && step->CanRedo());
}

// ---- the time item ----------------------------------------------------------------------------

void CStdModule::OnGlobalTimeNotify(platform::ui::NMHDR *header, ORVA::LRESULT *result)
{
    *result = 0;
    ORVA::view3d *v = view();
    if (v == nullptr || header == nullptr)
        return;
    // The header is the start of a larger NMORVADATETIME. The cast holds only for the kChanged
    // notification, which is why this handler must not be bound to another code.
    const auto *change = reinterpret_cast<const ORVA::NMORVADATETIME *>(header);
    // An item without a time gives the view back to the clock.
    if (change->flag)
        v->end_time_override(this);
    else
        v->begin_time_override(ORVA::systime(change->time), this);
}

void CStdModule::OnGlobalTimeRClick(platform::ui::NMHDR * /*header*/, ORVA::LRESULT *result)
{
    *result = 0;
    platform::ui::window_table *table = platform::ui::window_table::current();
    // Without a window table the popup opens at the point 0, 0.
    const platform::POINT at = table != nullptr ? table->cursor_pos() : platform::POINT{0, 0};
    show_std_popup(L"globalTime", ORVA::CPoint(at.x, at.y));
}

void CStdModule::OnUpdateGlobalTime(CCmdUI *ui)
{
    // Comes before the checks below, so the common update of the time items is done even when
    // there is no view or frame.
    OnUpdateTimeItems(ui);
    ORVA::view3d *v = view();
    ORVA::view_time time;
    if (v == nullptr || frame() == nullptr || !v->get_view_time(&time))
        return;
    // The time shown is read back from the view, so it follows both the clock and an override. The
    // cast gives null when the item is missing or of another class, and then nothing is set.
    if (auto *item = dynamic_cast<ORVA::CORVADateTimeCmdItem *>(frame()->GetCustomCmdItem(ui)))
        item->SetTime(time.time);
}

void CStdModule::OnUpdateSurfaceAlpha(CCmdUI *ui)
{
    // The item is enabled even without a view. The ratio is one minus the pane's alpha: an alpha
    // of 0.25 is shown as 0.75.
    ui->Enable(true);
    ORVA::view3d *v = view();
    if (v == nullptr || frame() == nullptr)
        return;
    // The item shows the opacity.
    if (auto *item = dynamic_cast<ORVA::CORVARatioCmdItem *>(frame()->GetCustomCmdItem(ui)))
        item->SetRatio(1.0f - v->get_pane_alpha(kStdMenuPane));
}

void CStdModule::show_std_popup(const wchar_t *name, ORVA::CPoint point)
{
    ORVA::CORVAFrameWnd *target = frame();
    if (target == nullptr)
        return;
    // Lasts until the function returns, so the plug-in's own resources are in effect while the
    // menu is loaded and shown.
    const ORVA::scoped_resource_module resources(std_module_handle());
    ORVA::CMenu menu;
    // Stands in when the frame has no global resources, because the loader takes a reference and
    // can't be given null. Being static, it is built once and outlives each loader.
    static const ORVA::xml::CConfiguration no_document;
    const ORVA::xml::CConfiguration *global = target->environment().global_resources;
    // The menu is shown only if the named popup was loaded; otherwise the call ends with no menu
    // on the screen.
    if (ORVA::xml::CConfigMenuLoader(mgr(), std_resource_mgr(), global != nullptr ? *global : no_document,
                                     this)
            .LoadPopupMenu(menu, L"popupMenus", name))
        target->ShowPopupMenu(menu, point.x, point.y, 1, false);
}

// ---- print and movie --------------------------------------------------------------------------

void CStdModule::OnPrint()
{
    // The counted pointer keeps the view alive while the modal print dialog runs and until the
    // page has been drawn.
    ORVA::intrusive_ptr<ORVA::view3d> view_ptr = active_view3d();
    if (!view_ptr)
        return;
    // Before any printer was chosen the map goes on landscape A4.
    ORVA::print_settings &settings = ORVA::application_print_settings();
    // An output file counts as a choice too, so printing to a file doesn't reset the paper.
    if (settings.printer.empty() && settings.output_file.empty())
    {
        ORVA::CORVAApp *app = ORVA::ORVAGetApp();
        // The application is asked first. Only if it is missing or refuses are the paper and
        // orientation written straight into the shared settings.
        if (app == nullptr || !app->InitPrinterMode(ORVA::DMPAPER_A4, ORVA::DMORIENT_LANDSCAPE))
        {
            settings.paper_size = ORVA::DMPAPER_A4;
            settings.orientation = ORVA::DMORIENT_LANDSCAPE;
        }
    }
    ORVA::CORVAPrintDialog dialog(0, kStdPrintFlags, nullptr);
    // A cancelled dialog prints nothing, but the A4 defaults set above stay in the application's
    // settings.
    if (dialog.DoModal() != platform::IDOK)
        return;
    platform::ui::HDC printer = dialog.GetPrinterDC();
    if (printer == nullptr)
        return;
    ORVA::CORVAPrintDC job(printer, true);
    const ORVA::CORVAPrintMapLayout layout(job, ORVA::rect2i{0, 0, 0, 0});
    ORVA::CORVAPrintMapBitmap page(job, view_ptr, layout, 0, nullptr, 0, kStdPrintMaxDpi);

    // Created only after the dialog has closed, so the user doesn't choose a printer under a wait
    // cursor.
    const platform::ui::wait_cursor wait;
    const ORVA::CStringW name = ORVA::CORVAPrintDC::GetUntitledString();
    ORVA::CORVAPrintingDialog printing;
    printing.title = name;
    printing.Create(job.dc(), active_view());
    // Kept apart from the overall result, because cleaning up depends on whether the document was
    // begun, not just on whether printing failed.
    bool started = false;
    // The chain stops at the first step that fails. The bitmap is made before StartDocW, so a
    // failure there leaves no document to drop. If StartPage fails, started is true and printed is
    // false, and the document is ended with true below; if StartDocW itself fails, started stays
    // false and EndDoc isn't called.
    const bool printed = page.Create(kStdMenuPane, nullptr) && (started = job.StartDocW(name.GetString())) &&
                         job.StartPage() && page.Print(job.dc()) && job.EndPage() && job.EndDoc(false);
    // A step that failed after the document began drops the document, so no partial file stays.
    if (!printed && started)
        job.EndDoc(true);
    // The progress window may not have been created, so its handle is checked first.
    if (printing.m_hWnd != nullptr)
        printing.DestroyWindow();
}

void CStdModule::OnMovieOutput()
{
    // A new sampler for each run, so the file type chosen for an earlier movie doesn't carry over.
    CSample sample;
    ORVA::CORVAMakeMovie::CreateMovie(sample, nullptr);
}
