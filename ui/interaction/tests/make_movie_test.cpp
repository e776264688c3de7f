// The movie export's tables, and its settings dialogs run by script through CreateMovie and
// CreateImage: the initial values put in range, the suffix rules of the file name, the frame
// interval, the refusal of an empty name, a cancelled dialog that outputs nothing, the writer that
// the sampler's type chooses, and a picture of the dialog as PNG.
#include "dialog_sketch.h"
#include "movie_test_support.h"
#include "png_canvas.h"
#include "scripted_dialog_fixture.h"

#include "scratch_folder.h"

#include <orva/format.h>

#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace ORVA;
using namespace movie_test;

// Walks the label tables in step with arrays of expected values, so order counts as much as
// content: a new or moved entry in a table needs the same change here. The tables carry no length
// and end with a marker entry, which the checks after the loops look at.
TEST(MakeMovieTables, SizesRatesAndSuffixes)
{
    const ORVAPropertyLabelTable &sizes = CORVAMakeMovie::MovieSizeLabels();
    // The kind is asserted before the cast, since entries is cast to its element type with
    // static_cast, which checks nothing at run time. A table of another kind would be read through
    // the wrong struct.
    ASSERT_EQ(sizes.kind, 2);
    const auto *size = static_cast<const ORVAPropertyTextLabel *>(sizes.entries);
    const struct
    {
        int32_t value;
        int width, height;
        const wchar_t *label;
    } expected_sizes[] = {{70780800, 1920, 1080, L"1920x1080 (16:9)"}, {53085600, 1440, 810, L"1440x810 (16:9)"},
                          {47187200, 1280, 720, L"1280x720 (16:9)"},   {35390400, 960, 540, L"960x540 (16:9)"},
                          {23593600, 640, 360, L"640x360 (16:9)"},     {17695200, 480, 270, L"480x270 (16:9)"},
                          {31458000, 720, 480, L"720x480 (4:3)"},      {31457920, 640, 480, L"640x480 (4:3)"},
                          {17695080, 360, 270, L"360x270 (4:3)"}};
    for (const auto &e : expected_sizes)
    {
        EXPECT_EQ(size->value, e.value);
        EXPECT_STREQ(size->text, e.label);
        EXPECT_EQ(CORVAMakeMovie::GetSize(e.value).cx, e.width);
        EXPECT_EQ(CORVAMakeMovie::GetSize(e.value).cy, e.height);
        // A size is one number, the width in the low 16 bits and the height above them: 1920 +
        // 1080 * 65536 = 70780800. GetSize undoes the same packing, so the two lines before this
        // one must agree with it.
        EXPECT_EQ(e.value, e.width + e.height * 65536);
        EXPECT_TRUE(CORVAMakeMovie::IsValidSize(e.value));
        ++size;
    }
    // After nine steps the pointer stands on the end marker, an entry whose text is null. A tenth
    // size without a line in the array above fails here.
    EXPECT_EQ(size->text, nullptr) << "nine sizes";
    // 800 by 600 packs into a well-formed number but is not in the table: a size is valid by being
    // listed, not by being plausible.
    EXPECT_FALSE(CORVAMakeMovie::IsValidSize(800 + 600 * 65536));

    // Two sorts of number share the rate value. 1, 2 and 3 are codes for a variable rate with
    // quality 70, 85 and 100 and an average of 7, 8.5 and 10 million; the larger numbers are the
    // constant rate itself, with quality 100.
    const struct
    {
        int32_t rate;
        bool vbr;
        int quality;
        int32_t average;
    } rates[] = {{3, true, 100, 10000000},         {2, true, 85, 8500000},          {1, true, 70, 7000000},
                 {10000000, false, 100, 10000000}, {8000000, false, 100, 8000000},  {5000000, false, 100, 5000000},
                 {4000000, false, 100, 4000000},   {3000000, false, 100, 3000000},  {2500000, false, 100, 2500000},
                 {1000000, false, 100, 1000000},   {800000, false, 100, 800000},    {600000, false, 100, 600000},
                 {400000, false, 100, 400000}};
    const auto *label = static_cast<const ORVAPropertyIdLabel *>(CORVAMakeMovie::MovieBitrateLabels().entries);
    for (const auto &r : rates)
    {
        SCOPED_TRACE(r.rate);
        EXPECT_TRUE(CORVAMakeMovie::IsValidBitRate(r.rate));
        EXPECT_EQ(CORVAMakeMovie::IsVBR(r.rate), r.vbr);
        EXPECT_EQ(CORVAMakeMovie::VBRQuality(r.rate), r.quality);
        // Asked with two very different sizes, the average must come out the same: it follows from
        // the rate alone.
        EXPECT_EQ(CORVAMakeMovie::AverageBitRate(r.rate, CORVAMakeMovie::MovieSize1920x1080), r.average);
        EXPECT_EQ(CORVAMakeMovie::AverageBitRate(r.rate, CORVAMakeMovie::MovieSize360x270), r.average);
        EXPECT_EQ(label->value, r.rate);
        ++label;
    }
    // This table holds text ids in place of texts, so its end marker is the id -1 and not a null
    // pointer.
    EXPECT_EQ(label->text_id, -1) << "thirteen rates";
    // 2000000 lies between the listed 1000000 and 2500000 and is still refused; 0 is no rate
    // either.
    EXPECT_FALSE(CORVAMakeMovie::IsValidBitRate(2000000));
    EXPECT_FALSE(CORVAMakeMovie::IsValidBitRate(0));

    // The index is the file type: 0 and 1 are the picture types, 2 and 3 the movie types. 4 and -1
    // lie just outside the range and must give an empty text, not a null pointer, for EXPECT_STREQ
    // tells the two apart.
    const wchar_t *suffixes[] = {L".jpg", L".png", L".wmv", L".mp4", L""};
    for (int type = 0; type <= 4; ++type)
        EXPECT_STREQ(CORVAMakeMovie::FileTypeSuffix(type), suffixes[type]) << type;
    EXPECT_STREQ(CORVAMakeMovie::FileTypeSuffix(-1), L"");
    EXPECT_TRUE(CORVAMakeMovie::IsValidImageFileType(1));
    EXPECT_FALSE(CORVAMakeMovie::IsValidImageFileType(2));
    // Debian's libavcodec carries libx264: MPEG-4 is offered.
    EXPECT_TRUE(CORVAMakeMovie::IsValidMovieFileType(3));
    EXPECT_FALSE(CORVAMakeMovie::IsValidMovieFileType(1));
    const auto *types = static_cast<const ORVAPropertyTextLabel *>(CORVAMakeMovie::MovieFileTypeLabels().entries);
    EXPECT_STREQ(types[0].text, L"WMV");
    EXPECT_STREQ(types[1].text, L"MPEG-4");
    EXPECT_EQ(types[2].text, nullptr);
    // Compares addresses, not contents: two calls must hand out one and the same table, so that a
    // pointer to it can be kept.
    EXPECT_EQ(&CORVAMakeMovie::MovieFileTypeLabels(), &CORVAMakeMovie::MovieFileTypeLabels());
}

// A sampler that keeps the settings the output began with.
class keeping_sampler : public test_sampler
{
public:
    // The base class runs first, as it writes the call log the tests compare. The settings are
    // then copied, because the tests read them after CreateMovie or CreateImage has returned.
    void OnBeginOutput(const ORVAMakeMovieSettings &s) override
    {
        test_sampler::OnBeginOutput(s);
        begun = s;
    }
    // Holds what the latest started output was given. A run cancelled in the dialog leaves it as
    // it was, so it is worth reading only after a result of 1.
    ORVAMakeMovieSettings begun;
};

class MakeMovieDialogTest : public exchange_test::ScriptedDialogTest
{
protected:
    // The base fixture is set up first. The values given here are ones the dialog accepts
    // unchanged, so a test sets just the value it is about; a length of 1000 ms keeps the movies
    // written short.
    void SetUp() override
    {
        ScriptedDialogTest::SetUp();
        ASSERT_FALSE(scratch.path().empty());
        sampler.folder = pathname(wide(scratch.path()).c_str());
        sampler.size = CORVAMakeMovie::MovieSize360x270;
        sampler.output_total = 1000;
        sampler.source_total = 1000;
        sampler.frame_rate = 7;
    }
    // Reaches the item behind the dialog's grid, whose members are the rows' values. The item
    // belongs to the dialog, so the reference is for use inside the modal script; whatever is
    // needed later must be copied out.
    static CMakeMoviePropertyItemImpl &item_of(HWND dlg)
    {
        auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
        EXPECT_NE(dialog, nullptr);
        return *dialog->m_item;
    }
    // Runs the export with the script's edits before OK; the result.
    int64_t run_with(std::function<void(HWND, CMakeMoviePropertyItemImpl &)> edit, bool ok = true)
    {
        // The script is stored now and runs inside CreateMovie, once the dialog is up. The edits
        // come first and the button last, since the click ends the dialog. The edit and the flag
        // are captured by value, the rest by reference.
        table.set_modal_script({[&, edit, ok](HWND dlg)
                                {
                                    edit(dlg, item_of(dlg));
                                    click(dlg, ok ? platform::IDOK : platform::IDCANCEL);
                                }});
        // Returns after the script has closed the dialog and any output is done: 1 for a finished
        // movie, 2 when nothing was output. The script is then taken away, so that it cannot
        // answer a later dialog.
        const int64_t result = CORVAMakeMovie::CreateMovie(sampler, nullptr);
        table.set_modal_script({});
        return result;
    }
    // Joined with a forward slash, the form the file system calls need. The dialog and the
    // settings hold paths with backslashes, so an expected text must be converted before it is
    // compared.
    std::string path(const std::string &name) const { return scratch.path() + "/" + name; }

    // The dialog's sketch under its caption, with the grid's own painting where the grid lies.
    void save_picture(HWND dlg)
    {
        using platform::ui::RGB;
        const platform::RECT outer = table.window_rect(dlg);
        const int caption = 20;
        // The canvas is higher than the window by the caption strip, which is painted here by
        // hand. Whatever is drawn below it must therefore be moved down by the same 20 pixels.
        ui_test::png_canvas canvas(outer.right - outer.left, outer.bottom - outer.top + caption);
        canvas.dc.FillSolidRect(0, 0, outer.right - outer.left, caption, RGB(0x2B, 0x57, 0x9A));
        canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dlg)));
        canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
        canvas.dc.SetTextColor(RGB(255, 255, 255));
        canvas.dc.TextOut(6, 3, table.stored_text(dlg));
        dialog_test::draw_dialog_sketch(canvas.dc, table, dlg, caption);
        HWND grid = item(dlg, CORVAMakeMovieDialog::kGrid);
        // The grid's rectangle is used as a place within the dialog: its left and top are added to
        // the canvas position, while the source is read from 0, 0 of the grid's own window. The
        // copy comes after the sketch so that it covers what the sketch drew there.
        const platform::RECT r = table.window_rect(grid);
        platform::ui::CDC source;
        ASSERT_TRUE(source.CreateWindowDC(grid));
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x)
                canvas.dc.SetPixel(r.left + x, r.top + caption + y, source.GetPixel(x, y));
        EXPECT_FALSE(canvas.write().empty());
    }

    platform_test::scratch_folder scratch;
    keeping_sampler sampler;
    // The host is built on the sampler, so the sampler has to be declared before it; members are
    // built in this order and destroyed in the reverse one.
    test_host host{sampler};
};

TEST_F(MakeMovieDialogTest, InitialValuesArePutInRangeAndCancelOutputsNothing)
{
    const struct
    {
        // A length that is out of range is replaced, not moved to the nearest limit. 500 ms
        // becomes 10000, and 90000000 (25 hours) becomes 86399000, which is 23:59:59. Yet
        // 86399999, the last millisecond of a day, is above that replacement and stays as it is.
        int64_t length, shown_length;
        // The frame rate is held to 1..30: 0 becomes 1 and 60 becomes 30.
        int fps, shown_fps;
        // The type, size and rate have no nearest value to move to, so an unknown one falls back
        // to a fixed choice: type 5 to 2 (WMV), 800 by 600 to 720x480, and rate 7 to the variable
        // rate 2.
        int32_t type, shown_type;
        int32_t size, shown_size;
        int32_t rate, shown_rate;
    } cases[] = {
        {500, 10000, 0, 1, 5, 2, 800 + 600 * 65536, 31458000, 7, 2},
        {90000000, 86399000, 60, 30, 3, 3, CORVAMakeMovie::MovieSize1280x720, 47187200, 400000, 400000},
        {86399999, 86399999, 2, 2, 2, 2, CORVAMakeMovie::MovieSize640x480, 31457920, 1, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.length);
        // The sampler and the host serve the whole loop and their logs only grow, so both are
        // emptied before each run for the exact comparisons at its end.
        sampler.calls.clear();
        host.overlay.clear();
        sampler.output_total = c.length;
        sampler.frame_rate = c.fps;
        sampler.file_type = c.type;
        sampler.size = c.size;
        sampler.bit_rate = c.rate;
        const int64_t result = run_with(
            [&](HWND dlg, CMakeMoviePropertyItemImpl &item)
            {
                EXPECT_EQ(int64_t{*item.m_outputTotalTime}, c.shown_length);
                EXPECT_EQ(*item.m_frameRate, c.shown_fps);
                EXPECT_EQ(*item.m_fileType, c.shown_type);
                EXPECT_EQ(*item.m_size, c.shown_size);
                EXPECT_EQ(*item.m_bitRate, c.shown_rate);
                EXPECT_STREQ(item.TagName(), L"MakeMovieProperty");
                // The folder is shown absolute with a closing separator, in backslashes.
                EXPECT_EQ(std::wstring(item.m_folder->c_str()), [&] {
                    std::wstring w = wide(scratch.path()) + L"\\";
                    for (auto &ch : w)
                        ch = ch == L'/' ? L'\\' : ch;
                    return w;
                }());
                if (c.length == 500)
                {
                    // Work still waiting in the table is run first, so that the grid has had its
                    // chance to paint before its pixels are copied. One case is enough for the
                    // picture.
                    table.run_waiting();
                    save_picture(dlg);
                }
            },
            false);
        EXPECT_EQ(result, 2);
        // The dialog reads the type as an initial value; no output callback follows.
        EXPECT_EQ(sampler.calls, (std::vector<std::string>{"OnBeginSetting", "OutputFileType"}));
        // The overlay is made before the dialog and taken down after a cancel. The blurIn step
        // seen when a movie is really written must be missing here.
        EXPECT_EQ(host.overlay, (std::vector<std::string>{"create", "destroy"}));
    }
}

TEST_F(MakeMovieDialogTest, TheTypesSuffixIsAddedOnOkAndReplacedInTheGrid)
{
    const struct
    {
        // On OK the suffix is added unless the name already ends in it, so clip.avi becomes
        // clip.avi.wmv. Choosing a type in the grid replaces the old suffix instead and gives
        // clip.wmv. Blanks around the name go, and .WMV counts as the suffix whatever its case.
        const wchar_t *typed;
        bool change_type_in_grid;
        const char *written;
    } cases[] = {{L"clip", false, "clip.wmv"},
                 {L"clip.avi", false, "clip.avi.wmv"},
                 {L"clip.avi", true, "clip.wmv"},
                 {L"  spaced.WMV  ", false, "spaced.WMV"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.written);
        sampler.calls.clear();
        const int64_t result = run_with(
            [&](HWND, CMakeMoviePropertyItemImpl &item)
            {
                *item.m_fileName = c.typed;
                // Setting the value alone tells the item nothing. The exchange object names the
                // edited row, and OnPropAfterEdit is the call in which the item reacts to it, so
                // the test makes both steps itself.
                CORVAPropertyExchangeEdit typed(&item.m_fileName, nullptr, nullptr);
                item.OnPropAfterEdit(typed);
                if (c.change_type_in_grid)
                {
                    *item.m_fileType = CORVAMakeMovie::FileTypeWMV;
                    CORVAPropertySIExchangeCombo chosen(&item.m_fileType, nullptr, CORVAMakeMovie::FileTypeWMV);
                    item.OnPropAfterEdit(chosen);
                    // Checked before OK is clicked: the suffix is replaced at the moment the type
                    // is chosen, not while the dialog closes.
                    EXPECT_EQ(std::wstring(*item.m_fileName), L"clip.wmv");
                }
            });
        EXPECT_EQ(result, 1);
        std::wstring expected = wide(path(c.written));
        for (auto &ch : expected)
            ch = ch == L'/' ? L'\\' : ch;
        EXPECT_EQ(std::wstring(sampler.begun.m_path.c_str()), expected);
        EXPECT_EQ(sampler.begun.m_fileType, CORVAMakeMovie::FileTypeWMV);
        EXPECT_EQ(sampler.begun.m_skipCount, 1);
        // Reads the file that was written, not its name: WMV video is kept in an ASF container,
        // hence the answer asf.
        EXPECT_EQ(probe_format(path(c.written)), "asf");
        // The type is asked for twice: before the dialog for the initial value, and again after
        // OnEndSetting, which is the answer that chooses the writer.
        EXPECT_EQ(sampler.calls,
                  (std::vector<std::string>{"OnBeginSetting", "OutputFileType", "OnEndSetting", "OutputFileType",
                                            "OnBeginOutput", "OnCompleteOutput", "OnEndOutput"}));
        // The first and third cases both write clip.wmv. Without the removal, the file left by the
        // first could pass for the output of the third.
        std::filesystem::remove(path(c.written));
    }
}

TEST_F(MakeMovieDialogTest, FrameRatesGiveWholeMillisecondIntervals)
{
    const struct
    {
        int fps;
        // The interval is 1000 / fps with the fraction dropped: 1000 / 30 = 33.3 gives 33, and
        // 1000 / 7 = 142.9 gives 142, not 143. The frame rate itself is passed on unchanged beside
        // it.
        int64_t interval;
    } cases[] = {{30, 33}, {7, 142}, {1, 1000}};
    for (const auto &c : cases)
    {
        sampler.frame_rate = c.fps;
        std::filesystem::remove(path("clip.wmv"));
        EXPECT_EQ(run_with([](HWND, CMakeMoviePropertyItemImpl &) {}), 1);
        EXPECT_EQ(sampler.begun.m_frameRate, c.fps);
        EXPECT_EQ(sampler.begun.m_frameInterval, c.interval) << c.fps;
    }
}

TEST_F(MakeMovieDialogTest, AnEmptyNameIsRefusedAndTheDialogStays)
{
    bool still_open = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                CMakeMoviePropertyItemImpl &item = item_of(dlg);
                                *item.m_fileName = L"   ";
                                click(dlg, platform::IDOK);
                                // Must be read between the two clicks: the refused OK has to leave
                                // the dialog open, and the Cancel after it is what lets
                                // CreateMovie return.
                                still_open = table.is_window(dlg) && table.is_visible(dlg);
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    EXPECT_TRUE(still_open);
    // Exactly one box: the refusal speaks once, and the Cancel that follows does not check the
    // name again.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, res(56));
    EXPECT_EQ(boxes.boxes()[0].type, platform::MB_ICONEXCLAMATION);

    // The grid refuses an empty name, a frame rate outside 1..30 and a zero length.
    table.set_modal_script({[&](HWND dlg)
                            {
                                CMakeMoviePropertyItemImpl &item = item_of(dlg);
                                const struct
                                {
                                    // Points at members of the item, so the array is built inside
                                    // the script, while the dialog and its item exist.
                                    CORVAPropertyValue *value;
                                    const wchar_t *text;
                                    bool accepted;
                                } edits[] = {{&item.m_fileName, L" ", false}, {&item.m_fileName, L"a", true},
                                             {&item.m_frameRate, L"31", false}, {&item.m_frameRate, L"0", false},
                                             {&item.m_frameRate, L"x1", false}, {&item.m_frameRate, L"30", true}};
                                for (const auto &e : edits)
                                {
                                    CORVAPropertyExchangeEdit px(e.value, nullptr, e.text);
                                    // Puts the typed text to the item as a question. The rate is
                                    // tried on its upper limit, 30, and just outside at 31 and 0;
                                    // x1 shows that a text that is no number is refused as well.
                                    EXPECT_EQ(item.OnPropValidate(px), e.accepted) << std::wstring(e.text);
                                }
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
}

TEST_F(MakeMovieDialogTest, TheSamplersTypeChoosesTheWriter)
{
    if (!tools_present())
        GTEST_SKIP() << "ffprobe is needed to read the movie back";
    // WMV picked in the dialog, MPEG-4 answered by the sampler after it: an MPEG-4 file named .wmv.
    sampler.file_type = CORVAMakeMovie::FileTypeWMV;
    // The sampler changes its answer while the dialog is open, after the initial value was read
    // and before OK. This separates the two reads of the type: the settings and the file name
    // follow the first, the writer the second.
    EXPECT_EQ(run_with([&](HWND, CMakeMoviePropertyItemImpl &item)
                       {
                           EXPECT_EQ(*item.m_fileType, CORVAMakeMovie::FileTypeWMV);
                           sampler.file_type = CORVAMakeMovie::FileTypeMPEG4;
                       }),
              1);
    EXPECT_EQ(sampler.begun.m_fileType, CORVAMakeMovie::FileTypeWMV);
    // This is the one name under which ffprobe reports the whole MP4 family, so the list is
    // compared as a single text.
    EXPECT_EQ(probe_format(path("clip.wmv")), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(host.overlay, (std::vector<std::string>{"create", "blurIn", "destroy"}));
}

// The folder and name rows as the dialog shows them: absolute, in backslashes.
std::wstring backslashed(const std::string &path)
{
    std::wstring w = wide(path);
    for (auto &ch : w)
        ch = ch == L'/' ? L'\\' : ch;
    return w;
}

TEST_F(MakeMovieDialogTest, TheFileNameRowOpensASaveDialogWhosePathSplitsIntoTheRows)
{
    using platform::ui::scripted_dialogs;
    scripted_dialogs choosers;
    // The folder must exist before the run, since the movie is really written into it at the end.
    std::filesystem::create_directories(path("picked"));
    scripted_dialogs::file_attempt typed;
    typed.folder = wide(path("picked"));
    typed.typed_name = L"take";
    // The scripts are used up in order, one for each chooser opened. The flag in the second one
    // makes that run end as cancelled.
    choosers.push(scripted_dialogs::file_script{{typed}, false});
    choosers.push(scripted_dialogs::file_script{{typed}, true});
    std::wstring folder_picked, name_picked, folder_kept, name_kept;
    const int64_t result = run_with(
        [&](HWND, CMakeMoviePropertyItemImpl &item)
        {
            // Carries nothing but the row that was clicked; the item decides by it whether a
            // chooser opens.
            CORVAPropertyExchangeEdit clicked(&item.m_fileName, nullptr, nullptr);
            item.OnPropClicked(clicked);
            // Copied into strings of the test, because the item is gone once run_with returns.
            folder_picked = item.m_folder->c_str();
            name_picked = item.m_fileName->GetString();
            // Cancelled: both rows stay.
            item.OnPropClicked(clicked);
            folder_kept = item.m_folder->c_str();
            name_kept = item.m_fileName->GetString();
            // A click on another row opens nothing.
            CORVAPropertyExchangeEdit other(&item.m_frameRate, nullptr, nullptr);
            item.OnPropClicked(other);
        });
    EXPECT_EQ(result, 1);
    // Three clicks but two runs: the one on the frame rate row must not have opened a chooser.
    ASSERT_EQ(choosers.file_runs().size(), 2u);
    const platform::ui::file_dialog_run &asked = choosers.file_runs()[0];
    EXPECT_TRUE(asked.save);
    // Masked, so the test asks that these bits are set and lets further flags be.
    EXPECT_EQ(asked.flags & 0x0080080Cu, 0x0080080Cu);
    EXPECT_EQ(asked.default_extension, L"wmv");
    // The current full path in the desktop's own form, the name with the type's suffix yet to come.
    EXPECT_EQ(asked.file_name, wide(path("clip")));
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].patterns, L"*.wmv;*.mp4");
    EXPECT_EQ(folder_picked, backslashed(path("picked") + "/"));
    EXPECT_EQ(name_picked, L"take.wmv");
    // The second chooser starts from what the first one left in the rows, now with the suffix, so
    // the picked path really became the current one.
    EXPECT_EQ(choosers.file_runs()[1].file_name, wide(path("picked/take.wmv")));
    EXPECT_EQ(folder_kept, folder_picked);
    EXPECT_EQ(name_kept, name_picked);
    EXPECT_EQ(std::wstring(sampler.begun.m_path.c_str()), backslashed(path("picked/take.wmv")));
    EXPECT_TRUE(std::filesystem::exists(path("picked/take.wmv")));
}

// Records the order in which the dialog reads the initial values.
class reading_sampler : public keeping_sampler
{
public:
    std::vector<std::string> reads;
    // The base class answers first, as the argument of note, and the name is logged after that.
    // The value is passed through unchanged, so the dialog sees the same answers as with the plain
    // sampler.
    CStringW OutputInitialFilename() override { return note("OutputInitialFilename", test_sampler::OutputInitialFilename()); }
    milliseconds OutputTotalTime() override { return note("OutputTotalTime", test_sampler::OutputTotalTime()); }
    int32_t OutputSize() override { return note("OutputSize", test_sampler::OutputSize()); }
    int32_t OutputBitRate() override { return note("OutputBitRate", test_sampler::OutputBitRate()); }
    systime SourceBaseTime() override { return note("SourceBaseTime", test_sampler::SourceBaseTime()); }
    milliseconds SourceTotalTime() override { return note("SourceTotalTime", test_sampler::SourceTotalTime()); }
    int SourceFrameCount() const override
    {
        // The method is const in the base class, so the log can be reached only by casting that
        // away. This is allowed because the sampler the test creates is not a const object.
        const_cast<reading_sampler *>(this)->reads.push_back("SourceFrameCount");
        return test_sampler::SourceFrameCount();
    }
    pathname OutputInitialPath() override { return note("OutputInitialPath", test_sampler::OutputInitialPath()); }
    int32_t OutputFileType() override { return note("OutputFileType", test_sampler::OutputFileType()); }
    bool HasOptionSettings() const override
    {
        const_cast<reading_sampler *>(this)->reads.push_back("HasOptionSettings");
        // Answering true is what brings up the option group and the call of OnSetOptionProps.
        return true;
    }
    void OnSetOptionProps(CORVAMakeMovieOptions &options) override
    {
        reads.push_back("OnSetOptionProps");
        options.AddPropertyMapEntry(extra, L"extra", 263, 0, 0, &view_resource_mgr());
    }
    // The row added above refers to this value, so it is a member and lives as long as the
    // sampler, beyond the dialog.
    CORVAPropertyInt extra{7};

private:
    template <class T> T note(const char *name, T value)
    {
        reads.push_back(name);
        return value;
    }
};

TEST(MakeMovieDialogOrder, InitialValuesAreReadInOrderAndOptionRowsFollowTheirGroup)
{
    // This test stands outside the fixture, because it needs a sampler of another class, so it
    // loads the texts and makes its own window table and host.
    ASSERT_TRUE(exchange_test::load_english_texts());
    platform::ui::window_table table;
    reading_sampler sampler;
    test_host host(sampler);
    int rows = 0;
    uint32_t last_caption = 0;
    table.set_modal_script({[&](HWND dlg)
                            {
                                auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
                                ASSERT_NE(dialog, nullptr);
                                const ORVA_PROPERTY_MAP_ENTRY *e = dialog->m_item->GetPropertyMap().entries;
                                // The map has no length and ends at an entry with offset -1. Group
                                // headings are entries too and are counted with the rows.
                                for (; e->offset != -1; ++e)
                                    ++rows;
                                // The loop leaves e on the end marker, so e - 1 is the sampler's
                                // own row and e - 2 the heading above it, the twelfth of thirteen
                                // entries.
                                last_caption = (e - 2)->caption_id;
                                table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    CWnd::DeleteTempMap();
    const std::vector<std::string> order = {"OutputInitialFilename", "OutputTotalTime", "OutputSize",
                                            "OutputBitRate",         "SourceBaseTime",  "SourceTotalTime",
                                            "SourceFrameCount",      "OutputInitialPath", "OutputFileType"};
    // Asserted before the comparison below, which takes the first nine reads by iterator and would
    // run past the end of a shorter log.
    ASSERT_GE(sampler.reads.size(), order.size());
    EXPECT_EQ(std::vector<std::string>(sampler.reads.begin(), sampler.reads.begin() + 9), order);
    // The options are asked for after the initial values are read, and nothing recorded may follow
    // them: the cancelled dialog reads no value again.
    EXPECT_EQ(sampler.reads.back(), "OnSetOptionProps");
    // Two groups and nine rows, the option group and its one row.
    EXPECT_EQ(rows, 13);
    EXPECT_EQ(last_caption, 263u) << "the option group comes before the sampler's row";
}

TEST_F(MakeMovieDialogTest, NoOverlayNoDialog)
{
    host.refuse_overlay = true;
    bool shown = false;
    // This script would not close a dialog; it is there to notice one. The overlay comes first,
    // and when it is refused the dialog must not be opened.
    table.set_modal_script({[&](HWND) { shown = true; }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    EXPECT_FALSE(shown);
    // The result is 2, as after a cancel, so the log has to tell them apart: OnFailedOutput stands
    // alone, without the OnBeginSetting a cancelled run has.
    EXPECT_EQ(sampler.calls, std::vector<std::string>{"OnFailedOutput"});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, res(255));
}

class OutputImageDialogTest : public MakeMovieDialogTest
{
protected:
    // CreateImage opens a dialog of another class with an item of its own, so the base fixture's
    // item_of cannot serve here.
    static COutputImagePropertyItemImpl &image_item_of(HWND dlg)
    {
        auto *dialog = dynamic_cast<COutputImageDialog *>(CWnd::FromHandlePermanent(dlg));
        EXPECT_NE(dialog, nullptr);
        return *dialog->m_item;
    }
};

TEST_F(OutputImageDialogTest, InitialValuesAndARelativeFolderInTheName)
{
    const struct
    {
        // The valid picture types are 0 and 1, and another value falls back to 0, JPEG. The skip
        // count is held to 1..99999: 0 becomes 1 and 123456 becomes 99999.
        int32_t type, shown_type;
        int skip, shown_skip;
    } cases[] = {{5, 0, 0, 1}, {1, 1, 123456, 99999}, {0, 0, 99999, 99999}};
    for (const auto &c : cases)
    {
        sampler.file_type = c.type;
        sampler.skip = c.skip;
        std::wstring folder_after, name_after, caption, type_text;
        table.set_modal_script({[&](HWND dlg)
                                {
                                    COutputImagePropertyItemImpl &item = image_item_of(dlg);
                                    EXPECT_EQ(*item.m_fileType, c.shown_type);
                                    EXPECT_EQ(*item.m_skipCount, c.shown_skip);
                                    CStringW buf;
                                    // The row's text comes from a label table, whose address is
                                    // handed over as an integer parameter. The result is copied
                                    // into a string that outlives buf.
                                    type_text = item.m_fileType.GetText(
                                        0, reinterpret_cast<int64_t>(&CORVAMakeMovie::ImageFileTypeLabels()), buf);
                                    caption = table.get_window_text(dlg);
                                    *item.m_fileName = L"sub/pic";
                                    CORVAPropertyExchangeEdit typed(&item.m_fileName, nullptr, nullptr);
                                    // A folder typed as part of the name moves to the folder row:
                                    // sub/pic adds sub to the folder and leaves pic as the name.
                                    // No suffix is added at this point.
                                    item.OnPropAfterEdit(typed);
                                    folder_after = item.m_folder->c_str();
                                    name_after = item.m_fileName->GetString();
                                    click(dlg, platform::IDCANCEL);
                                }});
        EXPECT_EQ(CORVAMakeMovie::CreateImage(sampler, nullptr), 2);
        table.set_modal_script({});
        EXPECT_EQ(type_text, c.shown_type == 0 ? L"JPEG" : L"PNG");
        EXPECT_EQ(caption, res(358));
        std::wstring expected = wide(scratch.path()) + L"/sub/";
        for (auto &ch : expected)
            ch = ch == L'/' ? L'\\' : ch;
        EXPECT_EQ(folder_after, expected);
        EXPECT_EQ(name_after, L"pic");
    }
}

TEST_F(OutputImageDialogTest, OkGivesTheImageSettingsAndAnEmptyFolderIsRefused)
{
    table.set_modal_script({[&](HWND dlg)
                            {
                                COutputImagePropertyItemImpl &item = image_item_of(dlg);
                                *item.m_folder = pathname(L"");
                                // OK without a folder must be refused with the dialog left open.
                                // The folder is then put back and Cancel ends the run, which is
                                // why CreateImage answers 2.
                                click(dlg, platform::IDOK);
                                *item.m_folder = pathname(wide(scratch.path()).c_str());
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateImage(sampler, nullptr), 2);
    table.set_modal_script({});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const CStringW argument = view_resource_mgr().getString(352);
    // The array holds a pointer into argument, so that string has to stay alive until FormatString
    // has put it into the message.
    const wchar_t *args[] = {argument.GetString()};
    EXPECT_EQ(boxes.boxes()[0].text, std::wstring(FormatString(res(49).c_str(), args, 1).GetString()));

    // OK: one picture a second until the sampler's end; the settings of an image sequence.
    sampler.file_type = 1;
    std::vector<std::wstring> names;
    // Called for the name of a picture to be written. It builds the name from the output time and
    // keeps it, so the size of the list tells how many pictures were asked for.
    sampler.image_name = [&](const ORVAMovieRenderContext &c)
    {
        names.push_back(wide(path("pic" + std::to_string(int64_t{c.m_outputTime}) + ".png")));
        return pathname(names.back().c_str());
    };
    table.set_modal_script({[&](HWND dlg) { click(dlg, platform::IDOK); }});
    EXPECT_EQ(CORVAMakeMovie::CreateImage(sampler, nullptr), 1);
    table.set_modal_script({});
    // The image settings differ from a movie's: the interval is one second, and the output length
    // is 0 although the sampler answers 1000. The size is still the sampler's own.
    EXPECT_EQ(sampler.begun.m_frameInterval, 1000);
    EXPECT_EQ(sampler.begun.m_frameRate, 1);
    EXPECT_EQ(sampler.begun.m_bitRate, 2);
    EXPECT_EQ(sampler.begun.m_outputTotalTime, 0);
    EXPECT_EQ(sampler.begun.m_size, CORVAMakeMovie::MovieSize360x270);
    // The default end: the first picture only, since the output length is 0.
    EXPECT_EQ(names.size(), 1u);
}
} // namespace
