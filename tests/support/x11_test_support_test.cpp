// The parts of the screen tests' library that need no display: the windows read from xwininfo's
// tree, and the run's own folder of pictures.
#include "screen_shots.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
TEST(X11TestSupport, AWindowIsReadFromItsLineOfTheTree)
{
    struct line_case
    {
        const char *line;
        unsigned long id;
        int x, y, width, height;
    };
    const line_case cases[] = {
        // A framed top level: its place in the frame, then its place on the screen.
        {"     0x1e00007 \"Rivora\": (\"orva\" \"Orva\")  768x601+1+20  +129+91", 0x1e00007, 129, 91, 768, 601},
        // A title with the separators the parser looks for inside it.
        {"  0x2a0001c \"a)  b +3+4\": (\"orva\" \"Orva\")  300x200+0+0  +10+20", 0x2a0001c, 10, 20, 300, 200},
        // Not a window: the tree's header, an untitled child without its places.
        {"  Root window id: 0x3c8 (the root window) (has no name)", 0, 0, 0, 0, 0},
        {"     0x1e00007 (has no name): ()", 0, 0, 0, 0, 0},
    };
    for (const line_case &c : cases)
    {
        const orva_test::titled_window w = orva_test::parse_window_line(c.line);
        EXPECT_EQ(w.id, c.id) << c.line;
        if (c.id != 0)
        {
            EXPECT_EQ(w.x, c.x) << c.line;
            EXPECT_EQ(w.y, c.y) << c.line;
            EXPECT_EQ(w.width, c.width) << c.line;
            EXPECT_EQ(w.height, c.height) << c.line;
        }
    }
}

TEST(X11TestSupport, PicturesGoToAFolderOfTheRunsOwnAndReadBackAsWritten)
{
    const std::filesystem::path folder = orva_test::shots_folder();
    EXPECT_EQ(folder.filename().string(),
              "orva-shots-x11_test_support_test-" + std::to_string(::getpid()));
    const char *output = std::getenv("ORVA_TEST_OUTPUT_DIR");
    if (output != nullptr && *output != '\0')
    {
        EXPECT_EQ(folder.parent_path(), std::filesystem::path(output));
    }
    EXPECT_EQ(orva_test::shot_path("Some.Name"), (folder / "Some.Name.png").string());

    // A red left half and a blue right half.
    ASSERT_TRUE(orva_test::write_shot(
        8, 4, [](int x, int) { return x < 4 ? 0xFF0000u : 0x0000FFu; }, "X11TestSupport.Halves"));
    cairo_surface_t *read = cairo_image_surface_create_from_png(orva_test::shot_path("X11TestSupport.Halves").c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 8);
    EXPECT_EQ(cairo_image_surface_get_height(read), 4);
    const auto *row = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(read) +
                                                         2 * cairo_image_surface_get_stride(read));
    EXPECT_EQ(row[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(row[6] & 0xFFFFFF, 0x0000FFu);
    cairo_surface_destroy(read);
    // An empty picture is no picture.
    EXPECT_FALSE(orva_test::write_shot(orva_test::x_picture{}, "X11TestSupport.Empty"));
    std::filesystem::remove_all(folder);
}
} // namespace
