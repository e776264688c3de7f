// The shape tests' view from above (shape_render_fixture.h), for test programs that build several
// of its users together. The fixture defines box_of in the header without `inline`, which two of
// its users in one program would both define; declaring it inline here gives the program one
// definition. Include this header instead of the fixture itself.
#pragma once

// What the fixture includes, first, so that the name below reaches the fixture alone.
#include "gl_test_kit.h"
#include "recording_view.h"
#include "shape_tiles.h"

#include <orva/geometry/earth_frame.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

// "pixel_box inline box_of(...)": a specifier may follow the return type.
#define box_of inline box_of
#include "shape_render_fixture.h"
#undef box_of
