// The poly-line tool's point stores: their working copies, the store rules and the undo steps.
#include <orva/ui/edit_polyline_controller.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ORVA;

namespace
{
using Tool = CORVAEditPolyLineController;

// The manager, to read its lists.
class probed_store : public Tool::UndoableLatLonDataInfo
{
public:
    using UndoableLatLonDataInfo::UndoableLatLonDataInfo;
    // m_undo belongs to the base store. The tests use this to look at the raw records, which Count
    // and GetPoints cannot show.
    const CORVAUndoManager &manager() const { return m_undo; }
};

// Runs the store back as far as its history reaches. The undone steps move to the redo side, so a
// caller can redo straight afterwards.
int undo_all(Tool::IUndoable &store)
{
    int n = 0;
    while (store.CanUndo())
    {
        store.OnUndo();
        ++n;
    }
    return n;
}

latlon_line_t ring(std::initializer_list<latlon> points)
{
    return latlon_line_t(points);
}
} // namespace

TEST(PolyLineStores, UndoLimitKeepsTheNewestStepsAndANewEditClearsRedo)
{
    const struct
    {
        int limit;
        // Steps that can still be undone after five inserts. A limit of zero or below keeps all
        // five.
        int undoable;
    } cases[] = {{3, 3}, {0, 5}, {-1, 5}, {1, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.limit);
        latlon_line_t line{latlon(0, 0), latlon(0, 1)};
        probed_store store(line, c.limit, 0);
        for (int i = 0; i < 5; ++i)
            store.Insert(1, latlon(1, i));
        EXPECT_EQ(undo_all(store), c.undoable);
        // Two points plus five inserts make seven. With limit 3 the two oldest inserts can no
        // longer be taken back, so 7 - 3 = 4 points stay.
        EXPECT_EQ(store.Count(), 7u - c.undoable);
        EXPECT_TRUE(store.CanRedo());
        store.OnRedo();
        EXPECT_EQ(store.Count(), 8u - c.undoable);
        // In the row with limit 1 the redo above has already emptied the list, so it is the other
        // rows that show a new edit discarding steps.
        store.Move(0, latlon(5, 5));
        EXPECT_FALSE(store.CanRedo()) << "a new edit clears the redo list";
    }

    // Each edit is one step whose first record carries the step flag.
    latlon_line_t line{latlon(0, 0), latlon(0, 1), latlon(1, 1)};
    probed_store store(line, 0, 0);
    store.Delete(1);
    store.Move(0, latlon(2, 2));
    ASSERT_EQ(store.manager().m_undo.size(), 2u);
    for (const auto &record : store.manager().m_undo)
        EXPECT_TRUE(record->m_flags & CORVAUndoInfoBaseImpl::session_start_bit);
    // m_undo holds records and m_undo_count holds steps. They agree here because each of these two
    // edits is a single record.
    EXPECT_EQ(store.manager().m_undo_count, 2);
    store.OnUndo();
    store.OnUndo();
    EXPECT_EQ(store.GetPoints(), (latlon_line_t{latlon(0, 0), latlon(0, 1), latlon(1, 1)}));
    store.OnRedo();
    store.OnRedo();
    EXPECT_EQ(store.GetPoints(), (latlon_line_t{latlon(2, 2), latlon(1, 1)}));
}

TEST(PolyLineStores, HeightsAndValuesSurviveMovesAndComeBackWithUndo)
{
    latlonalt_line_t line3;
    line3.push_back(latlonalt(0, 0, 10));
    line3.push_back(latlonalt(0, 1, 20));
    Tool::UndoableLatLonAltDataInfo alt(line3, 7.5, 0, 0);
    // Move is given no height, so the store has to carry over the 20 of the point it replaces.
    alt.Move(1, latlon(0.5, 1.5));
    EXPECT_EQ(alt.GetPoints()[1], latlonalt(0.5, 1.5, 20)) << "the height stays";
    alt.OnUndo();
    EXPECT_EQ(alt.GetPoints()[1], latlonalt(0, 1, 20));
    alt.Insert(1, latlon(0.2, 0.2));
    EXPECT_EQ(alt.GetPoints()[1], latlonalt(0.2, 0.2, 7.5));
    alt.OnUndo();
    EXPECT_EQ(alt.Count(), 2u);
    alt.OnRedo();
    EXPECT_EQ(alt.GetPoints()[1], latlonalt(0.2, 0.2, 7.5)) << "the default height through undo and redo";
    // The redone insert makes this a line of three points, and the one deleted has height 10, not
    // the default 7.5. An undo that rebuilt the point from its position would bring back the wrong
    // height.
    alt.Delete(0);
    alt.OnUndo();
    EXPECT_EQ(alt.GetPoints()[0], latlonalt(0, 0, 10)) << "a deleted point comes back whole";

    std::vector<gls_latlon_alt> points{{0, 0, 1, 2}, {0, 1, 3, 4}};
    // The 8 and 9 become the altitude and base altitude of points inserted by position alone.
    Tool::UndoableGlsLatLonAltDataInfo gls(points, 8, 9, 0, 0);
    gls.Move(0, latlon(0.3, 0.4));
    EXPECT_EQ(gls.GetPoints()[0].altitude, 1);
    EXPECT_EQ(gls.GetPoints()[0].base_altitude, 2);
    EXPECT_EQ(gls[0], latlon(0.3, 0.4));
    gls.OnUndo();
    EXPECT_EQ(gls[0], latlon(0, 0));
    // Index 2 equals the count, so this insert appends.
    gls.Insert(2, latlon(1, 1));
    gls.OnUndo();
    gls.OnRedo();
    EXPECT_EQ(gls.GetPoints()[2].altitude, 8);
    EXPECT_EQ(gls.GetPoints()[2].base_altitude, 9);
    EXPECT_EQ(points.size(), 2u) << "the caller's points wait for Apply";
    gls.Apply();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].altitude, 8);
}

TEST(PolyLineStores, TheCallersLineChangesOnlyOnApplyAndACopyHasNoHistory)
{
    latlon_line_t line{latlon(0, 0), latlon(0, 1)};
    Tool::UndoableLatLonDataInfo store(line, 0, 0);
    store.Insert(2, latlon(1, 1));
    store.Move(0, latlon(-1, 0));
    EXPECT_EQ(line, (latlon_line_t{latlon(0, 0), latlon(0, 1)}));
    store.Apply();
    EXPECT_EQ(line, store.GetPoints());

    Tool::UndoableLatLonDataInfo copy(store);
    EXPECT_FALSE(copy.CanUndo());
    EXPECT_EQ(copy.GetPoints(), store.GetPoints());
    EXPECT_TRUE(store.CanUndo());
    // If the copy's record still pointed at the store it was copied from, the undo would put a
    // fourth point there and leave the copy one short.
    copy.Delete(0);
    copy.OnUndo();
    EXPECT_EQ(copy.GetPoints(), store.GetPoints()) << "the copy's own records act on the copy";
}

TEST(PolyLineStores, PolygonRulesAndTheNearestSegment)
{
    latlon_line_t none;
    // The store's own line stays empty while the rings are judged, so each answer depends on the
    // argument alone.
    Tool::LatLonDataInfo store(none, Tool::DataInfo::PolygonCheck);
    const struct
    {
        const char *name;
        latlon_line_t points;
        bool simple;
    } rings[] = {
        {"square", ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), true},
        {"bow tie", ring({{0, 0}, {1, 1}, {0, 1}, {1, 0}}), false},
        {"two points", ring({{0, 0}, {0, 1}}), false},
        {"point on another edge", ring({{0, 0}, {0, 2}, {1, 2}, {0, 1 + 5e-11}}), false},
        {"point just clear of it", ring({{0, 0}, {0, 2}, {1, 2}, {1e-6, 1}}), true},
    };
    // Touching counts as crossing: the fourth ring returns onto its first edge, at latitude 0, and
    // fails. A point a millionth of a degree off that edge passes.
    for (const auto &r : rings)
        EXPECT_EQ(store.CheckPolygon(r.points), r.simple) << r.name;

    // The tests build the candidate ring only for a closed shape with the check on.
    latlon_line_t square = ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Tool::LatLonDataInfo checked(square, Tool::DataInfo::PolygonCheck);
    // From (2, 0.5) the edge to (0, 1) would cross the side at latitude 1 near longitude 0.75. As
    // an open line the same move is allowed.
    EXPECT_FALSE(checked.IsMovable(0, latlon(2, 0.5), true));
    EXPECT_TRUE(checked.IsMovable(0, latlon(2, 0.5), false));
    EXPECT_TRUE(checked.IsMovable(0, latlon(-0.5, -0.5), true));
    EXPECT_TRUE(checked.IsDeletable(0, true));
    EXPECT_FALSE(checked.IsDeletable(4, true));
    latlon_line_t triangle = ring({{0, 0}, {0, 1}, {1, 1}});
    Tool::LatLonDataInfo three(triangle, Tool::DataInfo::PolygonCheck);
    EXPECT_FALSE(three.IsDeletable(0, true)) << "two points are no polygon";
    EXPECT_TRUE(three.IsDeletable(0, false));
    EXPECT_FALSE(checked.IsDeletable(4, false));
    // Inserting at the count is allowed and puts the point on the closing side. Moving or deleting
    // at that index is refused, open or closed.
    EXPECT_TRUE(checked.IsInsertable(4, latlon(0.5, -0.5), true));
    EXPECT_FALSE(checked.IsInsertable(5, latlon(0.5, -0.5), false));
    EXPECT_FALSE(checked.IsMovable(4, latlon(0, 0), false));

    // At a vertex the closing segment, visited first, keeps the tie.
    latlon_position position;
    latlon nearest;
    // Vertex 0 ends the closing segment 3 and starts segment 0, both at distance 0. For an open
    // line segment 3 does not exist, so index 0 is reported.
    EXPECT_EQ(checked.Distance(latlon(0, 0), position, nearest, true), 0.0);
    EXPECT_EQ(position.index, 3u);
    EXPECT_EQ(checked.Distance(latlon(0, 0), position, nearest, false), 0.0);
    EXPECT_EQ(position.index, 0u);
    // The segment is the arc of the equator: the distance is the angle to it.
    EXPECT_NEAR(checked.Distance(latlon(-1, 0.5), position, nearest, false), 1.0, 1e-15);
    EXPECT_NEAR(nearest.latitude, 0.0, 1e-15);
    EXPECT_NEAR(nearest.longitude, 0.5, 1e-15);
    Tool::LatLonDataInfo empty(none, 0);
    // The position was valid after the calls above, so this also shows that a line without points
    // resets it.
    EXPECT_EQ(empty.Distance(latlon(0, 0), position, nearest, true), -1.0);
    EXPECT_FALSE(position.isValid());
}
