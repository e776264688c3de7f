// The poly-line tool's point stores and their undoable forms.
#include <orva/ui/edit_polyline_controller.h>

#include <cstddef>
#include <type_traits>

#include <utility>

namespace ORVA
{
using Ctl = CORVAEditPolyLineController;

namespace
{
// The renderer's point begins with latitude and longitude as a latlon does, so the tool can see
// its position as one.
static_assert(std::is_standard_layout_v<gls_latlon_alt> && std::is_standard_layout_v<latlon>);
// GlsLatLonAltDataInfo::operator[] depends on this. A change to the leading fields of either type
// stops the build here instead of mixing up coordinates at run time.
static_assert(offsetof(gls_latlon_alt, latitude) == offsetof(latlon, latitude) &&
              offsetof(gls_latlon_alt, longitude) == offsetof(latlon, longitude));

// An index equal to the size appends; a larger one is outside what insert accepts. Later points
// move up by one, so indices held for them have to be adjusted by the caller.
template <class Line> void store_insert(Line &line, size_t index, const typename Line::value_type &value)
{
    line.insert(line.begin() + static_cast<std::ptrdiff_t>(index), value);
}

// The index must name an existing point, as erasing at the end position is not allowed. Later
// points move down by one.
template <class Line> void store_delete(Line &line, size_t index)
{
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(index));
}

// One edit is one step: the session overload records its reverse, then edits; an edit the tool
// joins to the one before goes into that step.
template <class F> void store_commit_one(CORVAUndoManager &manager, bool join, F edit)
{
    // The edit fills the session with its reverse and changes the points in the same call, so the
    // change is already made when the manager receives the session. For example, an insert
    // followed by a move with join set makes one step, and a single undo takes back both.
    CORVAUndoSession session;
    edit(session);
    if (join)
        manager.commit_to_last(session, false);
    else
        manager.commit(session, false);
}
} // namespace

// ---- LatLonDataInfo ----

Ctl::LatLonDataInfo::LatLonDataInfo(latlon_line_t &target, unsigned long options)
    : DataInfo(static_cast<uint32_t>(options)), m_target(target), m_points(target)
{
}

// Changes m_points; m_target gets the result through Apply.
void Ctl::LatLonDataInfo::Insert(size_t index, const latlon &point)
{
    store_insert(m_points, index, point);
}

void Ctl::LatLonDataInfo::Delete(size_t index)
{
    store_delete(m_points, index);
}

// Overwrites in place, so the count and the other indices stay as they are. The index must name an
// existing point.
void Ctl::LatLonDataInfo::Move(size_t index, const latlon &point)
{
    m_points[index] = point;
}

// Writes the whole edited line back to the target. The address test leaves out the assignment when
// both names stand for the same object.
void Ctl::LatLonDataInfo::Apply()
{
    if (&m_target != &m_points)
        m_target = m_points;
}

// ---- LatLonAltDataInfo ----

Ctl::LatLonAltDataInfo::LatLonAltDataInfo(latlonalt_line_t &target, double default_height,
                                          unsigned long options)
    : DataInfo(static_cast<uint32_t>(options)), m_target(target), m_points(target),
      m_default_height(default_height)
{
}

// A bare position has no altitude, so the default given at construction is used: with a default of
// 10, latitude 35 and longitude 139 are stored as 35, 139, 10.
void Ctl::LatLonAltDataInfo::Insert(size_t index, const latlon &point)
{
    store_insert(m_points, index, latlonalt(point, m_default_height));
}

void Ctl::LatLonAltDataInfo::Delete(size_t index)
{
    store_delete(m_points, index);
}

// Assigning through the latlon base replaces latitude and longitude only. A point at altitude 25
// is still at 25 after the move.
void Ctl::LatLonAltDataInfo::Move(size_t index, const latlon &point)
{
    static_cast<latlon &>(m_points[index]) = point;
}

void Ctl::LatLonAltDataInfo::Apply()
{
    if (&m_target != &m_points)
        m_target = m_points;
}

// Stores the caller's altitude; the default height plays no part here.
void Ctl::LatLonAltDataInfo::Insert(size_t index, const latlonalt &point)
{
    store_insert(m_points, index, point);
}

// Replaces the altitude too, unlike the overload that takes a latlon.
void Ctl::LatLonAltDataInfo::Move(size_t index, const latlonalt &point)
{
    m_points[index] = point;
}

// ---- GlsLatLonAltDataInfo ----

Ctl::GlsLatLonAltDataInfo::GlsLatLonAltDataInfo(std::vector<gls_latlon_alt> &target, double first_default,
                                                double second_default, unsigned long options)
    : DataInfo(static_cast<uint32_t>(options)), m_target(target), m_points(target),
      m_first_default(first_default), m_second_default(second_default)
{
}

// Hands out the first two fields of the stored point as a latlon, relying on the layout checks at
// the top. The reference points into the vector, so an insert or delete can make it invalid.
// Writing through it changes the point directly, without passing through Insert, Move or any undo
// record.
latlon &Ctl::GlsLatLonAltDataInfo::operator[](size_t index)
{
    return *reinterpret_cast<latlon *>(&m_points[index].latitude);
}

const latlon &Ctl::GlsLatLonAltDataInfo::operator[](size_t index) const
{
    return *reinterpret_cast<const latlon *>(&m_points[index].latitude);
}

// The two values a latlon lacks come from the defaults given at construction, in the order first,
// second.
void Ctl::GlsLatLonAltDataInfo::Insert(size_t index, const latlon &point)
{
    store_insert(m_points, index,
                 gls_latlon_alt{point.latitude, point.longitude, m_first_default, m_second_default});
}

void Ctl::GlsLatLonAltDataInfo::Delete(size_t index)
{
    store_delete(m_points, index);
}

// Sets the two coordinates one by one, so the point's other two values survive the move.
void Ctl::GlsLatLonAltDataInfo::Move(size_t index, const latlon &point)
{
    m_points[index].latitude = point.latitude;
    m_points[index].longitude = point.longitude;
}

// Replaces the target's whole content, including its length, so points deleted here disappear
// there as well.
void Ctl::GlsLatLonAltDataInfo::Apply()
{
    if (&m_target != &m_points)
        m_target = m_points;
}

// All four values come from the caller; neither default is used.
void Ctl::GlsLatLonAltDataInfo::Insert(size_t index, const gls_latlon_alt &point)
{
    store_insert(m_points, index, point);
}

// Overwrites all four values, where the latlon overload leaves two of them alone.
void Ctl::GlsLatLonAltDataInfo::Move(size_t index, const gls_latlon_alt &point)
{
    m_points[index] = point;
}

// ---- the undoable stores ----
//
// The three differ only in their element; the macro keeps their undo plumbing in one place.

#define ORVA_UNDOABLE_STORE_COMMON(Store, Base)                                                              \
    Ctl::Store::Store(const Store &other) : Base(other), IUndoable()                                         \
    {                                                                                                        \
        m_undo.set_limit(other.m_undo.m_limit);                                                              \
    }                                                                                                        \
    Ctl::Store::Store(Store &&other) : Base(std::move(other)), IUndoable()                                   \
    {                                                                                                        \
        m_undo.set_limit(other.m_undo.m_limit);                                                              \
    }                                                                                                        \
    void Ctl::Store::Insert(size_t index, const latlon &point)                                               \
    {                                                                                                        \
        store_commit_one(m_undo, std::exchange(m_join_next_edit, false),                                     \
                         [&](CORVAUndoSession &s) { Insert(s, index, point); });                             \
    }                                                                                                        \
    void Ctl::Store::Delete(size_t index)                                                                    \
    {                                                                                                        \
        store_commit_one(m_undo, std::exchange(m_join_next_edit, false),                                     \
                         [&](CORVAUndoSession &s) { Delete(s, index); });                                    \
    }                                                                                                        \
    void Ctl::Store::Move(size_t index, const latlon &point)                                                 \
    {                                                                                                        \
        store_commit_one(m_undo, std::exchange(m_join_next_edit, false),                                     \
                         [&](CORVAUndoSession &s) { Move(s, index, point); });                               \
    }                                                                                                        \
    void Ctl::Store::Delete(CORVAUndoSession &session, size_t index)                                         \
    {                                                                                                        \
        session.add(new CDataInfoUndoDelete<Store>(this, index, m_points[index]));                           \
        Base::Delete(index);                                                                                 \
    }                                                                                                        \
    void Ctl::Store::OnUndo()                                                                                \
    {                                                                                                        \
        m_undo.undo(false);                                                                                  \
    }                                                                                                        \
    void Ctl::Store::OnRedo()                                                                                \
    {                                                                                                        \
        m_undo.redo(false);                                                                                  \
    }                                                                                                        \
    bool Ctl::Store::CanUndo() const                                                                         \
    {                                                                                                        \
        return m_undo.can_undo();                                                                            \
    }                                                                                                        \
    bool Ctl::Store::CanRedo() const                                                                         \
    {                                                                                                        \
        return m_undo.can_redo();                                                                            \
    }

// Each expansion defines copying, the edits without a session, Delete with a session, and the undo
// calls. A copy takes the points and the undo limit but starts with an empty history, because the
// recorded steps point to the store that made them. The edits without a session clear
// m_join_next_edit as they read it, so the flag joins one edit and no more. Delete records the
// point before the base erases it; afterwards its value would be gone. Insert and Move with a
// session follow separately, since two of the stores have an extra overload for their full point
// type.
ORVA_UNDOABLE_STORE_COMMON(UndoableLatLonDataInfo, LatLonDataInfo)
ORVA_UNDOABLE_STORE_COMMON(UndoableLatLonAltDataInfo, LatLonAltDataInfo)
ORVA_UNDOABLE_STORE_COMMON(UndoableGlsLatLonAltDataInfo, GlsLatLonAltDataInfo)
#undef ORVA_UNDOABLE_STORE_COMMON

Ctl::UndoableLatLonDataInfo::UndoableLatLonDataInfo(latlon_line_t &target, int limit, unsigned long options)
    : LatLonDataInfo(target, options)
{
    // This limit is also what a copied or moved store takes over.
    m_undo.set_limit(limit);
}

// An insert is reversed by deleting, so the index is all that has to be recorded. The call names
// the base class on purpose: a plain Insert(index, point) would pick the overload that opens a
// session, which leads back here without end.
void Ctl::UndoableLatLonDataInfo::Insert(CORVAUndoSession &session, size_t index, const latlon &point)
{
    session.add(new CDataInfoUndoInsert<UndoableLatLonDataInfo>(this, index));
    LatLonDataInfo::Insert(index, point);
}

void Ctl::UndoableLatLonDataInfo::Move(CORVAUndoSession &session, size_t index, const latlon &point)
{
    // The old point must be read before the base overwrites it, or undo would have only the new
    // value to restore.
    session.add(new CDataInfoUndoMove<UndoableLatLonDataInfo>(this, index, m_points[index]));
    LatLonDataInfo::Move(index, point);
}

Ctl::UndoableLatLonAltDataInfo::UndoableLatLonAltDataInfo(latlonalt_line_t &target, double default_height,
                                                          int limit, unsigned long options)
    : LatLonAltDataInfo(target, default_height, options)
{
    // The default height goes to the base, which fills it in; the undo manager needs only the
    // limit.
    m_undo.set_limit(limit);
}

// Keeps the given altitude. Redoing or undoing concerns the whole point, so the record is the same
// as for a bare position.
void Ctl::UndoableLatLonAltDataInfo::Insert(CORVAUndoSession &session, size_t index, const latlonalt &point)
{
    session.add(new CDataInfoUndoInsert<UndoableLatLonAltDataInfo>(this, index));
    LatLonAltDataInfo::Insert(index, point);
}

// The base adds the default height. The edit without a session ends up here, since it passes a
// latlon.
void Ctl::UndoableLatLonAltDataInfo::Insert(CORVAUndoSession &session, size_t index, const latlon &point)
{
    session.add(new CDataInfoUndoInsert<UndoableLatLonAltDataInfo>(this, index));
    LatLonAltDataInfo::Insert(index, point);
}

// Records the whole old point, so undo brings back the altitude along with the position.
void Ctl::UndoableLatLonAltDataInfo::Move(CORVAUndoSession &session, size_t index, const latlonalt &point)
{
    session.add(new CDataInfoUndoMove<UndoableLatLonAltDataInfo>(this, index, m_points[index]));
    LatLonAltDataInfo::Move(index, point);
}

// Only the position changes here, yet the record takes the full latlonalt, because the undo entry
// is the same type for both Move overloads.
void Ctl::UndoableLatLonAltDataInfo::Move(CORVAUndoSession &session, size_t index, const latlon &point)
{
    session.add(new CDataInfoUndoMove<UndoableLatLonAltDataInfo>(this, index, m_points[index]));
    LatLonAltDataInfo::Move(index, point);
}

Ctl::UndoableGlsLatLonAltDataInfo::UndoableGlsLatLonAltDataInfo(std::vector<gls_latlon_alt> &target,
                                                                double first_default, double second_default,
                                                                int limit, unsigned long options)
    : GlsLatLonAltDataInfo(target, first_default, second_default, options)
{
    // Both defaults have gone to the base by now; only the history length is set here.
    m_undo.set_limit(limit);
}

// Takes all four values from the caller. As in the other stores, the reverse is recorded in the
// session ahead of the edit, and the caller decides when to commit it.
void Ctl::UndoableGlsLatLonAltDataInfo::Insert(CORVAUndoSession &session, size_t index,
                                               const gls_latlon_alt &point)
{
    session.add(new CDataInfoUndoInsert<UndoableGlsLatLonAltDataInfo>(this, index));
    GlsLatLonAltDataInfo::Insert(index, point);
}

// The base completes the position with its two defaults. Undo needs none of these values, only the
// index.
void Ctl::UndoableGlsLatLonAltDataInfo::Insert(CORVAUndoSession &session, size_t index, const latlon &point)
{
    session.add(new CDataInfoUndoInsert<UndoableGlsLatLonAltDataInfo>(this, index));
    GlsLatLonAltDataInfo::Insert(index, point);
}

// Old and new point may differ in all four values, so the old one is recorded whole before it is
// replaced.
void Ctl::UndoableGlsLatLonAltDataInfo::Move(CORVAUndoSession &session, size_t index,
                                             const gls_latlon_alt &point)
{
    session.add(new CDataInfoUndoMove<UndoableGlsLatLonAltDataInfo>(this, index, m_points[index]));
    GlsLatLonAltDataInfo::Move(index, point);
}

// The base leaves the two values after the coordinates alone. The record still holds all four, so
// undo restores the point exactly as it stood before the move.
void Ctl::UndoableGlsLatLonAltDataInfo::Move(CORVAUndoSession &session, size_t index, const latlon &point)
{
    session.add(new CDataInfoUndoMove<UndoableGlsLatLonAltDataInfo>(this, index, m_points[index]));
    GlsLatLonAltDataInfo::Move(index, point);
}
} // namespace ORVA
