/*
 * Sets up a headless window with a software GL context, reads its frame back as RGBA bytes, and
 * saves, loads and compares such images as PNG files. The current GL context is shared state:
 * read-back takes pixels from whichever context is current, not from a window passed to it. Rows
 * stay in GL's bottom-up order from read-back through saving, loading and comparing, so no step
 * here flips them. Failures come back as false, an empty image or a failed golden_result, which
 * the tests then check.
 */
#include <orva_test_paths.h>
#include "gl_test_kit.h"

#include <orva/bmp_io.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace scene_test
{
namespace
{
// Widens byte by byte without decoding, so paths have to be plain ASCII; a multi-byte UTF-8
// character would turn into several wide ones.
std::wstring wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}
} // namespace

rgba image::at(int x, int y) const
{
    // With width 160, pixel (3, 2) starts at byte (2 * 160 + 3) * 4 = 1292. There is no range
    // check, so x and y must lie inside the image.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

bool image::near(int x, int y, rgba c, int d) const
{
    // A probe outside the image is a mismatch instead of a read past the pixels.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    rgba p = at(x, y);
    // The bytes are promoted to int before the subtraction, so 10 - 250 gives -240 and does not
    // wrap. Alpha is not compared.
    return std::abs(p.r - c.r) <= d && std::abs(p.g - c.g) <= d && std::abs(p.b - c.b) <= d;
}

int image::count(rgba c, int d) const
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            n += near(x, y, c, d) ? 1 : 0;
    return n;
}

void select_software_gl(int raster_threads)
{
    // The last argument of 1 replaces a value already set, so the caller's environment cannot
    // change how the tests draw.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // llvmpipe rasterises on the calling thread unless asked: with rasteriser threads still at work
    // when a test program exits, LeakSanitizer's exit-time scan crashes on them, and the tiny test
    // images gain nothing from threads.
    setenv("LP_NUM_THREADS", std::to_string(std::max(raster_threads, 0)).c_str(), 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
    // No shader cache on disk: each test program runs in a fresh home, where Mesa would otherwise
    // start a writer thread that can still be running when the program exits (LeakSanitizer's
    // exit-time scan then crashes on it).
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

gl_window::gl_window(int width, int height, int raster_threads)
    : m_host(new platform::headless_host), m_width(width), m_height(height)
{
    // Has to precede the creation of the context, because Mesa reads these variables as it starts.
    select_software_gl(raster_threads);
    m_window = m_host->create_window(width, height);
    m_device.window = m_window;
    // Each step needs the one before it, and the chain stops at the first failure. The constructor
    // still completes then, so callers must check ready() before drawing.
    m_ready = ORVA::detail::choose_pixel_format(m_context, m_device, false) &&
              ORVA::detail::create_context(m_context, m_device) && ORVA::detail::make_current(m_context);
    if (m_ready)
        glViewport(0, 0, width, height);
}

gl_window::~gl_window()
{
    // The context is made not current before it is released, and the device follows. m_host is a
    // member, so it is destroyed only after this body has run.
    platform::gl::make_none();
    m_context.release();
    ORVA::detail::release_device(m_device);
}

image gl_window::read() const
{
    return read_framebuffer(m_width, m_height);
}

image read_framebuffer(int width, int height)
{
    image img;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<size_t>(width) * height * 4);
    glFinish();
    // Rows are packed without padding, as the buffer size assumes. An alignment of 8 left by
    // earlier drawing would pad a 3-pixel row from 12 to 16 bytes and overrun the buffer. The
    // setting stays at 1 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    return img;
}

void gl_test::SetUp()
{
    m_window = std::make_unique<gl_window>();
    ASSERT_TRUE(m_window->ready()) << "no GL context on the surfaceless platform";
}

void gl_test::TearDown()
{
    m_window.reset();
}

std::string output_dir()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    // An empty variable counts as unset.
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

std::string gl_test::save(const image &img, const char *suffix) const
{
    return save_test_image(img, suffix);
}

std::string save_test_image(const image &img, const char *suffix)
{
    // Null when no test is running, and dereferenced below, so call this only from within a test.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = output_dir() + "/" + info->test_suite_name() + "." + info->name() + suffix + ".png";
    EXPECT_TRUE(save_png(img, path)) << path;
    return path;
}

bool save_png(const image &img, const std::string &path)
{
    ORVA::bmp_io bitmap;
    if (!bitmap.create_rgb(img.width, img.height))
        return false;
    // Both are bottom-up: row y of the read-back is row y of the bitmap.
    const int stride = bitmap.scanline_bytes();
    for (int y = 0; y < img.height; ++y)
    {
        unsigned char *row = bitmap.bits() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < img.width; ++x)
        {
            rgba p = img.at(x, y);
            // The bitmap stores blue first, and alpha is dropped.
            row[x * 3] = p.b;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.r;
        }
    }
    return bitmap.save_png(ORVA::pathname(wide(path).c_str()));
}

image load_png(const std::string &path)
{
    image img;
    ORVA::image_buffer decoded;
    // Any depth other than 24 bits is refused too, since the loop below reads three bytes a pixel.
    if (!decoded.load(ORVA::pathname(wide(path).c_str()), ORVA::load_no_alpha) || decoded.bi()->biBitCount != 24)
        return img;
    img.width = decoded.bi()->biWidth;
    img.height = decoded.bi()->biHeight;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    const uint32_t stride = decoded.scanline_bytes();
    for (int y = 0; y < img.height; ++y)
    {
        const unsigned char *row = decoded.pixels() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < img.width; ++x)
        {
            uint8_t *p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
            p[0] = row[x * 3 + 2];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3];
            p[3] = 255;
        }
    }
    return img;
}

golden_result compare_images(const image &actual, const image &golden, int delta, double fraction)
{
    golden_result result;
    // The check for an empty golden matters when both images are 0 x 0: their sizes agree, yet
    // nothing was compared.
    if (actual.width != golden.width || actual.height != golden.height || golden.pixels.empty())
    {
        result.message = "size differs from the golden image";
        return result;
    }
    // Truncated: 160 x 120 at 0.005 allows 96 pixels, while an image of under 200 pixels allows
    // none.
    result.allowed = static_cast<int>(fraction * actual.width * actual.height);
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
        {
            rgba g = golden.at(x, y);
            result.differing += actual.near(x, y, g, delta) ? 0 : 1;
        }
    result.passed = result.differing <= result.allowed;
    result.message = std::to_string(result.differing) + " pixels differ, " + std::to_string(result.allowed) +
                     " allowed";
    return result;
}

golden_result compare_golden(const image &actual, const std::string &name)
{
    const std::string path = orva_test::build_path("ORVA_GOLDEN_DIR") + "/" + name + ".png";
    const char *regenerate = std::getenv("ORVA_REGENERATE_GOLDENS");
    // Only the exact value "1" rewrites. Nothing is compared then, and passed tells whether the
    // file was saved.
    if (regenerate != nullptr && std::string(regenerate) == "1")
    {
        golden_result written;
        written.passed = save_png(actual, path);
        written.message = "golden rewritten: " + path;
        return written;
    }
    // A golden that cannot be loaded arrives as an empty image and fails the comparison; the path
    // added below shows which one.
    golden_result result = compare_images(actual, load_png(path), 2, 0.005);
    result.message += " (" + path + ")";
    return result;
}
} // namespace scene_test
