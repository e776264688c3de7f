// The frames of the simulation log, read back record by record: the header values, the plane
// block records of the wet units with their flag bytes, the shapes of the frame, and the writes
// that fail or must be seen at once by a reader in another process.
#include "engine_build_test_util.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace pvx_test;

class Frames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(log.created);
        context = MakeBareContext(settings, &log.writer);
        // A slope along x, so the water moves and the slope flags vary.
        context->planeLayers[pvx_layer::terrain].push_back(
            MakeGrid(-40, -40, 100, 100, [](int32_t i, int32_t j) { return 10 - 0.05 * i + 0.01 * j; }));
        ASSERT_TRUE(context->CreateEngine());
        // Two units: (0..29, 0..29) and (30..59, 0..29).
        SkPlane_SetGroundLevel(context->plane, 3, 3, 10);
        SkPlane_SetGroundLevel(context->plane, 35, 3, 10);
        ASSERT_TRUE(context->Assemble());
    }

    void Wet()
    {
        for (int32_t j = 5; j < 12; ++j)
            for (int32_t i = 5; i < 12; ++i)
                SkPlane_SetDepth(context->plane, i, j, 0.5f);
        ASSERT_GT(SkCtrl_AdvanceTime(context->ctrl, 2.0), 0);
    }

    CQrvsLogReader &Reader()
    {
        // Without the no-buffering option the index keeps the C library's buffer.
        log.writer.File(CQrvsLogFileSet::kIndexFile).Flush();
        reader = std::make_unique<CQrvsLogReader>();
        int error = 0;
        EXPECT_TRUE(reader->Open(log.base, false, error));
        return *reader;
    }

    LogSetFolder log{false};
    CPvxCalcSettings settings;
    std::unique_ptr<CPvxSimulation> context;
    std::unique_ptr<CQrvsLogReader> reader;
};

// The flag byte as the readers decode it, from the engine's arrays of the unit.
uint8_t ExpectedFlag(const uint8_t *slope, const float *depth, size_t k)
{
    uint8_t flag = 0;
    if (depth[k] > 0)
        flag |= 0x10;
    if (slope[k] & 1)
        flag |= 0x04;
    if (slope[k + 1] & 1)
        flag |= 0x01;
    if (slope[k] & 2)
        flag |= 0x02;
    if (slope[k + 32] & 2)
        flag |= 0x08;
    if (slope[k] & 4)
        flag |= 0x20;
    return flag;
}

TEST_F(Frames, WetUnitRecordAndShapesFollowTheHeader)
{
    Wet();
    context->drawList->AddPoint(ORVA::latlon(0.25, 0.5), 0x11);
    context->drawList->AddLine({1, 2}, {3, 4}, 0x22);
    ASSERT_TRUE(context->WriteResults(120000, 777));
    EXPECT_TRUE(context->drawList->Set(CPvxDrawList::kFirstSet).empty());

    CQrvsLogReader &r = Reader();
    ASSERT_EQ(r.RecordCount(), 1);
    ASSERT_TRUE(r.SeekRecord(0));
    uint8_t raw[kQrvsRecordHeaderSize];
    ASSERT_TRUE(r.ReadRecordHeader(raw));
    const std::string header(reinterpret_cast<const char *>(raw), sizeof raw);
    EXPECT_EQ(pvx_bytes::GetI64(raw), 120000);
    EXPECT_EQ(pvx_bytes::GetI64(raw + 8), 777);
    EXPECT_EQ(F32At(header, 16), float(SkCtrl_GetDt(context->ctrl)));
    EXPECT_EQ(I32At(header, 20), 1);
    EXPECT_EQ(I32At(header, 28), 1);
    EXPECT_EQ(I32At(header, 32), 1);
    EXPECT_EQ(I32At(header, 24), 0);
    for (size_t offset = 36; offset < kQrvsRecordHeaderSize; offset += 4)
        EXPECT_EQ(I32At(header, offset), 0) << offset;

    std::string record(kPvxBlockRecordSize, '\0');
    ASSERT_TRUE(r.ReadData(record.data(), record.size()));
    EXPECT_EQ(I32At(record, 0), 0);
    EXPECT_EQ(I32At(record, 4), 0);
    EXPECT_EQ(I32At(record, 8), 30);
    EXPECT_EQ(I32At(record, 12), 30);
    UnitView view;
    ASSERT_TRUE(FindUnit(context->plane, 5, 5, view));
    const uint8_t *slope = SkPlane_GetIsSlopeUV(context->plane);
    const float *depth = SkPlane_GetDep(context->plane);
    const float *level = SkPlane_GetWlev(context->plane);
    const float *u = SkPlane_GetU(context->plane);
    const float *v = SkPlane_GetV(context->plane);
    int wet = 0;
    for (int row = 1; row <= 30; ++row)
        for (int c = 1; c <= 30; ++c)
        {
            const size_t k = size_t(row * 32 + c), t = size_t((row - 1) * 30 + (c - 1));
            EXPECT_EQ(uint8_t(record[16 + t]), ExpectedFlag(slope, depth, k)) << c << "," << row;
            EXPECT_EQ(F32At(record, 916 + 4 * t), depth[k]);
            EXPECT_EQ(F32At(record, 4516 + 4 * t), level[k]);
            EXPECT_EQ(F32At(record, 8116 + 8 * t), u[k]);
            EXPECT_EQ(F32At(record, 8120 + 8 * t), v[k]);
            wet += depth[k] > 0;
        }
    EXPECT_GE(wet, 49);

    // The point, then the line, and nothing else.
    std::string shapes(20 + 36, '\0');
    ASSERT_TRUE(r.ReadData(shapes.data(), shapes.size()));
    EXPECT_EQ(F64At(shapes, 0), 0.25);
    EXPECT_EQ(F64At(shapes, 8), 0.5);
    EXPECT_EQ(I32At(shapes, 16), 0x11);
    EXPECT_EQ(I32At(shapes, 20 + 32), 0x22);
    uint8_t more;
    EXPECT_FALSE(r.ReadData(&more, 1));
}

// Each active rain source draws into the frame before its shapes are counted; an inactive one is
// not asked.
TEST_F(Frames, ActiveRainSourcesDrawBeforeTheShapesAreCounted)
{
    TestPrecipHandler active([](const ORVA::latlon &) { return 0; });
    TestPrecipHandler inactive([](const ORVA::latlon &) { return 0; });
    active.drawPoint = inactive.drawPoint = true;
    inactive.active = false;
    context->precipHandlers = {&inactive, &active};
    ASSERT_TRUE(context->WriteResults(60000, 0));
    EXPECT_EQ(active.draws, 1);
    EXPECT_EQ(inactive.draws, 0);

    CQrvsLogReader &r = Reader();
    ASSERT_TRUE(r.SeekRecord(0));
    uint8_t raw[kQrvsRecordHeaderSize];
    ASSERT_TRUE(r.ReadRecordHeader(raw));
    const std::string header(reinterpret_cast<const char *>(raw), sizeof raw);
    EXPECT_EQ(I32At(header, 28), 1);
    EXPECT_EQ(I32At(header, 32), 0);
    std::string point(20, '\0');
    ASSERT_TRUE(r.ReadData(point.data(), point.size()));
    EXPECT_EQ(F64At(point, 0), 0.125);
    EXPECT_EQ(I32At(point, 16), 0x33);
}

// The engine sets only the swept-away bit of the slope flags; every bit's place in the flag byte
// on arrays of the test's own.
TEST(PvxPlaneUnitRef, FlagByteTakesOwnAndNeighbourBits)
{
    struct Case
    {
        uint8_t own, nextX, nextY;
        float depth;
        uint8_t flag;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0x00}, {0, 0, 0, 0.1f, 0x10}, {1, 0, 0, 0.0f, 0x04}, {0, 1, 0, 0.0f, 0x01},
        {2, 0, 0, 0.0f, 0x02}, {0, 0, 2, 0.0f, 0x08}, {4, 0, 0, 0.0f, 0x20}, {0, 2, 1, 0.0f, 0x00},
        {7, 7, 7, 0.5f, 0x3F},
    };
    for (const Case &c : cases)
    {
        uint8_t slope[1024] = {};
        float depth[1024] = {};
        const size_t k = 5 * 32 + 7;
        slope[k] = c.own;
        slope[k + 1] = c.nextX;
        slope[k + 32] = c.nextY;
        depth[k] = c.depth;
        CPvxPlaneUnitRef unit;
        unit.slope = slope;
        unit.depth = depth;
        EXPECT_EQ(unit.FlagByte(k), c.flag) << int(c.own) << " " << int(c.nextX) << " " << int(c.nextY);
    }
}

TEST_F(Frames, DryFrameHasNoBlockRecord)
{
    ASSERT_TRUE(context->WriteResults(60000, 1));
    ASSERT_TRUE(context->WriteResults(120000, 2));
    CQrvsLogReader &r = Reader();
    ASSERT_EQ(r.RecordCount(), 2);
    for (int64_t n = 0; n < 2; ++n)
    {
        ASSERT_TRUE(r.SeekRecord(n));
        QrvsRecordHeader header;
        ASSERT_TRUE(r.ReadRecordHeader(header));
        EXPECT_EQ(header.time, 60000 * (n + 1));
        EXPECT_EQ(header.blocks, 0u);
        EXPECT_EQ(header.points, 0u);
    }
    // The second record starts right after the first one's header.
    EXPECT_EQ(r.RecordOffset(), int64_t(kQrvsDataHeaderSize + kQrvsRecordHeaderSize));
}

TEST_F(Frames, FailedWritesLeaveNoIndexEntry)
{
    Wet();
    const std::string data = log.Bytes(CQrvsLogFileSet::kDataFile);
    const std::string index = log.Bytes(CQrvsLogFileSet::kIndexFile);
    context->writeFailed = true;
    EXPECT_FALSE(context->WriteResults(60000, 1));
    EXPECT_EQ(log.Bytes(CQrvsLogFileSet::kDataFile), data);
    EXPECT_EQ(log.Bytes(CQrvsLogFileSet::kIndexFile), index);
    context->writeFailed = false;

    // In a child process whose files may not grow past the data file's present size plus a
    // little, the frame's data cannot reach the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(data.size() + 200), rlim_t(data.size() + 200)};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = context->WriteResults(60000, 1);
        log.writer.File(CQrvsLogFileSet::kIndexFile).Flush();
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(log.Bytes(CQrvsLogFileSet::kIndexFile, false), index);
}

// The number of records a reader in another process finds now.
int RecordsSeenByAnotherProcess(const ORVA::pathname &base)
{
    const pid_t child = fork();
    if (child == 0)
    {
        CQrvsLogReader reader;
        int error = 0;
        _exit(reader.Open(base, false, error) ? int(reader.RecordCount()) : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Frames, FlushEachFrameShowsEveryFrameAtOnce)
{
    Wet();
    context->flushEachFrame = true;
    for (int n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE(context->WriteResults(60000 * n, n));
        EXPECT_EQ(RecordsSeenByAnotherProcess(log.base), n);
    }
}
} // namespace
