// Reading the route file, smoothing its altitude profiles and offsetting its lines.
#include "objects/transport/route_file.h"

#include "shapes/draping.h"

#include <orva/geometry/earth_frame.h>
#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ORVA::detail
{
namespace
{
// Two doubles and a third make the 24 bytes of one stored point, the same size as the array v that
// parse reads at a time.
constexpr size_t kPointBytes = 24;
constexpr double kSameSpot = 1e-6;

// Bytes in memory.
class memory_source
{
public:
    memory_source(const char *bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool read(void *out, size_t n)
    {
        // m_at never exceeds m_size, so the subtraction cannot wrap, whereas m_at + n could
        // overflow for a huge n. A refused read copies nothing and leaves the position where it
        // was.
        if (m_size - m_at < n)
            return false;
        std::memcpy(out, m_bytes + m_at, n);
        m_at += n;
        return true;
    }
    uint64_t remaining() const { return m_size - m_at; }

private:
    const char *m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// An open file, read in order.
class file_source
{
public:
    // A negative length counts as nothing remaining. That only shrinks what parse reserves,
    // because read goes by what fread delivers and not by m_left.
    file_source(std::FILE *f, int64_t length) : m_file(f), m_left(length > 0 ? static_cast<uint64_t>(length) : 0)
    {
    }
    bool read(void *out, size_t n)
    {
        const size_t got = std::fread(out, 1, n, m_file);
        m_left = got <= m_left ? m_left - got : 0;
        return got == n;
    }
    uint64_t remaining() const { return m_left; }

private:
    std::FILE *m_file;
    uint64_t m_left;
};

// Source needs read, which returns false unless all n bytes arrive, and remaining, which only
// bounds a reservation. Records are appended, so index continues from whatever the vector already
// holds.
template <class Source> void parse(Source &in, std::vector<route_record> &records)
{
    for (;;)
    {
        int32_t id;
        // Fewer than four bytes left is the normal end and adds no record. Once an id has been
        // read its record is appended, even if the count or the points are cut short.
        if (!in.read(&id, 4))
            return;
        route_record r;
        r.index = static_cast<int32_t>(records.size());
        r.id = id;
        uint32_t n = 0;
        bool whole = in.read(&n, 4);
        // The count is unchecked file data, so the reservation is capped by the bytes left: a
        // count of 4,000,000,000 with 48 bytes remaining reserves 2 points.
        if (whole)
            r.points.reserve(static_cast<size_t>(std::min<uint64_t>(n, in.remaining() / kPointBytes)));
        for (uint32_t i = 0; whole && i < n; ++i)
        {
            double v[3];
            if (!in.read(v, sizeof v) || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
            {
                whole = false;
                break;
            }
            const latlonalt p(v[0], v[1], v[2]);
            if (r.points.empty())
            {
                r.highest_altitude = r.lowest_altitude = r.first_altitude = r.last_altitude = p.altitude;
            }
            else
            {
                const latlonalt &last = r.points.back();
                // The comparison is with the last kept point, so small steps add up: at 0.6e-6 rad
                // per step the second point is dropped and the third, 1.2e-6 away, is kept. A
                // dropped point's altitude does not reach the highest, lowest or last altitude
                // either.
                if (std::fabs(p.latitude - last.latitude) <= kSameSpot &&
                    std::fabs(p.longitude - last.longitude) <= kSameSpot)
                    continue;
                r.highest_altitude = std::max(r.highest_altitude, p.altitude);
                r.lowest_altitude = std::min(r.lowest_altitude, p.altitude);
                r.last_altitude = p.altitude;
            }
            r.points.push_back(p);
        }
        records.push_back(std::move(r));
        if (!whole)
            return;
    }
}

// Scales the vector from bl2g by the earth radius plus altitude, then subtracts origin. A zero
// origin gives the earth-centred position, which is how build_route_lines obtains each record's
// origin.
point_3<double> local_point(const latlonalt &p, const point_3<double> &origin)
{
    vector_3<double> u;
    bl2g(p, u);
    const double r = earth_radius + p.altitude;
    return {u.x * r - origin.x, u.y * r - origin.y, u.z * r - origin.z};
}

// The line offset sideways by an angular distance, one point per vertex, mitred at the vertices,
// each point at the altitude of its vertex.
std::vector<latlonalt> offset_line(const std::vector<latlonalt> &points, double distance, int side)
{
    const size_t m = points.size();
    std::vector<latlonalt> out(m);
    // Each segment supplies its start point and only the last one its end as well. With three
    // points, segment 0 fills out[0] and segment 1 fills out[1] and out[2]. A null neighbour marks
    // an end of the line.
    for (size_t i = 0; i + 1 < m; ++i)
    {
        latlon start, end;
        offset_polyline_segment(i > 0 ? &points[i - 1] : nullptr, points[i], points[i + 1],
                                i + 2 < m ? &points[i + 2] : nullptr, distance, side, start, end);
        out[i] = latlonalt(start, points[i].altitude);
        if (i + 2 == m)
            out[i + 1] = latlonalt(end, points[i + 1].altitude);
    }
    return out;
}
} // namespace

void parse_route_records(const char *bytes, size_t size, std::vector<route_record> &records)
{
    memory_source in(bytes, size);
    parse(in, records);
}

// False leaves records untouched. True means only that the file was opened, since parse may have
// stopped early at a short or non-finite point.
bool read_route_file(const pathname &path, std::vector<route_record> &records)
{
    stdio_file f;
    if (!f.open(path, L"rb"))
        return false;
    file_source in(f, f.file_length());
    parse(in, records);
    return true;
}

// Only the points' altitudes change. The first, last, highest and lowest altitudes stay as read,
// so neighbours see the same values whatever the order of processing. Run it once per load: a
// second pass would lift the raised points again.
void smooth_route_altitudes(std::vector<route_record> &records)
{
    for (size_t k = 0; k < records.size(); ++k)
    {
        route_record &r = records[k];
        std::vector<latlonalt> &p = r.points;
        const size_t m = p.size();
        if (m < 2)
            continue;
        if (r.id == 191)
        {
            const double a = r.first_altitude, b = r.last_altitude;
            for (size_t i = 0; i < m; ++i)
                p[i].altitude = a + static_cast<double>(i) * (b - a) / static_cast<double>(m - 1);
            continue;
        }
        const double start = k > 0 ? records[k - 1].last_altitude : p.front().altitude + 10;
        const double end = k + 1 < records.size() ? records[k + 1].first_altitude : p.back().altitude + 10;
        // Control points (index, altitude), found in index order. A point raised into the table
        // lifts the line before it above every point there, so scanning again from the start
        // finds the next such point no earlier than where this scan goes on.
        std::vector<std::pair<size_t, double>> controls = {{0, start}};
        // The line from the latest control to the end of the record. With m = 5, start 10 and end
        // 20, it stands at 15 at index 2. A point of 18 there becomes a control at 23, and the
        // line at index 3 is then 21.5.
        const auto line_at = [&](size_t i, size_t left, double left_alt) {
            return left_alt + (end - left_alt) * static_cast<double>(i - left) / static_cast<double>(m - 1 - left);
        };
        if (m > 2)
            for (size_t i = 1; i + 1 < m; ++i)
            {
                const auto [left, left_alt] = controls.back();
                if (p[i].altitude > line_at(i, left, left_alt))
                    controls.emplace_back(i, p[i].altitude + 5);
            }
        controls.emplace_back(m - 1, end);
        for (size_t c = 0; c + 1 < controls.size(); ++c)
        {
            const auto [i0, a0] = controls[c];
            const auto [i1, a1] = controls[c + 1];
            // Indices rise strictly from 0 to m - 1, so i1 - i0 is never zero. A control shared by
            // two spans is written twice with the same altitude.
            for (size_t i = i0; i <= i1; ++i)
                p[i].altitude = a0 + (a1 - a0) * static_cast<double>(i - i0) / static_cast<double>(i1 - i0);
        }
    }
}

void build_route_lines(std::vector<route_record> &records)
{
    // The offsets are angles at the earth's centre, so metres on the surface are converted once
    // here.
    const double wide = std::asin(5.75 / earth_radius);
    const double narrow = std::asin(2.25 / earth_radius);
    for (route_record &r : records)
    {
        if (r.points.empty())
            continue;
        // Must be set before local is called, because the lambda reads r.origin through its
        // reference. The centre line therefore starts at (0, 0, 0).
        r.origin = local_point(r.points.front(), {0, 0, 0});
        const auto local = [&r](const std::vector<latlonalt> &line) {
            std::vector<point_3<double>> out;
            out.reserve(line.size());
            for (const latlonalt &p : line)
                out.push_back(local_point(p, r.origin));
            return out;
        };
        r.centre_line = local(r.points);
        const std::vector<latlonalt> left = offset_line(r.points, wide, -1);
        const std::vector<latlonalt> right = offset_line(r.points, wide, 1);
        r.side_line_left = local(left);
        r.side_line_right = local(right);
        r.track_line_right = local(offset_line(r.points, narrow, 1));
        r.track_line_left = local(offset_line(r.points, narrow, -1));
        // Seeded from a real point, since growing the default range would also take in latitude 0,
        // longitude 0.
        r.range = latlon_range(left.front(), left.front());
        for (const auto *line : {&left, &right})
            for (const latlonalt &p : *line)
                r.range |= p;
    }
}

// Smoothing comes first because the lines take their heights from the points' altitudes.
void prepare_route_records(std::vector<route_record> &records)
{
    smooth_route_altitudes(records);
    build_route_lines(records);
}

// The point must be in the same frame as the polyline, so for a record's lines it has to be
// relative to that record's origin.
double distance_to_polyline(const std::vector<point_3<double>> &points, const point_3<double> &q)
{
    if (points.size() < 2)
        return 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const point_3<double> &a = points[i], &b = points[i + 1];
        const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double w[3] = {q.x - a.x, q.y - a.y, q.z - a.z};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A zero-length segment is measured from its start. Clamping keeps the foot on the
        // segment: from (0,0,0) to (10,0,0) with q = (13,4,0), t falls from 1.3 to 1 and the
        // distance is 5.
        double t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double e[3] = {w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]};
        best = std::min(best, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    }
    return best;
}
} // namespace ORVA::detail
