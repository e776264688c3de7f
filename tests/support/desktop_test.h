// The fixture of the screen tests that start the staged desktop program as a user does: a private
// installation of the test's own in the temporary folder, the program as a process of its own in
// it, a connection to the test's display and a hand on it. Skipped when no display answers (or,
// for a test that types through it, when xdotool is missing); the program is killed and the
// installation removed when the test ends.
#pragma once

// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "desktop_process.h"
#include "private_installation.h"
#include "program_load.h"
#include "screen_shots.h"
#include "x11_hand.h"
#include "x11_screen.h"
#include "x11_windows.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <string>

namespace orva_test
{
class desktop_test : public ::testing::Test
{
protected:
    // The installation's folder is "rivora_<name>_<process id>" in the temporary folder.
    explicit desktop_test(const std::string &name, bool needs_xdotool = false);

    void SetUp() override;
    void TearDown() override;

    // The staged tree's folders (bin, conf, lang, data, samples by default) copied into the
    // installation, as installed.
    void copy_staged(std::initializer_list<const char *> folders = {"bin", "conf", "lang", "data", "samples"}) const;
    // data/dataset.ini naming the staged globe, and an empty data/ORVA.db.
    void write_staged_dataset() const;
    // The whole screen, and the whole screen written as a picture of the name.
    x_picture screen() const { return whole_screen(display); }
    x_picture screenshot(const std::string &name) const { return screen_shot(display, name); }

    private_installation installation;
    const std::filesystem::path &root = installation.root();
    desktop_process desktop{installation};
    Display *display = nullptr;
    x11_hand hand;
    int screen_width = 0, screen_height = 0;

private:
    bool m_needs_xdotool;
};
} // namespace orva_test
