// The rendering test kit: a headless window with a GL context of a small size on llvmpipe,
// pixel read-back with probes, PNG output of every rendered image and whole-image goldens.
//
// Images are read with glReadPixels, so row 0 is the bottom row (y up). Every rendering test
// writes its image as "<suite>.<test>.png" into ORVA_TEST_OUTPUT_DIR. Goldens live in
// scene/tests/goldens; with ORVA_REGENERATE_GOLDENS=1 in the environment a comparison writes the
// golden instead (scripts/regenerate-goldens).
#pragma once

#include <orva/scene/gl_context.h>

#include <platform/headless_host.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scene_test
{
struct rgba
{
    uint8_t r, g, b, a;
};

struct image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, bottom row first

    rgba at(int x, int y) const;
    // Within d of c in each of the red, green and blue channels.
    bool near(int x, int y, rgba c, int d) const;
    // Pixels within d of c.
    int count(rgba c, int d) const;
};

// Chooses the software renderer and the surfaceless platform before EGL starts.
void select_software_gl(int raster_threads = 0);

// A headless host with one window and a current context drawing into it.
class gl_window
{
public:
    // raster_threads: llvmpipe's rasteriser threads; 0 draws on the calling thread, as the tests
    // do (a benchmark of what the desktop draws asks for the desktop's threads).
    gl_window(int width = 160, int height = 120, int raster_threads = 0);
    ~gl_window();

    bool ready() const noexcept { return m_ready; }
    platform::headless_host &host() noexcept { return *m_host; }
    platform::HWND window() const noexcept { return m_window; }
    ORVA::detail::gl_context &context() noexcept { return m_context; }
    ORVA::detail::gl_device &device() noexcept { return m_device; }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

    // The colour buffer as it is now.
    image read() const;

private:
    std::unique_ptr<platform::headless_host> m_host;
    platform::HWND m_window = nullptr;
    ORVA::detail::gl_context m_context;
    ORVA::detail::gl_device m_device;
    int m_width;
    int m_height;
    bool m_ready = false;
};

// A test with a 160 x 120 window and context.
class gl_test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    gl_window &win() { return *m_window; }
    // The clear colour test: every channel within 2 of c.
    static bool is_clear(const image &img, int x, int y, rgba c) { return img.near(x, y, c, 2); }
    // Writes the image as "<suite>.<test>.png" into the output folder; returns its path.
    std::string save(const image &img, const char *suffix = "") const;

private:
    std::unique_ptr<gl_window> m_window;
};

// The output folder of rendered images.
std::string output_dir();
// The colour buffer of the current context, width x height from the bottom left.
image read_framebuffer(int width, int height);
// Writes the image as "<suite>.<test><suffix>.png" of the running test; returns its path.
std::string save_test_image(const image &img, const char *suffix = "");
// Writes the image as an 8-bit RGB PNG through the kernel's image layer.
bool save_png(const image &img, const std::string &path);
// Decodes a PNG through the kernel's image layer; an empty image when it cannot.
image load_png(const std::string &path);

struct golden_result
{
    bool passed = false;
    int differing = 0; // pixels with a channel off by more than the delta
    int allowed = 0;   // 0.5 % of the pixels, rounded down
    std::string message;
};
// Compares with a golden image: at most allowed pixels may differ by more than 2 in a channel.
golden_result compare_images(const image &actual, const image &golden, int delta = 2, double fraction = 0.005);
// Compares with the golden file of this name in scene/tests/goldens (or rewrites it).
golden_result compare_golden(const image &actual, const std::string &name);
} // namespace scene_test
