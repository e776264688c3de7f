// Fixtures of the engine-building and frame tests: a context without an engine yet, a river and a
// storage basin of the tests' own, and the sections of a log set's extension file read back.
#pragma once

#include "engine_call_recorder.h"
#include "simulation_test_util.h"

#include <pvx/sim_river.h>

#include <memory>
#include <string>
#include <vector>

namespace pvx_test
{
// A context of 50 m cells over the identity projection, with no controller yet.
inline std::unique_ptr<CPvxSimulation> MakeBareContext(const CPvxCalcSettings &settings,
                                                       CQrvsLogWriter *logWriter = nullptr)
{
    auto context = std::make_unique<CPvxSimulation>(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, logWriter, nullptr);
    context->projection = std::make_unique<IdentityProjection>();
    context->drawList = std::make_unique<CPvxDrawList>(*context->projection, nullptr);
    return context;
}

// A river that connects nothing and writes a fixed cell part.
class TestRiver : public CPvxBaseSimRiver
{
public:
    TestRiver() : CPvxBaseSimRiver(nullptr) {}
    bool WriteCellLog(CQrvsLogWriter &writer) override
    {
        return cellBytes.empty() || writer.WriteData(cellBytes.data(), cellBytes.size());
    }
    std::string cellBytes;
};

// A storage basin whose build makes a real engine basin of 100 m2 holding 500 m3 with one gauge,
// or fails.
class TestBasin : public IPvxStorageBasin
{
public:
    explicit TestBasin(bool buildable) : m_buildable(buildable) {}

    bool CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) override
    {
        ++builds;
        if (!m_buildable)
            return false;
        entry.basin = SkBldgZero_CreateSim(context.ctrl);
        entry.gauge = SkBldgZeroSim_GetWaterLevelGauge(entry.basin, SkBldgZeroSim_AddWaterLevelGauge(entry.basin));
        SkBldgZeroWaterLevelGauge_SetBottomArea(entry.gauge, 100);
        SkBldgZeroSim_SetWaterVolume(entry.basin, 500);
        return true;
    }
    int32_t StorageId() const override { return id; }
    float MaxWaterLevel() const override { return maxLevel; }
    float MinWaterLevel() const override { return minLevel; }
    double CapacityVolumeAt(float level) const override { return 100.0 * level; }

    int32_t id = 0;
    float maxLevel = 10;
    float minLevel = 0;
    int builds = 0;

private:
    bool m_buildable;
};

struct Section
{
    int32_t type;
    std::string body;
};

// Every section of the set's extension file, the ending section and what follows it included.
inline std::vector<Section> ReadSections(const ORVA::pathname &base)
{
    std::vector<Section> sections;
    CQrvsLogReader reader;
    int error = 0;
    if (!reader.Open(base, true, error))
        return sections;
    uint8_t header[8];
    while (reader.ReadExtension(header, sizeof header))
    {
        Section section{pvx_bytes::GetI32(header), std::string(pvx_bytes::GetU32(header + 4), '\0')};
        if (!section.body.empty() && !reader.ReadExtension(section.body.data(), section.body.size()))
            break;
        sections.push_back(std::move(section));
    }
    return sections;
}
} // namespace pvx_test
