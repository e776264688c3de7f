// The mesh-sheet handler's channel mask and its on_activate calls.
#include "counting_handler.h"

#include <gtest/gtest.h>

namespace mesh_sheet_tests
{
namespace
{
using namespace ORVA;

using scene_test::counting_handler;

TEST(MeshSheetHandler, ChannelsSetTheMaskAndReportOnlyChanges)
{
    counting_handler h;
    EXPECT_FALSE(h.is_active());
    EXPECT_EQ(h.active_mask, 0u);
    EXPECT_EQ(h.get_ref_count(), 0);

    h.activate(0);
    h.activate(2);
    EXPECT_EQ(h.active_mask, 0x5u);
    EXPECT_EQ(h.activations, 2);
    h.activate(2); // already on
    EXPECT_EQ(h.activations, 2);
    EXPECT_TRUE(h.is_active(0));
    EXPECT_FALSE(h.is_active(1));

    h.deactivate(0);
    EXPECT_EQ(h.active_mask, 0x4u);
    EXPECT_EQ(h.activations, 3);
    h.deactivate(1); // already off
    EXPECT_EQ(h.activations, 3);
    h.deactivate(2);
    EXPECT_FALSE(h.is_active());
    EXPECT_EQ(h.activations, 4);

    // Channels are taken modulo 32: 33 is channel 1, -1 is channel 31.
    h.activate(33);
    EXPECT_EQ(h.active_mask, 0x2u);
    EXPECT_TRUE(h.is_active(1));
    EXPECT_TRUE(h.is_active(65));
    h.activate(-1);
    EXPECT_EQ(h.active_mask, 0x80000002u);
    h.deactivate(31);
    h.deactivate(1);
    EXPECT_EQ(h.active_mask, 0u);
    EXPECT_EQ(h.activations, 8);
}
} // namespace

} // namespace mesh_sheet_tests
