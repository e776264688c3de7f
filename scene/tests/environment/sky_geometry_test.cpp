// The small geometric operations of the environment passes: normalisation, the frustum test of a
// point set, the tangent points of a circle and the camera record copy with its shared cameras.
#include "sky_geometry.h"

#include <orva/scene/camera.h>
#include <orva/scene/view_geometry.h>

#include <gtest/gtest.h>

#include <cmath>

namespace sky_geometry_tests
{
using namespace ORVA;
using namespace ORVA::detail;

TEST(SkyGeometry, NormalisationKeepsTheZeroVector)
{
    const vector_3<double> v = vector_3<double>{3, 0, 4}.normalized();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    const vector_3<double> zero = vector_3<double>{0, 0, 0}.normalized();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.z, 0);
}

TEST(SkyGeometry, FrustumAllOutside)
{
    frustum f;
    const point_3<double> pts[3] = {{-2, 0, 0}, {-1, 5, 0}, {0, -5, 0}};
    EXPECT_FALSE(f.all_outside(pts, 3)); // no planes
    f.planes[0] = plane(1, 0, 0, 0);     // x >= 0 inside
    f.planes[1] = plane(0, 1, 0, 0);     // y >= 0 inside
    f.count = 2;
    EXPECT_TRUE(f.all_outside(pts, 0));
    // The third point lies on plane 0 (inside) and below plane 1, the second above plane 1.
    EXPECT_FALSE(f.all_outside(pts, 3));
    EXPECT_TRUE(f.all_outside(pts, 2)); // both below plane 0
    // Outside across two planes but not wholly behind one: conservative false.
    const point_3<double> split[2] = {{-1, 1, 0}, {1, -1, 0}};
    EXPECT_FALSE(f.all_outside(split, 2));
}

TEST(SkyGeometry, CircleTangentPoints)
{
    point_2<double> out[2];
    EXPECT_EQ(circle_tangent_points(0, 0, 2, point_2<double>{1, 0}, out), 0);
    EXPECT_EQ(circle_tangent_points(1, 1, 2, point_2<double>{3, 1}, out), 1);
    EXPECT_DOUBLE_EQ(out[0].x, 3);
    EXPECT_DOUBLE_EQ(out[0].y, 1);
    // The horizon from an eye at distance d of a sphere of radius R: the tangent point lies at
    // x = -R^2 / d, at distance sqrt(d^2 - R^2) from the eye.
    const double R = 6370000, d = R + 7000;
    ASSERT_EQ(circle_tangent_points(0, 0, R, point_2<double>{-d, 0}, out), 2);
    for (const point_2<double> &p : out)
    {
        EXPECT_NEAR(p.x, -R * R / d, 1e-6);
        EXPECT_NEAR(std::hypot(p.x + d, p.y), std::sqrt(d * d - R * R), 1e-6);
    }
    EXPECT_NEAR(out[0].y, -out[1].y, 1e-6);
}

TEST(SkyGeometry, CameraRecordCopySharesTheCameras)
{
    camera_state source, destination;
    intrusive_ptr<glcamera_impl> shared(new glcamera_impl);
    intrusive_ptr<glcamera_impl> previous(new glcamera_impl);
    source.cameras[1] = shared;
    destination.cameras[1] = previous;
    source.near_distance = 12;
    source.viewport[2] = 320;
    source.frustum.count = 6;
    source.eye = {1, 2, 3};
    source.bookmarks[3].pose.radius = 99;
    const int shared_before = shared->get_ref_count(), previous_before = previous->get_ref_count();
    copy_camera_record(destination, source);
    EXPECT_EQ(destination.cameras[1].get(), shared.get());
    EXPECT_EQ(shared->get_ref_count(), shared_before + 1);
    EXPECT_EQ(previous->get_ref_count(), previous_before - 1);
    EXPECT_EQ(destination.near_distance, 12);
    EXPECT_EQ(destination.viewport[2], 320);
    EXPECT_EQ(destination.frustum.count, 6);
    EXPECT_EQ(destination.eye.z, 3);
    EXPECT_EQ(destination.bookmarks[3].pose.radius, 99);
    EXPECT_EQ(destination.cameras[0].get(), nullptr);
}

} // namespace sky_geometry_tests
