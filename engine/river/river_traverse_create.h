// Creating cross sections as the river's exports hand them in, and the section handle.
//
// The river owns every section it creates; a handle is borrowed by the caller and stays valid
// while the river lives. A handle is always the address of the section's CRiverTraverse, whatever
// its shape, and is converted back to that class only.
#pragma once

#include "SkEngine.h"

#include <memory>

namespace RiverOne
{

class CRiverTraverse;

// Roughness and table step as the creating exports accept them: clamped to [0.001, 10], NaN to 0.001.
float ClampSectionParameter(float value);

// A polyline section at chainage s from count floats of (x, z) pairs.
std::unique_ptr<CRiverTraverse> CreatePolylineSection(double s, float roughness, const float *xz, int count,
                                                      float step);

// A polyline section with one roughness per point (point k's value serves the segment from k to
// k + 1) and its two levee points; the first roughness is the section's.
std::unique_ptr<CRiverTraverse> CreateDistributedRoughnessSection(double s, const float *xz,
                                                                  const float *roughness, int count,
                                                                  int leftLevee, int rightLevee, float step);

// A circular pipe of diameter d (m, taken as given) with its invert at the given level.
std::unique_ptr<CRiverTraverse> CreateCircleSection(double s, float roughness, float invertLevel, float d);

SkRiverTraverseHandle SectionHandle(CRiverTraverse *section);
CRiverTraverse *SectionFromHandle(SkRiverTraverseHandle handle);

} // namespace RiverOne
