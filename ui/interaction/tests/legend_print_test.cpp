// Legend printing: the legend font size of the process, the packing of blocks into columns at
// the right edge of the print rectangle with and without a reserved area, a legend without
// classes, a picture of a printed page, and a PDF whose texts pdftotext finds.
#include "legend_test_support.h"

#include "../../controls/tests/control_test_support.h"

#include <orva/ui/multi_legend.h>
#include <orva/ui/print.h>
#include <orva/ui/property_item.h>

#include <platform/ui/dc.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace ORVA::legend_tests
{
namespace
{
namespace fs = std::filesystem;
using control_tests::ControlTest;
using platform::ui::RGB;

// 5 printer pixels a millimetre.
constexpr int kDpi = 127;
// At 127 dpi the factor is 127 / 25.4 = 5, so mm(160) is 800 and mm(2) is 10. The 0.5 rounds a
// positive length to the nearest pixel; the cast alone cuts off the fraction and could end one
// pixel short after a floating point error.
constexpr int mm(double v)
{
    return static_cast<int>(v * kDpi / 25.4 + 0.5);
}

// A legend of one class whose row measures what the test asks, and that notes where it printed.
class sized_legend : public CORVAPropertyLegendValue
{
public:
    sized_legend(CLegendValue legend, CSize row) : CORVAPropertyLegendValue(std::move(legend)), m_row(row) {}
    // The fixed size stands in for a measured one, so a block's height and width follow from the
    // numbers a test gives and not from the length of its class texts.
    CSize GetExtent(CORVAMultiLegendPrintContext &, const CLegendPatternImpl &, size_t) const override
    {
        return m_row;
    }
    void Print(CORVAMultiLegendPrintContext &context, const CRect &rect,
               const CLegendPatternImpl &pattern) const override
    {
        // Noted before the base class draws: the page still shows real class content, while
        // block_of can work back from this rectangle to the whole block. The caption lies above it
        // and is not part of it.
        printed.push_back(rect);
        CORVAPropertyLegendValue::Print(context, rect, pattern);
    }
    // Mutable because Print is const, yet has to leave a record for the test.
    mutable std::vector<CRect> printed;

private:
    CSize m_row;
};

// Returns what the command wrote to its standard output. A pipe that cannot be opened gives the
// same empty string as a silent command, and the exit status is dropped, so the caller has to
// judge by the text.
std::string run_command(const std::string &command)
{
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

TEST(LegendPrintContext, FontSizesOfTheListAndTheFallback)
{
    // A size outside the list gives 10.5 and is not moved to its nearest neighbour: 7.99 does not
    // become 8, and 13 does not become 12.
    const std::pair<double, double> cases[] = {{10.54, 10.5}, {13, 10.5}, {7.99, 10.5}, {12, 12},
                                               {8, 8},        {20, 20},   {10.5, 10.5}, {0, 10.5}};
    for (const auto &[points, expected] : cases)
    {
        SCOPED_TRACE(points);
        CORVAMultiLegendPrintContext::SetFontSize(points);
        EXPECT_DOUBLE_EQ(CORVAMultiLegendPrintContext::FontSize(), expected);
    }
    // The size belongs to the process, so the last case must not leave its value behind for tests
    // that measure print fonts later.
    CORVAMultiLegendPrintContext::SetFontSize(10.5);
    const ORVAPropertyLabelTable *labels = CORVAMultiLegendPrintContext::FontSizeLabels();
    ASSERT_EQ(labels->kind, 2);
    const auto *entries = static_cast<const ORVAPropertyTextLabel *>(labels->entries);
    std::vector<std::pair<int, std::wstring>> seen;
    // The table carries no count; an entry with a null text ends it. The values are the sizes in
    // tenths of a point, 105 for 10.5 and 200 for 20.
    for (; entries->text != nullptr; ++entries)
        seen.emplace_back(entries->value, entries->text);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[3], (std::pair<int, std::wstring>{105, L"10.5"}));
    EXPECT_EQ(seen.back(), (std::pair<int, std::wstring>{200, L"20"}));
}

// Gives each test a white page in memory whose pixels can be read back, and a legend control to
// print onto it. add_block and add fill the values, sinks and connectors; a test passes the
// connectors to control.print and then checks positions through block_of or ink through at.
class LegendPrint : public ControlTest
{
protected:
    LegendPrint()
    {
        load_legend_texts();
        page.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout dib;
        dib.width = kWidth;
        dib.height = kHeight;
        // Top-down rows let at() find pixel (x, y) at index y * kWidth + x without turning y
        // round.
        dib.bottom_up = false;
        bitmap.CreateDIB(dib, nullptr, &bits);
        page.SelectObject(&bitmap);
        page.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        control.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 200, 200), host.get(), 9);
    }
    ~LegendPrint() override
    {
        // Goes back through what add built, connector, sink, then value, while the control is
        // still alive: the destructor body runs before the members are destroyed.
        connectors.clear();
        sinks.clear();
        values.clear();
    }
    // A layout of 200 x 250 mm at the page's top-left.
    CORVAPrintLayout layout()
    {
        // A new layout for each call, because print moves print_rect.right to the left to mark the
        // space it has used up. A layout used twice would start with a narrower page.
        CORVAPrintLayout l(page, CSize(kWidth, kHeight), kDpi, rect2i{0, 0, 0, 0});
        l.print_rect = rect2i{0, 0, mm(200), mm(250)};
        return l;
    }
    // The caption's height in the print fonts.
    int caption_height(const CStringW &caption)
    {
        CORVAPrintLayout l = layout();
        CORVAMultiLegendPrintContext context(l);
        // Text is measured through a device context, and a screen of one pixel is enough for that.
        // The font still comes from the context of the print layout, so the height is in printer
        // pixels.
        CORVAScreenDC screen;
        screen.create(CSize(1, 1));
        context.dc = &screen;
        return context.GetTextExtent(context.caption_font, caption).cy;
    }
    // A legend whose block is height_mm high and width_mm wide.
    sized_legend &add_block(const wchar_t *name, double height_mm, double width_mm)
    {
        const CLegendValue legend = legend_of({colour_pattern(L"P", ramp(1))});
        CORVAPrintLayout l = layout();
        CORVAMultiLegendPrintContext context(l);
        const int caption = caption_height(CStringW(name) + L"[P]");
        // The row gets what caption and margins leave of the wanted size. Three vertical margins
        // are taken off here but block_of adds two back, so the printed rectangle is one margin_y
        // higher than the row.
        const CSize row(mm(width_mm) - 2 * context.margin_x, mm(height_mm) - caption - 3 * context.margin_y);
        values.push_back(std::make_unique<sized_legend>(legend, row));
        add(name, values.back().get());
        return *values.back();
    }
    void add(const wchar_t *name, CORVAPropertyLegendValue *value)
    {
        sinks.push_back(std::make_unique<CORVALegendConnectorSinkImpl>(nullptr, name, value));
        connectors.push_back(sinks.back()->connector());
        // A failed assertion leaves this method but not the test that called it; the connector
        // then stays in the list without set_control.
        ASSERT_TRUE(control.add_legend(connectors.back(), true, true));
        connectors.back()->set_control(&control);
    }
    // The block's left, top, right and bottom from where its classes were printed.
    rect2i block_of(const sized_legend &value, const CStringW &caption)
    {
        // A block must be printed exactly once. ASSERT cannot be used in a method that returns a
        // value, hence the separate way out before printed[0] is read.
        EXPECT_EQ(value.printed.size(), 1u);
        if (value.printed.empty())
            return rect2i{0, 0, 0, 0};
        CORVAPrintLayout l = layout();
        CORVAMultiLegendPrintContext context(l);
        const CRect &r = value.printed[0];
        return rect2i{r.left - context.margin_x, r.top - caption_height(caption) - context.margin_y,
                      r.right + context.margin_x, r.bottom + context.margin_y};
    }
    COLORREF at(int x, int y)
    {
        // Drawing may still be queued, so it is flushed before the bitmap memory is read directly.
        // Pixels are stored as 0x00RRGGBB and rebuilt with RGB to compare with the colours the
        // tests name.
        platform::ui::GdiFlush();
        const uint32_t p = static_cast<const uint32_t *>(bits)[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void save_page(const std::string &name)
    {
        platform::ui::GdiFlush();
        std::vector<uint32_t> pixels(static_cast<const uint32_t *>(bits),
                                     static_cast<const uint32_t *>(bits) + kWidth * kHeight);
        // Cairo takes the top byte as alpha, so it is set to opaque whatever the drawing left
        // there. This happens in a copy, and the page stays as printed.
        for (uint32_t &p : pixels)
            p |= 0xFF000000u;
        const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
        const std::string folder = dir != nullptr && *dir != '\0' ? dir : fs::temp_directory_path().string();
        fs::create_directories(folder);
        // The surface uses the vector's memory without owning it, so it is destroyed before pixels
        // goes out of scope.
        cairo_surface_t *s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
        EXPECT_EQ(cairo_surface_write_to_png(s, (folder + "/" + name + ".png").c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    static bool equal(const rect2i &a, const rect2i &b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // 1000 by 1250 pixels are 200 by 250 mm at 5 pixels a millimetre, exactly the print rectangle
    // of layout().
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 1250;
    platform::ui::CDC page;
    platform::ui::CBitmap bitmap;
    void *bits = nullptr;
    CORVAMultiLegendCtrl control;
    std::vector<std::unique_ptr<sized_legend>> values;
    std::vector<std::unique_ptr<CORVALegendConnectorSinkImpl>> sinks;
    CORVALegendConnectorImpl::connector_list connectors;
};

TEST_F(LegendPrint, ATextTooWideForItsRectangleIsSqueezedIntoItNotClipped)
{
    CORVAPrintLayout l = layout();
    CORVAMultiLegendPrintContext context(l);
    context.dc = &page;
    page.SetTextColor(RGB(0, 0, 0));
    page.SetBkMode(platform::ui::TRANSPARENT);
    const CStringW text = L"A rather long legend caption that cannot fit";
    const CSize natural = context.GetTextExtent(context.caption_font, text);
    // A third of the natural width forces the squeeze. The scan below reaches past the full
    // natural width, so text drawn without squeezing would be counted as outside, and clipped text
    // would still have ink at both ends only if it filled them.
    const CRect box(100, 100, 100 + natural.cx / 3, 100 + natural.cy);
    context.DrawTextW(context.caption_font, text, box, 0);
    // Ink near both ends of the box and none beyond it (a pixel of antialiasing aside).
    CRect bleed = box;
    bleed.InflateRect(1, 1);
    int left = 0, right = 0, outside = 0;
    for (int y = 90; y < 110 + natural.cy; ++y)
        for (int x = 90; x < 110 + natural.cx; ++x)
        {
            if (at(x, y) == RGB(255, 255, 255))
                continue;
            if (!bleed.PtInRect(CPoint(x, y)))
                ++outside;
            else if (x < box.left + box.Width() / 5)
                ++left;
            else if (x >= box.right - box.Width() / 5)
                ++right;
        }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(outside, 0);
    save_page("LegendPrint.Squeezed");
    // A text that fits is centred when asked.
    const CRect wide(100, 300, 100 + 3 * natural.cx, 300 + natural.cy);
    context.DrawTextW(context.caption_font, text, wide, 1);
    int first = -1;
    for (int x = wide.left; x < wide.right && first < 0; ++x)
        for (int y = wide.top; y < wide.bottom; ++y)
            if (at(x, y) != RGB(255, 255, 255))
            {
                first = x;
                break;
            }
    EXPECT_NEAR(first, wide.left + natural.cx, natural.cy);
}

TEST_F(LegendPrint, TheTallestBlockOpensTheRightColumnAndTheRestFillTowardsTheLeft)
{
    sized_legend &a = add_block(L"A", 100, 30);
    sized_legend &b = add_block(L"B", 100, 30);
    sized_legend &c = add_block(L"C", 120, 30);
    CORVAPrintLayout l = layout();
    control.print(page, l, connectors, nullptr, 0);
    // 120 + 2 + 100 fit the 250 mm: the right column holds C and A, B opens a second one; a
    // 30 mm block takes the 40 mm minimum, the columns 2 mm apart.
    EXPECT_TRUE(equal(block_of(c, L"C[P]"), rect2i{mm(160), 0, mm(200), mm(120)}));
    EXPECT_TRUE(equal(block_of(a, L"A[P]"), rect2i{mm(160), mm(122), mm(200), mm(222)}));
    EXPECT_TRUE(equal(block_of(b, L"B[P]"), rect2i{mm(118), 0, mm(158), mm(100)}));
    // What remains for the page content ends 2 mm left of the last column: 590 - 10 = 580 pixels.
    EXPECT_EQ(l.print_rect.right, mm(118) - mm(2));
    save_page("LegendPrint.Columns");
}

TEST_F(LegendPrint, ColumnWidthsKeepBetweenTheLimitsOrTheGivenWidth)
{
    struct width_case
    {
        int column_mm;
        double block_mm;
        int expected_mm;
    };
    // A column width of 0 fits the column to the block within 40 and 50 mm: 30 becomes 40, 60
    // becomes 50, 45 stays. A given width wins over the block, for narrower and wider blocks
    // alike.
    for (const width_case &w : {width_case{0, 30, 40}, width_case{0, 60, 50}, width_case{0, 45, 45},
                                width_case{45, 30, 45}, width_case{45, 60, 45}})
    {
        SCOPED_TRACE(w.block_mm);
        values.clear();
        sinks.clear();
        connectors.clear();
        sized_legend &a = add_block(L"A", 50, w.block_mm);
        CORVAPrintLayout l = layout();
        control.print(page, l, connectors, nullptr, w.column_mm);
        const rect2i block = block_of(a, L"A[P]");
        EXPECT_EQ(block.right, mm(200));
        EXPECT_EQ(block.right - block.left, mm(w.expected_mm));
    }
}

TEST_F(LegendPrint, AReservedAreaIsKeptAtTheBottomRightAndReturned)
{
    sized_legend &a = add_block(L"A", 100, 30);
    sized_legend &b = add_block(L"B", 100, 30);
    // Only the size counts on the way in; print writes the final place back. The 20 mm are widened
    // to the 40 mm minimum, and 250 - 60 gives the top at 190 mm. That ends the column at 188 mm,
    // too short for 100 + 2 + 100.
    rect2i reserved{0, 0, mm(20), mm(60)};
    CORVAPrintLayout l = layout();
    control.print(page, l, connectors, &reserved, 0);
    EXPECT_TRUE(equal(reserved, rect2i{mm(160), mm(190), mm(200), mm(250)}));
    // The first column ends 2 mm above the reserved area: one block fits, the other moves left.
    EXPECT_TRUE(equal(block_of(a, L"A[P]"), rect2i{mm(160), 0, mm(200), mm(100)}));
    EXPECT_TRUE(equal(block_of(b, L"B[P]"), rect2i{mm(118), 0, mm(158), mm(100)}));

    // Without legends the area is still placed.
    values.clear();
    sinks.clear();
    connectors.clear();
    // Set anew because the first print overwrote it. 70 mm is cut to the maximum of 50, so the
    // area starts at 150 mm and the free space ends 2 mm before it.
    reserved = rect2i{0, 0, mm(70), mm(60)};
    CORVAPrintLayout empty = layout();
    control.print(page, empty, connectors, &reserved, 0);
    EXPECT_TRUE(equal(reserved, rect2i{mm(150), mm(190), mm(200), mm(250)}));
    EXPECT_EQ(empty.print_rect.right, mm(148));
}

TEST_F(LegendPrint, ALegendWithoutClassesPrintsItsCaptionAndTheFrame)
{
    CORVAPropertyLegendValue none(legend_of({colour_pattern(L"Empty", {})}));
    add(L"Nothing", &none);
    CORVAPrintLayout l = layout();
    control.print(page, l, connectors, nullptr, 0);
    CORVAMultiLegendPrintContext context(l);
    const int caption = caption_height(L"Nothing[Empty]");
    // Without classes nothing but the caption and two margins makes up the height. The pixels
    // checked below lie just inside its lower edge and just beyond it.
    const int h = caption + 2 * context.margin_y;
    const int left = mm(160);
    EXPECT_EQ(l.print_rect.right, mm(158));
    // The caption's text lies above the frame; the frame's left edge is black below it.
    int caption_ink = 0;
    for (int y = 0; y < caption; ++y)
        for (int x = left; x < mm(200); ++x)
            caption_ink += at(x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(caption_ink, 0);
    EXPECT_EQ(at(left + 1, h - 2), RGB(0, 0, 0));
    EXPECT_EQ(at(left + 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(at(left, h + 2), RGB(255, 255, 255));
    save_page("LegendPrint.NoClasses");
}

TEST_F(LegendPrint, APdfOfTwoLegendsHoldsTheirCaptionsAndClassTexts)
{
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    CORVAPropertyLegendValue depth(legend_of({colour_pattern(L"Depth", ramp(3), true)}));
    CORVAPropertyLegendValue rain(legend_of({colour_pattern(L"Rainfall", ramp(2))}));
    add(L"Water", &depth);
    add(L"Sky", &rain);
    // The process id keeps test runs at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("orva_legend_" + std::to_string(::getpid()) + ".pdf");
    print_settings settings;
    settings.output_file = file.wstring();
    settings.dpi = 300;
    {
        // The inner block ends the print job and destroys it before pdftotext opens the file.
        CORVAPrintDC job(create_print_context(settings), true);
        ASSERT_TRUE(job.StartDocW(L"legends"));
        ASSERT_TRUE(job.StartPage());
        CORVAPrintLayout l(job.dc(), rect2i{10, 10, 10, 10});
        control.print(job.dc(), l, connectors, nullptr, 0);
        EXPECT_LT(l.print_rect.right, l.page_rect.right);
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.EndDoc(false));
    }
    const std::string text = run_command("pdftotext -layout '" + file.string() + "' - 2>/dev/null");
    // A caption is the legend name with the pattern name in brackets. The class texts of both
    // legends are looked for too, so a legend that printed just its caption would fail.
    for (const char *word : {"Water[Depth]", "Sky[Rainfall]", "Depth 0", "Depth 20", "Rainfall 10"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
    fs::remove(file);
}
} // namespace
} // namespace ORVA::legend_tests
