// The viewpoints of KML features (Camera, LookAt) and their regions with level of detail: how each
// reads and writes itself, moves the 3-D view, or gives the shape items below it their region.
#include <orva/ui/kml/kml_shape_params.h>

#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/view3d.h>
#include <orva/ui/dem_alt_initializer.h>

#include <cmath>
#include <limits>

namespace ORVA::KML
{
namespace
{
constexpr double kToRadians = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;
constexpr double kHalfPi = 1.5707963267948966;
// Passed as the pane argument both when the camera is read and when it is set, so a LookAt taken
// from a view and one applied to it concern the same pane.
constexpr int kActivePane = -2;

// Kept inside a function so that the source exists at its first use, whatever the order of static
// initialisation. The reference lets set_terrain_source swap the stored object in place.
terrain_source &terrain_override()
{
    static terrain_source source;
    return source;
}

// A source that is set replaces the default lookup completely: when it has no data for the
// position, the answer is 0, not the default's elevation.
double terrain_elevation(const latlon &position)
{
    double metres = dem_no_data;
    if (const terrain_source &source = terrain_override())
        metres = source(position);
    else
        metres = CORVADemAltInitializer()(position);
    // The no-data marker must not leave this function, or absolute_height would add a viewpoint's
    // altitude to it and send the camera there.
    return metres == dem_no_data ? 0.0 : metres;
}

// An angle read in degrees within low..high into a radian field; anything else leaves it.
void read_angle(double &field, const wchar_t *text, double low, double high)
{
    // Parsed into a local first, so that text that is no number or lies out of range cannot touch
    // the field. A longitude of 181 keeps the old value, and so does a NaN, which fails both
    // comparisons. The limits are compared in degrees, before the conversion.
    double degrees = 0;
    if (Object::parse_double(degrees, text) && degrees >= low && degrees <= high)
        field = degrees * kToRadians;
}

// The counterpart of read_angle: fields hold radians, documents degrees, so a stored 1.5707963 is
// written as 90.
void write_angle(const xml::document_ptr &doc, const xml::element_ptr &element, const wchar_t *name,
                 double radians)
{
    Object::append_double(doc, element, name, radians * kToDegrees);
}

// The elements that Camera and LookAt share; true when the name was one of them.
bool parse_view_element(const xml::node_ptr &node, const CStringW &name, latlonalt &location, double &heading,
                        double &tilt, int32_t &altitude_mode)
{
    // Angles go through read_angle and its limits, so a tilt of 100 is ignored; the altitude has
    // no limits.
    const Object::text value(node);
    if (name == L"longitude")
        read_angle(location.longitude, value, -180, 180);
    else if (name == L"latitude")
        read_angle(location.latitude, value, -90, 90);
    else if (name == L"altitude")
        Object::parse_double(location.altitude, value);
    else if (name == L"heading")
        read_angle(heading, value, -360, 360);
    else if (name == L"tilt")
        read_angle(tilt, value, 0, 90);
    else if (name == L"altitudeMode")
        Object::parse_altitude_mode(altitude_mode, value);
    else
        return false;
    // True even when the value was rejected: the name was known here, so the caller must not hand
    // the element on to Object::parse_element.
    return true;
}

// The position of a viewpoint; the altitude only where the mode uses it.
void save_view_position(const xml::document_ptr &doc, const xml::element_ptr &element,
                        const latlonalt &location, int32_t altitude_mode, double heading, double tilt)
{
    write_angle(doc, element, L"longitude", location.longitude);
    write_angle(doc, element, L"latitude", location.latitude);
    // absolute_height takes the terrain alone for a clamped viewpoint, so leaving the altitude out
    // does not move the view after a reload.
    if (altitude_mode != altitudeMode_clampToGround)
        Object::append_double(doc, element, L"altitude", location.altitude);
    write_angle(doc, element, L"heading", heading);
    write_angle(doc, element, L"tilt", tilt);
}

// Apart from save_view_position because Camera and LookAt write their own element, roll or range,
// between tilt and altitudeMode, which is the order KML gives them.
void save_view_mode(const xml::document_ptr &doc, const xml::element_ptr &element, int32_t altitude_mode)
{
    if (altitude_mode != altitudeMode_clampToGround)
        Object::append_altitude_mode(doc, element, altitude_mode);
}
} // namespace

// With ground at 300 m, an altitude of 50 gives 50 when absolute, 350 when relative to the ground
// and 300 otherwise. Any mode but the first two counts as clamped.
double absolute_height(const latlonalt &position, int32_t altitude_mode)
{
    // Answered before the terrain is asked, since an absolute altitude does not depend on it.
    if (altitude_mode == altitudeMode_absolute)
        return position.altitude;
    const double ground = terrain_elevation(position);
    return altitude_mode == altitudeMode_relativeToGround ? ground + position.altitude : ground;
}

terrain_source set_terrain_source(terrain_source source)
{
    // The swap leaves the former source in the parameter, which goes back to the caller, who can
    // put it in again later. Passing an empty source returns to the default lookup.
    std::swap(terrain_override(), source);
    return source;
}

// --- Camera -----------------------------------------------------------------------------------------

void Camera::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // Own element first, then those shared with LookAt, then the base class, which gets just the
    // names neither of them knew.
    if (name == L"roll")
        read_angle(roll, text(node), -180, 180);
    else if (!parse_view_element(node, name, location, heading, tilt, altitude_mode))
        Object::parse_element(node, name);
}

void Camera::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                           CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    save_view_position(doc, element, location, altitude_mode, heading, tilt);
    write_angle(doc, element, L"roll", roll);
    save_view_mode(doc, element, altitude_mode);
}

// False without a view; otherwise the view's own answer.
bool Camera::lookat(const intrusive_ptr<view3d> &view, bool animate) const
{
    if (!view)
        return false;
    camera_pose pose;
    pose.position = latlon(location.latitude, location.longitude);
    // A pose is measured from the earth's centre, so the earth's radius is added to the height:
    // 1000 m up gives earth_radius + 1000.
    pose.radius = absolute_height(location, altitude_mode) + earth_radius;
    // KML's tilt is 0 looking straight down and 90 degrees at the horizon; the pose counts the
    // other way, from a quarter turn down to 0. The heading changes its sign. LookAt's constructor
    // undoes both, so the two places must change together.
    pose.tilt = kHalfPi - tilt;
    pose.heading = -heading;
    pose.fov = 60;
    return view->set_camera_location(pose, animate, false, 1000, kActivePane, true);
}

// --- LookAt -------------------------------------------------------------------------------------------

LookAt::LookAt(const intrusive_ptr<view3d> &view)
{
    // Without a view, or when the view gives no camera, the members keep their initial values.
    if (!view)
        return;
    camera_location camera;
    camera.pose.fov = 60;
    if (!view->get_camera_location(&camera, kActivePane))
        return;
    latlonalt target(0, 0, 0);
    // The target comes as a point in earth-centred coordinates. Its latitude and longitude are
    // taken from g2bl, its altitude from the terrain at that place.
    g2bl(camera.target, target);
    target.altitude = absolute_height(target, altitudeMode_clampToGround);
    location = target;
    tilt = kHalfPi - camera.pose.tilt;
    heading = -camera.pose.heading;
    // The camera comes as a direction and a radius, the target as a point. Scaling the direction's
    // unit vector by the radius puts both in the same coordinates, and the range is their straight
    // distance: differences of 300, 400 and 0 m give 500.
    vector_3<double> unit{0, 0, 0};
    bl2g(camera.pose.position, unit);
    const double dx = unit.x * camera.pose.radius - camera.target.x;
    const double dy = unit.y * camera.pose.radius - camera.target.y;
    const double dz = unit.z * camera.pose.radius - camera.target.z;
    range = std::sqrt(dx * dx + dy * dy + dz * dz);
}

void LookAt::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"range")
        parse_double(range, text(node));
    else if (!parse_view_element(node, name, location, heading, tilt, altitude_mode))
        Object::parse_element(node, name);
}

void LookAt::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                           CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    save_view_position(doc, element, location, altitude_mode, heading, tilt);
    append_double(doc, element, L"range", range);
    save_view_mode(doc, element, altitude_mode);
}

// Unlike Camera, the location is the point looked at. The view gets that point, the two angles and
// the distance, and the height goes in without the earth's radius.
bool LookAt::lookat(const intrusive_ptr<view3d> &view, bool animate) const
{
    if (!view)
        return false;
    camera_place place;
    place.latitude = location.latitude;
    place.longitude = location.longitude;
    place.height = absolute_height(location, altitude_mode);
    place.angle_1 = kHalfPi - tilt;
    place.angle_2 = -heading;
    place.distance = range;
    return view->set_camera_pose(place, animate, true, kActivePane);
}

// --- Region, LatLonAltBox, Lod ---------------------------------------------------------------------------

void Region::count_objects(uint64_t &count) const
{
    // The children are counted under the same null checks under which save_elements writes them.
    Object::count_objects(count);
    if (lat_lon_alt_box)
        lat_lon_alt_box->count_objects(count);
    if (lod)
        lod->count_objects(count);
}

void Region::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == LatLonAltBox::XmlTagName())
    {
        // Read into an object of its own and taken over only if it passes its own test, so a bad
        // box neither replaces an earlier good one nor lets update_LOD work with it.
        intrusive_ptr<LatLonAltBox> box(new LatLonAltBox);
        box->parse(node);
        if (*box)
            lat_lon_alt_box = box;
    }
    else if (name == Lod::XmlTagName())
    {
        // Taken without a test, the last one winning: limits that are not positive are sorted out
        // in update_LOD.
        lod = new Lod;
        lod->parse(node);
    }
    else
        Object::parse_element(node, name);
}

void Region::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                           CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (lat_lon_alt_box)
        lat_lon_alt_box->save(doc, element, progress);
    if (lod)
        lod->save(doc, element, progress);
}

namespace
{
// The view scale at which side metres fill that many screen pixels of 96 per inch, truncated. A
// large box for few pixels (a hemisphere for one pixel is 10^11) lies beyond the scales there are
// and takes the largest one: the globe then shows the region at every scale it has under such a
// minimum and at none under such a maximum, as the whole value would.
int32_t view_scale(double side_metres, float pixels)
{
    // An inch is 0.0254 m, so 256 pixels are 0.0677 m on the screen, and a side of 1000 m fills
    // them at 1:14763. The callers pass positive pixels, so nothing is divided by zero.
    const double scale = side_metres / (pixels / 96.0 * 0.0254);
    // Tested before the cast, because converting a double beyond the range of int32_t is
    // undefined. The negated form catches a NaN as well.
    if (!(scale < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scale);
}
} // namespace

void Region::update_LOD(CShapeParams &params) const
{
    // Each early return leaves params.lod as it came, so items below a region without usable
    // limits keep the level of detail of the region around it. One positive limit is enough to go
    // on.
    if (!lat_lon_alt_box || !lod || !params.view || !(lod->min_lod_pixels > 0 || lod->max_lod_pixels > 0))
        return;
    const latlon_range &box = lat_lon_alt_box->box;
    // The box counts as a square of equal area. Sides of 0.01 and 0.04 radians give a square of
    // 0.02, which is 127400 m on a sphere of 6370 km.
    const double area = box.width() * box.height();
    // Also true for a NaN, which a plain comparison with zero would let through.
    if (!(area > 0))
        return;
    const double side = std::sqrt(area) * 6370000.0;
    // Sides set elsewhere than by the reader are unchecked: an infinite box has no level of detail.
    if (!std::isfinite(side))
        return;
    // Every region gets a level-of-detail object of its own: the copies of an enclosing region's
    // object share it with the items built outside this region, which must keep their scales.
    params.lod = glLOD();
    params.lod.create();
    params.lod.set_view(params.view);
    params.lod.set_location(box.center());
    // More pixels mean a larger picture and so a smaller scale number. For a side of 127400 m, a
    // minimum of 128 pixels gives 3761811 and a maximum of 1024 pixels gives 470226.
    if (lod->min_lod_pixels > 0)
        params.lod.set_min_view_scale(view_scale(side, lod->min_lod_pixels));
    // A limit that is not positive is left unset, so the region stays open on that side.
    if (lod->max_lod_pixels > 0)
        params.lod.set_max_view_scale(view_scale(side, lod->max_lod_pixels));
}

void LatLonAltBox::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // The sides are checked one by one against their own limits, not against each other;
    // Region::parse_element tests the box as a whole once it has been read.
    const text value(node);
    if (name == L"north")
        read_angle(box.north, value, -90, 90);
    else if (name == L"south")
        read_angle(box.south, value, -90, 90);
    else if (name == L"east")
        read_angle(box.east, value, -180, 180);
    else if (name == L"west")
        read_angle(box.west, value, -180, 180);
    else if (name == L"minAltitude")
        parse_float(min_altitude, value);
    else if (name == L"maxAltitude")
        parse_float(max_altitude, value);
    else if (name == L"altitudeMode")
        parse_altitude_mode(altitude_mode, value);
    else
        Object::parse_element(node, name);
}

void LatLonAltBox::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                                 CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    // The four sides are written even when zero, since a box needs them; the altitudes and the
    // mode appear only where they differ from what their absence means.
    write_angle(doc, element, L"north", box.north);
    write_angle(doc, element, L"south", box.south);
    write_angle(doc, element, L"east", box.east);
    write_angle(doc, element, L"west", box.west);
    if (min_altitude != 0)
        append_double(doc, element, L"minAltitude", min_altitude);
    if (max_altitude != 0)
        append_double(doc, element, L"maxAltitude", max_altitude);
    if (altitude_mode != altitudeMode_clampToGround)
        append_altitude_mode(doc, element, altitude_mode);
}

void Lod::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    const text value(node);
    if (name == L"minLodPixels")
        parse_float(min_lod_pixels, value);
    else if (name == L"maxLodPixels")
        parse_float(max_lod_pixels, value);
    else if (name == L"minFadeExtent")
        parse_float(min_fade_extent, value);
    else if (name == L"maxFadeExtent")
        parse_float(max_fade_extent, value);
    else
        Object::parse_element(node, name);
}

void Lod::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                        CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (min_lod_pixels != 0)
        append_double(doc, element, L"minLodPixels", min_lod_pixels);
    // Here -1, not 0, stands for no maximum. A maximum of 0 is written too, although update_LOD
    // takes it as no limit.
    if (max_lod_pixels != -1)
        append_double(doc, element, L"maxLodPixels", max_lod_pixels);
    if (min_fade_extent != 0)
        append_double(doc, element, L"minFadeExtent", min_fade_extent);
    if (max_fade_extent != 0)
        append_double(doc, element, L"maxFadeExtent", max_fade_extent);
}
} // namespace ORVA::KML
