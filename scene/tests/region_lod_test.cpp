// Region level of detail: the scale rule at its bounds, the per-pane evaluation through the view's
// list, and registration with one view at a time.
#include "recording_view.h"

#include "glview_impl.h"

#include <orva/scene/gllod.h>

#include <gtest/gtest.h>

namespace region_lod_tests
{
using namespace ORVA;

namespace
{
class Regions : public scene_test::shape_view_fixture
{
protected:
    glview_impl &impl() const { return *view; }
};
} // namespace

TEST_F(Regions, ScaleLimitsAreInclusiveBelowAndExclusiveAbove)
{
    glLOD_impl r;
    const struct
    {
        int minimum, maximum;
        double d;
        bool shown;
    } cases[] = {{50000, 0, 50000, true},      {50000, 0, 50000.001, false}, {50000, 0, 1, true},
                 {0, 10000, 10000, false},     {0, 10000, 10000.01, true},   {-1, -1, 1e12, true},
                 {50000, 10000, 20000, true},  {50000, 10000, 9000, false},  {50000, 10000, 60000, false}};
    for (const auto &c : cases)
    {
        r.min_view_scale = c.minimum;
        r.max_view_scale = c.maximum;
        EXPECT_EQ(r.shown_at(c.d), c.shown) << c.minimum << " " << c.maximum << " " << c.d;
    }
}

TEST_F(Regions, EvaluationSetsTheBitOfEachPaneFromTheEyeDistance)
{
    glLOD a, b;
    ASSERT_TRUE(a.create());
    ASSERT_TRUE(b.create());
    ASSERT_TRUE(a.set_location(latlon(0, 0)));
    EXPECT_NEAR(a.impl()->location.x, 6370000, 1e-6);
    EXPECT_EQ(a.impl()->pane_bits, 0xFFFFFFFFu);
    ASSERT_TRUE(a.set_min_view_scale(50000));
    ASSERT_TRUE(a.set_max_view_scale(0));
    ASSERT_TRUE(a.set_view(as_view()));
    ASSERT_TRUE(b.set_view(as_view())); // never given scales: shown everywhere
    // Eye 50 km above the location, scale factor 1: d = 50000 exactly, shown; a metre more, hidden.
    detail::evaluate_regions(*view, 1, point_3<double>{6420000, 0, 0}, 1.0);
    EXPECT_TRUE(a.impl()->shown_in(1));
    detail::evaluate_regions(*view, 1, point_3<double>{6420001, 0, 0}, 1.0);
    EXPECT_FALSE(a.impl()->shown_in(1));
    EXPECT_TRUE(a.impl()->shown_in(0)); // a pane not drawn keeps its state
    EXPECT_TRUE(b.impl()->shown_in(1));
    // The scale factor multiplies the distance.
    detail::evaluate_regions(*view, 2, point_3<double>{6370000, 25001, 0}, 2.0);
    EXPECT_FALSE(a.impl()->shown_in(2));
    detail::evaluate_regions(*view, 2, point_3<double>{6370000, 0, 25000}, 2.0);
    EXPECT_TRUE(a.impl()->shown_in(2));
}

TEST_F(Regions, RegisteredWithOneViewAtATime)
{
    glLOD r;
    EXPECT_FALSE(r.set_view(as_view()));
    EXPECT_FALSE(r.set_location(latlon(0, 0)));
    EXPECT_FALSE(r.set_min_view_scale(1));
    ASSERT_TRUE(r.create());
    glLOD_impl *first = r.impl();
    ASSERT_TRUE(r.create());
    EXPECT_EQ(r.impl(), first);
    const size_t before = impl().listener_count;
    ASSERT_TRUE(r.set_view(as_view()));
    ASSERT_TRUE(r.set_view(as_view()));
    EXPECT_EQ(impl().listener_count, before + 1);

    intrusive_ptr<scene_test::recording_view> other(new scene_test::recording_view(handlers));
    ASSERT_TRUE(r.set_view(other));
    EXPECT_EQ(impl().listener_count, before);
    EXPECT_EQ(other->listener_count, 1u);
    EXPECT_EQ(r.impl()->listener_owner, static_cast<glview_impl *>(other.get()));

    // The last reference unregisters it.
    {
        glLOD copy = r;
        r = glLOD();
        EXPECT_EQ(other->listener_count, 1u);
    }
    EXPECT_EQ(other->listener_count, 0u);
    other = nullptr;
}

} // namespace region_lod_tests
