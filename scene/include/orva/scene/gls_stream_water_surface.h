// A river reach in 3-D from its surveyed traverses (cross-section lines, each with its bed
// profile): the stream bed as a lit, translucent surface stitched between consecutive traverses,
// and the water as a translucent band between the wet edges of consecutive traverses at the water
// levels a caller's handler gives (for example a flood calculation's results), read again at every
// finish. Both fade out with the map scale, up to 1:50,000.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
class CTransverseMercator;

class ORVA_SCENE_EXPORT gls_stream_water_surface : public glshape
{
public:
    // The levels of the traverses, asked inside finish.
    class data_handler
    {
    public:
        // False: no level update this time (and no end_update).
        virtual bool begin_update() = 0;
        // True with the water depth above the traverse's lowest bed point (metres; handed in as 0)
        // and the traverse's colour (red in the lowest byte, then green, then blue); false: no
        // water data for this traverse.
        virtual bool get_traverse(const void *ident, double &depth, uint32_t &colour) = 0;
        virtual void end_update() = 0;

    protected:
        ~data_handler() = default;
    };

    bool create();
    // Reserves room for n traverses; a count beyond the container's limit throws its length error.
    bool reserve_traverse(size_t n);
    // Appends a traverse: its key, the plane projection whose origin is the traverse's reference
    // point, a point in that plane that fixes the traverse line's direction, and the bed profile as
    // (distance along the line from the reference point, elevation) in metres. Nothing is redrawn.
    // An empty profile appends nothing and gives false.
    bool push_back(const void *ident, const CTransverseMercator &projection, const point_2<double> &direction_point,
                   const std::vector<point_2<float>> &profile);
    // Builds the bed (the first time there are two traverses), reads the levels through the
    // handler and binds the shape to the view.
    bool finish(const intrusive_ptr<view3d> &view);
    // Back to no traverses and no bed; the shape stays bound and redraws.
    bool clear();
    // The handler is not owned.
    bool set_handler(data_handler *handler);
    bool set_stream_bed_color(const color_4<float> &c);
    bool set_water_color(const color_4<float> &c);
    // (0, 0, 0, 0) for an empty handle.
    color_4<float> get_stream_bed_color() const;
    color_4<float> get_water_color() const;
    // True: each traverse's own colour from the handler instead of the water colour.
    bool use_particular_color(bool use);
    bool is_use_particular_color() const;
};
} // namespace ORVA
