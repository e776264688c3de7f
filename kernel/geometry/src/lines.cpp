// Planar line measures, walks, sub-lines and the straight-line helpers they build on.
#include "orva/geometry/lines.h"

#include "line_walk.h"
#include "planar.h"

#include <cmath>

namespace ORVA
{

namespace
{

using planar::evaluate;
using planar::on_line;

double segment_length(const latlon &a, const latlon &b)
{
    return a.distance(b);
}

// (a, b, c) divided by the length of its normal, unless that is too short to give a direction.
triplet<double> normalised(double a, double b, double c)
{
    const double norm = std::sqrt(a * a + b * b);
    // A segment shorter than on_line stays unscaled, which avoids dividing by nearly zero. With
    // two equal ends line_equation gives (0, 0, 0), segment_side then answers false and the
    // distance functions fall back to the ends.
    if (norm >= on_line)
        return {a / norm, b / norm, c / norm};
    return {a, b, c};
}

// The line through the point perpendicular to the segment.
triplet<double> perpendicular(const latlon *segment, const latlon &point)
{
    // The segment's direction serves as the normal, so the value rises from segment[0] to
    // segment[1] and is 0 at the point.
    const double a = segment[1].latitude - segment[0].latitude;
    const double b = segment[1].longitude - segment[0].longitude;
    return normalised(a, b, -a * point.latitude - b * point.longitude);
}

// Sign with a tolerance, unlike planar::sign: -5e-11 counts as 0.
int side(double d) { return std::fabs(d) < on_line ? 0 : (d < 0 ? -1 : 1); }

// Vertex interpolation for the element types; a coloured vertex keeps the colour of its start.
latlon interpolate(const latlon &a, const latlon &b, double f) { return a + (b - a) * f; }
latlonalt interpolate(const latlonalt &a, const latlonalt &b, double f) { return a + (b - a) * f; }
latloncolor interpolate(const latloncolor &a, const latloncolor &b, double f)
{
    latloncolor r = a;
    static_cast<latlon &>(r) = static_cast<const latlon &>(a) + (b - a) * f;
    return r;
}

// Counts the edges that pass the point on the side of greater latitude; an odd count means inside.
// For the ring (0,0), (0,4), (4,4), (4,0) in latitude, longitude, the point (1,1) meets just the
// edge at latitude 4. On the border, (0,1) comes out inside and (4,1) outside.
template <class T> bool ring_contains(const T *first, const T *last, const latlon &p)
{
    const size_t n = static_cast<size_t>(last - first);
    if (n < 3)
        return false;
    bool inside = false;
    for (size_t k = 0; k < n; ++k)
    {
        const latlon &e0 = first[k == 0 ? n - 1 : k - 1];
        const latlon &e1 = first[k];
        if (e0.longitude == e1.longitude)
            continue;
        if (!(p.latitude < std::max(e0.latitude, e1.latitude)))
            continue;
        const latlon &s = e0.longitude < e1.longitude ? e0 : e1;
        const latlon &t = e0.longitude < e1.longitude ? e1 : e0;
        // The half-open longitude range makes a vertex where the ring runs on eastwards or
        // westwards count for one of its two edges, not both, which would cancel out.
        if (!(s.longitude <= p.longitude && p.longitude < t.longitude))
            continue;
        // Below both ends needs no arithmetic; otherwise the cross product, with s west of t, is
        // negative when the point lies below the edge.
        if (p.latitude < std::min(e0.latitude, e1.latitude) ||
            (t.longitude - s.longitude) * (p.latitude - s.latitude) -
                    (p.longitude - s.longitude) * (t.latitude - s.latitude) <
                0)
            inside = !inside;
    }
    return inside;
}

} // namespace

// The normal is the segment's direction turned by a right angle, so both ends evaluate to 0:
// (0,0)-(0,4) gives (1, 0, 0), and the point (3,1) evaluates to 3.
triplet<double> line_equation(const latlon *segment)
{
    const double x0 = segment[0].latitude, y0 = segment[0].longitude;
    const double a = segment[1].longitude - y0;
    const double b = x0 - segment[1].latitude;
    return normalised(a, b, -a * x0 - b * y0);
}

// True when the segment's ends lie on different sides of the line. A start on the line counts and
// an end on it does not, so a chain that passes through the line at a vertex is counted once, by
// the segment that leaves it.
bool segment_side(const latlon *segment, const triplet<double> &line)
{
    const int s0 = side(evaluate(line, segment[0]));
    const int s1 = side(evaluate(line, segment[1]));
    if (s1 == 0)
        return false;
    return s0 == 0 || s0 != s1;
}

double distance_to_segment(const latlon *segment, const latlon &point)
{
    if (segment_side(segment, perpendicular(segment, point)))
        return std::fabs(evaluate(line_equation(segment), point));
    return std::min(point.distance(segment[0]), point.distance(segment[1]));
}

double nearest_on_segment(const latlon *segment, const latlon &point, latlon &nearest)
{
    const triplet<double> perp = perpendicular(segment, point);
    const triplet<double> line = line_equation(segment);
    // For normalised lines det is 1, since they are perpendicular; the check below turns away
    // segments too short to normalise. For (0,0)-(0,4) and the point (3,1) the lines are (1,0,0)
    // and (0,1,-1), which gives nearest (0,1) and distance 3.
    const double det = line.first * perp.second - line.second * perp.first;
    if (segment_side(segment, perp) && std::fabs(det) > on_line)
    {
        nearest = latlon((line.second * perp.third - perp.second * line.third) / det,
                         (perp.first * line.third - line.first * perp.third) / det);
        return point.distance(nearest);
    }
    const double d0 = point.distance(segment[0]);
    const double d1 = point.distance(segment[1]);
    nearest = d0 < d1 ? segment[0] : segment[1];
    return d0 < d1 ? d0 : d1;
}

bool point_in_ring(const latlon *first, const latlon *last, const latlon &point)
{
    return ring_contains(first, last, point);
}

bool point_in_ring(const latlonalt *first, const latlonalt *last, const latlon &point)
{
    return ring_contains(first, last, point);
}

template <class T> T basic_latlon_line<T>::operator[](const latlon_position &pos) const
{
    const size_t n = this->size();
    // Index n - 1 addresses the closing segment, whose second end is vertex 0; pos.index itself
    // must be below n.
    return interpolate((*this)[pos.index], (*this)[pos.index + 1 == n ? 0 : pos.index + 1], pos.fraction);
}

template <class T> latlon_range basic_latlon_line<T>::get_bounds() const
{
    latlon_range r;
    if (this->empty())
    {
        r.clear();
        return r;
    }
    r.south = r.north = this->front().latitude;
    r.west = r.east = this->front().longitude;
    for (const T &v : *this)
        r |= v;
    return r;
}

template <class T> void basic_latlon_line<T>::canonicalize()
{
    for (T &v : *this)
        v.canonicalize();
}

template <class T> double basic_latlon_line<T>::length() const
{
    double total = 0;
    for (size_t i = 1; i < this->size(); ++i)
        total += (*this)[i - 1].distance((*this)[i]);
    return total;
}

template <class T> double basic_latlon_line<T>::latlon_area() const
{
    const size_t n = this->size();
    if (n < 3)
        return 0;
    double s = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const T &prev = (*this)[i == 0 ? n - 1 : i - 1];
        const T &next = (*this)[i + 1 == n ? 0 : i + 1];
        s += (*this)[i].longitude * (prev.latitude - next.latitude);
    }
    // s is twice the area, signed by the ring's direction: a square of side 4 sums to -32 or 32
    // and gives 16.
    return std::fabs(0.5 * s);
}

template <class T>
double basic_latlon_line<T>::distance(const latlon &point, latlon_position &pos, latlon &nearest,
                                      bool closed) const
{
    const size_t n = this->size();
    double best = -1;
    pos.clear();
    auto visit = [&](size_t index, const latlon &s, const latlon &e) {
        const latlon segment[2] = {s, e};
        latlon on;
        const double d = nearest_on_segment(segment, point, on);
        if (best < 0 || d < best)
        {
            best = d;
            nearest = on;
            pos.init(index, s, e, on);
        }
    };
    // The closing segment goes first and a later one must be strictly nearer, so on a tie at
    // vertex 0 the position keeps index n - 1. Without a segment the result is -1 and nearest is
    // not written.
    if (closed && n >= 2)
        visit(n - 1, (*this)[n - 1], (*this)[0]);
    for (size_t i = 0; i + 1 < n; ++i)
        visit(i, (*this)[i], (*this)[i + 1]);
    return best;
}

template <class T>
double basic_latlon_line<T>::distance(const latlon &point, latlon_position &pos, bool closed) const
{
    latlon nearest;
    return distance(point, pos, nearest, closed);
}

template <class T>
double basic_latlon_line<T>::distance(const latlon_position &a, const latlon_position &b, bool closed) const
{
    return line_walk::distance(this->data(), this->size(), a, b, closed, segment_length);
}

template <class T> double basic_latlon_line<T>::distance(const latlon_position &pos, bool closed) const
{
    return distance(start_pos(), pos, closed);
}

template <class T> bool basic_latlon_line<T>::advance(latlon_position &pos, double distance) const
{
    return line_walk::advance(this->data(), this->size(), pos, distance, segment_length);
}

template <class T>
bool basic_latlon_line<T>::get_opposite_pos(const latlon_position &a, const latlon_position &b,
                                            latlon_position &out) const
{
    // Mirrors b about a along the open line: with a at length 5 and b at 8, the walk goes back 3
    // to 2. b is read again after out is written, so they must be different objects.
    const double d = distance(a, b, false);
    out = a;
    return advance(out, a < b ? -d : d);
}

template <class T>
bool basic_latlon_line<T>::init(const basic_latlon_line &line, const latlon_position &a,
                                const latlon_position &b, bool closed)
{
    // The source line must be another object, since this one is emptied first; a false result
    // leaves it empty.
    this->clear();
    const size_t n = line.size();
    // n == 0 is tested before n - 1, which would wrap. An open line has its last vertex at index n
    // - 2 with fraction 1; a closed one also accepts n - 1, the closing segment.
    if (closed ? (n < 2 || a.index >= n || b.index >= n) : (n == 0 || a.index >= n - 1 || b.index >= n - 1))
        return false;
    // On a ring, b behind a on the same segment means going all the way round: with n = 4 and both
    // indices 1, vertices 2, 3, 0, 1 are copied.
    const bool two_points = closed ? (a.index == b.index && b.fraction >= a.fraction) : a.index == b.index;
    this->push_back(line[a]);
    if (!two_points)
    {
        if (closed)
        {
            if (a.index < b.index)
            {
                for (size_t i = a.index + 1; i <= b.index; ++i)
                    this->push_back(line[i]);
            }
            else
            {
                for (size_t i = a.index + 1; i < n; ++i)
                    this->push_back(line[i]);
                for (size_t i = 0; i <= b.index; ++i)
                    this->push_back(line[i]);
            }
        }
        else if (a.index < b.index)
        {
            for (size_t i = a.index + 1; i <= b.index; ++i)
                this->push_back(line[i]);
        }
        else
        {
            // Runs back from vertex a.index to b.index + 1: indices 3 and 1 give vertices 3 and 2.
            // Comparing before the decrement keeps the unsigned i from wrapping.
            for (size_t i = a.index + 1; i-- > b.index + 1;)
                this->push_back(line[i]);
        }
    }
    this->push_back(line[b]);
    return true;
}

template <class T>
bool basic_latlon_line<T>::split(const T &point, basic_latlon_line &first, basic_latlon_line &second) const
{
    const size_t n = this->size();
    if (n < 2)
        return false;
    latlon_position pos;
    distance(point, pos, false);
    // A hit at the start or end of the line would leave one half without a segment.
    if (!(pos.fraction > 0) || (pos.index == n - 2 && pos.fraction >= 1))
        return false;
    const size_t i = pos.index;
    // Both halves are built aside and swapped in last, so first or second may be this line itself,
    // and a false result leaves them untouched.
    basic_latlon_line head(this->begin(), this->begin() + static_cast<std::ptrdiff_t>(i + 1));
    head.push_back(point);
    basic_latlon_line tail;
    tail.reserve(n - i);
    tail.push_back(point);
    // At fraction 1 the point takes the place of vertex i + 1. For four vertices and i = 1, second
    // is point, v3; at fraction 0.5 it is point, v2, v3.
    tail.insert(tail.end(), this->begin() + static_cast<std::ptrdiff_t>(pos.fraction < 1 ? i + 1 : i + 2),
                this->end());
    first.swap(head);
    second.swap(tail);
    return true;
}

// The member definitions above are instantiated for these vertex types; a further type needs its
// own line here and an interpolate overload.
template class basic_latlon_line<latlon>;
template class basic_latlon_line<latlonalt>;
template class basic_latlon_line<latloncolor>;

bool latlon_line_t::contains(const latlon &point) const { return point_in_ring(data(), data() + size(), point); }

bool latlonalt_line_t::contains(const latlon &point) const
{
    return point_in_ring(data(), data() + size(), point);
}

// Gives the distance without a position; -1 stands for a line without segments.
double latloncolor_line_t::distance(const latlon &point, bool closed) const
{
    const size_t n = size();
    double best = -1;
    auto visit = [&](const latlon &s, const latlon &e) {
        const latlon segment[2] = {s, e};
        const double d = distance_to_segment(segment, point);
        if (best < 0 || d < best)
            best = d;
    };
    if (closed && n >= 2)
        visit((*this)[n - 1], (*this)[0]);
    for (size_t i = 0; i + 1 < n; ++i)
        visit((*this)[i], (*this)[i + 1]);
    return best;
}

} // namespace ORVA
