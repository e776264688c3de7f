// A weather and a transport animation of the tests' own for the effect settings pane: presets and
// flags recorded, routes that take a two-view vehicle each, and the manager's steps and rides.
#pragma once

#include "recording_view3d.h"

#include <orva/scene/transport.h>
#include <orva/scene/weather.h>

#include <string>
#include <vector>

namespace
{
using ORVA::CStringW;

// Records what is written to it and has no effect of its own: each preset choice is appended in
// order, while the flags keep only the last value.
class std_test_weather : public ORVA::weather
{
public:
    int get_preset_count() override { return 3; }
    const wchar_t *get_preset_name(int i) override
    {
        // Static storage keeps the returned pointers valid after the call; an index outside 0 to 2
        // gets an empty string, not null.
        static const wchar_t *names[] = {L"Clear", L"Cloudy", L"Storm"};
        return i >= 0 && i < 3 ? names[i] : L"";
    }
    void set_preset(int i) override { presets.push_back(i); }
    int get_flags() override { return flags; }
    // The counter rises even when the value is unchanged, so a redundant write can be told from
    // none.
    void set_flags(int f) override { flags = f, ++flag_writes; }
    std::vector<int> presets;
    int flags = 0;
    int flag_writes = 0;
};

class std_test_vehicle : public ORVA::transport_vehicle
{
public:
    std_test_vehicle(ORVA::transport_route *route, const wchar_t *name, int views)
        : m_route(route), m_name(name), m_views(views)
    {
    }
    const wchar_t *get_name() override { return m_name.GetString(); }
    void get_route(ORVA::intrusive_ptr<ORVA::transport_route> &out) override { out = m_route; }
    bool get_position(ORVA::point_3<double> &) override { return false; }
    // Every vehicle reports this one fixed place, in contrast to get_position, which fails and
    // leaves its output untouched.
    bool get_location(ORVA::latlonalt &out) override { return out = ORVA::latlonalt(0.6, 2.4, 0), true; }
    int get_ride_mode_count() override { return m_views; }
    bool get_ride_mode_name(CStringW &out, int mode) override
    {
        // Any mode other than 0 gets the second name, with no check against the view count.
        out = mode == 0 ? L"Driver's seat" : L"Demo & view";
        return true;
    }
    void get_head_pose(ORVA::point_3<double> &, ORVA::vector_3<double> &) override {}

private:
    // Not owned: the route must outlive its vehicles, since get_route makes a counted pointer from
    // this one.
    ORVA::transport_route *m_route;
    CStringW m_name;
    int m_views;
};

class std_test_route : public ORVA::transport_route
{
public:
    const wchar_t *get_kind_name() override { return L"rail"; }
    const wchar_t *get_name() override { return L"Sanyo line"; }
    double get_length() override { return 1000; }
    // The new vehicle goes only to the caller; the route keeps just its name, so dropping the
    // returned pointer ends the vehicle.
    void add_vehicle(ORVA::intrusive_ptr<ORVA::transport_vehicle> &out, int, double, const wchar_t *name) override
    {
        out = new std_test_vehicle(this, name, 2);
        added.push_back(name);
    }
    std::vector<std::wstring> added;
};

class std_test_transport : public ORVA::transport_mgr
{
public:
    const ORVA::transport_route_list *get_routes() override { return &routes; }
    const ORVA::transport_route_list *get_routes() const override { return &routes; }
    // Sums the steps, so one step of 0.05 leaves 0.05 and a timer that moves nothing leaves the
    // total as it was.
    void advance(double seconds) override { advanced += seconds; }
    void set_show(int s) override { show = s; }
    int get_show() override { return show; }
    void set_ride_vehicle(const ORVA::intrusive_ptr<ORVA::transport_vehicle> &v, int mode) override
    {
        ridden = v, ride_mode = mode;
    }
    ORVA::transport_route_list routes;
    double advanced = 0;
    int show = 1;
    ORVA::intrusive_ptr<ORVA::transport_vehicle> ridden;
    // Stays -1 until a ride is set; choosing a vehicle's second view stores 1.
    int ride_mode = -1;
};

// A recording view that hands out the weather and the transport animation.
class std_effect_view : public ui_test::recording_view3d
{
public:
    // Returns the member itself by reference, null until a test assigns it, so a later assignment
    // shows at the next call.
    const ORVA::intrusive_ptr<ORVA::transport_mgr> &get_transport_mgr() override { return transport; }
    const ORVA::intrusive_ptr<ORVA::weather> &get_weather() override { return weather; }
    ORVA::intrusive_ptr<ORVA::transport_mgr> transport;
    ORVA::intrusive_ptr<ORVA::weather> weather;
};

} // namespace
