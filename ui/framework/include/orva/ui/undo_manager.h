// Undo and redo for the editors: an edit step is a session of actions; undo or redo plays the
// newest session back while the actions record their reverse for the opposite direction. The
// manager also carries the owner's modified state across undo and redo.
#pragma once

#include <orva/geodata/intrusive_ptr.h>

#include <cstdint>
#include <list>

namespace ORVA
{
class CORVAUndoSession;

// One action. operator() applies the change and adds to the session the action that reverses it.
class CORVAUndoInfoBaseImpl : public reference_counter_impl<CORVAUndoInfoBaseImpl>
{
public:
    // Bit 0: the modified state a session start restores; bit 1: the first action of a session.
    enum : uint8_t
    {
        modified_bit = 1,
        session_start_bit = 2
    };
    CORVAUndoInfoBaseImpl() = default;
    virtual ~CORVAUndoInfoBaseImpl() = default;
    virtual void operator()(CORVAUndoSession &session) = 0;

    uint8_t m_flags = 0;
};

using undo_action_list = std::list<intrusive_ptr<CORVAUndoInfoBaseImpl>>;

class CORVAUndoSession
{
public:
    CORVAUndoSession() = default;
    virtual ~CORVAUndoSession() = default;
    CORVAUndoSession(const CORVAUndoSession &) = delete;
    CORVAUndoSession &operator=(const CORVAUndoSession &) = delete;

    // Takes a reference; the action's session-start bit is cleared.
    void add(CORVAUndoInfoBaseImpl *action);
    void clear() { m_actions.clear(); }

    undo_action_list m_actions;
};

class CORVAUndoManager
{
public:
    CORVAUndoManager() = default;
    virtual ~CORVAUndoManager() = default;
    CORVAUndoManager(const CORVAUndoManager &) = delete;
    CORVAUndoManager &operator=(const CORVAUndoManager &) = delete;

    void reset();
    // modified: the owner's state before the edit step.
    void commit(CORVAUndoSession &session, bool modified);
    // Adds the session's actions to the last step, which undo and redo then play as one; a plain
    // commit when there is no step.
    void commit_to_last(CORVAUndoSession &session, bool modified);
    bool can_undo() const noexcept { return !m_undo.empty(); }
    bool can_redo() const noexcept { return !m_redo.empty(); }
    // The document was just saved: playing any recorded session marks it modified again.
    void reset_modified();
    // 0 or less keeps every session; takes effect at the next commit.
    void set_limit(int limit) noexcept { m_limit = limit; }
    void undo(bool modified);
    void redo(bool modified);

    undo_action_list m_undo;
    undo_action_list m_redo;
    // After every play-back: the modified state the owner takes.
    bool m_restored_modified = false;
    int32_t m_limit = -1;
    int32_t m_undo_count = 0;

protected:
    void play_list(undo_action_list &from, undo_action_list &to, bool modified);
};
} // namespace ORVA
