// The river simulator behind its handle, for the files of the flat interface.
#pragma once

#include "SkEngine.h"

#include "handles.h"
#include "river_one_sim.h"

inline RiverOne::CRiverOneSim *River(SkRiverHandle river)
{
    return FromHandle<RiverOne::CRiverOneSim>(river);
}
