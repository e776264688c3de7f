// The stand-in of the cloud field, an environment effect the view constructs and initialises: it
// keeps the construction the view relies on (its textures as effect texture records of the
// library's pictures) and records its calls in the stand-in trace; the drawing is not there.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/scene/texture.h>
#include <orva/string_type.h>

#include "night_sky.h"
#include "weather_effect.h"

#include <cstdint>
#include <memory>

namespace ORVA
{
class glview_impl;

namespace detail
{
struct view_resources;
class draw_context;
}

class cloud_effect : public reference_counter_impl<cloud_effect>
{
public:
    cloud_effect();
    virtual ~cloud_effect();
    void create_clouds(int mode, const latlon_range &range, double value, const point_2<double> &size,
                       const point_2<double> &pair, double factor, bool flag);

    latlon_range range{0, 0, 0, 0};
    glEffect::texture textures[3];
    int32_t parameter = 0;
    bool enabled = false;
};

} // namespace ORVA
