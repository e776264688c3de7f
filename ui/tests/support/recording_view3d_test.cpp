// The recording view's answers, which every user-interface test relies on.
#include "recording_view3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace ORVA;
using ui_test::recording_view3d;

TEST(RecordingView3d, AnswersNeutrallyAndRecordsEveryCall)
{
    intrusive_ptr<recording_view3d> view(new recording_view3d);
    platform::RECT r{1, 2, 3, 4};
    latlonalt p;
    // Selector -2 means the active pane, which is pane 0 by default. With no rectangle set, that
    // pane does not exist, so the call fails, yet it is still recorded.
    EXPECT_FALSE(view->get_pane_rect(&r, -2)) << "no pane has a rectangle yet";
    EXPECT_FALSE(view->window_to_latlonalt(platform::POINT{5, 6}, &p, -2));
    EXPECT_EQ(view->ground_angle_zero_height(10, -2), 0.0);
    EXPECT_FALSE(view->set_camera_kind(1, 0));
    EXPECT_EQ(view->get_zscale(0), -1);
    EXPECT_EQ(view->get_view_options(), nullptr);
    EXPECT_FALSE(view->get_transport_mgr());
    // Called without names, texts() returns the whole record, so both the order and the number of
    // calls above matter. Pointer arguments appear as "ptr", which keeps the expected text
    // independent of addresses.
    EXPECT_EQ(view->texts(), (std::vector<std::string>{"get_pane_rect(ptr, -2)", "window_to_latlonalt((5,6), ptr, -2)",
                                                       "ground_angle_zero_height(10, -2)", "set_camera_kind(1, 0)",
                                                       "get_zscale(0)", "get_view_options()", "get_transport_mgr()"}));
    view->default_answer = true;
    EXPECT_TRUE(view->set_camera_kind(1, 0));
    const double step[2] = {0.5, -2};
    view->camera_move_by(step, 0, 7);
    // The record still holds the earlier calls, hence the filter by name. The two-element step is
    // written out as separate arguments.
    EXPECT_EQ(view->texts({"camera_move_by"}), std::vector<std::string>{"camera_move_by(0.5, -2, 0, 7)"});
}

TEST(RecordingView3d, FlatGroundPanesAndPicking)
{
    intrusive_ptr<recording_view3d> view(new recording_view3d);
    view->set_pane_rect(1, platform::RECT{100, 0, 200, 50});
    view->active_pane = 1;
    view->ground = {true, latlonalt(0.5, 2.0, 30), 1e-3};
    latlonalt p;
    // Pane 1 starts at x = 100, so (10, 20) lies outside it. Naming the pane by selector only
    // requires that it exists, and pixels count from the window's origin: latitude 0.5 - 20 *
    // 0.001 = 0.48, longitude 2.0 + 10 * 0.001 = 2.01.
    ASSERT_TRUE(view->window_to_latlonalt(platform::POINT{10, 20}, &p, -2));
    EXPECT_DOUBLE_EQ(p.latitude, 0.5 - 20e-3);
    EXPECT_DOUBLE_EQ(p.longitude, 2.0 + 10e-3);
    EXPECT_DOUBLE_EQ(p.altitude, 30);
    // The height of 1000 plays no part on flat ground: 40 pixels * 0.001 = 0.04.
    EXPECT_DOUBLE_EQ(view->ground_angle(40, 1000, -2), 40e-3);
    // Starts at a value that is no pane, so the later 1 must have been written by the call.
    int pane = -5;
    EXPECT_FALSE(view->window_to_latlonalt_any(platform::POINT{10, 20}, &p, &pane, false)) << "in no pane";
    EXPECT_TRUE(view->window_to_latlonalt_any(platform::POINT{150, 20}, &p, &pane, false));
    EXPECT_EQ(pane, 1);
    EXPECT_EQ(view->pane_from_point(platform::POINT{150, 20}), 1);

    recording_view3d::pickable target;
    target.rect = platform::RECT{10, 10, 20, 20};
    target.record.kind = 4;
    target.record.landmark = 77;
    target.position = {1, 2, 3};
    target.distance = 9.5;
    view->pickables.push_back(target);
    pick_hit hit;
    double distance = 0;
    pick_request request;
    request.x = 15;
    request.y = 19;
    // The request points at these locals and pick writes through them, so they must outlive it.
    request.distance = &distance;
    request.record = &hit;
    ASSERT_TRUE(view->pick(request));
    EXPECT_EQ(hit.kind, 4);
    EXPECT_EQ(hit.landmark, 77u);
    EXPECT_EQ(distance, 9.5);
    EXPECT_EQ(request.hit.z, 3);
    request.x = 20;
    EXPECT_FALSE(view->pick(request)) << "right edge excluded";
}

TEST(RecordingView3d, CaptureGuideTextsAndOffscreenRenders)
{
    intrusive_ptr<recording_view3d> view(new recording_view3d);
    EXPECT_FALSE(view->end_capture());
    EXPECT_TRUE(view->begin_capture());
    EXPECT_TRUE(view->has_capture());
    EXPECT_TRUE(view->end_capture());
    view->capture_allowed = false;
    EXPECT_FALSE(view->begin_capture());

    view->set_guide_text_n(0, L"abcdef", 3);
    view->set_guide_text(1, L"info");
    EXPECT_EQ(view->guide_text(0), std::wstring(L"abc"));
    view->hide_guide_text(1);
    EXPECT_EQ(view->guide_text(1), std::nullopt);
    EXPECT_EQ(view->guide_text(2), std::nullopt);
    EXPECT_EQ(view->texts({"set_guide_text_n"}).back(), "set_guide_text_n(0, \"abc\", 3)");

    // The painter fills the caller's bitmap for the asked size.
    std::vector<uint32_t> pixels(8 * 4, 0);
    platform::bitmap_context bitmap{8, 4, 32, false, reinterpret_cast<uint8_t *>(pixels.data()), 96};
    // The device context arrives as an untyped pointer, so this painter fits only renders that
    // pass a bitmap_context or null.
    view->painter = [](const recording_view3d::render_request &r) {
        auto *target = static_cast<platform::bitmap_context *>(r.device_context);
        if (target == nullptr || !r.view_time)
            return false;
        // Rows are stepped in bytes: 8 pixels of 4 bytes make 32, so row 3 starts at byte 96.
        for (int y = 0; y < r.size.height; ++y)
            for (int x = 0; x < r.size.width; ++x)
                reinterpret_cast<uint32_t *>(target->pixels + y * target->stride)[x] =
                    static_cast<uint32_t>(r.view_time->value());
        return true;
    };
    // The time doubles as the pixel value. It fits in 32 bits, so the painter's cast loses
    // nothing, and finding it in the bitmap proves that the time was handed through.
    const systime at(int64_t{0x00A0B0C0});
    EXPECT_TRUE(view->render_offscreen(&bitmap, size2i{8, 4}, 96, nullptr, &at, nullptr, -3));
    EXPECT_EQ(pixels.front(), 0x00A0B0C0u);
    EXPECT_EQ(pixels.back(), 0x00A0B0C0u);
    // A render into a store has no device context, so the painter declines it. The request is kept
    // all the same, which makes two.
    EXPECT_FALSE(view->render_to(size2i{8, 4}, intrusive_ptr<render_bitmap_data_store>(), nullptr, nullptr, nullptr, -2));
    ASSERT_EQ(view->renders.size(), 2u);
    // The pane is kept as the caller gave it, not resolved.
    EXPECT_EQ(view->renders[0].pane, -3);
    EXPECT_EQ(view->renders[0].dpi, 96);
    EXPECT_FALSE(view->renders[0].frame_time);
    EXPECT_EQ(view->renders[1].size.width, 8);

    camera_location where;
    where.pose.fov = 45;
    view->set_pane_rect(0, platform::RECT{0, 0, 10, 10});
    view->camera[0] = where;
    camera_location got;
    ASSERT_TRUE(view->get_camera_location(&got, -2));
    EXPECT_EQ(got.pose.fov, 45);
}
} // namespace
