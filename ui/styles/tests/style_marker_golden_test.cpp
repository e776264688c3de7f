// The eleven point markers through the marker renderer against golden pictures (CTest label
// render, so scripts/regenerate-goldens rewrites them).
#include "png_canvas.h"
#include "styles_test_support.h"

#include <orva/ui/style_samples.h>

#include <string>

namespace ORVA::style_golden_tests
{
namespace
{
using platform::ui::RGB;
using ui_test::png_canvas;

// The golden pictures of the eleven markers at size 6 as the marker panel draws them (black
// line of width 1, white fill, outline 1) on white.
TEST(StyleMarkers, EveryMarkerMatchesItsGoldenPictureAndElevenDrawsNothing)
{
    const shape_line_style line{0, 1, {0, 0, 0, 255}};
    const shape_fill_style fill{0, 0, {255, 255, 255, 255}};
    for (int type = 0; type <= 11; ++type)
    {
        png_canvas canvas(24, 24);
        ASSERT_TRUE(canvas.ok());
        // A grey ground shows the white fill against it.
        canvas.dc.FillSolidRect(0, 0, 24, 24, RGB(200, 200, 200));
        const CORVAMarkerRenderer marker(static_cast<point_marker_type>(type), 6, line, fill, 1);
        marker.Draw(&canvas.dc, POINT{12, 12});
        if (type == 11)
        {
            EXPECT_EQ(canvas.count(0, 0, 24, 24, 0xC8C8C8), 24 * 24) << "no marker";
            continue;
        }
        EXPECT_FALSE(marker.paints_directly()) << type;
        const std::string name = "marker_" + std::to_string(type);
        canvas.write("." + name);
        styles_test::golden_check check = styles_test::compare_golden(canvas, 24, 24, name);
        EXPECT_TRUE(check.passed) << type << ": " << check.message;
    }
}

} // namespace
} // namespace ORVA::style_golden_tests
