// Fixtures of the simulation context's tests: a context on a real engine plane, a projection that
// lays the plane's cells onto the samples of one elevation tile, a precipitation handler of the
// tests' own, log sets in a scratch folder, and readers of a plane unit's arrays.
#pragma once

#include "plane_test_util.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"
#include "terrain_test_util.h"

#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pvx_test
{
// The context of the tests: coordMode 1 (no dataset), then the projection replaced and an engine
// controller with a plane of 50 m cells, which the context destroys.
inline std::unique_ptr<CPvxSimulation> MakeContext(const CPvxCalcSettings &settings,
                                                   std::unique_ptr<Projection::IProjection> projection,
                                                   CQrvsLogWriter *logWriter = nullptr,
                                                   CQrvsLogWriter *displayWriter = nullptr)
{
    auto context = std::make_unique<CPvxSimulation>(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, logWriter,
                                                    displayWriter);
    context->projection = std::move(projection);
    context->drawList = std::make_unique<CPvxDrawList>(*context->projection, displayWriter);
    context->ctrl = SkCtrl_Create();
    context->plane = SkPlane_Create(context->ctrl);
    SkPlane_SetDxy(context->plane, 50, 50);
    return context;
}

inline std::unique_ptr<CPvxSimulation> MakeIdentityContext(const CPvxCalcSettings &settings)
{
    return MakeContext(settings, std::make_unique<IdentityProjection>());
}

// The level-12 elevation tile around P, 35 x 35 samples (a margin of one), and the plane laid on it
// so that the centre of plane cell (i, j) lies a quarter sample past sample (i + 2, j + 2): the
// nearest sample of a cell is that one, and every cell from -1 to 31 lies inside the tile.
struct DemFixture
{
    static constexpr int kSide = 35;
    static constexpr double kCell = 50;

    const ORVA::latlon P{0.6, 2.4};
    ORVA::datum_id key = terrain_test::key_at(12, P);
    double south, north, west, east;
    double step;

    DemFixture() { terrain_test::bounds_of(key, south, north, west, east), step = (east - west) / (kSide - 3); }

    // Sample column and row of plane cell (i, j).
    static int Column(int32_t i) { return i + 2; }

    class GridProjection : public IdentityProjection
    {
    public:
        GridProjection(double south, double west, double step) : m_south(south), m_west(west), m_step(step) {}
        Projection::PlanePoint ToPlane(const ORVA::latlon &p) const override
        {
            return {((p.longitude - m_west) / m_step - 0.75) * kCell, ((p.latitude - m_south) / m_step - 0.75) * kCell};
        }
        ORVA::latlon ToLatLon(const Projection::PlanePoint &p) const override
        {
            return ORVA::latlon(m_south + (p.y / kCell + 0.75) * m_step, m_west + (p.x / kCell + 0.75) * m_step);
        }
        ORVA::latlon Origin() const override { return ORVA::latlon(m_south, m_west); }

    private:
        double m_south, m_west, m_step;
    };

    std::unique_ptr<Projection::IProjection> MakeProjection() const
    {
        return std::make_unique<GridProjection>(south, west, step);
    }

    // A DEM dataset holding the tile; raw(column, row) gives each raw sample (0: no data), water
    // the samples flagged as inland water.
    ORVA::intrusive_ptr<terrain_test::recording_dem_dataset>
    MakeDem(const std::function<uint32_t(int, int)> &raw, const std::function<bool(int, int)> &water)
    {
        ORVA::intrusive_ptr<terrain_test::recording_dem_dataset> dataset(
            new terrain_test::recording_dem_dataset(loader));
        dataset->add_metadata(terrain_test::tile_set(L"dem12", ORVA::data_type_dem, 0, 12));
        dem_test::dem_layout layout;
        layout.width = layout.height = kSide;
        layout.south = south;
        layout.north = north;
        layout.west = west;
        layout.east = east;
        layout.raw = raw;
        layout.flags = true;
        layout.flag = [water](int i, int j) { return static_cast<unsigned char>(water(i, j) ? 1 : 0); };
        loader.put(L"dem12", key, dem_test::write_dem(layout));
        return dataset;
    }

    terrain_test::memory_loader loader;
};

// Raw sample of an elevation in metres, as the tile writer's default scale stores it.
inline uint32_t RawOf(double metres)
{
    return uint32_t(100000 + int64_t(metres * 100));
}

// A grid of one value per cell over columns i0..i1-1 and rows j0..j1-1, stored as thousandths.
inline CPvxFloatGridPtr MakeGrid(int32_t i0, int32_t j0, int32_t i1, int32_t j1,
                                 const std::function<double(int32_t i, int32_t j)> &value, uint8_t flag = 0,
                                 double scale = 1000)
{
    const int32_t first[2] = {j0, i0};
    const int32_t end[2] = {j1, i1};
    CPvxFloatGridPtr grid(new CPvxFloatGrid(first, end, 50, 50, flag));
    grid->Values().Resize(j1 - j0, i1 - i0, 0);
    for (int32_t j = j0; j < j1; ++j)
        for (int32_t i = i0; i < i1; ++i)
            grid->Values().Data()[size_t(j - j0) * size_t(i1 - i0) + size_t(i - i0)] =
                int32_t(std::llround(value(i, j) * scale));
    return grid;
}

// A rain source of the tests: the id a position gets, the value of each id, and whether it is
// active.
class TestPrecipHandler : public IPvxPrecipHandler
{
public:
    explicit TestPrecipHandler(std::function<int(const ORVA::latlon &)> areaId) : m_areaId(std::move(areaId)) {}

    int AreaIdAt(const ORVA::latlon &position) const override
    {
        asked.push_back(position);
        return m_areaId(position);
    }
    float ValueOf(int id) const override
    {
        const auto it = values.find(id);
        return it == values.end() ? 0.0f : it->second;
    }
    double ValueTime(double) const override { return 0; }
    bool IsActive() const override { return active; }
    void WriteKey(CCacheUpdater &) const override {}
    void Draw(CPvxSimulation &context) override
    {
        ++draws;
        if (drawPoint)
            context.drawList->AddPoint(ORVA::latlon(0.125, 0.375), 0x33);
    }
    void CellsWithin(CPvxSimulation &, const CPvxCellSet &) override {}

    std::map<int, float> values;
    bool active = true;
    int draws = 0;
    bool drawPoint = false;
    mutable std::vector<ORVA::latlon> asked;

private:
    std::function<int(const ORVA::latlon &)> m_areaId;
};

// The arrays of the plane unit whose own cells hold (i, j), and the element of the cell in them.
struct UnitView
{
    const uint8_t *validS = nullptr;
    const uint8_t *validU = nullptr;
    const uint8_t *validV = nullptr;
    const float *glev = nullptr;
    size_t element = 0;
};

inline bool FindUnit(SkPlaneHandle plane, int32_t i, int32_t j, UnitView &view)
{
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        int32_t i0 = 0, j0 = 0;
        SkPlane_GetIj0(plane, &i0, &j0);
        const int32_t c = i - i0, r = j - j0;
        if (c < 1 || c > 30 || r < 1 || r > 30)
            continue;
        view.validS = SkPlane_GetValidS(plane);
        view.validU = SkPlane_GetValidU(plane);
        view.validV = SkPlane_GetValidV(plane);
        view.glev = SkPlane_GetGlev(plane);
        view.element = size_t(r * 32 + c);
        return true;
    }
    return false;
}

// A main or display log set in a scratch folder, with the bytes of its files read back.
class LogSetFolder
{
public:
    explicit LogSetFolder(bool display)
    {
        base = ORVA::pathname(wide(m_scratch.path() + "/run").c_str());
        uint8_t description[kQrvsRunDescriptionSize] = {};
        QrvsRunDescription().Encode(description);
        int error = 0;
        created = writer.Create(base, description, display, error);
        m_display = display;
    }

    // What the file holds on disk, after the writer's buffers are flushed.
    std::string Bytes(CQrvsLogFileSet::FileIndex file, bool flush = true)
    {
        if (flush && writer.File(file).IsOpen())
            writer.File(file).Flush();
        return read_file(m_scratch.path() + "/run" + utf8(CQrvsLogFileSet::Suffix(file, m_display)));
    }

    ORVA::pathname base;
    CQrvsLogWriter writer;
    bool created = false;

private:
    platform_test::scratch_folder m_scratch;
    bool m_display = false;
};

inline int32_t I32At(const std::string &bytes, size_t offset)
{
    return pvx_bytes::GetI32(reinterpret_cast<const uint8_t *>(bytes.data()) + offset);
}
inline float F32At(const std::string &bytes, size_t offset)
{
    return pvx_bytes::GetF32(reinterpret_cast<const uint8_t *>(bytes.data()) + offset);
}
inline double F64At(const std::string &bytes, size_t offset)
{
    return pvx_bytes::GetF64(reinterpret_cast<const uint8_t *>(bytes.data()) + offset);
}
} // namespace pvx_test
