// The pictures a screen test writes for a person to look at. Each run of a test program writes
// into a folder of its own, "orva-shots-<program>-<process id>" in ORVA_TEST_OUTPUT_DIR (or the
// temporary folder), so two runs at once never overwrite each other's pictures; a failed check
// of a program that wrote pictures names that folder in the test's output.
#pragma once

#include "x11_screen.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orva_test
{
// The run's folder, made on the first call.
std::string shots_folder();
// The path of the picture of the name ("<name>.png") in the run's folder.
std::string shot_path(const std::string &name);
// The picture written as "<name>.png" into the run's folder; false when it is empty or cannot be
// written.
bool write_shot(const x_picture &picture, const std::string &name);
// A picture of the size whose pixels `rgb` gives as 0x00RRGGBB, written as "<name>.png".
bool write_shot(int width, int height, const std::function<uint32_t(int, int)> &rgb, const std::string &name);
// The whole screen as the user sees it.
x_picture whole_screen(Display *display);
// The whole screen read and written under the name (when it can be); the picture read.
x_picture screen_shot(Display *display, const std::string &name);
} // namespace orva_test
