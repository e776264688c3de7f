// The rendering test kit itself: probes, the PNG written through the kernel's image layer and the
// golden comparison with its tolerance.
#include "gl_test_kit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace test_kit_tests
{
using scene_test::image;
using scene_test::rgba;

namespace
{
class TestKit : public scene_test::gl_test
{
protected:
    image red_quad()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 160, 0, 120, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex2f(40, 30);
        glVertex2f(120, 30);
        glVertex2f(120, 90);
        glVertex2f(40, 90);
        glEnd();
        return win().read();
    }
};

const rgba kRed{255, 0, 0, 255};
const rgba kBlack{0, 0, 0, 255};
} // namespace

TEST_F(TestKit, RedQuadProbesPngAndGolden)
{
    const image img = red_quad();
    ASSERT_EQ(img.width, 160);
    ASSERT_EQ(img.height, 120);
    EXPECT_TRUE(img.near(80, 60, kRed, 2));
    EXPECT_TRUE(img.near(40, 30, kRed, 2));
    EXPECT_TRUE(img.near(119, 89, kRed, 2));
    EXPECT_TRUE(is_clear(img, 39, 60, kBlack));
    EXPECT_TRUE(is_clear(img, 120, 60, kBlack));
    EXPECT_TRUE(is_clear(img, 80, 90, kBlack));
    EXPECT_TRUE(is_clear(img, 0, 0, kBlack));
    EXPECT_EQ(img.count(kRed, 2), 80 * 60);

    const std::string path = save(img);
    const image decoded = scene_test::load_png(path);
    ASSERT_EQ(decoded.width, 160);
    ASSERT_EQ(decoded.height, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(decoded.near(x, y, img.at(x, y), 0)) << x << "," << y;

    const scene_test::golden_result golden = scene_test::compare_golden(img, "red_quad");
    EXPECT_TRUE(golden.passed) << golden.message;
}

TEST(GoldenCompare, ToleranceIsHalfAPercentOfPixels)
{
    image golden;
    golden.width = 160;
    golden.height = 120;
    golden.pixels.assign(160 * 120 * 4, 10);
    const int allowed = 160 * 120 / 200;

    image actual = golden;
    // A channel off by 2 is no difference.
    for (size_t i = 0; i < actual.pixels.size(); i += 4)
        actual.pixels[i] = 12;
    for (int i = 0; i < allowed; ++i)
        actual.pixels[static_cast<size_t>(i) * 4 + 1] = 13;
    scene_test::golden_result r = scene_test::compare_images(actual, golden);
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.differing, allowed);
    EXPECT_EQ(r.allowed, allowed);

    actual.pixels[static_cast<size_t>(allowed) * 4 + 2] = 0;
    r = scene_test::compare_images(actual, golden);
    EXPECT_FALSE(r.passed) << r.message;
    EXPECT_EQ(r.differing, allowed + 1);

    image small = golden;
    small.width = 80;
    EXPECT_FALSE(scene_test::compare_images(small, golden).passed);
}

} // namespace test_kit_tests
