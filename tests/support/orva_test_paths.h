// Folders and programs of the build that tests use (the language texts of the source tree, staged
// programs, helper programs). They are read when a test runs from "test_paths.txt" beside the
// test program, which the build writes, and not compiled in: a compiled-in absolute path would
// make every source that names one miss the compiler cache in each new checkout of the tree.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace orva_test
{
inline const std::map<std::string, std::string> &build_paths()
{
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> read;
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return read;
        std::string file(self, static_cast<size_t>(n));
        file = file.substr(0, file.rfind('/') + 1) + "test_paths.txt";
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
        {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                read[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return read;
    }();
    return paths;
}

// The path the build gave the name; a missing name ends the test program with a message, since
// every test that asks for one would fail in a misleading way without it.
inline std::string build_path(const char *name)
{
    const auto &paths = build_paths();
    if (const auto it = paths.find(name); it != paths.end())
        return it->second;
    std::fprintf(stderr, "test set-up: %s is not in test_paths.txt beside the test program\n", name);
    std::exit(2);
}
} // namespace orva_test
