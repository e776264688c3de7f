// The parts-edit tool on a placed cube model over the flat ground of the recording view.
#include "tool_runner.h"

#include <orva/ui/parts_edit_controller.h>

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ORVA;
using tool_test::tool_fixture;

namespace
{
// The drag step at an exact ground position, where a window point would round.
class parts_probe : public CORVAPartsEditController
{
public:
    using CORVAPartsEditController::CORVAPartsEditController;
    using CORVAPartsEditController::drag_to;
};

// Places a red cube of 2 km at the ground under window point (320, 240), at altitude 0 and without
// an offset. The tests read the place back from the model itself with get_place, so they see what
// the tool wrote to it and not just what its record says.
class PartsEdit : public tool_fixture
{
protected:
    PartsEdit()
    {
        model.create();
        model.load(scene_test::red_cube(2000));
        // Turned by 90 degrees, so that the turn handle stands north of the place, clear of the
        // height handle east of it.
        model.set_place(view, latlonalt(at(320, 240), 0), vector_3<double>{0, 0, 0}, degree_2<double>{90}, 0);
    }
    // Inverts the view's mapping from window to ground: x grows with longitude, y grows as
    // latitude falls. Rounding to the nearest pixel is close enough to press a handle but not to
    // check an offset to 1e-9.
    point2i pixel_of(const latlon &p) const
    {
        return point2i{static_cast<int>(std::lround((p.longitude - kLon0) / kScale)),
                       static_cast<int>(std::lround((kLat0 - p.latitude) / kScale))};
    }

    gls_parts model;
};
} // namespace

TEST_F(PartsEdit, HeightHandleSetsTheOffsetByHandleDistances)
{
    CORVAPartsEditController::Info info(module, model, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 1});
    parts_probe tool(info);
    run(tool);
    const double d = info.handle_distance;
    ASSERT_GT(d, 10 * kScale) << "a cube of 2 km spans pixels";
    // A copy, so the drag targets below stay fixed while the tool changes its record.
    const latlon place = info.place;
    EXPECT_EQ(info.height_position, latlon(place.latitude, place.longitude + d));

    const point2i handle = pixel_of(info.height_position);
    press(handle.x, handle.y);
    // The press must have taken the height handle, as drag_to then works on the drag that it
    // began.
    ASSERT_EQ(tool.drag().kind, 3);
    // The handle starts at d east of the place. Dragged to 2d it has moved by one handle distance,
    // which gives 50; back at d the offset is 0 again.
    tool.drag_to(latlonalt(place.latitude, place.longitude + 2 * d, 0));
    EXPECT_NEAR(info.height_offset, 50, 1e-9) << "one handle distance to the right";
    latlonalt placed;
    vector_3<double> offset;
    degree_2<double> heading;
    ASSERT_TRUE(model.get_place(placed, offset, heading));
    EXPECT_NEAR(placed.altitude, 50, 1e-9);
    EXPECT_NEAR(info.place.altitude, 0, 1e-9) << "the tool's place is the model's less the offset";
    tool.drag_to(latlonalt(place.latitude, place.longitude + d, 0));
    EXPECT_NEAR(info.height_offset, 0, 1e-9);
    release(handle.x, handle.y);
    EXPECT_EQ(tool.drag().kind, 0);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(PartsEdit, ACancelledToolLeavesTheModelWhereItWasDragged)
{
    CORVAPartsEditController::Info info(module, model, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 1});
    CORVAPartsEditController tool(info);
    run(tool);
    EXPECT_NEAR(info.turn_position.latitude, info.place.latitude + info.handle_distance, 1e-15);
    EXPECT_NEAR(info.turn_position.longitude, info.place.longitude, 1e-15);
    // The press lands on the model's place, not on a handle, so the drag moves the whole model 40
    // pixels right and 40 up.
    drag(320, 240, 360, 200);
    latlonalt placed;
    vector_3<double> offset;
    degree_2<double> heading;
    ASSERT_TRUE(model.get_place(placed, offset, heading));
    EXPECT_NEAR(placed.latitude, at(360, 200).latitude, 1e-12);
    EXPECT_NEAR(placed.longitude, at(360, 200).longitude, 1e-12);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(result, false);
    // Escape reports false but puts nothing back, so a caller that wants the old place has to keep
    // it before the run.
    ASSERT_TRUE(model.get_place(placed, offset, heading));
    EXPECT_NEAR(placed.longitude, at(360, 200).longitude, 1e-12);
}
