// The packaged DejaVu and Noto CJK faces only: a fontconfig file of the tests' own that names
// just those font folders, set before the first font is loaded.
#pragma once

#include "gl_test_kit.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace scene_test
{
inline void use_packaged_fonts()
{
    static const bool done = [] {
        // One folder and one cache for every test process; the file is replaced whole, since
        // processes running side by side write it at the same time.
        const std::string dir = scene_test::output_dir() + "/fonts";
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/fonts.conf";
        const std::string part = file + "." + std::to_string(::getpid());
        std::ofstream conf(part);
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                "  <dir>/usr/share/fonts/opentype/noto</dir>\n"
                "  <cachedir>"
             << dir << "/cache</cachedir>\n</fontconfig>\n";
        conf.close();
        std::filesystem::rename(part, file);
        ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
        return true;
    }();
    (void)done;
}
} // namespace scene_test
