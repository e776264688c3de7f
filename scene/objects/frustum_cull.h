// The culling test of boxed objects: a box is invisible when all its corners lie on the outer
// side of one and the same plane of the pane's frustum.
#pragma once

#include <orva/scene/view_geometry.h>

#include <cstddef>

namespace ORVA::detail
{
inline bool all_outside(const frustum &f, const point_3<double> *corners, size_t count)
{
    for (int i = 0; i < f.count; ++i)
    {
        size_t k = 0;
        while (k < count && f.planes[i].value(corners[k]) < 0)
            ++k;
        if (k == count)
            return true;
    }
    return false;
}
} // namespace ORVA::detail
