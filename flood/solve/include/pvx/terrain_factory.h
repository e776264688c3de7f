// The key builder of the channel-network terrain cache during the assembly: it digests the bytes
// of the key and holds the engine's terrain analysis once a river asks for watershed delineation.
#pragma once

#include <pvx/grid_file.h>

#include <SkEngine.h>

#include <orva/md5.h>

#include <cstddef>

class CPvxSimulation;

class CTerrainFactory : public CCacheUpdater
{
public:
    explicit CTerrainFactory(CPvxSimulation &context) : context(context) { ORVA::MD5Init(&md5); }
    CTerrainFactory(const CTerrainFactory &) = delete;
    CTerrainFactory &operator=(const CTerrainFactory &) = delete;

    void Update(const void *data, size_t n) override { ORVA::MD5Update(&md5, data, n); }
    // The terrain analysis with the run's cell size, catchment size and ground callbacks; only
    // the first call creates it.
    void Create();

    CPvxSimulation &context;
    ORVA::MD5_CTX md5;
    // Null until a river asks for watershed delineation; the assembly destroys it at its end.
    SkChannelNetTerrainHandle terrain = nullptr;
};
