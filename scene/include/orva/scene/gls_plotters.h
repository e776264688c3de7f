// Plotters: many similar objects whose places change every frame, drawn from what a caller's
// handler lists at draw time instead of one shape per object. The model plotter draws registered
// models at the places and orientations its handler gives, the icon plotter screen-aligned icons
// its handler paints one after the other into the plotter's picture; objects fade out over the last fade
// length metres before the far distance and are not drawn beyond it.
#pragma once

#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/scene/glshape.h>

#include <map>
#include <vector>

namespace ORVA
{
class pathname;
class xbuffer;
namespace detail
{
struct tile_overlay_context;
}

class ORVA_SCENE_EXPORT gls_parts_plotter : public glshape
{
public:
    // A model to draw: its define vector 1 turned onto direction 1 and 2 onto direction 2 (earth-centred).
    struct plot_item
    {
        uint32_t id = 0;
        latlon place{0, 0};
        double altitude = 0;
        vector_3<double> direction1{0, 0, 0};
        vector_3<double> direction2{0, 0, 0};
    };
    // The caller's side, called once per pane and frame on the view's thread.
    class iplot_handler
    {
    public:
        virtual void begin_plot(detail::tile_overlay_context &record) = 0;
        // Fills the empty vector; false: nothing to draw.
        virtual bool get_items(std::vector<plot_item> &items) = 0;
        virtual void end_plot() = 0;

    protected:
        ~iplot_handler() = default;
    };

    bool create();
    // Binds the plotter to the view and stores the handler (null stops the plotting).
    bool set_handler(const intrusive_ptr<view3d> &view, iplot_handler *handler);
    // False for an id already registered. Data without the model signature also gives false, and
    // the id stays taken by a model that draws nothing until clear.
    bool register_parts(unsigned id, const xbuffer &data, const vector_3<double> &vector1,
                        const vector_3<double> &vector2);
    bool register_parts(unsigned id, const pathname &file, const vector_3<double> &vector1,
                        const vector_3<double> &vector2);
    // The extent of the model's box in model coordinates; false for an unknown id.
    bool get_bounds_size(unsigned id, vector_3<double> &size) const;
    bool set_render_range(double far_distance, double fade_length);
    // Removes every registered model.
    bool clear();
};

class ORVA_SCENE_EXPORT gls_icon_plotter : public glshape
{
public:
    // One icon: the plotter resets draw, eye, alpha, picture and always_visible before every call;
    // the place and the picture's pixels stay as the previous icon left them.
    struct plot_request
    {
        bool draw = true;
        point_3<double> eye{0, 0, 0};
        float alpha = 1.0f;
        latlonalt place{0, 0, 0};
        image_buffer *picture = nullptr;
        // Not hidden by terrain or objects in front of the place.
        bool always_visible = false;
    };
    class iplot_handler
    {
    public:
        virtual void begin_plot(detail::tile_overlay_context &record) = 0;
        // Prepares the next icon; false ends the plot.
        virtual bool next_icon(plot_request &request) = 0;
        virtual void end_plot() = 0;

    protected:
        ~iplot_handler() = default;
    };

    bool create();
    // Binds the plotter to the view, stores the handler and makes a new 32-bit picture of the size.
    bool set_handler(const intrusive_ptr<view3d> &view, iplot_handler *handler, const size2i &size);
    bool set_render_range(double far_distance, double fade_length);
    // Discards the picture until the next set_handler.
    bool clear();
};
} // namespace ORVA
