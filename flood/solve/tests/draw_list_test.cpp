// The drawing list: its caps, the engine's draw handlers, the static drawing sections, the shapes
// of a frame and the display frames written for the front end.
#include "simulation_test_util.h"

#include <platform/window_host.h>

namespace
{
using namespace pvx_test;

// The caps count records, and the test adds the shapes already held to the new ones. With 20 bytes
// a point, 214,748,364 points take 4,294,967,280 bytes, 16 short of 4 GiB, so 214,748,363 + 1
// passes and one more fails. With 36 bytes a line, the last count that fits is 119,304,647.
TEST(PvxDrawList, CapsKeepEverySetBelowFourGibibytes)
{
    EXPECT_TRUE(CPvxDrawList::PointsAdmitted(214748363, 1));
    EXPECT_FALSE(CPvxDrawList::PointsAdmitted(214748364, 1));
    EXPECT_TRUE(CPvxDrawList::LinesAdmitted(119304646, 1));
    EXPECT_FALSE(CPvxDrawList::LinesAdmitted(119304647, 1));
    // A rectangle on 119,304,642 lines: without diagonals it fits, with them it is dropped.
    EXPECT_TRUE(CPvxDrawList::LinesAdmitted(119304642, 4));
    // A crossed rectangle needs six lines at once and is admitted whole or not at all: 119,304,642
    // + 6 is one past the cap, while 119,304,641 + 6 lands exactly on it.
    EXPECT_FALSE(CPvxDrawList::LinesAdmitted(119304642, 6));
    EXPECT_TRUE(CPvxDrawList::LinesAdmitted(119304641, 6));
    EXPECT_TRUE(CPvxDrawList::LinesAdmitted(119304643, 4));
    EXPECT_FALSE(CPvxDrawList::LinesAdmitted(119304644, 4));
    // Widened to 64 bits before multiplying, since a 32-bit product would wrap and could pass
    // whatever the cap was.
    EXPECT_LT(uint64_t(CPvxDrawList::kPointCap) * CPvxDrawList::kPointRecordSize, uint64_t(1) << 32);
    EXPECT_LT(uint64_t(CPvxDrawList::kLineCap) * CPvxDrawList::kLineRecordSize, uint64_t(1) << 32);
}

class DrawHandlers : public ::testing::Test
{
protected:
    // Members initialise in declaration order: the context is built from the settings and the
    // table from the context, so these three lines must keep their order.
    const CPvxCalcSettings settings;
    std::unique_ptr<CPvxSimulation> context = MakeIdentityContext(settings);
    SkDrawHandlerTable table = PvxDrawHandlers(*context);
    CPvxDrawSet &first() { return context->drawList->Set(CPvxDrawList::kFirstSet); }
};

TEST_F(DrawHandlers, StoreTheEnginesShapesOpaque)
{
    EXPECT_EQ(table.user, context.get());
    // The handlers take x then y, while a position is latitude then longitude, so (10, 20) is
    // stored as latlon(20, 10). The top byte of the colour is filled with FF, turning 0x0000FF
    // into 0xFF0000FF.
    table.point(table.user, 10, 20, 0x0000FF);
    table.line(table.user, 1, 2, 3, 4, 0x123456);
    ASSERT_EQ(first().points.size(), 1u);
    EXPECT_EQ(first().points[0].colour, int32_t(0xFF0000FFu));
    EXPECT_EQ(first().points[0].position, ORVA::latlon(20, 10));
    ASSERT_EQ(first().lines.size(), 1u);
    EXPECT_EQ(first().lines[0].colour, int32_t(0xFF123456u));
    EXPECT_EQ(first().lines[0].first, ORVA::latlon(2, 1));
    EXPECT_EQ(first().lines[0].second, ORVA::latlon(4, 3));

    // Dropping the earlier line lets the counts below start from zero: four sides for the plain
    // rectangle, then four sides and two diagonals more, ten in all.
    table.clear_lines(table.user);
    table.rect(table.user, 0, 0, 10, 5, 0xABCDEF);
    ASSERT_EQ(first().lines.size(), 4u);
    table.crossed_rect(table.user, 0, 0, 10, 5, 0);
    ASSERT_EQ(first().lines.size(), 10u);
    // The corners of x 0 to 10 and y 0 to 5, again as latitude then longitude. The order of the
    // six lines is checked too: round the sides first, then both diagonals.
    const ORVA::latlon a(0, 0), b(0, 10), c(5, 10), d(5, 0);
    const std::vector<std::pair<ORVA::latlon, ORVA::latlon>> expected = {{a, b}, {b, c}, {c, d}, {d, a}, {a, c}, {b, d}};
    for (size_t k = 0; k < 6; ++k)
    {
        // Indexes 0 to 3 belong to the plain rectangle, so the crossed one starts at 4.
        EXPECT_EQ(first().lines[4 + k].first, expected[k].first) << k;
        EXPECT_EQ(first().lines[4 + k].second, expected[k].second) << k;
        EXPECT_EQ(first().lines[4 + k].colour, int32_t(0xFF000000u));
    }
    EXPECT_EQ(first().lines[0].colour, int32_t(0xFFABCDEFu));
    table.clear_points(table.user);
    EXPECT_TRUE(first().points.empty());
    EXPECT_EQ(first().lines.size(), 10u);
    table.clear_all(table.user);
    EXPECT_TRUE(first().empty());

    // The folder is set after the table was made, so the handler has to look it up in the context
    // when called.
    context->simLogFolder = "/var/tmp/logs/";
    EXPECT_STREQ(table.host(table.user), "/var/tmp/logs/");
}

TEST_F(DrawHandlers, WithoutADisplaySetTheSecondSetDropsShapes)
{
    // Selecting the second set here leaves no active set. Every handler must still accept calls in
    // that state, and selecting the first set again brings storing back.
    table.select_set(table.user, true);
    EXPECT_EQ(context->drawList->ActiveSet(), CPvxDrawList::kNoSet);
    table.point(table.user, 1, 1, 0);
    table.rect(table.user, 0, 0, 1, 1, 0);
    table.clear_all(table.user);
    table.flush(table.user, true);
    EXPECT_TRUE(first().empty());
    EXPECT_TRUE(context->drawList->Set(CPvxDrawList::kSecondSet).empty());
    table.select_set(table.user, false);
    table.point(table.user, 1, 1, 0);
    EXPECT_EQ(first().points.size(), 1u);
}

TEST(PvxDrawList, StaticShapesBecomeSectionsTwoAndThree)
{
    LogSetFolder log(false);
    ASSERT_TRUE(log.created);
    pvx_test::IdentityProjection projection;
    CPvxDrawList list(projection, nullptr);
    // Nothing drawn: no section.
    EXPECT_TRUE(list.WriteStaticShapes(log.writer));
    // An empty list counts as success and adds no bytes, not even a section header.
    EXPECT_EQ(log.Bytes(CQrvsLogFileSet::kExtensionFile).size(), kQrvsExtensionHeaderSize);

    // One point comes in as plane x and y and goes through the projection, the other is already a
    // latlon. Both end up in the same section.
    list.AddPlanePoint(1.5, 2.5, 7);
    list.AddPoint(ORVA::latlon(-0.25, 0.75), -2);
    EXPECT_TRUE(list.WriteStaticShapes(log.writer));
    EXPECT_TRUE(list.Set(CPvxDrawList::kFirstSet).empty());
    std::string bytes = log.Bytes(CQrvsLogFileSet::kExtensionFile);
    size_t at = kQrvsExtensionHeaderSize;
    // A section is an 8-byte header, holding its kind and body size, followed by the records. A
    // point is two doubles and a 4-byte colour, so two points give 40 bytes, the second starting
    // at 8 + 20 = 28.
    ASSERT_EQ(bytes.size(), at + 8 + 40);
    EXPECT_EQ(I32At(bytes, at), 2);
    EXPECT_EQ(I32At(bytes, at + 4), 40);
    EXPECT_EQ(F64At(bytes, at + 8), 2.5);
    EXPECT_EQ(F64At(bytes, at + 16), 1.5);
    EXPECT_EQ(I32At(bytes, at + 24), 7);
    EXPECT_EQ(F64At(bytes, at + 28), -0.25);
    EXPECT_EQ(I32At(bytes, at + 44), -2);

    list.AddLine({1, 2}, {3, 4}, 9);
    EXPECT_TRUE(list.WriteStaticShapes(log.writer));
    bytes = log.Bytes(CQrvsLogFileSet::kExtensionFile);
    // Steps over the first section, 8 + 40 bytes. Each write appends, so earlier sections stay
    // where they were.
    at += 48;
    ASSERT_EQ(bytes.size(), at + 8 + 36);
    EXPECT_EQ(I32At(bytes, at), 3);
    EXPECT_EQ(I32At(bytes, at + 4), 36);
    EXPECT_EQ((std::vector<double>{F64At(bytes, at + 8), F64At(bytes, at + 16), F64At(bytes, at + 24),
                                   F64At(bytes, at + 32)}),
              (std::vector<double>{2, 1, 4, 3}));
    // The colour follows the four doubles: 8 + 32 = 40.
    EXPECT_EQ(I32At(bytes, at + 40), 9);

    // Both kinds: points first.
    list.AddLine({1, 2}, {3, 4}, 9);
    list.AddPoint(ORVA::latlon(0, 0), 1);
    EXPECT_TRUE(list.WriteStaticShapes(log.writer));
    bytes = log.Bytes(CQrvsLogFileSet::kExtensionFile);
    at += 44;
    ASSERT_EQ(bytes.size(), at + 28 + 44);
    EXPECT_EQ(I32At(bytes, at), 2);
    EXPECT_EQ(I32At(bytes, at + 28), 3);

    // This writer was never opened. The list must hold a shape here, because an empty one returned
    // true above.
    CQrvsLogWriter closed;
    list.AddPoint(ORVA::latlon(0, 0), 1);
    EXPECT_FALSE(list.WriteStaticShapes(closed));
}

TEST(PvxDrawList, FrameShapesArePointsThenLinesWithoutCounts)
{
    LogSetFolder log(false);
    ASSERT_TRUE(log.created);
    pvx_test::IdentityProjection projection;
    CPvxDrawList list(projection, nullptr);
    list.AddLine({1, 2}, {3, 4}, 5);
    list.AddPlanePoint(6, 7, 8);
    // The size beforehand is the base of all offsets below, so the test doesn't depend on what the
    // data file already holds.
    const size_t before = log.Bytes(CQrvsLogFileSet::kDataFile).size();
    EXPECT_TRUE(list.WriteFrameShapes(log.writer, CPvxDrawList::kFirstSet));
    EXPECT_TRUE(list.Set(CPvxDrawList::kFirstSet).empty());
    const std::string bytes = log.Bytes(CQrvsLogFileSet::kDataFile);
    // Just 20 bytes of point and 36 of line, with no kind or size in front.
    ASSERT_EQ(bytes.size(), before + 20 + 36);
    EXPECT_EQ(F64At(bytes, before), 7.0);
    EXPECT_EQ(I32At(bytes, before + 16), 8);
    EXPECT_EQ(F64At(bytes, before + 20), 2.0);
    EXPECT_EQ(I32At(bytes, before + 52), 5);
}

// The tick clock of the display frames, set by the test.
class TestClock : public platform::tick_clock
{
public:
    uint32_t tick_count() override { return now; }
    // Derived from the same value, so both clocks move together: 2000 gives 2,000,000,000.
    int64_t performance_counter() override { return int64_t(now) * 1000000; }
    uint32_t now = 1000;
};

TEST(PvxDisplayFrames, WrittenAtMostEveryHundredMillisecondsUnlessForced)
{
    TestClock clock;
    platform::tick_clock *previous = platform::set_tick_clock(&clock);
    {
        LogSetFolder display(true);
        ASSERT_TRUE(display.created);
        const CPvxCalcSettings settings;
        // Set before the context is made, because the first interval runs from the creation of the
        // drawing list.
        clock.now = 2000;
        std::unique_ptr<CPvxSimulation> context =
            MakeContext(settings, std::make_unique<IdentityProjection>(), nullptr, &display.writer);
        CPvxDrawList &list = *context->drawList;
        const auto frames = [&] {
            // Read as the front end reads: without flushing anything of the writer's.
            const std::string index = display.Bytes(CQrvsLogFileSet::kIndexFile, false);
            const std::string data = display.Bytes(CQrvsLogFileSet::kDataFile, false);
            std::vector<std::vector<int32_t>> out;
            // An index entry is 8 bytes and begins with the record's offset in the data file. An
            // incomplete entry at the end is left out.
            for (size_t at = kQrvsIndexHeaderSize; at + 8 <= index.size(); at += 8)
            {
                const size_t offset = size_t(I32At(index, at));
                EXPECT_LE(offset + kQrvsRecordHeaderSize, data.size());
                // The expectation above only reports, so this break is what keeps the header from
                // being read past the end of the data.
                if (offset + kQrvsRecordHeaderSize > data.size())
                    break;
                std::vector<int32_t> header;
                for (size_t field = 0; field < kQrvsRecordHeaderSize; field += 4)
                    header.push_back(I32At(data, offset + field));
                out.push_back(header);
            }
            return out;
        };

        // The first set is not shown, and an empty second set writes nothing.
        list.AddPlanePoint(0, 0, 1);
        context->FlushDisplay(true);
        list.SelectSet(true);
        ASSERT_EQ(list.ActiveSet(), CPvxDrawList::kSecondSet);
        context->FlushDisplay(true);
        EXPECT_TRUE(frames().empty());

        list.AddPlanePoint(1, 1, 1);
        list.AddLine({0, 0}, {1, 1}, 2);
        list.AddLine({0, 0}, {2, 2}, 2);
        clock.now = 2099;
        context->FlushDisplay(false);
        EXPECT_TRUE(frames().empty()) << "99 ms after the drawing list was made";
        // Exactly 100 ms is enough: 2100 - 2000. The next try at 2150 is only 50 ms after that
        // frame, so its point waits.
        clock.now = 2100;
        context->FlushDisplay(false);
        list.AddPlanePoint(2, 2, 1);
        clock.now = 2150;
        context->FlushDisplay(false);
        std::vector<std::vector<int32_t>> written = frames();
        ASSERT_EQ(written.size(), 1u);
        for (size_t field = 0; field < written[0].size(); ++field)
        {
            // Field 7 counts the points and field 8 the lines. Field 16 is 1 for this unforced
            // frame and 0 for the forced ones below.
            const int32_t expected = field == 7 ? 1 : field == 8 ? 2 : field == 16 ? 1 : 0;
            EXPECT_EQ(written[0][field], expected) << "offset " << 4 * field;
        }
        EXPECT_EQ(list.Set(CPvxDrawList::kSecondSet).points.size(), 1u) << "kept for the next frame";

        // The clock still reads 2150, so only forcing gets the waiting point out. The second
        // forced frame follows 1 ms later, and it too moves the last write time.
        context->FlushDisplay(true);
        list.AddPlanePoint(3, 3, 1);
        clock.now = 2151;
        context->FlushDisplay(true);
        written = frames();
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[1][7], 1);
        EXPECT_EQ(written[1][16], 0) << "forced";
        EXPECT_EQ(written[2][16], 0);
        EXPECT_EQ(list.lastWriteTime, 2151u);

        // The body of the first frame: one point, then two lines.
        const std::string data = display.Bytes(CQrvsLogFileSet::kDataFile, false);
        const std::string index = display.Bytes(CQrvsLogFileSet::kIndexFile, false);
        const size_t first = size_t(I32At(index, kQrvsIndexHeaderSize));
        const size_t second = size_t(I32At(index, kQrvsIndexHeaderSize + 8));
        EXPECT_EQ(second - first, kQrvsRecordHeaderSize + 20 + 2 * 36);
        EXPECT_EQ(F64At(data, first + kQrvsRecordHeaderSize), 1.0);
        // Past the point (20) and the first line (36), 16 bytes into the second line is the
        // latitude of its far end, 2.
        EXPECT_EQ(F64At(data, first + kQrvsRecordHeaderSize + 20 + 36 + 16), 2.0);
    }
    // Put back after the inner block, so the context and display folder are destroyed with the
    // test clock still in place.
    platform::set_tick_clock(previous);
}
} // namespace
