// A placed model: one glparts model on the globe, placed by a geographic place with an offset and
// a heading (the model's own placement) or by an anchor and two world directions, and faded out
// with the distance from the eye.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glparts.h>
#include <orva/scene/glshape.h>

#include <cstddef>

namespace ORVA
{
class pathname;
class xbuffer;

class ORVA_SCENE_EXPORT gls_parts : public glshape
{
public:
    // A new implementation with an empty model; a created handle keeps its model.
    bool create();
    // False for data without the model signature (the model is then marked load-failed) and for
    // data the model refuses; the shape stays usable and draws nothing until a load succeeds.
    bool load(const xbuffer &data);
    bool load(const pathname &path);
    bool set_define_vectors(const vector_3<double> &vector1, const vector_3<double> &vector2);
    bool set_scale(double x, double y, double z);
    // The model's own placement (ignored by a model not yet loaded) and the fade distance: the
    // model disappears at that distance from the eye (0 or less: 2500 m).
    bool set_place(const intrusive_ptr<view3d> &view, const latlonalt &place, const vector_3<double> &offset,
                   const degree_2<double> &heading, double fade_distance);
    // The model moved to the anchor, its define vectors turned onto the two earth-centred
    // directions; the fade distance becomes 2500 m.
    bool set_place(const intrusive_ptr<view3d> &view, const latlonalt &anchor, const vector_3<double> &direction1,
                   const vector_3<double> &direction2);
    // The place, offset and heading of the first set_place form.
    bool get_place(latlonalt &place, vector_3<double> &offset, degree_2<double> &heading) const;
    // The eight earth-centred corners of the placed box; size must be 192 bytes.
    bool get_bounds(point_3<double> *corners, unsigned size) const;
};
} // namespace ORVA
