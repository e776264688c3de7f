// The layouts of the value types are read and written by position across libraries and in files.
#include "orva/geometry/coordinate_system.h"
#include "orva/geometry/values.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace
{
using namespace ORVA;

// Two 8-byte fields fill the 16 bytes, which leaves no room for padding or a virtual table
// pointer.
static_assert(sizeof(latlon) == 16 && offsetof(latlon, latitude) == 0 && offsetof(latlon, longitude) == 8);
// Trivial copying lets arrays be moved as raw bytes. Trivial construction means that a plain local
// latlon holds indeterminate coordinates until they are set.
static_assert(std::is_trivially_copyable_v<latlon> && std::is_trivially_default_constructible_v<latlon>);

// latlonalt and latloncolor extend latlon, so they are not standard-layout; g++ lays the base first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(latlonalt) == 24 && offsetof(latlonalt, altitude) == 16);
// The colour follows directly after the 16 bytes of the base; the size of the whole struct is not
// pinned here.
static_assert(offsetof(latloncolor, colour) == 16 && sizeof(latloncolor::colour) == 4);
#pragma GCC diagnostic pop
static_assert(std::is_base_of_v<latlon, latlonalt> && std::is_base_of_v<latlon, latloncolor>);
static_assert(std::is_trivially_copyable_v<latlonalt> && std::is_trivially_copyable_v<latloncolor>);

// The order is latitude before longitude, lower corner before upper. Swapping two fields would
// keep the size, so the offsets are checked too.
static_assert(sizeof(latlon_range) == 32 && offsetof(latlon_range, south) == 0 &&
              offsetof(latlon_range, west) == 8 && offsetof(latlon_range, north) == 16 &&
              offsetof(latlon_range, east) == 24);
static_assert(std::is_trivially_copyable_v<latlon_range> &&
              std::is_trivially_default_constructible_v<latlon_range>);

static_assert(sizeof(latlon_position) == 16 && offsetof(latlon_position, index) == 0 &&
              offsetof(latlon_position, fraction) == 8);
// A fixed 64-bit type keeps the index the same width where size_t is narrower.
static_assert(std::is_same_v<decltype(latlon_position::index), uint64_t>);

static_assert(sizeof(CoordinateSystem) == 8 && offsetof(CoordinateSystem, type) == 0 &&
              offsetof(CoordinateSystem, zone) == 4);
// The type must be signed because an unset system holds -1.
static_assert(std::is_same_v<decltype(CoordinateSystem::type), int32_t> &&
              std::is_same_v<decltype(CoordinateSystem::zone), uint32_t>);
// These numbers are part of the layout, so a new enumerator inserted between them would change the
// meaning of stored values.
static_assert(CoordinateSystemGeogGrs == 0 && CoordinateSystemGeogBsl == 1 &&
              CoordinateSystemProjJprJgd == 2 && CoordinateSystemProjJprTky == 3 &&
              CoordinateSystemProjUtmN == 4 && CoordinateSystemProjUtmS == 5);

static_assert(sizeof(point_2<double>) == 16 && offsetof(point_2<double>, x) == 0 &&
              offsetof(point_2<double>, y) == 8);
static_assert(sizeof(point_2<float>) == 8 && offsetof(point_2<float>, y) == 4);
// Here the horizontal side comes first (left, bottom, right, top), the reverse of latlon_range, so
// the two cannot be reinterpreted as each other.
static_assert(sizeof(rect_2<double>) == 32 && offsetof(rect_2<double>, left) == 0 &&
              offsetof(rect_2<double>, bottom) == 8 && offsetof(rect_2<double>, right) == 16 &&
              offsetof(rect_2<double>, top) == 24);
static_assert(sizeof(point_3<double>) == 24 && offsetof(point_3<double>, z) == 16);
static_assert(sizeof(vector_3<double>) == 24 && offsetof(vector_3<double>, z) == 16);
static_assert(sizeof(angle_2<double>) == 8 && sizeof(degree_2<double>) == 8);
// Three packed bytes without a fourth for alignment, so an array of these has a stride of 3.
static_assert(sizeof(color_3<unsigned char>) == 3 && offsetof(color_3<unsigned char>, b) == 2);
static_assert(sizeof(color_4<unsigned char>) == 4 && offsetof(color_4<unsigned char>, a) == 3);
static_assert(sizeof(color_3<float>) == 12 && sizeof(color_4<float>) == 16);
static_assert(sizeof(point2i) == 8 && offsetof(point2i, y) == 4);
static_assert(sizeof(size2i) == 8 && offsetof(size2i, width) == 0 && offsetof(size2i, height) == 4);
static_assert(sizeof(rect2i) == 16 && std::is_same_v<decltype(rect2i::left), int32_t>);
// 3 * 8 = 24 holds only where size_t has 8 bytes, so this file compiles for 64-bit targets alone.
static_assert(sizeof(triplet<size_t>) == 24 && offsetof(triplet<size_t>, third) == 16);
// Adding a constructor to one of these types would end its aggregate initialization and fail here.
static_assert(std::is_aggregate_v<point_2<double>> && std::is_aggregate_v<color_4<unsigned char>> &&
              std::is_aggregate_v<size2i> && std::is_aggregate_v<triplet<size_t>>);
static_assert(sign_negative == -1 && sign_zero == 0 && sign_positive == 1);

TEST(CoordinateSystem, DefaultIsNotSet)
{
    const CoordinateSystem none;
    // The value -1 lies outside the enumerators 0 to 5, so an unset system differs from
    // CoordinateSystemGeogGrs, which is 0.
    EXPECT_EQ(none.type, -1);
    EXPECT_EQ(none.zone, 0u);
    const CoordinateSystem utm(CoordinateSystemProjUtmN, 54);
    EXPECT_EQ(utm.type, 4);
    EXPECT_EQ(utm.zone, 54u);
}

} // namespace
