// The plane simulator behind its handle, for the files of the flat interface.
#pragma once

#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_sim.h"

inline PlaneTwo::CPlaneTwoSim *Plane(SkPlaneHandle plane)
{
    return FromHandle<PlaneTwo::CPlaneTwoSim>(plane);
}
