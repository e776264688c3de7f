// The pane camera copy that every environment pass takes before it changes the near and far planes
// for itself, so that the pane's own record stays as the scene pass set it.
#pragma once

#include <orva/scene/camera.h>

namespace ORVA::detail
{
// Copies every field of source into destination. The four camera objects at the end are shared,
// not duplicated: each copied reference is counted up and destination's previous ones released.
void copy_camera_record(camera_state &destination, const camera_state &source);
} // namespace ORVA::detail
