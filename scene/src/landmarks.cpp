// The landmark lists: the landmark file's reader, and the drawing and picking of the landmarks'
// models by view time and distance.
#include <orva/scene/landmarks.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/glparts.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/view_resources.h>
#include <orva/stdio_file.h>
#include <orva/text_scan.h>
#include <orva/xbuffer.h>

#include <platform/codepage.h>
#include <platform/text_format.h>

#include "camera_math.h"
#include "glview_impl.h"
#include "scene_constants.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

namespace ORVA
{
namespace
{
using detail::kDegToRad;

// The text between first and last without the spaces at either end.
std::string_view trimmed(const char *first, const char *last)
{
    // Only blanks are cut, not tabs. A field of nothing but blanks becomes an empty view.
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    return std::string_view(first, size_t(last - first));
}

bool read_integer(std::string_view field, int32_t &value)
{
    // A view into the line has no terminating zero, so the field is copied before the conversion.
    // Only the start of the number is checked: text after it does not make the field fail.
    const std::string text(field);
    const char *end = nullptr;
    value = xstrtol(text.c_str(), &end);
    return end != text.c_str();
}

// value is overwritten even when the result is false, so a caller that carries on must set it
// again.
bool read_number(std::string_view field, double &value)
{
    const std::string text(field);
    const char *end = nullptr;
    value = xstrtod(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(value);
}

// Degrees, minutes, seconds and milliseconds; -0 degrees count as not negative.
double angle_of(const double (&p)[4])
{
    // The parts add to the size of the angle, whatever its sign: -33, 51, 0, 0 gives parts of 0.85
    // and the angle -33.85.
    const double parts = p[1] / 60 + p[2] / 3600 + p[3] / 3600000;
    return p[0] >= 0 ? p[0] + parts : p[0] - parts;
}

bool read_date(std::string_view field, systime &out)
{
    const std::string text(field);
    int year = 0, month = 0, day = 0;
    if (platform::scan_text(text.c_str(), "%d/%d/%d", &year, &month, &day) != 3)
        return false;
    out = systime(year, month, day, systime::g_timezone);
    return true;
}

// Only names below the model folder are read: not absolute, no drive, no ".." component.
bool safe_model_name(const std::wstring &name)
{
    if (name.empty() || name[0] == L'/' || name[0] == L'\\' || (name.size() >= 2 && name[1] == L':'))
        return false;
    size_t start = 0;
    // Whole components are compared, so "a/../b" is refused and "a..b" passes. The <= lets the
    // loop look at an empty component after a trailing separator; start then becomes size + 1 and
    // ends it.
    while (start <= name.size())
    {
        size_t end = name.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The landmark's point for a pane, its height after the pane's height scale.
double scaled_height(const landmark &l, const view_pane &pane)
{
    // Category -1 puts the landmark at height 0. Drawing and picking both take the height from
    // here, so they agree on the place.
    return pane.selection.elevation_category == -1 ? 0.0 : double(pane.selection.height_scale) * l.height;
}

point_3<double> point_of(const landmark &l, double h)
{
    vector_3<double> u;
    bl2g(latlon(l.latitude * kDegToRad, l.longitude * kDegToRad), u);
    const double r = earth_radius + h;
    return {u.x * r, u.y * r, u.z * r};
}

double radius_of(const landmark &l)
{
    return l.radius == 0 ? landmark_list::kDefaultRadius : l.radius;
}

// The span includes date 1 and excludes date 4. The fades in opacity() rely on both bounds.
bool takes_part(const landmark &l, const systime &t)
{
    return int64_t(l.date1) <= int64_t(t) && int64_t(t) < int64_t(l.date4);
}

using detail::distance_between;

void place(glparts &model, const landmark &l, double h)
{
    model.set_place(latlonalt(l.latitude * kDegToRad, l.longitude * kDegToRad, h), vector_3<double>{0, 0, 0},
                    degree_2<double>{l.heading});
}

// Loads a model of the cache once: the folder text followed directly by the name, read whole and
// handed to the model only when it starts with the model mark. False when it failed (now or before).
bool ensure_loaded(landmark_entry &entry, const pathname &folder)
{
    glparts &model = entry.model;
    // The failure is remembered in the model, so a missing or bad file is not read again at every
    // draw.
    if (model.is_load_failed())
        return false;
    if (model.is_loaded())
        return true;
    xbuffer data;
    const pathname path = folder + entry.name.c_str();
    // Stays 0 when the file can't be read or has fewer than two bytes, so the one test of the mark
    // below covers those cases too.
    uint16_t mark = 0;
    if (data.load(path) && data.size() >= 2)
        std::memcpy(&mark, data.cdata(), 2);
    if (mark != 0x5044 || !model.load(data))
    {
        model.set_load_failed(true);
        return false;
    }
    return true;
}
} // namespace

// out and list are written only when the whole line is accepted; a refused line leaves them as
// they were.
bool landmark_list::parse_line(const char *line, landmark &out, int32_t &list)
{
    if (line == nullptr || line[0] == '#' || std::strchr(line, ',') == nullptr)
        return false;
    std::vector<std::string_view> fields;
    const char *end = line + std::strlen(line);
    for (const char *start = line;;)
    {
        const char *comma = std::find(start, end, ',');
        // Empty fields are kept, as the fields are known by position: "a,,b" gives three. The last
        // field ends at the end of the line instead of at a comma.
        fields.push_back(trimmed(start, comma));
        if (comma == end)
            break;
        start = comma + 1;
    }
    // Name, list, pick id, four numbers each of latitude and longitude, height and heading.
    if (fields.size() < 13)
        return false;
    landmark l;
    std::string_view name = fields[0];
    // The colon marks a hidden landmark and must go before the name is checked, since the name is
    // also the model's file name and its key in the cache.
    if (!name.empty() && name[0] == ':')
    {
        l.hidden = true;
        name.remove_prefix(1);
    }
    if (name.empty() || !platform::append_decoded(platform::CP_ACP, name, l.name) || !safe_model_name(l.name))
        return false;
    int32_t which = 0;
    if (!read_integer(fields[1], which) || !read_integer(fields[2], l.pick_id))
        return false;
    double numbers[10];
    for (int i = 0; i < 10; ++i)
        if (!read_number(fields[size_t(3 + i)], numbers[i]))
            return false;
    l.latitude = angle_of({numbers[0], numbers[1], numbers[2], numbers[3]});
    l.longitude = angle_of({numbers[4], numbers[5], numbers[6], numbers[7]});
    l.height = numbers[8];
    l.heading = numbers[9];
    // An unreadable radius does not cost the line. It is set back to 0, which radius_of() turns
    // into the default, because read_number may have left another value in it.
    if (fields.size() > 13 && !read_number(fields[13], l.radius))
        l.radius = 0;
    systime *dates[4] = {&l.date1, &l.date2, &l.date3, &l.date4};
    // Each date falls back on its own. With none given, dates 1 and 2 are both 0 and dates 3 and 4
    // both the maximum, so neither fade ever applies.
    const int64_t defaults[4] = {0, 0, std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::max()};
    for (size_t k = 0; k < 4; ++k)
        if (fields.size() <= 14 + k || !read_date(fields[14 + k], *dates[k]))
            *dates[k] = systime(defaults[k]);
    out = std::move(l);
    list = which;
    return true;
}

// Entries are appended to what the lists already hold, so loading a second file adds to the first.
// An empty path or a file that does not open changes nothing.
void landmark_list::load(landmark_list (&lists)[2], const pathname &path)
{
    if (path.empty())
        return;
    stdio_file file;
    if (!file.open(path, L"r"))
        return;
    read(lists, static_cast<std::FILE *>(file));
}

void landmark_list::read(landmark_list (&lists)[2], std::FILE *file)
{
    // At most 4095 bytes at a time: a longer line is read as several lines.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr)
    {
        size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
            buffer[--n] = 0;
        landmark l;
        int32_t list = 0;
        // The number in the file is crossed over: 0 goes to lists[1], any other value to lists[0].
        if (parse_line(buffer, l, list))
            lists[list == 0 ? 1 : 0].entries.push_back(std::move(l));
    }
}

double landmark_list::opacity(const landmark &l, double d, const systime &t)
{
    const double R = radius_of(l);
    if (!takes_part(l, t) || !(d < R))
        return 0;
    // Full strength up to 0.6 R, then a straight fall to 0 at R. With R = 1000, a distance of 500
    // gives 1 and 800 gives 1 - 200 / 400 = 0.5.
    double w = d < 0.6 * R ? 1.0 : 1.0 - (d - 0.6 * R) / (0.4 * R);
    // The fades are reckoned in double: dates from a file can lie further apart than 64 bits hold
    // (a date long before 1970 and the open end of a landmark without date 4).
    const double now = double(int64_t(t));
    // takes_part() has ensured date 1 <= t, so t < date 2 means date 2 is later than date 1 and
    // the fade has a length; the same holds for dates 3 and 4 below. With dates 1 and 2 at 100 and
    // 200, t = 150 halves the weight left by the distance.
    if (int64_t(t) < int64_t(l.date2))
        w *= (now - double(int64_t(l.date1))) / (double(int64_t(l.date2)) - double(int64_t(l.date1)));
    else if (int64_t(t) >= int64_t(l.date3))
        w *= (double(int64_t(l.date4)) - now) / (double(int64_t(l.date4)) - double(int64_t(l.date3)));
    return w;
}

void landmark_list::draw(view_pane &pane, detail::draw_context &context, int, const systime &time) const
{
    detail::view_resources *resources = context.resources;
    if (resources == nullptr || context.camera == nullptr || resources->landmarks.model_folder.empty())
        return;
    const point_3<double> eye = context.camera->eye;
    for (const landmark &l : entries)
    {
        if (!takes_part(l, time))
            continue;
        const double h = scaled_height(l, pane);
        const double d = distance_between(eye, point_of(l, h));
        // Tested before the cache is touched, so models of distant or hidden landmarks are not
        // read from disk.
        if (d >= radius_of(l) || (l.hidden && resources->landmarks.show_hidden == 0))
            continue;
        // The cache is keyed by name, so landmarks with the same name share one model. Opacity and
        // place must therefore be set again right before each draw.
        landmark_entry &entry = resources->models[l.name];
        if (entry.name.empty())
            entry.name = l.name;
        if (!ensure_loaded(entry, resources->landmarks.model_folder))
            continue;
        entry.model.set_alpha(float(opacity(l, d, time)));
        place(entry.model, l, h);
        entry.model.draw(context);
    }
}

void landmark_list::hittest(view_pane &pane, detail::intersection_context &context, int,
                            const systime &time) const
{
    if (pane.view == nullptr)
        return;
    std::map<std::wstring, landmark_entry> &models = pane.view->resources.models;
    const point_3<double> E = context.ray_origin;
    for (const landmark &l : entries)
    {
        if (!takes_part(l, time))
            continue;
        const double h = scaled_height(l, pane);
        const point_3<double> p = point_of(l, h);
        const double R = radius_of(l);
        const double dx = E.x - p.x, dy = E.y - p.y, dz = E.z - p.z;
        // Compares squares to save the root. As in draw(), a distance of exactly R is already
        // outside.
        if (!(dx * dx + dy * dy + dz * dz < R * R))
            continue;
        // Picking never loads a model: find() adds no entry, and a landmark whose model is not
        // loaded yet can't be hit.
        const auto found = models.find(l.name);
        if (found == models.end() || !found->second.model.is_loaded())
            continue;
        glparts &model = found->second.model;
        // The shared model holds one id at a time, so id and place are set for this landmark just
        // before its test. A negative pick id wraps: -1 becomes 0xFFFFFFFF.
        model.set_id(uint32_t(l.pick_id));
        place(model, l, h);
        model.hittest(context);
    }
}
} // namespace ORVA
