// The weather of the 3-D view as the plug-ins and the user-interface library steer it: six named
// presets, a timed change to a chosen preset, and flags for rain, snow and their animation. The
// view owns one weather effect that implements this interface and hands it out through its weather
// accessor; callers hold it through intrusive_ptr.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/export.h>

namespace ORVA
{
inline constexpr int weather_flag_rain = 1;
inline constexpr int weather_flag_snow = 2;
inline constexpr int weather_flag_animate = 4;

// Exported with its type information and destructor: plug-ins and tests derive from it or call
// the view's weather through a pointer, which the sanitizer build checks against its type.
class ORVA_SCENE_EXPORT weather : public reference_counter_impl<weather>
{
public:
    weather() = default;
    virtual ~weather();

    // Always 6.
    virtual int get_preset_count() = 0;
    // The localised name of preset i; an empty text for an index outside 0..count-1.
    virtual const wchar_t *get_preset_name(int i) = 0;
    // Starts a change from the current weather to preset i; nothing for an index outside the table
    // or when the current values already equal the preset.
    virtual void set_preset(int i) = 0;
    virtual int get_flags() = 0;
    // Stores the flags (weather_flag_*), keeps the view's animation timer running while rain or
    // snow is animated, and redraws the view.
    virtual void set_flags(int flags) = 0;
};
} // namespace ORVA
