// The staged data folder's road network over the valley: the route search's pathfinder, on the
// dataset the program reads, finds the nodes near two places of the valley and a route between
// them across a bridge, as long as the roads between them.
#include "valley_model.h"

#include "orva_test_paths.h"

#include <orva/geodata/drm_pathfinder.h>
#include <orva/geodata/world.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace
{
using namespace valley_model;

ORVA::latlon at(double x, double y)
{
    return ORVA::latlon((kSouth + y / kMetresPerDegreeY) * kDegree,
                        (kWest + x / kMetresPerDegreeX) * kDegree);
}

// The data folder's definition, which the desktop reads, and the sample's own, which the flood
// programs read: both carry the roads.
class ValleyRoads : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ValleyRoads, TheRouteSearchFindsARouteAcrossTheValley)
{
    const std::string definition = orva_test::build_path("ORVA_STAGE_DIR") + GetParam();
    ORVA::world earth;
    ASSERT_TRUE(earth.initialize());
    const ORVA::intrusive_ptr<ORVA::dataset_manager_interface> manager = earth.load_dataset(
        ORVA::pathname(std::wstring(definition.begin(), definition.end()).c_str()), nullptr);
    ASSERT_TRUE(manager) << definition;
    ASSERT_TRUE(manager->drm_dataset());

    ORVA::drm_pathfinder finder(manager);
    ASSERT_TRUE(finder.find_init());
    // The right bank's west end and the left bank's east end: the route takes a bridge.
    ORVA::drm_node_id start{}, goal{};
    bool found = false;
    for (int attempt = 0; attempt < 200 && !found; ++attempt)
    {
        found = finder.find_nearest_node(at(320, 1080), 0, start) &&
                finder.find_nearest_node(at(3580, 1960), 0, goal);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(25)); // tiles load on the loader's threads
    }
    ASSERT_TRUE(found);
    ORVA::drm_path path(finder);
    ASSERT_TRUE(finder.find_path(start, goal, 0, path));
    ASSERT_FALSE(path.empty());
    // Along the right bank to the bridge at 3050, across and on to 3600: 2750 + 860 + 550 metres.
    EXPECT_NEAR(path.distance(), 2750.0 + 860.0 + 550.0, 5.0);
    manager->terminate();
}

INSTANTIATE_TEST_SUITE_P(Definitions, ValleyRoads,
                         ::testing::Values("/data/world.def", "/samples/valley/dataset.def"));
} // namespace
