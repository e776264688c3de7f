// The transport animation behind the view: one railway line built as track in the landscape, with
// sixteen-car trains running along it at 250 km/h, and the ride cameras that put a pane's camera in
// a train's driver's seat or circle it. The view creates the effect, loads the line when it
// prepares its GL resources, draws it in every scene pass after the clouds and the GL light and
// before the water, and frees it with itself.
//
// The car models are shared by every vehicle of the process and loaded on the first draw within
// 1000 m of the eye; a model file that fails is read again at the next draw. Everything runs on the
// view window's thread.
#pragma once

#include "objects/transport/track_section.h"

#include <orva/scene/glparts.h>
#include <orva/scene/texture.h>
#include <orva/scene/transport.h>

#include <array>
#include <stdexcept>
#include <list>
#include <memory>
#include <vector>

namespace ORVA
{
class glview_impl;
class pathname;

namespace detail
{
class camera_state;
}

// Appends to a list, raising std::length_error("list too long") at its maximum length.
template <class List, class Item> void append_checked(List &list, Item &&item)
{
    if (list.size() >= list.max_size())
        throw std::length_error("list too long");
    list.push_back(std::forward<Item>(item));
}

// What the effect and the manager draw and ask of the routes.
class transport_route_impl : public transport_route
{
public:
    // The track pass of every section, then (with the show flag) every vehicle.
    virtual void draw(const detail::transport_draw_parameters &parameters) = 0;
    virtual void draw_ground(const detail::ground_tile &tile, detail::draw_context &context) = 0;
    virtual void advance(double seconds) = 0;
};

// A railway route: its track sections in file order, the two earth-centred track lines (the
// vehicles run on the first) and its vehicles.
class train_route : public transport_route_impl
{
public:
    train_route() = default;
    explicit train_route(const wchar_t *route_name) : name(route_name) {}
    ~train_route() override;

    const wchar_t *get_kind_name() override;
    const wchar_t *get_name() override;
    double get_length() override;
    void add_vehicle(intrusive_ptr<transport_vehicle> &out, int unused_int, double unused_double,
                     const wchar_t *vehicle_name) override;
    void draw(const detail::transport_draw_parameters &parameters) override;
    void draw_ground(const detail::ground_tile &tile, detail::draw_context &context) override;
    void advance(double seconds) override;

    // Empties both track lines, then makes one section per record, appends each section's 2.25 m
    // lines (origin added) to the track lines and builds its meshes.
    void build_sections(const std::vector<detail::route_record> &records);
    // The track pass of every section, in order.
    void draw_sections(const detail::transport_draw_parameters &parameters);

    CStringW name;
    std::vector<std::unique_ptr<detail::track_section>> sections;
    std::vector<point_3<double>> track_line1;
    std::vector<point_3<double>> track_line2;
    std::list<intrusive_ptr<transport_vehicle>> vehicles;
};

// What the routes draw and advance of their vehicles.
class vehicle_impl : public transport_vehicle
{
public:
    vehicle_impl(const wchar_t *vehicle_name, train_route *owner) : name(vehicle_name), route(owner) {}

    const wchar_t *get_name() override;
    void get_route(intrusive_ptr<transport_route> &out) override;
    virtual void draw(const detail::transport_draw_parameters &parameters) = 0;
    virtual void advance(double seconds) = 0;

    CStringW name;
    // No reference of its own: a vehicle is used only while its route exists.
    train_route *route;
};

// A car: type 0 head, 1 middle, 2 tail; the centre, the unit direction from the rear bogie to the
// front one, and both bogie points, earth-centred.
struct train_car
{
    int32_t type = 1;
    point_3<double> centre{0, 0, 0};
    vector_3<double> direction{0, 0, 0};
    point_3<double> front{0, 0, 0};
    point_3<double> rear{0, 0, 0};
};

// The point at distance s along the polyline: the first point for s <= 0 or fewer than two points,
// the last one past the end; (0, 0, 0) for an empty line.
point_3<double> point_along(const std::vector<point_3<double>> &line, double s);

// The sixteen-car train: one head car, fourteen middle cars and a tail car, 25 m each.
class Super_express : public vehicle_impl
{
public:
    static constexpr double kSpeed = 69.44444444444444; // 250 km/h in m/s
    static constexpr double kCarLength = 25;
    static constexpr double kBogieDistance = 20;
    static constexpr double kDrawDistance = 1000;

    Super_express(const wchar_t *vehicle_name, const std::vector<point_3<double>> *track, train_route *owner);
    // Releases the shared car models; the next draw of a remaining vehicle loads them again.
    ~Super_express() override;

    bool get_position(point_3<double> &out) override;
    bool get_location(latlonalt &out) override;
    int get_ride_mode_count() override;
    bool get_ride_mode_name(CStringW &out, int mode) override;
    void get_head_pose(point_3<double> &point, vector_3<double> &direction) override;
    void draw(const detail::transport_draw_parameters &parameters) override;
    void advance(double seconds) override;

    void place_cars();

    const std::vector<point_3<double>> *line;
    double distance = 400;
    std::vector<train_car> cars;
    double length = 0;
    point_3<double> head_point{0, 0, 0};
    vector_3<double> head_direction{0, 0, 0};

    // The two car models of the process (head, middle); null until the first draw that needs
    // them. The read counter counts the model file reads, for the tests.
    static std::unique_ptr<glparts> &head_model() noexcept;
    static std::unique_ptr<glparts> &middle_model() noexcept;
    static uint32_t &model_reads() noexcept;
};

class transport_mgr_impl : public transport_mgr
{
public:
    struct ride_slot
    {
        bool active = false;
        intrusive_ptr<transport_vehicle> vehicle;
        int32_t mode = 0;
    };

    transport_mgr_impl() = default;
    ~transport_mgr_impl() override;

    const transport_route_list *get_routes() override;
    const transport_route_list *get_routes() const override;
    void advance(double seconds) override;
    void set_show(int show) override;
    int get_show() override;
    void set_ride_vehicle(const intrusive_ptr<transport_vehicle> &vehicle, int mode) override;

    // The ride cameras of slots 0 to 3.
    void update_rides();

    int32_t show = 0;
    transport_route_list routes;
    glview_impl *view = nullptr;
    ride_slot slots[5];
};

// The process-wide phase of the demo-view ride.
double &demo_view_phase() noexcept;

class transport_effect : public reference_counter_impl<transport_effect>
{
public:
    transport_effect();
    virtual ~transport_effect();

    // Remembers the view, switches the vehicles on and builds the route from "tokaido2.bin" in the
    // program's folder; no file, no route.
    void load(glview_impl &view);
    void load(glview_impl &view, const pathname &route_file);
    // Once per scene pass: the routes' tracks and, with show set, their vehicles; nothing with the
    // eye below the sphere or more than 100 km above it.
    void draw(detail::draw_context &context, int32_t value);

    glEffect::texture textures[3];
    intrusive_ptr<transport_mgr_impl> manager;
    glview_impl *view = nullptr;
    static_primitive_buffer_vntd buffers[2];
};
} // namespace ORVA
