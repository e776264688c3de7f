// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "screen_shots.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace orva_test
{
namespace
{
// Names the run's folder after each failed check, so the message of a failure leads to its
// pictures.
class shots_reporter : public ::testing::EmptyTestEventListener
{
public:
    explicit shots_reporter(std::string folder) : m_folder(std::move(folder)) {}
    // gtest calls this for successes and for each failed check alike, so only failures print the
    // folder.
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.failed())
            std::printf("The pictures of this run: %s\n", m_folder.c_str());
    }

private:
    std::string m_folder;
};

std::string program_name()
{
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length; a failed
    // read gives an empty string and ends as "test".
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string file(self, n > 0 ? static_cast<size_t>(n) : 0);
    // For "/build/ui_test" this keeps "ui_test"; with no slash, npos + 1 wraps to 0 and the whole
    // string stays.
    const std::string name = file.substr(file.rfind('/') + 1);
    return name.empty() ? "test" : name;
}
} // namespace

std::string shots_folder()
{
    static std::once_flag made;
    static std::string folder;
    // Once per process: a second listener would print the folder twice for one failure. An
    // exception from making the folder leaves the flag unset, so the next call tries again.
    std::call_once(made, [] {
        const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
        // A variable set to an empty string counts as not set.
        const std::filesystem::path base =
            dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
        const std::filesystem::path own =
            base / ("orva-shots-" + program_name() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(own);
        folder = own.string();
        ::testing::UnitTest::GetInstance()->listeners().Append(new shots_reporter(folder));
    });
    return folder;
}

// Asking for a path already creates the folder. A name used twice in a run means the later picture
// replaces the earlier.
std::string shot_path(const std::string &name)
{
    return shots_folder() + "/" + name + ".png";
}

bool write_shot(const x_picture &picture, const std::string &name)
{
    return write_png_file(picture, shot_path(name));
}

bool write_shot(int width, int height, const std::function<uint32_t(int, int)> &rgb, const std::string &name)
{
    x_picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row by row from the top, the order in which x_picture::at finds a pixel: y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(rgb(x, y) & 0xFFFFFF);
    return write_shot(picture, name);
}

x_picture whole_screen(Display *display)
{
    return read_window(display, DefaultRootWindow(display), DisplayWidth(display, DefaultScreen(display)),
                       DisplayHeight(display, DefaultScreen(display)));
}

x_picture screen_shot(Display *display, const std::string &name)
{
    x_picture shot = whole_screen(display);
    // The result is dropped on purpose of the return value: the caller gets the picture even when
    // no file was written.
    write_shot(shot, name);
    return shot;
}
} // namespace orva_test
