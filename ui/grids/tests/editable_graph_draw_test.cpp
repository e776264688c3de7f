// Drawing the editable graph on a 400 x 300 client (PNGs kept to look at): the axes that follow
// the extra graphs and the right data, the text boxes in the top margin, the legend of a printed
// linked graph; the clipboard's SVG and PNG; the printed page with and without a title.
#include "editable_graph_test_support.h"

#include <orva/desktop_utils.h>
#include <orva/image_buffer.h>
#include <orva/ui/print.h>

#include <platform/ui/clipboard_model.h>
#include <platform/ui/printer.h>
#include <platform/xml_dom.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ORVA::egraph_tests
{
namespace
{
namespace fs = std::filesystem;
using platform::ui::COLORREF;
using platform::ui::RGB;

// The fourth colour byte is 255 for each style, so lines are opaque and a test can find them again
// by their exact colour.
shape_line_style line_style(uint8_t r, uint8_t g, uint8_t b, int width = 1)
{
    return shape_line_style{0, width, {r, g, b, 255}};
}

// Shows five points in a graph with both axes named. A test changes the graph or its owner, calls
// redraw and then compares axis ranges, margins or pixels; most pictures are saved only for
// looking at.
class EditableGraphDrawing : public EditableGraphTest
{
protected:
    void SetUp() override
    {
        make();
        graph->set_x_axis_label(L"Distance", L"m");
        graph->set_y_axis_label(L"Elevation", L"m");
        set(list, true);
    }
    // The visible y range after a drawing.
    std::pair<double, double> y_axis() const
    {
        // Maps the bottom and top pixel rows back to data values. Pixel rows count downwards, so
        // the bottom gives the low end, which becomes first in the pair.
        const ORVAEGraphDrawContext ctx(*graph);
        return {graph->p2g_y(ctx, ctx.graph_rect.bottom), graph->p2g_y(ctx, ctx.graph_rect.top)};
    }
    void redraw()
    {
        // Refreshing and then painting means that the checks read the state left by a finished
        // drawing.
        graph->refresh();
        paint_all();
    }

    // The initializer runs before SetUp, so the points exist when set receives them. They span 0
    // to 200 in x and 2 to 9 in y.
    editable_graph_points list = make_points({{0, 2}, {40, 8}, {100, 5}, {160, 9}, {200, 3}});
};

// The owner's point symbols follow the resolution of the target: the square of DrawPoint is
// 3 / 96 inch each side of the pixel; DrawMarker's square marker of size 4 / 96 inch reaches
// trunc(0.8 x size + 0.5) pixels each side.
TEST(EditableGraphDrawContext, PointSymbolsScaleWithTheResolution)
{
    const struct
    {
        // At 150 dpi the point reaches trunc(3 x 150 / 96 = 4.69) = 4 pixels. The marker size is 4
        // x 150 / 96 = 6.25, and 0.8 of it plus 0.5 truncates to 5.
        int dpi, point_half, marker_half;
    } cases[] = {{96, 3, 3}, {150, 4, 5}, {192, 6, 6}, {300, 9, 10}};
    for (const auto &c : cases)
        for (const bool marker : {false, true})
        {
            // Each case gets a new white image, so pixels of an earlier symbol cannot widen the
            // measured box. The largest reach, 10 pixels around 32, stays well inside the 64.
            CORVAScreenDC image;
            ASSERT_TRUE(image.create(CSize(64, 64)));
            image.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
            platform::ui::CPen pen(platform::ui::PS_SOLID, 1, RGB(0, 0, 0));
            platform::ui::CBrush brush(RGB(0, 0, 0));
            image.SelectObject(&pen);
            image.SelectObject(&brush);
            // Only the target and its resolution are set: the symbols need neither a graph nor a
            // graph rectangle.
            ORVAEGraphDrawContext ctx;
            ctx.dc = &image;
            ctx.dpi = c.dpi;
            if (marker)
                ctx.DrawMarker(CPoint(32, 32), point_marker_square);
            else
                ctx.DrawPoint(CPoint(32, 32));
            // The box starts inside out, so an image without any drawn pixel fails all four
            // comparisons instead of passing by chance.
            int left = 64, right = -1, top = 64, bottom = -1;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (image.GetPixel(x, y) != RGB(255, 255, 255))
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            // The bounds are inclusive. A half width of 5 gives columns 27 to 37, which is 11
            // pixels with the centre.
            const int half = marker ? c.marker_half : c.point_half;
            EXPECT_EQ(left, 32 - half) << c.dpi << (marker ? " marker" : " point");
            EXPECT_EQ(right, 32 + half) << c.dpi << (marker ? " marker" : " point");
            EXPECT_EQ(top, 32 - half) << c.dpi << (marker ? " marker" : " point");
            EXPECT_EQ(bottom, 32 + half) << c.dpi << (marker ? " marker" : " point");
        }
}

TEST_F(EditableGraphDrawing, TheFixedYAxisFollowsTheExtraGraphs)
{
    graph->set_y_axis_fixed_scale(true);
    redraw();
    // The edited points reach from 2 to 9, yet the axis shows one unit around zero: under the
    // fixed scale they do not count, and there is no extra graph so far.
    EXPECT_DOUBLE_EQ(graph->origin().y, -0.5);
    EXPECT_NEAR(y_axis().first, -0.5, 1e-9);
    EXPECT_NEAR(y_axis().second, 0.5, 1e-9);

    graph->append_ext_graph(L"water", L"Water level", {{0, -30}, {100, -12}, {200, -10}},
                            line_style(0, 0, 255, 2), ext_graph_line, false);
    redraw();
    const auto [low, high] = y_axis();
    // Widened by 5 % of 20 on each side, then rounded outward to the pitch.
    EXPECT_LE(low, -31);
    // The data end at -30 and -10, so the widened range is -31 to -9. Rounding may add up to one
    // pitch at each end, which the next two checks bound.
    EXPECT_GE(high, -9);
    EXPECT_GE(low, -31 - graph->pitch().y);
    EXPECT_LE(high, -9 + graph->pitch().y);
    // The remainder is taken to the nearest multiple, so an origin a rounding error below a
    // multiple also gives a value near 0. A plain modulo could give almost a whole pitch there.
    EXPECT_NEAR(std::remainder(graph->origin().y, graph->pitch().y), 0, 1e-9);
    control_tests::save_png(*graph, "negative_ext");
}

TEST_F(EditableGraphDrawing, AFailedRightAxisFitFallsBackToTheUnitRange)
{
    // One bound that is not a number is enough to make the owner's range unusable for fitting.
    owner.right_range = CValueRange<double>{std::nan(""), 1};
    graph->show_right_axis(true);
    redraw();
    EXPECT_EQ(graph->m_right_origin, 0);
    EXPECT_EQ(graph->m_right_pitch, 0.1);
    const ORVAEGraphDrawContext ctx(*graph);
    // A scale equal to the height in pixels puts exactly one data unit between bottom and top, so
    // with origin 0 the axis runs from 0 to 1.
    EXPECT_DOUBLE_EQ(graph->m_right_scale, ctx.graph_rect.Height());
    EXPECT_EQ(graph->margin_right(), graph->margin_left());
    // A usable range replaces the fallback at the next drawing. Its span is 0.04, and 5 % of that
    // is 0.002, hence the limits 0.018 and 0.062 below.
    owner.right_range = CValueRange<double>{0.02, 0.06};
    graph->set_right_axis_label(L"Roughness", L"");
    redraw();
    EXPECT_LE(graph->p2g_y_right(ctx, ctx.graph_rect.bottom), 0.018);
    EXPECT_GE(graph->p2g_y_right(ctx, ctx.graph_rect.top), 0.062);
    control_tests::save_png(*graph, "right_axis");
}

TEST_F(EditableGraphDrawing, OverlappingTextBoxesTakeTurnsAndHiddenOnesDoNotCount)
{
    graph->append_text_box({40, 0}, L"Bridge", RGB(255, 255, 200));
    // This box lies far beyond the last x of 200 and is not drawn. It is appended between Bridge
    // and Weir, so it must not hide from the layout that those two overlap.
    graph->append_text_box({5000, 0}, L"Far away", RGB(200, 255, 255));
    graph->append_text_box({42, 0}, L"Weir", RGB(255, 220, 220));
    graph->append_text_box({44, 0}, L"Gauge", RGB(220, 255, 220));
    graph->append_text_box({160, 0}, L"Dam", RGB(220, 220, 255));
    graph->append_vertical_line(100, line_style(0, 160, 0, 2));
    graph->append_ext_graph(L"steps", L"Bed", {{0, 1}, {60, 3}, {130, 2}, {200, 2.5}},
                            line_style(200, 120, 0), ext_graph_step, true);
    redraw();
    const auto &boxes = graph->drawn_text_boxes();
    // The indices below count drawn boxes only: Bridge, Weir, Gauge, Dam.
    ASSERT_EQ(boxes.size(), 4u);
    const int normal_top = boxes[0].top;
    EXPECT_LT(boxes[1].top, normal_top) << "the first overlap is raised";
    EXPECT_GE(boxes[1].top, 0) << "and still whole in the top margin";
    // Gauge overlaps Weir in x, but Weir was raised, so the normal row is used again.
    EXPECT_EQ(boxes[2].top, normal_top) << "the second is not";
    EXPECT_EQ(boxes[3].top, normal_top) << "no overlap";
    // A box in the normal row ends one pixel above the graph area and does not cover its top edge.
    EXPECT_EQ(boxes[0].bottom, graph->screen_graph_area().top - 1);
    control_tests::save_png(*graph, "text_boxes");
}

TEST_F(EditableGraphDrawing, APrintedLinkedGraphListsTheExtraGraphsInNameOrder)
{
    // The primary never gets a window here; the link alone makes the graph under test a linked
    // one.
    recording_owner other_owner;
    CORVAEditableGraphCtrl primary(other_owner);
    graph->set_link_ctrl(&primary, false);
    // Name b is appended before a, so the order of insertion differs from the order by name and
    // the test can tell them apart.
    graph->append_ext_graph(L"b", L"Second line", {{0, 3}, {200, 4}}, line_style(0, 0, 255, 3),
                            ext_graph_line, false);
    graph->append_ext_graph(L"a", L"First line", {{0, 5}, {200, 6}}, line_style(255, 0, 0, 3), ext_graph_line,
                            false);
    CORVAScreenDC image;
    ASSERT_TRUE(image.create(CSize(400, 300)));
    image.FillSolidRect(0, 0, 400, 300, RGB(255, 255, 255));
    graph->draw_print(&image, 96, CRect(0, 0, 400, 300), CSize(400, 300));
    // The legend's short lines stand in the graph's top right corner, one row per graph.
    int red_row = -1, blue_row = -1;
    // The scan covers the upper right quarter from the top down and ends once both colours were
    // seen. Each colour keeps its first row, so a smaller number means higher on the page.
    for (int y = 0; y < 150 && (red_row < 0 || blue_row < 0); ++y)
        for (int x = 200; x < 400; ++x)
        {
            const COLORREF c = image.GetPixel(x, y);
            if (c == RGB(255, 0, 0) && red_row < 0)
                red_row = y;
            if (c == RGB(0, 0, 255) && blue_row < 0)
                blue_row = y;
        }
    // Both colours must be found before they are compared: a missing red line would still be at -1
    // and would pass as lying above the blue one.
    ASSERT_GE(red_row, 0);
    ASSERT_GE(blue_row, 0);
    EXPECT_LT(red_row, blue_row);
    // The screen's font and margins are back.
    EXPECT_EQ(graph->screen_graph_area().left, graph->margin_left());
}

TEST_F(EditableGraphDrawing, TheClipboardGetsAnSvgAndAPngOfTheControlsSize)
{
    platform::ui::clipboard_model clipboard;
    platform::clipboard_provider *previous = platform::set_clipboard_provider(&clipboard);
    graph->append_ext_graph(L"water", L"Water", {{0, 4}, {200, 6}}, line_style(0, 0, 255), ext_graph_line,
                            false);
    const bool copied = graph->copy_metafile();
    // The previous provider comes back before the result is asserted. A failed ASSERT leaves the
    // test at once, and the global provider would then point to a local object that is gone.
    platform::set_clipboard_provider(previous);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(clipboard.open(nullptr));
    const void *bytes = nullptr;
    size_t size = 0;
    // Registering a format name again yields the same number, so the test finds the data by name
    // alone.
    ASSERT_TRUE(clipboard.get_data(clipboard.register_format(L"image/svg+xml"), &bytes, &size));
    const auto document = platform::xml::create_document();
    ASSERT_TRUE(document->load(bytes, size));
    EXPECT_EQ(document->documentElement()->baseName(), L"svg");
    ASSERT_TRUE(clipboard.get_data(clipboard.register_format(L"image/png"), &bytes, &size));
    // The bytes are copied while the clipboard is open, because they are still needed for decoding
    // and for the kept file after close.
    const std::vector<unsigned char> png(static_cast<const unsigned char *>(bytes),
                                         static_cast<const unsigned char *>(bytes) + size);
    clipboard.close();
    image_buffer decoded;
    ASSERT_TRUE(decoded.load(png.data(), png.size(), 0));
    EXPECT_EQ(decoded.bi()->biWidth, 400);
    // The sign of a bitmap's height only tells the order of its rows, so the size is compared
    // without it.
    EXPECT_EQ(std::abs(decoded.bi()->biHeight), 300);
    // Without a clipboard nothing is copied.
    previous = platform::set_clipboard_provider(nullptr);
    EXPECT_FALSE(graph->copy_metafile());
    platform::set_clipboard_provider(previous);
    const char *out = std::getenv("ORVA_TEST_OUTPUT_DIR");
    // An unset and an empty variable both lead to the temporary directory.
    const fs::path kept =
        (out != nullptr && *out != '\0' ? fs::path(out) : fs::temp_directory_path()) / "EditableGraphDrawing.Clipboard.png";
    // The picture is kept for looking at, so a file that cannot be opened does not fail the test.
    if (FILE *f = std::fopen(kept.string().c_str(), "wb"))
    {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

// A print dialog that chooses a PDF file at 150 dpi.
struct pdf_print_service final : platform::ui::print_dialog_service
{
    // Installs itself as the dialog service for its own lifetime. The setter returns the service
    // it replaces, which the destructor puts back, so such objects must end in the reverse order
    // of their creation.
    explicit pdf_print_service(fs::path target)
        : file(std::move(target)), previous(set_print_dialog_service(this))
    {
    }
    ~pdf_print_service() override { set_print_dialog_service(previous); }
    // Answers as if the user had confirmed the dialog: the printer name is emptied and an output
    // file named, so the job goes to that file.
    int run(platform::ui::print_settings &settings, unsigned long, platform::HWND) override
    {
        settings.printer.clear();
        settings.output_file = file.wstring();
        settings.dpi = 150;
        return platform::IDOK;
    }
    bool default_printer(std::wstring &name) override
    {
        name = L"Office";
        return true;
    }
    // Refuses each job, so a print that went to a printer instead of the file would be reported as
    // failed.
    bool send_to_printer(const std::wstring &, const std::wstring &, const unsigned char *,
                         std::size_t) override
    {
        return false;
    }
    fs::path file;
    platform::ui::print_dialog_service *previous;
};

// Returns what the command writes to its standard output. If the pipe cannot be opened the result
// is empty; the exit status is not passed on.
std::string run_command(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        // Appending by the number of bytes read keeps a short last block exact, and the buffer
        // needs no terminating zero.
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

TEST_F(EditableGraphDrawing, ATitleMovesThePrintedGraphDownByItsHeight)
{
    const fs::path file = fs::temp_directory_path() / "EditableGraphDrawing.Print.pdf";
    // The service must be in place before DoModal, which then returns without waiting for a user.
    pdf_print_service service(file);
    CORVAPrintDialog dialog(0, PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION, nullptr);
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    ASSERT_TRUE(graph->print(dialog, L"Profile", L""));
    // Each print overwrites the remembered rectangle, so the first top is saved before the second
    // print.
    const int untitled_top = graph->m_last_print_graph_rect.top;
    ASSERT_TRUE(graph->print(dialog, L"Profile", L"Cross section 12"));
    const int titled_top = graph->m_last_print_graph_rect.top;
    // A second printer context with the same 150 dpi measures the fonts, so the expected heights
    // do not come from the graph itself.
    platform::ui::print_page_setup setup;
    setup.dpi = 150;
    setup.printable_width = 1200;
    setup.printable_height = 1700;
    struct null_sink final : platform::ui::print_sink
    {
        // The pages of the measuring context are of no interest; reporting success lets it discard
        // them.
        bool write(const unsigned char *, std::size_t) override { return true; }
    };
    CDC printer;
    ASSERT_TRUE(printer.Attach(platform::ui::create_printer_dc(setup, std::make_unique<null_sink>())));
    // Without a title the graph starts at the top margin of 150 dpi: 5 / 96 inch and two rows of
    // the 9-point font (its line height, when that exceeds the 9 points).
    CFont label;
    ASSERT_TRUE(label.CreatePointFont(90, ORVAGetUIFontFaceName(), &printer));
    CFont *previous = printer.SelectObject(&label);
    // 9 x 150 / 72 is 18 in integers. If the line height is not larger, the untitled top is 5 x
    // 150 / 96 = 7 plus 2 x 18, which is 43.
    const int row = std::max(9 * 150 / 72, static_cast<int>(printer.GetTextExtent(L"10000.000", 9).cy));
    EXPECT_EQ(untitled_top, 5 * 150 / 96 + 2 * row);
    // With one, lower by the height of the 12-point title on the printer.
    CFont title;
    ASSERT_TRUE(title.CreatePointFont(120, ORVAGetUIFontFaceName(), &printer));
    printer.SelectObject(&title);
    const CSize extent = printer.GetTextExtent(L"Cross section 12", 16);
    // The fonts are declared after the printer and so are destroyed before it; the earlier font is
    // selected again first.
    printer.SelectObject(previous);
    EXPECT_EQ(titled_top - untitled_top, extent.cy);
    // 12 points are 25 pixels at 150 dpi but only 16 at 96 dpi, so this also shows that the title
    // was measured at the printer's resolution.
    EXPECT_GT(extent.cy, 20);
    EXPECT_EQ(graph->screen_graph_area().left, graph->margin_left()) << "the screen margins are back";
    // The text search runs only where pdftotext can be started. The titled page was printed last,
    // so its text is the one expected in the file.
    if (std::system("pdftotext -v >/dev/null 2>&1") == 0)
        EXPECT_NE(
            run_command("pdftotext -layout '" + file.string() + "' - 2>/dev/null").find("Cross section 12"),
            std::string::npos);
}
} // namespace
} // namespace ORVA::egraph_tests
