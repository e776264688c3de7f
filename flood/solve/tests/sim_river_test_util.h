// Fixtures of the engine-side river tests: a context on a real engine whose plane metres are
// easy to work out by hand, falling rivers of a project laid along the x axis with their sections
// across it, rectangular profiles, and the program log read back.
#pragma once

#include "engine_build_test_util.h"
#include "river_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/terrain_factory.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pvx_test
{
// A latitude/longitude plane of the tests: the run's own kind of plane (metres measured at the
// origin on GRS80, so plane lengths near the origin are geodetic lengths), shifted so that plane
// metres are the offsets from the origin.
class OffsetProjection : public IdentityProjection
{
public:
    static ORVA::latlon Base() { return ORVA::latlon(0.6, 2.4); }

    Projection::PlanePoint ToPlane(const ORVA::latlon &p) const override
    {
        const Projection::PlanePoint q = m_plane.ToPlane(p);
        return {q.x - m_base.x, q.y - m_base.y};
    }
    ORVA::latlon ToLatLon(const Projection::PlanePoint &p) const override
    {
        return m_plane.ToLatLon({p.x + m_base.x, p.y + m_base.y});
    }
    ORVA::latlon Origin() const override { return Base(); }

private:
    Projection::CLatLon m_plane{Base()};
    Projection::PlanePoint m_base = m_plane.ToPlane(Base());
};

// A rectangular channel: banks `height` above the bed at x = 0 (left) and x = width (right).
inline CPvxProfile RectangularProfile(double bed, double width = 20, double height = 3, float roughness = 0.03f)
{
    return {profile_point(0, bed + height, 1, roughness), profile_point(0, bed, 0, roughness),
            profile_point(width, bed, 0, roughness), profile_point(width, bed + height, 2, roughness)};
}

// The context of a run on a real engine with its log set, and a project whose falling rivers are
// built along x: a river's distance value d lies at x = d, its left line at y0 - 20 and its right
// line at y0 + 20, both drawn towards growing distances, and its sections cross from y0 - 30 (left
// end) to y0 + 30.
class RiverBed : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"river", L".log"));
        ASSERT_TRUE(log.created);
        context = std::make_unique<CPvxSimulation>(nullptr, 1, OffsetProjection::Base(), settings, &log.writer,
                                                   nullptr);
        context->projection = std::make_unique<OffsetProjection>();
        context->drawList = std::make_unique<CPvxDrawList>(*context->projection, nullptr);
        ASSERT_TRUE(context->CreateEngine());
        context->SetRunning(true);
        ClearEngineCalls();
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    ORVA::latlon At(double x, double y) const { return plane.ToLatLon({x, y}); }

    CPvxTransverseLinePtr MakeSection(double distance, const CPvxProfile &profile, double y0 = 0, const wchar_t *id = L"t")
    {
        CPvxTransverseLineInfo info;
        info.id = id;
        info.distance = distance;
        info.left = At(distance, y0 - 30);
        info.right = At(distance, y0 + 30);
        CPvxTransverseLinePtr line(new CPvxTransverseLine(info));
        line->m_profile = profile;
        return line;
    }

    // A falling river of the project with sections at the distances; the bed of each section from
    // the function, and the lines from x0 to x1.
    template <class Bed>
    CPvxFallingRiver &AddRiver(int32_t id, const std::vector<double> &distances, Bed bed, double y0 = 0,
                               double x0 = -10, double x1 = 1e9)
    {
        auto river = std::make_unique<CPvxFallingRiver>(&project);
        CPvxFallingRiver &r = *river;
        r.m_name.value = (L"river" + std::to_wstring(id)).c_str();
        r.m_riverId.value = id;
        double last = x0;
        for (double d : distances)
        {
            r.m_transverseLines.value.push_back(MakeSection(d, bed(d), y0));
            last = std::max(last, d);
        }
        x1 = std::min(x1, last + 10);
        r.m_leftLine.points.push_back(At(x0, y0 - 20));
        r.m_leftLine.points.push_back(At(x1, y0 - 20));
        r.m_rightLine.points.push_back(At(x0, y0 + 20));
        r.m_rightLine.points.push_back(At(x1, y0 + 20));
        r.UpdateRange();
        project.Folder().FindManager<CPvxFallingRiverMgr>()->Children().push_back(std::move(river));
        return r;
    }
    CPvxFallingRiver &AddFlatRiver(int32_t id, const std::vector<double> &distances, double y0 = 0)
    {
        return AddRiver(id, distances, [](double) { return RectangularProfile(0); }, y0);
    }

    void Resolve()
    {
        for (CPvxBaseRiverMgr *m : project.RiverManagers())
            m->ResolveConnections(project.RiverManagers());
    }

    // The river's simulation once it registered; null when the registration failed.
    CPvxSimFallingRiver *Register(CPvxFallingRiver &river)
    {
        if (!river.Register(*context))
            return nullptr;
        return dynamic_cast<CPvxSimFallingRiver *>(context->rivers.back().get());
    }

    bool Connect()
    {
        CTerrainFactory factory(*context);
        CPvxAssemblyState state{*context, factory, {}};
        for (const auto &river : context->rivers)
            if (!river->ConnectRivers(state))
                return false;
        return true;
    }

    // The log set's first record, its header read.
    bool OpenFirstRecord(CQrvsLogReader &reader, std::string &header)
    {
        log.writer.File(CQrvsLogFileSet::kIndexFile).Flush();
        int error = 0;
        uint8_t raw[kQrvsRecordHeaderSize];
        if (!reader.Open(log.base, false, error) || !reader.SeekRecord(0) || !reader.ReadRecordHeader(raw))
            return false;
        header.assign(reinterpret_cast<const char *>(raw), sizeof raw);
        return true;
    }

    std::vector<std::string> Lines() const { return log_lines(scratch.path() + "/river.log"); }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string &line : Lines())
            if (line.rfind("Error: ", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    static std::vector<double> Cells(const CPvxBaseSimRiver &river)
    {
        const int n = SkRiver_GetCellNum(river.engineRiver);
        const double *s = SkRiver_GetOgs(river.engineRiver);
        return std::vector<double>(s, s + n);
    }

    platform_test::scratch_folder scratch;
    OffsetProjection plane;
    LogSetFolder log{false};
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
    std::unique_ptr<CPvxSimulation> context;
};
} // namespace pvx_test
