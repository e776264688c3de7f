/*
 * Checks that the engine's drawing calls reach an installed table of handlers and that log lines
 * reach the print callback. The fixture's handlers write into one Drawn through the table's user
 * pointer, so each test draws first and then compares what was collected. Teardown takes out both
 * the handlers and the log callback, since neither belongs to a single test and the record behind
 * the user pointer dies with the fixture.
 */
#include "draw_log.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Line
{
    double x0, y0, x1, y1;
    int colour;
    bool operator==(const Line &) const = default;
};

struct Drawn
{
    std::vector<Line> lines;
    int points = 0;
    int flushes = 0;
    bool lastForce = false;
};

class DrawAndLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SkDrawHandlerTable table{};
        table.user = &m_drawn;
        table.point = [](void *u, double, double, int) { ++static_cast<Drawn *>(u)->points; };
        table.line = [](void *u, double x0, double y0, double x1, double y1, int colour) {
            static_cast<Drawn *>(u)->lines.push_back(Line{x0, y0, x1, y1, colour});
        };
        table.flush = [](void *u, bool force)
        {
            auto *d = static_cast<Drawn *>(u);
            ++d->flushes;
            d->lastForce = force;
        };
        SkCtrl_SetDrawHandlers(&table);
        engine_test::LogCapture::Clear();
    }
    void TearDown() override
    {
        SkCtrl_SetDrawHandlers(nullptr);
        engine_test::LogCapture::Stop();
    }
    Drawn m_drawn;
};

TEST_F(DrawAndLog, RectAndCrossGoThroughTheLineEntryInOrder)
{
    SkEngine::DrawRect(1, 2, 3, 4, 0x800080);
    SkEngine::DrawCross(1, 2, 3, 4);
    // The rectangle is four lines walking round its corners from (1, 2) and back to it; the cross
    // is the two diagonals, drawn in colour 0.
    const std::vector<Line> expected = {{1, 2, 3, 2, 0x800080}, {3, 2, 3, 4, 0x800080},
                                        {3, 4, 1, 4, 0x800080}, {1, 4, 1, 2, 0x800080},
                                        {1, 2, 3, 4, 0},        {3, 2, 1, 4, 0}};
    EXPECT_EQ(m_drawn.lines, expected);
    SkEngine::DrawPoint(0, 0, 1);
    SkEngine::DrawFlush(true);
    EXPECT_EQ(m_drawn.points, 1);
    EXPECT_EQ(m_drawn.flushes, 1);
    EXPECT_TRUE(m_drawn.lastForce);
}

TEST_F(DrawAndLog, NullEntriesAndNullLogCallbackAreSkipped)
{
    // Only the user pointer is set, so each drawing call below meets a null entry and must return
    // without calling through it.
    SkDrawHandlerTable onlyUser{};
    onlyUser.user = &m_drawn;
    SkCtrl_SetDrawHandlers(&onlyUser);
    SkEngine::DrawRect(0, 0, 1, 1, 5);
    SkEngine::DrawCross(0, 0, 1, 1);
    SkEngine::DrawPoint(0, 0, 1);
    SkEngine::DrawFlush(false);
    EXPECT_TRUE(m_drawn.lines.empty());
    // Logged before Start installs the callback, so it must not turn up in the lines compared
    // below.
    SK_LOG("dropped %d", 1);

    engine_test::LogCapture::Start();
    SK_LOG("%d cells swept, index %.2f", 3, 0.5);
    SK_LOG("no arguments");
    std::vector<std::string> logged;
    std::vector<int> levels;
    for (const engine_test::LoggedLine &line : engine_test::LogCapture::Logged())
    {
        logged.push_back(line.text);
        levels.push_back(line.level);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"3 cells swept, index 0.50", "no arguments"}));
    EXPECT_EQ(levels, (std::vector<int>{5, 5}));
}

} // namespace
