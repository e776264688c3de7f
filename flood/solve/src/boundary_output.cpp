// The GeoJSON boundary output and the time tables of the open boundaries.
#include <pvx/boundary.h>

#include <pvx/angle_units.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <tuple>

namespace
{
using pvx_angles::kDegreesPerRadian;

using SegmentKey = std::tuple<double, double, double, double>;

SegmentKey KeyOf(const PvxPlanePoint &start, const PvxPlanePoint &end)
{
    return {start.x, start.y, end.x, end.y};
}

// Exact equality is intended: faces are joined only where their corners have identical
// coordinates, and points that differ by rounding stay apart.
bool SamePoint(const PvxPlanePoint &a, const PvxPlanePoint &b)
{
    return a.x == b.x && a.y == b.y;
}

// Joins the collector's faces into lines; the collector ends empty.
class LineBuilder
{
public:
    explicit LineBuilder(CPvxSegmentCollector &collector) : m_segments(collector.segments) {}

    bool Done() const { return m_segments.empty(); }

    // Starts with any remaining segment and extends it first at the back, then at the front, until
    // neither end finds a continuation. The line has at least two points from the start, which the
    // accesses to its second and second-last point require. Each call removes at least one
    // segment, so the loop over Done ends.
    std::deque<PvxPlanePoint> Next()
    {
        m_taken.clear();
        const CPvxPlaneSegment first = m_segments.begin()->second;
        m_segments.erase(m_segments.begin());
        Take(first);
        std::deque<PvxPlanePoint> line{first.start, first.end};

        PvxPlanePoint end;
        while (Extend(line.back(), line[line.size() - 2], end))
            if (!Straight(line.back(), line[line.size() - 2], end))
                line.push_back(end);
        while (Extend(line.front(), line[1], end))
            if (!Straight(line.front(), line[1], end))
                line.push_front(end);
        return line;
    }

private:
    // Records the segment and its reverse as taken and removes the reverse from the collector.
    void Take(const CPvxPlaneSegment &segment)
    {
        m_taken.insert(KeyOf(segment.start, segment.end));
        m_taken.insert(KeyOf(segment.end, segment.start));
        auto [it, last] = m_segments.equal_range({segment.end.x, segment.end.y});
        for (; it != last; ++it)
            if (SamePoint(it->second.end, segment.start))
            {
                m_segments.erase(it);
                break;
            }
    }

    // The first segment from p not yet taken, removed with its reverse; its end point.
    bool Extend(const PvxPlanePoint &p, const PvxPlanePoint &, PvxPlanePoint &end)
    {
        auto [it, last] = m_segments.equal_range({p.x, p.y});
        for (; it != last; ++it)
            if (m_taken.count(KeyOf(it->second.start, it->second.end)) == 0)
            {
                // The segment is copied before the erase, which invalidates the iterator and the
                // data it refers to.
                const CPvxPlaneSegment segment = it->second;
                m_segments.erase(it);
                Take(segment);
                end = segment.end;
                return true;
            }
        return false;
    }

    // A step straight on moves the line's end point instead of adding one.
    static bool Straight(PvxPlanePoint &p, const PvxPlanePoint &q, const PvxPlanePoint &e)
    {
        if (p.x == q.x && p.x == e.x)
        {
            p.y = e.y;
            return true;
        }
        if (p.y == q.y && p.y == e.y)
        {
            p.x = e.x;
            return true;
        }
        return false;
    }

    // Refers to the caller's collector, which must outlive the builder and is emptied by it.
    std::multimap<CPvxSegmentCollector::Key, CPvxPlaneSegment> &m_segments;
    std::set<SegmentKey> m_taken;
};

bool PutAscii(ORVA::text_file_writer &writer, const char *text)
{
    const std::wstring wide(text, text + std::char_traits<char>::length(text));
    return writer.put(wide.c_str());
}
} // namespace

// --- CPvxBoundaryOutput --------------------------------------------------------------------------

ORVA::text_file_writer *CPvxBoundaryOutput::OpenFeature()
{
    if (m_failed)
        return nullptr;
    if (m_open)
    {
        m_writer.put(L",\n");
        return &m_writer;
    }
    if (m_path.empty())
        return nullptr;
    if (!m_writer.open(ORVA::text_encoding::utf8_no_mark, m_path))
    {
        m_failed = true;
        return nullptr;
    }
    m_open = true;
    m_writer.put(L"{\"type\":\"FeatureCollection\",\"features\":[");
    return &m_writer;
}

// Without an open file there is nothing to finish, and the call succeeds; a second call is
// therefore harmless.
bool CPvxBoundaryOutput::Close()
{
    if (!m_open)
        return true;
    m_open = false;
    // The file is closed even when the last write failed, and either failure is reported.
    const bool written = m_writer.put(L"]}");
    const bool closed = m_writer.close();
    return written && closed;
}

void PvxWriteBoundaryFeature(ORVA::text_file_writer *writer, const Projection::IProjection &projection,
                             CPvxSegmentCollector &collector)
{
    if (writer == nullptr)
        return;
    // The lines are built only when there is a writer, so without one the collector keeps its
    // segments.
    LineBuilder builder(collector);
    std::vector<std::deque<PvxPlanePoint>> lines;
    while (!builder.Done())
        lines.push_back(builder.Next());

    writer->put(L"{\"type\":\"Feature\",\"properties\":{\"conditionType\":\"surge\"},\"geometry\":{\"type\":"
                L"\"MultiLineString\",\"coordinates\":[");
    bool firstLine = true;
    for (const auto &line : lines)
    {
        if (!firstLine)
            writer->put(L",\n");
        firstLine = false;
        bool firstPoint = true;
        for (const PvxPlanePoint &point : line)
        {
            const ORVA::latlon position = projection.ToLatLon(point);
            char text[96];
            // The first point also opens its line: two points come out as [[x,y] and ,[x,y], and
            // the bracket written after the loop closes the line.
            std::snprintf(text, sizeof text, "%c[%.8f,%.8f]", firstPoint ? '[' : ',',
                          position.longitude * kDegreesPerRadian, position.latitude * kDegreesPerRadian);
            PutAscii(*writer, text);
            firstPoint = false;
        }
        writer->put(L"]");
    }
    writer->put(L"]}}");
}
