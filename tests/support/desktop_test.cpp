/*
 * Sets up and clears away what a screen test needs: its folder, the X connection and the started
 * program. SetUp opens the connection and lends it to hand; TearDown ends the program before
 * closing it.
 */
#include "desktop_test.h"

#include <unistd.h>

namespace orva_test
{
// The process id keeps test programs that run at the same time in separate folders.
desktop_test::desktop_test(const std::string &name, bool needs_xdotool)
    : installation(std::filesystem::temp_directory_path() / ("rivora_" + name + "_" + std::to_string(::getpid()))),
      m_needs_xdotool(needs_xdotool)
{
}

void desktop_test::SetUp()
{
    display = XOpenDisplay(nullptr);
    // The skip returns from SetUp at once, so nothing below sees a null display. TearDown still
    // runs, hence its own null test.
    if (display == nullptr)
        GTEST_SKIP() << "no X display answers";
    hand.display = display;
    screen_width = DisplayWidth(display, DefaultScreen(display));
    screen_height = DisplayHeight(display, DefaultScreen(display));
    if (m_needs_xdotool && !has_xdotool())
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
}

void desktop_test::TearDown()
{
    desktop.kill();
    if (display != nullptr)
        XCloseDisplay(display);
    display = nullptr;
}

// Merges into folders already there, replacing files of the same name.
void desktop_test::copy_staged(std::initializer_list<const char *> folders) const
{
    const std::filesystem::path stage = build_path("ORVA_STAGE_DIR");
    for (const char *folder : folders)
        std::filesystem::copy(stage / folder, root / folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
}

void desktop_test::write_staged_dataset() const
{
    // The globe's definition of the staged data folder, which the map view needs to draw.
    write_text_file(root / "data" / "dataset.ini",
                    "[dataset]\n" + build_path("ORVA_STAGE_DIR") + "/data/world.def\n[layers]\n");
    write_text_file(root / "data" / "ORVA.db", "");
}
} // namespace orva_test
