// The renderer library is built with hidden symbols; what other deliverables link against is
// marked with this macro and listed in scene/abi/*.symbols.
#pragma once

#define ORVA_SCENE_EXPORT __attribute__((visibility("default")))
