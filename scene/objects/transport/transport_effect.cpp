// The transport animation: the effect, its manager with the ride cameras, the route and the
// sixteen-car train.
#include "objects/transport/transport_effect.h"

#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view_geometry.h>
#include <orva/xbuffer.h>

#include "camera_math.h"
#include "scene_constants.h"
#include "sky_geometry.h"

#include <cmath>
#include <cstring>

namespace ORVA
{
namespace detail
{
// Runs a train along a route read from file and lets cameras ride on it. Loading turns the records
// into sections and joins their lines into two earth-centred track lines; a vehicle keeps the
// address of one of them and finds its cars by distance along it. Each advance moves the vehicles
// first and then the ride cameras, so the views match the new positions. Drawing computes the
// shared parameters once and passes them down from route to sections and vehicles. The car models
// are static, shared by all trains, and read on the first draw that needs them.
resource_mgr &scene_resources() noexcept;
}

namespace
{
using detail::distance_between;
using detail::kGlobeRadius;
// Height of the eye above the globe radius beyond which the effect draws nothing.
constexpr double kTopAltitude = 100000.0;
// The string ids of the two ride modes.
constexpr int kDriversSeatText = 2;
constexpr int kDemoViewText = 3;
// The model file signature: the first 16-bit value.
constexpr uint16_t kModelSignature = 0x5044;

vector_3<double> unit_or_zero(const vector_3<double> &v) noexcept
{
    const double l = std::hypot(v.x, v.y, v.z);
    return l > 0 ? vector_3<double>{v.x / l, v.y / l, v.z / l} : v;
}

// The direction scale of each car type: the tail car is the head model turned round.
constexpr double kDirectionScale[3] = {1, 1, -1};

// Reads a car model from the folder; a file without the signature or one the model refuses marks
// it failed and leaves it unloaded, so the next draw reads it again.
void read_model(glparts &model, const pathname &folder, const wchar_t *file)
{
    model.set_define_vectors(vector_3<double>{1, 0, 0}, vector_3<double>{0, 0, 1});
    pathname path(folder);
    path += L"/";
    path += file;
    // Counted before the file is opened, so failed attempts are included.
    ++Super_express::model_reads();
    xbuffer data;
    uint16_t signature = 0;
    // A missing file or one shorter than two bytes leaves the signature at 0, which fails the test
    // below.
    if (data.load(path) && data.size() >= 2)
        std::memcpy(&signature, data.data(), 2);
    // The signature is checked first, so a file without it never reaches the model's own loader.
    if (signature != kModelSignature || !model.load(data))
        model.set_load_failed(true);
}
} // namespace

// Walks the line, using up s segment by segment, and clamps to the first or last point. With
// segments of 10 and 20, s = 15 leaves 5 for the second, so u = 0.25 there.
point_3<double> point_along(const std::vector<point_3<double>> &line, double s)
{
    if (line.empty())
        return {0, 0, 0};
    if (s <= 0 || line.size() < 2)
        return line.front();
    for (size_t i = 0; i + 1 < line.size(); ++i)
    {
        const double l = distance_between(line[i], line[i + 1]);
        // The strict test passes over zero-length segments, so the division below never has a zero
        // divisor.
        if (s < l)
        {
            const double u = s / l;
            const point_3<double> &a = line[i], &b = line[i + 1];
            return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z)};
        }
        s -= l;
    }
    return line.back();
}

// A single value for the whole process, handed out by reference so that callers can advance it.
double &demo_view_phase() noexcept
{
    static double phase = 0;
    return phase;
}

// --- the route ---

train_route::~train_route() = default;

const wchar_t *train_route::get_kind_name()
{
    return L"JR路線";
}

const wchar_t *train_route::get_name()
{
    return name.GetString();
}

// The length is summed along track_line2; a line of fewer than two points gives 0.
double train_route::get_length()
{
    double total = 0;
    for (size_t i = 1; i < track_line2.size(); ++i)
        total += distance_between(track_line2[i - 1], track_line2[i]);
    return total;
}

void train_route::add_vehicle(intrusive_ptr<transport_vehicle> &out, int, double, const wchar_t *vehicle_name)
{
    // The vehicle receives the address of track_line1, not a copy, so the route has to outlive it
    // and later changes to the line reach it.
    append_checked(vehicles, intrusive_ptr<transport_vehicle>(new Super_express(vehicle_name, &track_line1, this)));
    out = vehicles.back();
}

void train_route::build_sections(const std::vector<detail::route_record> &records)
{
    track_line1.clear();
    track_line2.clear();
    for (const detail::route_record &r : records)
    {
        // A record of fewer than two points only lends its altitudes to its neighbours.
        if (r.points.size() < 2)
            continue;
        auto section = std::make_unique<detail::track_section>(r);
        // Record points are relative to their own origin; adding it puts all records into one
        // earth-centred frame, so that they join into a continuous line.
        for (const point_3<double> &p : r.track_line_left)
            track_line2.push_back({r.origin.x + p.x, r.origin.y + p.y, r.origin.z + p.z});
        for (const point_3<double> &p : r.track_line_right)
            track_line1.push_back({r.origin.x + p.x, r.origin.y + p.y, r.origin.z + p.z});
        // The meshes are built before the section is stored, so the list holds only sections ready
        // to draw.
        section->build_meshes();
        if (sections.size() >= sections.max_size())
            throw std::length_error("list too long");
        sections.push_back(std::move(section));
    }
}

void train_route::draw_sections(const detail::transport_draw_parameters &parameters)
{
    for (const auto &s : sections)
        s->draw(parameters);
}

void train_route::draw(const detail::transport_draw_parameters &parameters)
{
    draw_sections(parameters);
    // The show flag hides the vehicles only; the track itself has already been drawn.
    if (parameters.show == 0)
        return;
    for (const intrusive_ptr<transport_vehicle> &v : vehicles)
        static_cast<vehicle_impl *>(v.get())->draw(parameters);
}

void train_route::draw_ground(const detail::ground_tile &tile, detail::draw_context &context)
{
    for (const auto &s : sections)
        s->draw_ground(tile, context);
}

void train_route::advance(double seconds)
{
    for (const intrusive_ptr<transport_vehicle> &v : vehicles)
        static_cast<vehicle_impl *>(v.get())->advance(seconds);
}

// --- the vehicles ---

const wchar_t *vehicle_impl::get_name()
{
    return name.GetString();
}

void vehicle_impl::get_route(intrusive_ptr<transport_route> &out)
{
    out = intrusive_ptr<transport_route>(route);
}

std::unique_ptr<glparts> &Super_express::head_model() noexcept
{
    static std::unique_ptr<glparts> model;
    return model;
}

std::unique_ptr<glparts> &Super_express::middle_model() noexcept
{
    static std::unique_ptr<glparts> model;
    return model;
}

uint32_t &Super_express::model_reads() noexcept
{
    static uint32_t reads = 0;
    return reads;
}

Super_express::Super_express(const wchar_t *vehicle_name, const std::vector<point_3<double>> *track,
                             train_route *owner)
    : vehicle_impl(vehicle_name, owner), line(track)
{
    cars.resize(16);
    cars.front().type = 0;
    // The first and last car both use the head model; type 2 makes draw turn it round.
    cars.back().type = 2;
    for (const train_car &c : cars)
    {
        (void)c;
        length += kCarLength;
    }
    // Placing the cars now gives the head pose and car centres real values before the first
    // advance.
    place_cars();
}

// The models are shared, so after one train goes, the next draw of any other creates and reads
// them again.
Super_express::~Super_express()
{
    head_model().reset();
    middle_model().reset();
}

void Super_express::place_cars()
{
    // distance marks the middle of the train, so a starts at its nose. It drops half a car to each
    // centre and half a car to the next joint: with 16 cars, the first centre is 7.5 car lengths
    // ahead of distance and the last 7.5 behind.
    double a = length / 2 + distance;
    static const std::vector<point_3<double>> kNoLine;
    const std::vector<point_3<double>> &l = line != nullptr ? *line : kNoLine;
    for (size_t i = 0; i < cars.size(); ++i)
    {
        train_car &c = cars[i];
        a -= kCarLength / 2;
        // A car rests on two points of the line, and its centre is the midpoint between them. On a
        // curve it therefore follows the chord, as a rigid body does.
        c.front = point_along(l, a + kBogieDistance / 2);
        c.rear = point_along(l, a - kBogieDistance / 2);
        c.centre = {(c.front.x + c.rear.x) / 2, (c.front.y + c.rear.y) / 2, (c.front.z + c.rear.z) / 2};
        // Beyond either end of the line both points clamp to the same place, and the direction
        // becomes a zero vector.
        c.direction = unit_or_zero(vector_3<double>{c.front.x - c.rear.x, c.front.y - c.rear.y, c.front.z - c.rear.z});
        if (i == 0)
        {
            head_point = c.front;
            head_direction = c.direction;
        }
        a -= kCarLength / 2;
    }
}

bool Super_express::get_position(point_3<double> &out)
{
    static const std::vector<point_3<double>> kNoLine;
    // This is the middle of the train; the front is available through get_head_pose.
    out = point_along(line != nullptr ? *line : kNoLine, distance);
    return true;
}

bool Super_express::get_location(latlonalt &out)
{
    point_3<double> p;
    get_position(p);
    // Track points are earth-centred, so they convert directly to latitude, longitude and
    // altitude.
    g2bl(p, out);
    return true;
}

int Super_express::get_ride_mode_count()
{
    return 2;
}

bool Super_express::get_ride_mode_name(CStringW &out, int mode)
{
    out = detail::scene_resources().getString(mode != 0 ? kDemoViewText : kDriversSeatText);
    return true;
}

void Super_express::get_head_pose(point_3<double> &point, vector_3<double> &direction)
{
    point = head_point;
    direction = head_direction;
}

void Super_express::advance(double seconds)
{
    // The distance is not limited here; point_along holds cars that run past an end at that end.
    distance += seconds * kSpeed;
    place_cars();
}

void Super_express::draw(const detail::transport_draw_parameters &parameters)
{
    detail::draw_context &context = *parameters.context;
    if (context.camera == nullptr || cars.empty())
        return;
    // The first car alone decides for the whole train, so all sixteen appear and vanish together.
    if (distance_between(cars.front().centre, context.camera->eye) > kDrawDistance)
        return;
    std::unique_ptr<glparts> &head = head_model();
    std::unique_ptr<glparts> &middle = middle_model();
    if (!head || !middle)
    {
        head = std::make_unique<glparts>();
        middle = std::make_unique<glparts>();
    }
    // The head model's state governs both files, which are read as a pair.
    if (!head->is_loaded())
    {
        const pathname folder =
            context.resources != nullptr ? context.resources->landmarks.model_folder : pathname();
        read_model(*head, folder, L"shink3.gmo");
        read_model(*middle, folder, L"shink_middle.gmo");
    }
    // One up direction, taken at the first car, serves the whole train, since it hardly changes
    // over that length.
    const vector_3<double> up =
        unit_or_zero(vector_3<double>{cars.front().centre.x, cars.front().centre.y, cars.front().centre.z});
    for (const train_car &c : cars)
    {
        // Types outside 0 to 2 are drawn as middle cars, which also keeps the kDirectionScale
        // index in range.
        const int type = c.type >= 0 && c.type <= 2 ? c.type : 1;
        glparts *model = type == 1 ? middle.get() : head.get();
        if (model == nullptr)
            continue;
        const double k = kDirectionScale[type];
        model->draw(context, c.centre, vector_3<double>{c.direction.x * k, c.direction.y * k, c.direction.z * k}, up);
    }
}

// --- the manager ---

transport_mgr_impl::~transport_mgr_impl() = default;

const transport_route_list *transport_mgr_impl::get_routes()
{
    return &routes;
}

const transport_route_list *transport_mgr_impl::get_routes() const
{
    return &routes;
}

void transport_mgr_impl::advance(double seconds)
{
    for (const intrusive_ptr<transport_route> &r : routes)
        static_cast<transport_route_impl *>(r.get())->advance(seconds);
    // The rides follow the vehicles, so this has to come after they have moved; otherwise the
    // cameras would lag one step behind.
    update_rides();
}

void transport_mgr_impl::set_show(int value)
{
    show = value;
}

int transport_mgr_impl::get_show()
{
    return show;
}

void transport_mgr_impl::set_ride_vehicle(const intrusive_ptr<transport_vehicle> &vehicle, int mode)
{
    // Without an active pane there is no slot to bind.
    if (view == nullptr || view->active_pane < 0 || view->active_pane >= 5)
        return;
    view_pane &pane = view->panes[view->active_pane];
    if (pane.index < 0 || pane.index >= 5 || !pane.has_cameras())
        return;
    ride_slot &slot = slots[pane.index];
    slot.active = true;
    slot.vehicle = vehicle;
    slot.mode = mode;
    // update_rides drops a slot whose camera_kind is not 1, so the camera is selected before the
    // first update.
    pane.cam().select_camera(1);
    update_rides();
    view->redraw();
}

void transport_mgr_impl::update_rides()
{
    if (view == nullptr || !view->ready)
        return;
    for (int i = 0; i < 4; ++i)
    {
        ride_slot &slot = slots[i];
        if (!slot.active || !slot.vehicle)
            continue;
        view_pane &pane = view->panes[i];
        if (!pane.has_cameras())
            continue;
        detail::camera_state &camera = pane.cam();
        // Choosing another camera for the pane ends the ride; clearing the pointer also gives up
        // the slot's hold on the vehicle.
        if (camera.camera_kind != 1)
        {
            slot.active = false;
            slot.vehicle = nullptr;
            continue;
        }
        if (slot.mode == 0)
        {
            point_3<double> head;
            vector_3<double> direction;
            slot.vehicle->get_head_pose(head, direction);
            const vector_3<double> u = unit_or_zero(direction);
            // The eye sits 2 units ahead of the head point, which is the front support of the
            // first car and not its nose.
            const point_3<double> eye{head.x + 2 * u.x, head.y + 2 * u.y, head.z + 2 * u.z};
            camera.camera().look_from(camera, eye, direction);
            continue;
        }
        latlonalt where;
        if (!slot.vehicle->get_location(where))
            continue;
        double &phase = demo_view_phase();
        // The step is per call and not per second, and every demo ride shares the phase: two of
        // them move it by 0.02 per update.
        phase += 0.01;
        // The heading swings between -135 and 135 degrees; at 0.01 per update a full swing takes
        // about 3142 updates.
        const double heading = std::sin(phase / 5) * 2.356194490192345;
        // The cosine term gives 15 degrees plus or minus 10, then limited to between 7 and 20.
        // Phase 0 gives 25 and is cut to 20; phase pi gives 5 and is raised to 7.
        double tilt = std::min(std::fabs(std::cos(phase) * 1.5707963267948966 / 9 + 0.2617993877991494),
                               0.3490658503988659);
        if (tilt < 0.12217304763960307)
            tilt = 0.12217304763960307;
        camera_place place;
        place.latitude = where.latitude;
        place.longitude = where.longitude;
        place.height = where.altitude;
        place.angle_1 = tilt;
        place.angle_2 = heading;
        place.distance = 300;
        pane.set_camera(place, false, true);
        // A ride lasts only while camera_kind is 1, so that camera is selected again after the
        // pane's view has been set.
        camera.select_camera(1);
    }
}

// --- the effect ---

transport_effect::transport_effect() : manager(new transport_mgr_impl)
{
    for (int i = 0; i < 3; ++i)
    {
        // Resources 103, 104 and 105 go with the bed, side and end buffers in that order;
        // track_section::draw pairs them by index.
        textures[i].resource_id = 103 + i;
        textures[i].sampler_flags = 4;
    }
}

transport_effect::~transport_effect() = default;

void transport_effect::load(glview_impl &v)
{
    pathname folder, file;
    pathname(static_cast<platform::HMODULE>(nullptr)).split(folder, file);
    pathname route_file(folder);
    route_file += L"tokaido2.bin";
    load(v, route_file);
}

void transport_effect::load(glview_impl &v, const pathname &route_file)
{
    // The view and the show flag are set before the file is read, so a failed read still leaves a
    // usable manager with no new route.
    view = &v;
    manager->view = &v;
    manager->show = 1;
    std::vector<detail::route_record> records;
    if (!detail::read_route_file(route_file, records))
        return;
    detail::prepare_route_records(records);
    intrusive_ptr<train_route> route(new train_route(L"東海道新幹線"));
    route->build_sections(records);
    append_checked(manager->routes, intrusive_ptr<transport_route>(route.get()));
}

void transport_effect::draw(detail::draw_context &context, int32_t value)
{
    if (context.camera == nullptr)
        return;
    detail::camera_state copy;
    detail::copy_camera_record(copy, *context.camera);
    const point_3<double> &eye = copy.eye;
    const double r = std::hypot(eye.x, eye.y, eye.z);
    point_2<double> tangents[2];
    // No tangent point means the eye has no horizon to measure, so the effect is skipped, as it is
    // above the altitude limit.
    if (detail::circle_tangent_points(0, 0, kGlobeRadius, point_2<double>{-r, 0}, tangents) == 0 ||
        r - kGlobeRadius > kTopAltitude)
        return;

    detail::transport_draw_parameters parameters;
    parameters.context = &context;
    parameters.value = value;
    const bool lit = context.resources != nullptr && context.resources->options.light_mode != 0;
    // New states are made on every draw, so a changed light mode takes effect at once. Lighting is
    // explicitly switched on or off, never left as earlier drawing had it.
    for (intrusive_ptr<detail::render_state> &s : parameters.states)
    {
        s = new detail::render_state;
        s->mask = detail::kStateShadeModel;
        s->shade_model = 1;
        if (lit)
            s->enable_bits = detail::kCapLighting;
        else
            s->disable_bits = detail::kCapLighting;
    }
    for (int i = 0; i < 3; ++i)
        parameters.textures[i] = &textures[i];
    // The eye lies at x = -r, so adding r makes the tangent point relative to it. With r = 5 and a
    // radius of 3 the point is (-1.8, 2.4) up to the sign of y, and the sum is 10.24 + 5.76 = 16,
    // which equals 25 - 9.
    const double dx = tangents[0].x + r, dy = tangents[0].y;
    parameters.horizon_distance_squared = dx * dx + dy * dy;
    parameters.show = manager->show;
    for (const intrusive_ptr<transport_route> &route : manager->routes)
        static_cast<transport_route_impl *>(route.get())->draw(parameters);
    // Clearing the record of what was last applied makes later drawing set its own material and
    // state instead of relying on the ones used here.
    context.applied_material = 0;
    context.applied_state = 0;
}
} // namespace ORVA
