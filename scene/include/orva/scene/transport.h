// The transport animation as the view hands it out (view3d::get_transport_mgr): the manager with
// its routes, each route's vehicles, and the ride binding of a pane's camera to a vehicle. The
// standard plug-in's effects page lists the vehicles, adds one to every route, switches them on and
// off, runs the animation from its own timer and puts a pane's camera on a train.
//
// All of it runs on the view window's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <list>

namespace ORVA
{
class transport_route;
class transport_vehicle;

// The routes in list order, one reference each.
using transport_route_list = std::list<intrusive_ptr<transport_route>>;

class transport_mgr : public reference_counter_impl<transport_mgr>
{
public:
    virtual ~transport_mgr() = default;
    virtual const transport_route_list *get_routes() = 0;
    virtual const transport_route_list *get_routes() const = 0;
    // Advances every route's vehicles by the seconds, then moves the ride cameras.
    virtual void advance(double seconds) = 0;
    // Not 0: the vehicles are drawn.
    virtual void set_show(int show) = 0;
    virtual int get_show() = 0;
    // Puts the active pane's camera on the vehicle: mode 0 the driver's seat, 1 the demo view.
    virtual void set_ride_vehicle(const intrusive_ptr<transport_vehicle> &vehicle, int mode) = 0;
};

class transport_route : public reference_counter_impl<transport_route>
{
public:
    virtual ~transport_route() = default;
    virtual const wchar_t *get_kind_name() = 0;
    virtual const wchar_t *get_name() = 0;
    // The length of the second track line in metres; 0 below two points.
    virtual double get_length() = 0;
    // A new vehicle of the name on this route, returned with a reference; the int and the double
    // are not used.
    virtual void add_vehicle(intrusive_ptr<transport_vehicle> &out, int unused_int, double unused_double,
                             const wchar_t *name) = 0;
};

class transport_vehicle : public reference_counter_impl<transport_vehicle>
{
public:
    virtual ~transport_vehicle() = default;
    virtual const wchar_t *get_name() = 0;
    virtual void get_route(intrusive_ptr<transport_route> &out) = 0;
    // The earth-centred middle of the train.
    virtual bool get_position(point_3<double> &out) = 0;
    virtual bool get_location(latlonalt &out) = 0;
    virtual int get_ride_mode_count() = 0;
    // The localised name of a ride mode ("Driver's seat" for 0, "Demo view" for any other).
    virtual bool get_ride_mode_name(CStringW &out, int mode) = 0;
    // The front bogie point of the first car and the first car's unit direction.
    virtual void get_head_pose(point_3<double> &point, vector_3<double> &direction) = 0;
};
} // namespace ORVA
