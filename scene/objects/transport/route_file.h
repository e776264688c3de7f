// The transport animation's route file and its records. The file is a sequence of records until
// it ends, with no header: an int32 kind, a uint32 point count n, then n points of three
// little-endian doubles (latitude and longitude in radians, altitude in metres). Loading keeps
// each record's points (dropping a point within 1e-6 rad of the last kept one in both latitude
// and longitude), smooths the altitude profiles and derives the four lines at fixed offsets from
// the centre line on which the track sections are built.
#pragma once

#include <orva/geometry/values.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
class pathname;

namespace detail
{
// One record of the file while the route is built. Line points are local: earth-centred metres
// minus the origin.
struct route_record
{
    int32_t index = 0;
    int32_t id = 0;
    std::vector<point_3<double>> centre_line;
    std::vector<point_3<double>> side_line_left;  // 5.75 m to side -1
    std::vector<point_3<double>> side_line_right; // 5.75 m to side +1
    point_3<double> origin{0, 0, 0};
    std::vector<point_3<double>> track_line_right; // 2.25 m to side +1
    std::vector<point_3<double>> track_line_left;  // 2.25 m to side -1
    latlon_range range{0, 0, 0, 0};
    double highest_altitude = 0;
    double lowest_altitude = 0;
    std::vector<latlonalt> points;
    double first_altitude = 0;
    double last_altitude = 0;
};

// The records of the bytes of a route file, appended in file order. Reading ends at the end of
// the bytes (a record cut short keeps the points read) and at a point with a non-finite value,
// whose record keeps the points before it. Nothing is reserved beyond what the bytes can hold.
void parse_route_records(const char *bytes, size_t size, std::vector<route_record> &records);
// The same from a file; false, with no records, when it cannot be opened.
bool read_route_file(const pathname &path, std::vector<route_record> &records);

// The altitude profiles: a record of kind 191 becomes a straight grade from its first to its last
// altitude; any other is laid on the lowest line from its neighbours' ends (or its own ends
// raised 10 m) that passes 5 m above every point poking through it. Records with fewer than two
// points keep theirs.
void smooth_route_altitudes(std::vector<route_record> &records);
// The centre, side and track lines, the origin and the range of every record.
void build_route_lines(std::vector<route_record> &records);
// All three steps after reading, in order.
void prepare_route_records(std::vector<route_record> &records);

// The smallest distance from the point to the segments of the polyline; 0 for fewer than two
// points.
double distance_to_polyline(const std::vector<point_3<double>> &points, const point_3<double> &point);
} // namespace detail
} // namespace ORVA
