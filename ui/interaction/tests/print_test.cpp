// Printing, headless: the layout records and their conversions, margins, fitted fonts, the job's
// first-error rule through a failing sink, and printed pages on Cairo PDF checked with the poppler
// tools (pdfinfo, pdftotext, pdftoppm), the map page rendered through the recording view.
#include "../../dialogs/tests/dialog_picture.h"
#include "../../tests/support/recording_view3d.h"

#include <orva/frame.h>
#include <orva/geodata/dataset_manager.h>
#include <orva/path_conf.h>
#include <orva/scene/shape_styles.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/app.h>
#include <orva/ui/print.h>
#include <orva/ui/view_resources.h>

#include <platform/last_error.h>
#include <platform/ui/window_table.h>

#include <platform/gdi_records.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
namespace fs = std::filesystem;
using platform::ui::RGB;

// ---- Shared fixtures -----------------------------------------------------------------------

std::string output_folder()
{
    // A variable that is set but empty counts as unset. Pictures written here stay after the run,
    // because TearDown removes the scratch folder and not this one.
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : fs::temp_directory_path().string();
    fs::create_directories(path);
    return path;
}

fs::path scratch_folder()
{
    // Made on the first call and then kept, so all callers share one folder. The process id in the
    // name keeps test processes that run at the same time apart.
    static const fs::path folder = []
    {
        fs::path p = fs::temp_directory_path() / ("orva_print_test_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

std::wstring wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}

// Returns what the command wrote to its standard output, or an empty string when no pipe could be
// opened. The exit status is not passed on, so callers judge the text.
std::string run(const std::string &command)
{
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    // The count from fread decides how much is appended, so a short last block and zero bytes in
    // the output are both kept correctly.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Tests that read a PDF back skip themselves when this is false. Both commands must start and exit
// with zero.
bool has_tools()
{
    return std::system("pdfinfo -v >/dev/null 2>&1") == 0 && std::system("pdftotext -v >/dev/null 2>&1") == 0;
}

// Borrowed from the environment below, which owns the application. It is null before SetUp and
// again after TearDown.
CORVAApp *g_app = nullptr;
// The credit bits of dataset 2 that the test picture uses.
uint32_t g_credit_mask = 0;

// The library's English texts, once for the process; an application object for the dataset
// manager and the printer settings.
class print_environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(wide(dir).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
        app = std::make_unique<CORVAApp>();
        g_app = app.get();
        // The raw pointer is kept to reach initialize and get_dataset on the concrete type. The
        // intrusive pointer in the application holds the reference.
        auto *datasets = new dataset_mgr_impl(nullptr);
        app->dataset_mgr() = intrusive_ptr<dataset_manager_interface>(datasets);
        ASSERT_TRUE(datasets->initialize());
        // Dataset 2 with two credits, both used in the test picture.
        const intrusive_ptr<dataset_interface> imagery = datasets->get_dataset(2);
        ASSERT_TRUE(imagery);
        const category_id a = imagery->add_category(L"aerial");
        const category_id b = imagery->add_category(L"relief");
        // The ids become shift counts in a 32-bit mask, where a shift of 32 or more is undefined.
        // With ids 1 and 2, for example, the mask would be 2 | 4 = 6.
        ASSERT_LT(b, 32);
        g_credit_mask = 1u << a | 1u << b;
        imagery->set_acknowledgement(a, L"Aerial photographs: Northern Survey Office");
        imagery->set_acknowledgement(b, L"Relief shading: Basin Mapping Group");
    }
    void TearDown() override
    {
        // SetUp may have stopped at a failed assertion, so the application and its manager are
        // tested first. The manager is terminated and released while the application that holds it
        // still exists.
        if (app && app->dataset_mgr())
            app->dataset_mgr()->terminate();
        if (app)
            app->dataset_mgr() = nullptr;
        app.reset();
        g_app = nullptr;
        // Setting ORVA_PRINT_KEEP, to any value, leaves the printed files in place for inspection.
        if (std::getenv("ORVA_PRINT_KEEP") == nullptr)
            fs::remove_all(scratch_folder());
    }
    std::unique_ptr<CORVAApp> app;
};
// GoogleTest takes ownership of the environment and deletes it. The constant exists so that the
// registration runs during static initialisation, before the tests start.
[[maybe_unused]] const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new print_environment);

// Message boxes recorded while the object lives.
struct box_recorder
{
    struct box
    {
        std::wstring text;
        unsigned type;
    };
    // The handler is a plain function without an object to write to, so the list is shared by all
    // recorders and cleared when a new one is made.
    static std::vector<box> &boxes()
    {
        static std::vector<box> list;
        return list;
    }
    // Answers OK at once, so no test waits for a user. A null text is recorded as an empty one.
    static int record(const wchar_t *text, unsigned type)
    {
        boxes().push_back({text != nullptr ? text : L"", type});
        return platform::IDOK;
    }
    box_recorder() : previous(set_message_box_handler(&box_recorder::record)) { boxes().clear(); }
    // Puts back the handler found at construction, so nested recorders must end in the reverse
    // order of their creation.
    ~box_recorder() { set_message_box_handler(previous); }
    message_box_handler previous;
};

// A sink that fails the steps it is told to with a code, and keeps what was written.
struct failing_sink final : platform::ui::print_sink
{
    // Lives outside the sink because the job takes the sink over by unique_ptr. Tests read the
    // steps after the job has gone, so the control must be declared before the job and outlive it.
    struct control
    {
        bool fail_start_page = false;
        bool fail_end_page = false;
        bool fail_abort = false;
        // Becomes the last error when a step fails. The job reads its reason from there, which is
        // how one test turns a failure into a cancel.
        uint32_t code = 5;
        std::vector<std::string> steps;
        size_t bytes = 0;
    };
    explicit failing_sink(control &c) : c(c) {}
    // Returns the success of the step, not its failure: true unless told to fail. The step is
    // logged in both cases, so a failed start_page still appears in the list.
    bool fail(bool when, const char *step)
    {
        c.steps.push_back(step);
        if (!when)
            return true;
        platform::set_last_error(c.code);
        return false;
    }
    bool start_doc(const wchar_t *) override { return fail(false, "start_doc"); }
    bool start_page() override { return fail(c.fail_start_page, "start_page"); }
    bool end_page() override { return fail(c.fail_end_page, "end_page"); }
    // Data is counted but not logged as a step, so the expected step lists do not depend on how
    // often the job writes.
    bool write(const unsigned char *, std::size_t n) override
    {
        c.bytes += n;
        return true;
    }
    bool end_doc() override { return fail(false, "end_doc"); }
    bool abort_doc() override { return fail(c.fail_abort, "abort_doc"); }
    control &c;
};

// Default print settings at the given resolution, with an unprintable band of the same width on
// all four sides. At 600 dpi a band of 100 leaves 4761 x 6816 of the 4961 x 7016 pixels.
platform::ui::print_page_setup a4_setup(int dpi, int band_px = 0)
{
    print_settings s;
    s.dpi = dpi;
    platform::ui::print_page_setup setup;
    page_setup_of(s, setup);
    setup.offset_x = setup.offset_y = band_px;
    setup.printable_width = setup.paper_width - 2 * band_px;
    setup.printable_height = setup.paper_height - 2 * band_px;
    return setup;
}

// A print dialog answered by a script; its default printer is "Office" unless told otherwise.
struct scripted_print_dialog final : print_dialog_service
{
    // Until a test gives its own script, the dialog behaves as if the user had cancelled.
    std::function<int(print_settings &)> script = [](print_settings &) { return platform::IDCANCEL; };
    std::wstring default_name = L"Office";
    std::vector<unsigned long> flags_seen;
    size_t sent = 0;
    int run(print_settings &settings, unsigned long flags, platform::HWND) override
    {
        flags_seen.push_back(flags);
        return script(settings);
    }
    // An empty name stands for a system without a default printer and makes the call fail.
    bool default_printer(std::wstring &name) override
    {
        name = default_name;
        return !name.empty();
    }
    bool send_to_printer(const std::wstring &printer, const std::wstring &, const unsigned char *data,
                         std::size_t length) override
    {
        // Keeps one entry per document handed over. Of the data it keeps the first four bytes,
        // enough to recognise the format, and the running total of the lengths.
        sent_to.push_back(printer);
        first_bytes.assign(reinterpret_cast<const char *>(data), std::min<std::size_t>(length, 4));
        sent += length;
        return true;
    }
    std::vector<std::wstring> sent_to;
    std::string first_bytes;
    // Being constructed installs the object as the print dialog service, and the destructor puts
    // the previous one back. It therefore has to live as long as the dialogs and jobs that use it.
    scripted_print_dialog() : previous(set_print_dialog_service(this)) {}
    ~scripted_print_dialog() override { set_print_dialog_service(previous); }
    print_dialog_service *previous;
};

// A print job on a PDF file through the dialog, answered with the file and resolution.
platform::ui::HDC pdf_job(const fs::path &file, int dpi, scripted_print_dialog &dialog)
{
    // The script refers to the arguments of this call, so it serves the DoModal below. A test that
    // opens another dialog sets a script of its own.
    dialog.script = [&](print_settings &s)
    {
        // An empty printer name together with an output file sends the job to that file.
        s.printer.clear();
        s.output_file = file.wstring();
        s.dpi = dpi;
        return platform::IDOK;
    };
    CORVAPrintDialog print(0, PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION, nullptr);
    // Without an OK there is no context, so callers that go on to print check the handle or the
    // result of StartDocW.
    if (print.DoModal() != platform::IDOK)
        return nullptr;
    return print.GetPrinterDC();
}

// The page size in points that pdfinfo reports, and its page count.
struct pdf_facts
{
    // The values stay zero when pdfinfo cannot read the file, and the comparisons in the tests
    // then fail.
    int pages = 0;
    double width = 0, height = 0;
};
pdf_facts pdf_info(const fs::path &file)
{
    pdf_facts facts;
    std::istringstream in(run("pdfinfo '" + file.string() + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line))
    {
        // A position of 0 means that the line starts with the label, which is 6 characters long.
        // The label below has 10, so "Page size: 595.276 x 841.89 pts" gives 595.276 and 841.89.
        if (line.rfind("Pages:", 0) == 0)
            facts.pages = std::atoi(line.c_str() + 6);
        else if (line.rfind("Page size:", 0) == 0)
            std::sscanf(line.c_str() + 10, " %lf x %lf", &facts.width, &facts.height);
    }
    return facts;
}

// The lone dash sends the text to standard output, where run collects it. A file that cannot be
// read gives an empty string.
std::string pdf_text(const fs::path &file)
{
    return run("pdftotext -layout '" + file.string() + "' - 2>/dev/null");
}

// ---- Records -------------------------------------------------------------------------------

TEST(PrintRecords, ConversionsDefaultsAndCopies)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    const CORVAPrintLayout layout(memory, CSize(4000, 6000), 600, rect2i{0, 0, 0, 0});
    // 10 mm at 600 dpi are 10 * 600 / 25.4 = 236.2 pixels, rounded to 236. 10.5 points are 10.5 *
    // 600 / 72 = 87.5, which rounds up to 88.
    EXPECT_EQ(layout.xmm2px(10.0), 236);
    EXPECT_EQ(layout.ymm2px(10.0), 236);
    EXPECT_EQ(layout.pt2px(10.5), 88);

    const CORVAPrintMapText text;
    EXPECT_EQ(text.pane, -1);
    EXPECT_EQ(text.font, 2);
    EXPECT_EQ(text.text_color.a, 1.0f);

    // The separator is a backslash followed by the letter n, two characters, not a line feed. The
    // text splits into four pieces and the empty one is dropped, which leaves three lines.
    CORVAPrintDateTime block(L"first\\nsecond\\n\\nthird");
    ASSERT_EQ(block.lines().size(), 3u);
    CORVAPrintDateTime copy(block);
    EXPECT_EQ(copy.lines().size(), 3u);
    EXPECT_EQ(block.lines().size(), 3u);
    CORVAPrintDateTime moved(std::move(block));
    EXPECT_EQ(moved.lines().size(), 3u);
    // Reading the source after the move is intended: the class promises to leave it without lines,
    // both on construction and on assignment.
    EXPECT_TRUE(block.lines().empty());
    CORVAPrintDateTime assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.lines().size(), 3u);
    EXPECT_TRUE(moved.lines().empty());
    EXPECT_EQ(assigned.lines()[2], CStringW(L"third"));

    failing_sink::control c;
    CORVAPrintDC job(platform::ui::create_printer_dc(a4_setup(600), std::make_unique<failing_sink>(c)), true);
    EXPECT_FALSE(job.HasErrors());
    EXPECT_EQ(CORVAMultiLegendPrintContext::FontSize(), 10.5);
}

// ---- Margins -------------------------------------------------------------------------------

// The page is the paper the print dialog chose, turned by its orientation: one of the four known
// sizes, or any other by its size in millimetres; a paper without a size gives no page.
TEST(PrintSettings, ThePageIsThePaperChosenTurnedByItsOrientation)
{
    const struct
    {
        short paper;
        // The millimetres matter for DMPAPER_USER. The rows with a known paper code leave them at
        // zero and still get a page.
        double width_mm, height_mm;
        short orientation;
        bool ok;
        // Expected pixels at 300 dpi after the turn. A4 is 210 x 297 mm, so 2480.3 and 3507.9
        // round to 2480 x 3508, and landscape swaps the two.
        int width, height;
    } cases[] = {{DMPAPER_A4, 0, 0, DMORIENT_PORTRAIT, true, 2480, 3508},
                 {DMPAPER_A4, 0, 0, DMORIENT_LANDSCAPE, true, 3508, 2480},
                 {DMPAPER_A3, 0, 0, DMORIENT_PORTRAIT, true, 3508, 4961},
                 {DMPAPER_LETTER, 0, 0, DMORIENT_PORTRAIT, true, 2550, 3300},
                 // US Legal, 8.5 by 14 inches, as the dialog gives a paper of no code.
                 {DMPAPER_USER, 215.9, 355.6, DMORIENT_PORTRAIT, true, 2550, 4200},
                 {DMPAPER_USER, 215.9, 355.6, DMORIENT_LANDSCAPE, true, 4200, 2550},
                 {DMPAPER_USER, 0, 0, DMORIENT_PORTRAIT, false, 0, 0},
                 {77, 0, 0, DMORIENT_PORTRAIT, false, 0, 0}};
    for (const auto &c : cases)
    {
        print_settings s;
        s.dpi = 300;
        s.paper_size = c.paper;
        s.paper_width_mm = c.width_mm;
        s.paper_height_mm = c.height_mm;
        s.orientation = c.orientation;
        platform::ui::print_page_setup setup;
        ASSERT_EQ(page_setup_of(s, setup), c.ok) << c.paper << " " << c.width_mm;
        // A refused paper, such as a user size of zero or the code 77, has no dimensions to
        // compare.
        if (!c.ok)
            continue;
        EXPECT_EQ(setup.paper_width, c.width) << c.paper << " " << c.orientation;
        EXPECT_EQ(setup.paper_height, c.height) << c.paper << " " << c.orientation;
    }
}

TEST(PrintLayout, MarginsAreRaisedToTheBandsAndCutToAThird)
{
    // A4 at 600 dpi (4961 x 7016) with 100-pixel unprintable bands on every side.
    const int band = 100;
    failing_sink::control c;
    CDC dc;
    ASSERT_TRUE(
        dc.Attach(platform::ui::create_printer_dc(a4_setup(600, band), std::make_unique<failing_sink>(c))));
    const int cx = 4961 - 2 * band, cy = 7016 - 2 * band;
    // HORZRES is the printable width, 4961 - 200 = 4761, not the width of the paper. Coordinates
    // on the page start at the corner of that area, which is why the expected values below
    // subtract the band.
    ASSERT_EQ(dc.GetDeviceCaps(platform::ui::HORZRES), cx);
    struct row
    {
        rect2i mm;
        rect2i expected;
    };
    // Rounds to the nearest pixel: 10 mm become 236, 20 mm become 472.
    const auto px = [](double mm) { return static_cast<int>(mm * 600 / 25.4 + 0.5); };
    const row rows[] = {
        // 0 mm: the printable area itself.
        {{0, 0, 0, 0}, {0, 0, cx, cy}},
        // 200 mm is more than a third of the width (and 10 mm more than the band).
        {{200, 10, 200, 10}, {cx / 3 - band, px(10) - band, cx + band - cx / 3, cy + band - px(10)}},
        // min(max(band, margin), size / 3) on each side.
        {{3, 20, 5, 300}, {0, px(20) - band, cx + band - px(5), cy + band - cy / 3}},
    };
    // In the second row 200 mm are 4724 pixels, cut to 4761 / 3 = 1587, so the left edge is 1587 -
    // 100 = 1487. In the third row 3 mm are 71 pixels, less than the band, so the left edge is 0.
    // Its 300 mm at the bottom are cut to 6816 / 3 = 2272, which puts that edge at 6816 + 100 -
    // 2272 = 4644.
    for (const row &r : rows)
    {
        const CORVAPrintLayout layout(dc, r.mm);
        EXPECT_EQ(layout.print_rect.left, r.expected.left) << r.mm.left;
        EXPECT_EQ(layout.print_rect.top, r.expected.top) << r.mm.top;
        EXPECT_EQ(layout.print_rect.right, r.expected.right) << r.mm.right;
        EXPECT_EQ(layout.print_rect.bottom, r.expected.bottom) << r.mm.bottom;
        // This layout has no header or footer, so the page and print rectangles coincide.
        EXPECT_EQ(layout.page_rect.left, layout.print_rect.left);
        EXPECT_EQ(layout.page_rect.bottom, layout.print_rect.bottom);
    }
}

// ---- Fitted fonts --------------------------------------------------------------------------

TEST(PrintLayout, FittedFontsKeepTheirWidthOrAreCondensedToTheMaximum)
{
    failing_sink::control c;
    CDC dc;
    ASSERT_TRUE(dc.Attach(platform::ui::create_printer_dc(a4_setup(600), std::make_unique<failing_sink>(c))));
    const CORVAPrintLayout layout(dc, rect2i{10, 10, 10, 10});
    const CStringW text = L"Flood depth after 6 hours";
    // Puts the previous font back after measuring, so the context never keeps a font selected that
    // is about to be destroyed, and the fitting calls find it as it was.
    const auto measure = [&](CFont &font)
    {
        CFont *previous = dc.SelectObject(&font);
        const CSize size = dc.GetTextExtent(text.GetString(), text.GetLength());
        dc.SelectObject(previous);
        return size.cx;
    };
    CFont plain;
    ASSERT_TRUE(layout.CreatePointFont(plain, 12, true, true));
    const int natural = measure(plain);
    ASSERT_GT(natural, 100);
    platform::ui::LOGFONTW log{};

    CFont fits;
    // The allowed width is exactly the natural one, the tightest case in which the font must stay
    // as it is.
    ASSERT_TRUE(layout.CreatePointFitFont(dc, fits, 12, text, natural, true, true));
    ASSERT_TRUE(fits.GetLogFont(&log));
    // A width of 0 lets the font keep its normal proportions. A negative height asks for the
    // character height without internal leading: 12 points at 600 dpi are 100 pixels, so -100.
    EXPECT_EQ(log.lfWidth, 0);
    EXPECT_EQ(log.lfHeight, -layout.pt2px(12));
    EXPECT_EQ(log.lfWeight, 700);

    const int narrower = natural * 10 / 11; // the text is 10 % too wide
    CFont condensed;
    ASSERT_TRUE(layout.CreatePointFitFont(dc, condensed, 12, text, narrower, true, true));
    ASSERT_TRUE(condensed.GetLogFont(&log));
    EXPECT_GT(log.lfWidth, 0);
    EXPECT_EQ(log.lfHeight, -layout.pt2px(12));
    // The text must fit, but it may not be squeezed below four fifths of the room, which would
    // mean that the font was condensed far more than needed.
    EXPECT_LE(measure(condensed), narrower);
    EXPECT_GT(measure(condensed), narrower * 8 / 10);
}

// ---- Job errors ----------------------------------------------------------------------------

TEST(PrintJob, FailedStepsAbortAndShowTheFirstTextOnce)
{
    const CStringW start_page_failed = view_resource_mgr().getString(248);
    // Guards the comparisons below: with an empty resource text, a box without any message would
    // match as well.
    ASSERT_FALSE(start_page_failed.IsEmpty());
    {
        // The recorder and the control are declared outside the inner block because the job shows
        // its message when it is destroyed at the end of that block.
        box_recorder boxes;
        failing_sink::control c;
        c.fail_start_page = true;
        {
            CORVAPrintDC job(
                platform::ui::create_printer_dc(a4_setup(300), std::make_unique<failing_sink>(c)), true);
            ASSERT_TRUE(job.StartDocW(CORVAPrintDC::GetUntitledString()));
            EXPECT_FALSE(job.StartPage());
            EXPECT_TRUE(job.HasErrors());
            EXPECT_TRUE(job.EndDoc(false)); // aborted, and the abort succeeded
            // The first call already closed the document, so the second has nothing to end. The
            // step list below shows that it does not reach the sink again.
            EXPECT_FALSE(job.EndDoc(false));
            EXPECT_TRUE(box_recorder::boxes().empty());
        }
        // After the failed page neither end_page nor end_doc is sent; the abort is what closes the
        // document.
        EXPECT_EQ(c.steps, (std::vector<std::string>{"start_doc", "start_page", "abort_doc"}));
        ASSERT_EQ(box_recorder::boxes().size(), 1u);
        EXPECT_EQ(box_recorder::boxes()[0].text, start_page_failed.GetString());
        EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_ICONEXCLAMATION);
    }
    {
        // Two failures (the page, then the abort): the first text only, once, from the destructor.
        box_recorder boxes;
        failing_sink::control c;
        c.fail_start_page = c.fail_abort = true;
        {
            CORVAPrintDC job(
                platform::ui::create_printer_dc(a4_setup(300), std::make_unique<failing_sink>(c)), true);
            ASSERT_TRUE(job.StartDocW(L"two failures"));
            EXPECT_FALSE(job.StartPage());
            // This time the abort fails too, so EndDoc reports failure, yet the stored message
            // stays that of the page.
            EXPECT_FALSE(job.EndDoc(false));
            EXPECT_EQ(job.GetErrorMessage(), start_page_failed);
        }
        ASSERT_EQ(box_recorder::boxes().size(), 1u);
        EXPECT_EQ(box_recorder::boxes()[0].text, start_page_failed.GetString());
    }
    {
        // A cancel: aborted without a message.
        box_recorder boxes;
        failing_sink::control c;
        c.fail_start_page = true;
        // The same failing step with this code counts as the user's wish, not as an error.
        // HasErrors stays false and bit 4 of the job flags is set instead.
        c.code = platform::ERROR_CANCELLED;
        {
            CORVAPrintDC job(
                platform::ui::create_printer_dc(a4_setup(300), std::make_unique<failing_sink>(c)), true);
            ASSERT_TRUE(job.StartDocW(L"cancelled"));
            EXPECT_FALSE(job.StartPage());
            EXPECT_FALSE(job.HasErrors());
            EXPECT_NE(job.job_flags() & 4u, 0u);
        }
        // EndDoc was never called, and still the document has been aborted by the time the job is
        // gone.
        EXPECT_EQ(c.steps.back(), "abort_doc");
        EXPECT_TRUE(box_recorder::boxes().empty());
    }
}

TEST(PrintJob, ACancelledOrFailedFileJobLeavesNoFile)
{
    scripted_print_dialog dialog;
    box_recorder boxes;
    const fs::path target = scratch_folder() / "cancelled.pdf";
    // Cancelled in the dialog: no context, no file.
    dialog.script = [](print_settings &) { return platform::IDCANCEL; };
    // The number is PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION, the same flags that
    // pdf_job passes.
    CORVAPrintDialog print(0, 0x10000C, nullptr);
    EXPECT_EQ(print.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(print.GetPrinterDC(), nullptr);

    // Cancelled while the job runs: a quit message reaches the abort procedure.
    platform::ui::window_table table;
    {
        // pdf_job replaces the cancelling script with one that answers OK, so this job does get a
        // context.
        CORVAPrintDC job(pdf_job(target, 150, dialog), true);
        ASSERT_NE(job.dc().GetSafeHdc(), nullptr);
        platform::ui::SetAbortProc(job.dc().GetSafeHdc(), &PrintAbortProc);
        ASSERT_TRUE(job.StartDocW(L"cancelled"));
        job->FillSolidRect(0, 0, 100, 100, RGB(255, 0, 0));
        // StartPage calls the abort procedure, which finds the quit message and stops the job. The
        // 7 is an exit code that can be recognised again below.
        table.post_quit(7);
        EXPECT_FALSE(job.StartPage());
        EXPECT_FALSE(job.HasErrors());
    }
    platform::ui::MSG quit{};
    // The quit message must still be in the queue with its code after the job is gone; otherwise a
    // cancelled print would swallow the request to end the application.
    ASSERT_TRUE(table.peek(quit));
    EXPECT_EQ(quit.message, platform::WM_QUIT);
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(fs::exists(target));
    // The check needs a folder nobody has written to yet. The tests declared before this one leave
    // nothing there, and a test that keeps a printed file has to come after it.
    EXPECT_TRUE(fs::is_empty(scratch_folder())) << "no temporary file stays";
}

// ---- Pages on PDF --------------------------------------------------------------------------

TEST(PrintJob, PrinterModeMakesTheNextJobLandscape)
{
    if (!has_tools())
        GTEST_SKIP() << "poppler-utils are not installed";
    // SetPrinterMode changes settings that belong to the whole application, so a copy is taken
    // here and put back at the end for the tests that follow.
    const print_settings saved = application_print_settings();
    ASSERT_NE(g_app, nullptr);
    CORVAApp &app = *g_app;
    // Without a print dialog service, and with one that has no default printer.
    ASSERT_EQ(get_print_dialog_service(), nullptr);
    EXPECT_FALSE(app.SetPrinterMode(9, 2));
    scripted_print_dialog dialog;
    dialog.default_name.clear();
    EXPECT_FALSE(app.SetPrinterMode(9, 2));
    dialog.default_name = L"Office";
    ASSERT_TRUE(app.SetPrinterMode(DMPAPER_A4, DMORIENT_LANDSCAPE));
    // Success also stores the name of the default printer, which the service supplied.
    EXPECT_EQ(application_print_settings().printer, L"Office");

    const fs::path file = scratch_folder() / "landscape.pdf";
    {
        CORVAPrintDC job(pdf_job(file, 300, dialog), true);
        ASSERT_TRUE(job.StartDocW(L"landscape"));
        ASSERT_TRUE(job.StartPage());
        job->FillSolidRect(100, 100, 200, 200, RGB(0, 0, 255));
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.EndDoc(false));
    }
    // SetPrinterMode asks for the default printer without opening the dialog, so the one run
    // recorded is that of pdf_job.
    ASSERT_EQ(dialog.flags_seen.size(), 1u);
    EXPECT_EQ(dialog.flags_seen[0] & 0x10000Cu, 0x10000Cu);
    const pdf_facts facts = pdf_info(file);
    EXPECT_EQ(facts.pages, 1);
    // A4 lying on its side: 297 mm are 842 points and 210 mm are 595. The script in pdf_job sets
    // no orientation, so it can come only from SetPrinterMode.
    EXPECT_NEAR(facts.width, 842, 1);
    EXPECT_NEAR(facts.height, 595, 1);
    application_print_settings() = saved;
}

TEST(PrintJob, APrinterJobHandsItsPostScriptOverOnlyWhenItEnded)
{
    scripted_print_dialog dialog;
    dialog.script = [](print_settings &s)
    {
        // A printer and no output file: the finished document goes to send_to_printer.
        s.printer = L"Office";
        s.dpi = 150;
        return platform::IDOK;
    };
    // The aborted run comes first because sent_to keeps growing. It must still be empty after that
    // run and hold one entry after the second.
    for (const bool abort : {true, false})
    {
        CORVAPrintDialog print(0, 0x10000C, nullptr);
        ASSERT_EQ(print.DoModal(), platform::IDOK);
        CORVAPrintDC job(print.GetPrinterDC(), true);
        ASSERT_TRUE(job.StartDocW(L"to the printer"));
        ASSERT_TRUE(job.StartPage());
        job->FillSolidRect(10, 10, 50, 50, RGB(0, 0, 0));
        ASSERT_TRUE(job.EndPage());
        // Ending with true aborts the document, and a successful abort is reported as true as
        // well.
        EXPECT_TRUE(job.EndDoc(abort));
        EXPECT_EQ(dialog.sent_to.size(), abort ? 0u : 1u);
    }
    ASSERT_EQ(dialog.sent_to.size(), 1u);
    EXPECT_EQ(dialog.sent_to[0], L"Office");
    // A PostScript document starts with these four characters.
    EXPECT_EQ(dialog.first_bytes, "%!PS");
    // The dialog's answers are kept as the application's settings, so the defaults are restored
    // for later tests.
    application_print_settings() = print_settings();
}

TEST(PrintDateTime, TimeAndDateAreCentredAndEmptyBlocksHaveNoRectangle)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    const CORVAPrintLayout screen(memory, CSize(2000, 2000), 300, rect2i{0, 0, 0, 0});
    // Nothing but separators leaves no lines, and without a time there is nothing to measure, so
    // the rectangle is null rather than empty.
    CORVAPrintDateTime empty(L"\\n\\n");
    EXPECT_TRUE(empty.lines().empty());
    EXPECT_EQ(empty.GetPrintRect(memory, screen), nullptr);

    if (!has_tools())
        GTEST_SKIP() << "poppler-utils are not installed";
    scripted_print_dialog dialog;
    const fs::path file = scratch_folder() / "datetime.pdf";
    {
        CORVAPrintDC job(pdf_job(file, 300, dialog), true);
        const CORVAPrintLayout layout(job, rect2i{10, 10, 10, 10});
        CORVAPrintDateTime block(L"Gauge 4");
        block.SetTime(systime(2026, 12, 17, 9, 5, 0, 0));
        // The pointer leads to the block's own rectangle, which at first carries just the size in
        // right and bottom. The caller writes the final position into it and Paint draws there.
        rect2i *rect = block.GetPrintRect(job, layout);
        ASSERT_NE(rect, nullptr);
        EXPECT_GT(rect->right, 0);
        EXPECT_GT(rect->bottom, 0);
        // The size is saved first, since the assignment below overwrites the fields it is read
        // from.
        const int w = rect->right, h = rect->bottom;
        *rect = {layout.print_rect.left + 200, layout.print_rect.top + 200, layout.print_rect.left + 200 + w,
                 layout.print_rect.top + 200 + h};
        ASSERT_TRUE(job.StartDocW(L"clock"));
        ASSERT_TRUE(job.StartPage());
        block.Paint(job, layout);
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.EndDoc(false));
    }
    // Word boxes: the time and the date share their centre.
    const std::string html = run("pdftotext -bbox '" + file.string() + "' - 2>/dev/null");
    // Finds the word as element text, goes back to the start of its tag and averages xMin and
    // xMax. The 6 skips the attribute name, equals sign and opening quote. A missing word gives
    // -1, which the assertions below catch.
    const auto centre = [&](const std::string &word)
    {
        const size_t at = html.find(">" + word + "<");
        if (at == std::string::npos)
            return -1.0;
        const size_t start = html.rfind("<word", at);
        double x1 = 0, x2 = 0;
        const std::string tag = html.substr(start, at - start);
        std::sscanf(tag.c_str() + tag.find("xMin=\"") + 6, "%lf", &x1);
        std::sscanf(tag.c_str() + tag.find("xMax=\"") + 6, "%lf", &x2);
        return (x1 + x2) / 2;
    };
    const double time_centre = centre("09:05"), date_centre = centre("2026-12-17");
    ASSERT_GT(time_centre, 0) << html;
    ASSERT_GT(date_centre, 0) << html;
    // The unit is points, so the centres may lie about half a millimetre apart.
    EXPECT_NEAR(time_centre, date_centre, 1.5);
    EXPECT_NE(html.find(">Gauge<"), std::string::npos);
}

// ---- Map pages -----------------------------------------------------------------------------

constexpr platform::ui::COLORREF kPicture = RGB(40, 120, 200);

// The recording view whose off-screen render paints a plain test picture and reports one pane
// over the whole bitmap with the distance and field of view a test gives.
class map_view final : public ui_test::recording_view3d
{
public:
    // Copied to the caller on each render. Tests change its first entry before Create to choose
    // what the page believes it shows.
    offscreen_result answer;
    // While this is empty, get_view_options returns null, as for a view that has no options.
    std::optional<view_options> options;

    map_view()
    {
        answer.count = 1;
        answer.entries[0].pane = 0;
        // The tangent of this angle is 0.5, so the view covers 2 * distance * 0.5 = distance from
        // bottom to top. That keeps the formula in set_scale simple.
        answer.entries[0].half_fov = std::atan(0.5);
        answer.entries[0].heading = 0.3;
        // The mask is filled by the environment's SetUp, so a view has to be created inside a
        // test.
        answer.overlay_masks[0] = g_credit_mask;
    }
    // The distance that makes the pane print at 1:scale on a bitmap of the height and resolution.
    void set_scale(double scale, int bitmap_height, int bitmap_dpi)
    {
        // The printed height in millimetres times the scale, in metres. For example 3000 pixels at
        // 300 dpi are 254 mm, and at 1:25000 the distance is 6350.
        answer.entries[0].distance = scale * (bitmap_height * 25.4 / bitmap_dpi) / 1000;
    }
    bool render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out,
                          const systime *view_time, const systime *frame_time, int pane) override
    {
        // The base class records the call, and tests read it back from renders.
        recording_view3d::render_offscreen(device_context, size, dpi, out, view_time, frame_time, pane);
        // As the renderer does: the device context is the pixels of the bitmap to draw into.
        const auto *target = static_cast<const platform::bitmap_context *>(device_context);
        // A target without pixels, of another size, or with rows shorter than four bytes per pixel
        // is refused before anything is written, because the loop below trusts these values.
        if (target == nullptr || target->pixels == nullptr || target->width != size.width ||
            target->height != size.height || target->stride < 4 * size.width)
            return false;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                // The row offset is computed as ptrdiff_t, so large bitmaps do not overflow an
                // int. Within a pixel the order is blue, green, red and then an opaque fourth
                // byte.
                std::uint8_t *p = target->pixels + static_cast<std::ptrdiff_t>(y) * target->stride + 4 * x;
                p[0] = platform::ui::GetBValue(kPicture);
                p[1] = platform::ui::GetGValue(kPicture);
                p[2] = platform::ui::GetRValue(kPicture);
                p[3] = 255;
            }
        if (out != nullptr)
        {
            *out = answer;
            // A right edge of 0 means that the test set no rectangle, so the pane gets the whole
            // bitmap.
            for (int i = 0; i < answer.count; ++i)
                if (out->entries[i].rect.right == 0)
                    out->entries[i].rect = {0, 0, size.width, size.height};
        }
        return true;
    }
    const view_options *get_view_options() override
    {
        recording_view3d::get_view_options();
        return options ? &*options : nullptr;
    }
};

view3d_status_panel_info panel_text(int slot, const wchar_t *text)
{
    view3d_status_panel_info info;
    info.slot = slot;
    info.font = 2;
    info.text = text;
    info.visible = true;
    return info;
}

// A white page of a memory context run as a print job (a screen-like device), read back by pixel.
struct page_canvas
{
    int w, h;
    // Declared before the job, so it is destroyed after it: the job's context still has this
    // bitmap selected.
    platform::ui::CBitmap bitmap;
    uint32_t *bits = nullptr;
    std::unique_ptr<CORVAPrintDC> job;

    page_canvas(int width, int height) : w(width), h(height)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = w;
        layout.height = h;
        // Top-down rows, so pixel (x, y) is simply bits[y * w + x], which the reading methods rely
        // on.
        layout.bottom_up = false;
        void *memory = nullptr;
        bitmap.CreateDIB(layout, nullptr, &memory);
        bits = static_cast<uint32_t *>(memory);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        // Detach hands the context, with the bitmap selected, over to the job. Without it the
        // local CDC would delete the context at the end of the constructor.
        job = std::make_unique<CORVAPrintDC>(dc.Detach(), true);
    }
    CDC &dc() { return job->dc(); }
    uint32_t at(int x, int y)
    {
        // Drawing may be batched, so it is flushed before the memory is read directly. The mask
        // drops the top byte, which carries no colour.
        platform::ui::GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
    size_t count(platform::ui::COLORREF c, const rect2i &r)
    {
        platform::ui::GdiFlush();
        // A COLORREF has red in its lowest byte and the bitmap has blue there, so the two are
        // swapped. RGB(255, 0, 0) is 0x0000FF and is looked for as 0xFF0000.
        const uint32_t want = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        size_t n = 0;
        // The rectangle is cut to the canvas, so one that reaches beyond the page cannot read
        // outside the bitmap.
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                n += (bits[y * w + x] & 0xFFFFFF) == want;
        return n;
    }
    void save(const std::string &name)
    {
        platform::ui::GdiFlush();
        // Works on a copy with the top byte set to 255, since Cairo would read that byte as
        // transparency. The surface uses the vector's memory directly, so the vector must live
        // until the surface is destroyed.
        std::vector<uint32_t> opaque(bits, bits + w * h);
        for (uint32_t &p : opaque)
            p |= 0xFF000000u;
        cairo_surface_t *s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(opaque.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
        EXPECT_EQ(cairo_surface_write_to_png(s, (output_folder() + "/Print." + name + ".png").c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
};

TEST(PrintMap, MapPageOnA4Pdf)
{
    if (!has_tools())
        GTEST_SKIP() << "poppler-utils are not installed";
    scripted_print_dialog dialog;
    const fs::path file = scratch_folder() / "map.pdf";
    // The raw pointer gives access to the fake's own members, while the intrusive pointer keeps
    // the view alive.
    auto *fake = new map_view;
    intrusive_ptr<view3d> view(fake);
    rect2i map{};
    {
        CORVAPrintDC job(pdf_job(file, 300, dialog), true);
        ASSERT_NE(job.dc().GetSafeHdc(), nullptr);
        const CORVAPrintMapLayout layout(job, rect2i{10, 10, 10, 10});
        const view3d_status_panel_info texts[] = {panel_text(0, L"North basin"),
                                                  panel_text(5, L"2026-12-17")};
        CORVAPrintMapBitmap page(job, view, layout, 0x1F, texts, 2, 600);
        EXPECT_EQ(page.bitmap_dpi(), 300);
        // The distance depends on the bitmap's size, which is known once the page is constructed,
        // and has to be set before Create renders and copies the answer.
        fake->set_scale(25000, page.bitmap_size().height, page.bitmap_dpi());
        // Texts are printed as they are, never read as markup.
        CORVAPrintMapText gauge;
        gauge.pane = 0;
        gauge.offset_y = -1;
        gauge.text = L"<b>Gauge</b> &amp; 4";
        page.SetPerPaneText({gauge});
        ASSERT_TRUE(page.Create(-2, nullptr));
        EXPECT_EQ(page.CalcScale(0), 25000u);
        ASSERT_EQ(fake->renders.size(), 1u);
        EXPECT_EQ(fake->renders[0].dpi, 300);
        // The pane argument of Create reaches the view unchanged.
        EXPECT_EQ(fake->renders[0].pane, -2);
        ASSERT_TRUE(job.StartDocW(CORVAPrintDC::GetUntitledString()));
        ASSERT_TRUE(job.StartPage());
        EXPECT_TRUE(page.Print(job));
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.EndDoc(false));
        EXPECT_FALSE(job.HasErrors());
        // Copied out because the page object ends with this block, while the rectangle is needed
        // to find the map in the picture.
        map = page.layout().map_rect;
        // The scale bar under the map on the left, the credits right-aligned beside it.
        const rect2i &scale = page.layout().scale_rect;
        const rect2i &credits = page.layout().acknowledgement_rect;
        EXPECT_EQ(scale.top, map.bottom);
        EXPECT_EQ(credits.right, map.right);
        EXPECT_LE(scale.right, credits.left);
        EXPECT_GE(credits.top, map.bottom);
    }
    // The file is read after the job has been destroyed, when the PDF is complete.
    const pdf_facts facts = pdf_info(file);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_NEAR(facts.width, 595, 1);
    EXPECT_NEAR(facts.height, 842, 1);
    const std::string text = pdf_text(file);
    // The scale is grouped by thousands, and the bar has four steps of 300 m: 1200 m at 1:25,000
    // are 48 mm on paper. The last text must come out with its tags and entity untouched.
    for (const char *expected : {"North basin", "2026-12-17", "1:25,000", "0m", "300m", "600m", "900m",
                                 "1200m", "Aerial photographs: Northern Survey Office",
                                 "Relief shading: Basin Mapping Group", "<b>Gauge</b> &amp; 4"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    const std::string png = output_folder() + "/Print.MapPage";
    // At 72 dpi one pixel is one point, so the picture has the page size in points.
    ASSERT_EQ(std::system(("pdftoppm -r 72 -png -singlefile '" + file.string() + "' '" + png + "'").c_str()),
              0);
    cairo_surface_t *picture = cairo_image_surface_create_from_png((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    const auto pixel = [&](int x, int y)
    {
        // Rows are found through the stride, which may be larger than the width times four.
        const auto *row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const uint32_t *>(row)[x] & 0xFFFFFF;
    };
    EXPECT_NEAR(cairo_image_surface_get_width(picture), 595, 1);
    EXPECT_NEAR(cairo_image_surface_get_height(picture), 842, 1);
    // From page pixels at 300 dpi to picture pixels at 72 dpi: 1240, for instance, becomes 297.
    const int cx = (map.left + map.right) / 2 * 72 / 300, cy = (map.top + map.bottom) / 2 * 72 / 300;
    const uint32_t inside = pixel(cx, cy);
    EXPECT_NEAR(static_cast<int>(inside >> 16 & 0xFF), 40, 3);
    EXPECT_NEAR(static_cast<int>(inside >> 8 & 0xFF), 120, 3);
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), 200, 3);
    // Both points lie in the 10 mm margin, about 28 pixels wide here, so the paper must show
    // through.
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(590, 420), 0xFFFFFFu);
    cairo_surface_destroy(picture);
}

// The compass in the top left of the map keeps clear of an overlay text there: the page printed
// with and without its compass (pdftoppm at 150 dpi) differs only outside the text's rectangle.
TEST(PrintMap, TheCompassKeepsClearOfTheOverlayText)
{
    if (!has_tools())
        GTEST_SKIP() << "poppler-utils are not installed";
    scripted_print_dialog dialog;
    rect2i text_rect{}, map{};
    std::vector<std::vector<uint32_t>> pages;
    int width = 0, height = 0;
    // The two values differ in bit 0x08 alone, so a difference between the pictures can come only
    // from the compass.
    for (const int flags : {0x0F, 0x07})
    {
        const fs::path file = scratch_folder() / ("compass" + std::to_string(flags) + ".pdf");
        {
            auto *fake = new map_view;
            intrusive_ptr<view3d> view(fake);
            CORVAPrintDC job(pdf_job(file, 300, dialog), true);
            const CORVAPrintMapLayout layout(job, rect2i{10, 10, 10, 10});
            const view3d_status_panel_info texts[] = {panel_text(0, L"North basin"),
                                                      panel_text(5, L"2026-12-17")};
            CORVAPrintMapBitmap page(job, view, layout, flags, texts, 2, 600);
            fake->set_scale(25000, page.bitmap_size().height, page.bitmap_dpi());
            ASSERT_TRUE(page.Create(-2, nullptr));
            ASSERT_TRUE(job.StartDocW(CORVAPrintDC::GetUntitledString()));
            ASSERT_TRUE(job.StartPage());
            EXPECT_TRUE(page.Print(job));
            ASSERT_TRUE(job.EndPage());
            ASSERT_TRUE(job.EndDoc(false));
            text_rect = page.layout().panel_text_rects[0];
            map = page.layout().map_rect;
        }
        const std::string png = output_folder() + "/Print.Compass" + std::to_string(flags);
        // Half of the job's 300 dpi, so page coordinates are turned into picture coordinates by
        // dividing by two.
        ASSERT_EQ(
            std::system(("pdftoppm -r 150 -png -singlefile '" + file.string() + "' '" + png + "'").c_str()),
            0);
        cairo_surface_t *picture = cairo_image_surface_create_from_png((png + ".png").c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
        width = cairo_image_surface_get_width(picture);
        height = cairo_image_surface_get_height(picture);
        // The pixels are copied out so that the surface can be freed before the next page is
        // printed.
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
        {
            const auto *row = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(picture) +
                                                                 y * cairo_image_surface_get_stride(picture));
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = row[x] & 0xFFFFFF;
        }
        cairo_surface_destroy(picture);
        pages.push_back(std::move(pixels));
    }
    // An empty rectangle would make the overlap count below zero without proving anything.
    ASSERT_LT(text_rect.left, text_rect.right) << "the text is inside the map, top left";
    EXPECT_GE(text_rect.top, map.top);
    // The text's rectangle on the 150 dpi picture, from the page's 300 dpi.
    const int left = text_rect.left / 2, top = text_rect.top / 2, right = (text_rect.right + 1) / 2,
              bottom = (text_rect.bottom + 1) / 2;
    int compass = 0, over_text = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pages[0][size_t(y) * width + x] != pages[1][size_t(y) * width + x])
            {
                ++compass;
                over_text += x >= left && x < right && y >= top && y < bottom;
            }
    EXPECT_GT(compass, 500) << "the compass is printed";
    // This says something only together with the check above: without a compass the pictures would
    // be equal and the count would be zero as well.
    EXPECT_EQ(over_text, 0);
}

TEST(PrintMap, BitmapResolutionIsHalvedBelowTheLimit)
{
    struct row
    {
        int dpi, limit, bitmap_dpi, divisor;
    };
    // The resolution is halved until it is below the limit, and one equal to the limit is halved
    // too: 600 becomes 300, 1200 goes through 600 to 300, and 300 stays.
    for (const row r : {row{600, 600, 300, 2}, row{1200, 600, 300, 4}, row{300, 600, 300, 1}})
    {
        page_canvas canvas(8, 8);
        intrusive_ptr<view3d> view(new map_view);
        // Size and resolution are given explicitly, so the tiny canvas merely supplies a context.
        const CORVAPrintMapLayout layout(canvas.dc(), CSize(4000, 6000), r.dpi, rect2i{0, 0, 0, 0});
        CORVAPrintMapBitmap page(*canvas.job, view, layout, 0, nullptr, 0, r.limit);
        EXPECT_EQ(page.bitmap_dpi(), r.bitmap_dpi) << r.dpi;
        EXPECT_EQ(page.bitmap_size().width, 4000 / r.divisor) << r.dpi;
        EXPECT_EQ(page.bitmap_size().height, 6000 / r.divisor) << r.dpi;
    }
}

TEST(PrintMap, ScaleStepsAndAViewWithoutScale)
{
    if (!has_tools())
        GTEST_SKIP() << "poppler-utils are not installed";
    scripted_print_dialog dialog;
    const fs::path file = scratch_folder() / "scale.pdf";
    auto *fake = new map_view;
    intrusive_ptr<view3d> view(fake);
    {
        CORVAPrintDC job(pdf_job(file, 300, dialog), true);
        const CORVAPrintMapLayout layout(job, rect2i{10, 10, 10, 10});
        CORVAPrintMapBitmap page(job, view, layout, 0x02, nullptr, 0, 600);
        fake->set_scale(9600, page.bitmap_size().height, page.bitmap_dpi());
        ASSERT_TRUE(page.Create(0, nullptr));
        EXPECT_EQ(page.CalcScale(0), 9600u);
        ASSERT_TRUE(job.StartDocW(L"scale"));
        ASSERT_TRUE(job.StartPage());
        EXPECT_TRUE(page.Print(job));
        // The view has a usable distance, so the scale flag survives printing. The second half of
        // the test shows the opposite.
        EXPECT_EQ(page.flags() & 0x02, 0x02);
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.EndDoc(false));
    }
    const std::string text = pdf_text(file);
    // At this scale the step is 100 m, and the bar's 400 m take 400 / 9600 m, about 42 mm.
    for (const char *expected : {"1:9,600", "0m", "100m", "200m", "300m", "400m"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // No distance: the scale bar and its band go.
    page_canvas canvas(1200, 900);
    auto *flat = new map_view;
    flat->answer.entries[0].distance = 0;
    intrusive_ptr<view3d> flat_view(flat);
    const CORVAPrintMapLayout layout(canvas.dc(), CSize(1200, 900), 300, rect2i{5, 5, 5, 5});
    CORVAPrintMapBitmap page(*canvas.job, flat_view, layout, 0x02, nullptr, 0, 600);
    ASSERT_TRUE(page.Create(0, nullptr));
    EXPECT_TRUE(page.Print(canvas.dc()));
    // Without a distance no scale can be computed. The page clears the flag itself and gives the
    // band back to the map, which then reaches the bottom of the print area.
    EXPECT_EQ(page.flags() & 0x02, 0);
    EXPECT_EQ(page.layout().scale_rect.right, 0);
    EXPECT_EQ(page.layout().map_rect.bottom, layout.print_rect.bottom);
}

TEST(PrintMap, LongHeaderTextsShareTheLineWithAGap)
{
    page_canvas canvas(1200, 900);
    intrusive_ptr<view3d> view(new map_view);
    const CORVAPrintMapLayout layout(canvas.dc(), CSize(1200, 900), 300, rect2i{5, 5, 5, 5});
    const view3d_status_panel_info texts[] = {
        panel_text(0, L"Inundation depth of the northern basin after the levee breach"),
        panel_text(2, L"Simulation run 14 with the upstream gauge series of December"),
    };
    CORVAPrintMapBitmap page(*canvas.job, view, layout, 0x10, texts, 2, 600);
    // The header is laid out by the constructor, so its rectangles can be read before Create.
    const rect2i &left = page.layout().header_footer_rects[0];
    const rect2i &right = page.layout().header_footer_rects[2];
    // One millimetre, 12 pixels at 300 dpi. The two texts keep twice that between them, give or
    // take a pixel for rounding.
    const int g = layout.xmm2px(1);
    EXPECT_EQ(left.left, layout.print_rect.left);
    EXPECT_EQ(right.right, layout.print_rect.right);
    EXPECT_NEAR(right.left - left.right, 2 * g, 1);
    EXPECT_GT(page.layout().print_rect.top, layout.print_rect.top) << "the header band is taken off";
    // Both are printed condensed into their shares.
    for (int slot : {0, 2})
    {
        CFont natural, fitted;
        ASSERT_TRUE(layout.CreatePointFont(natural, get_shape_font_size(2), true, get_shape_font_bold(2)));
        const rect2i &r = page.layout().header_footer_rects[slot];
        CDC &dc = canvas.dc();
        CFont *previous = dc.SelectObject(&natural);
        // Slots 0 and 2 belong to entries 0 and 1 of texts, hence the division. The text at its
        // natural width must exceed its share, or the fitted font would have no reason to be
        // condensed.
        const int full =
            dc.GetTextExtent(texts[slot / 2].text.GetString(), texts[slot / 2].text.GetLength()).cx;
        dc.SelectObject(previous);
        EXPECT_GT(full, r.right - r.left);
        ASSERT_TRUE(layout.CreatePointFitFont(dc, fitted, get_shape_font_size(2), texts[slot / 2].text,
                                              r.right - r.left, true, get_shape_font_bold(2)));
        platform::ui::LOGFONTW log{};
        fitted.GetLogFont(&log);
        // A width other than 0 means that the font was condensed, as in the test of the fitted
        // fonts.
        EXPECT_GT(log.lfWidth, 0);
    }
    ASSERT_TRUE(page.Create(0, nullptr));
    EXPECT_TRUE(page.Print(canvas.dc()));
    canvas.save("Header");
}

TEST(PrintMap, OutlinesPerPaneTextsAndFollowingTheView)
{
    constexpr platform::ui::COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    // Prints one text on a fresh canvas and returns the number of pure red and pure green pixels
    // in the map: red is the outline, green the text itself. The picture's blue matches neither.
    const auto print = [](uint8_t outline_alpha, int pane, const std::string &name)
    {
        page_canvas canvas(1200, 900);
        intrusive_ptr<view3d> view(new map_view);
        const CORVAPrintMapLayout layout(canvas.dc(), CSize(1200, 900), 300, rect2i{5, 5, 5, 5});
        CORVAPrintMapBitmap page(*canvas.job, view, layout, 0, nullptr, 0, 600);
        CORVAPrintMapText text;
        text.pane = pane;
        text.font = 5;
        text.text = L"Gauge 4";
        // The alpha is given from 0 to 255 and stored from 0 to 1.
        text.outline_color = {1, 0, 0, outline_alpha / 255.0f};
        text.text_color = {0, 1, 0, 1};
        page.SetPerPaneText({text});
        EXPECT_TRUE(page.Create(0, nullptr));
        EXPECT_TRUE(page.Print(canvas.dc()));
        const rect2i map = page.layout().map_rect;
        std::pair<size_t, size_t> counts{canvas.count(red, map), canvas.count(green, map)};
        canvas.save(name);
        return counts;
    };
    const auto none = print(0, 0, "OutlineNone");
    // A fully transparent outline leaves no red at all, while the text is still drawn.
    EXPECT_EQ(none.first, 0u);
    EXPECT_GT(none.second, 50u);
    const auto full = print(255, 0, "OutlineFull");
    EXPECT_GT(full.first, 50u);
    EXPECT_GT(full.second, 0u);
    // The view reports a single pane, number 0, so a text for pane 3 has no place and neither
    // colour appears.
    const auto absent = print(255, 3, "OutlineOtherPane");
    EXPECT_EQ(absent.first, 0u);
    EXPECT_EQ(absent.second, 0u);

    // Flags -1 follow the view: without its scale and compass panels neither is printed.
    page_canvas canvas(1200, 900);
    auto *fake = new map_view;
    fake->options = view_options();
    fake->options->flags = 0;
    intrusive_ptr<view3d> view(fake);
    const CORVAPrintMapLayout layout(canvas.dc(), CSize(1200, 900), 300, rect2i{5, 5, 5, 5});
    CORVAPrintMapBitmap page(*canvas.job, view, layout, -1, nullptr, 0, 600);
    EXPECT_EQ(page.flags() & 0x6A, 0);
    // The first page has taken its flags already, so a second one is built to see the new options.
    fake->options->flags = 0x4100;
    CORVAPrintMapBitmap shown(*canvas.job, view, layout, -1, nullptr, 0, 600);
    // Of the bits in 0x6A, all but 0x02 are now set: 0x6A - 0x02 = 0x68.
    EXPECT_EQ(shown.flags() & 0x6A, 0x68) << "an inline scale in every pane replaces the single one";
}
} // namespace
} // namespace ORVA

namespace ORVA
{
namespace
{
TEST(PrintingDialog, ShowsTheTitleIgnoresCancelAndPumpsTheJob)
{
    // Created first, so that the dialog's window is registered in this table and can be examined
    // through it.
    platform::ui::window_table table;
    failing_sink::control c;
    CORVAPrintDC job(platform::ui::create_printer_dc(a4_setup(300), std::make_unique<failing_sink>(c)), true);
    CORVAPrintingDialog printing;
    // In a label a single ampersand would normally mark an access key. The title has to read back
    // with the ampersand in place.
    printing.title = CORVAPrintDC::GetUntitledString() + L" & map";
    ASSERT_TRUE(printing.Create(job, nullptr));
    const platform::HWND dlg = printing.GetSafeHwnd();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(table.is_visible(dlg));
    EXPECT_EQ(table.stored_text(dlg), L"Printing");
    // Control 3038 shows the title of the job, whereas the caption of the window stays the fixed
    // text checked above.
    EXPECT_EQ(table.get_window_text(printing.GetDlgItem(3038)->GetSafeHwnd()),
              (CORVAPrintDC::GetUntitledString() + L" & map").GetString());
    EXPECT_EQ(table.get_window_text(printing.GetDlgItem(3103)->GetSafeHwnd()),
              L"The document is being printed.");
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg, "Print.PrintingDialog").empty());
    // Escape does not end it; the abort procedure installed on the job lets the job go on.
    table.send(dlg, platform::WM_COMMAND, platform::IDCANCEL, 0);
    // Still having a handle after the cancel command shows that the window was not closed.
    EXPECT_NE(printing.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(job.StartDocW(printing.title));
    // The page starts only if the abort procedure agrees, so the ignored cancel must not have left
    // a request to stop behind.
    EXPECT_TRUE(job.StartPage());
    EXPECT_TRUE(job.EndPage());
    EXPECT_TRUE(job.EndDoc(false));
    // The caller closes the dialog itself once the job has ended. Afterwards the object no longer
    // refers to a window.
    EXPECT_TRUE(printing.DestroyWindow());
    EXPECT_EQ(printing.GetSafeHwnd(), nullptr);
}
} // namespace
} // namespace ORVA
