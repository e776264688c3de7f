// Undo sessions and the manager that plays them back.
#include <orva/ui/undo_manager.h>

namespace ORVA
{
namespace
{
// Marks the first action of a session and moves the whole session to the end of the list.
void undo_manager_append_session(undo_action_list &session, undo_action_list &to, bool modified)
{
    // An empty session has no front action to carry the marks.
    if (session.empty())
        return;
    CORVAUndoInfoBaseImpl &first = *session.front();
    first.m_flags |= CORVAUndoInfoBaseImpl::session_start_bit;
    if (modified)
        first.m_flags |= CORVAUndoInfoBaseImpl::modified_bit;
    // Splicing moves the nodes without copying and leaves session empty.
    to.splice(to.end(), session);
}

// Counts start marks, not actions, since a session may hold several.
int32_t undo_manager_session_count(const undo_action_list &list)
{
    int32_t n = 0;
    for (const auto &action : list)
        if (action->m_flags & CORVAUndoInfoBaseImpl::session_start_bit)
            ++n;
    return n;
}
} // namespace

void CORVAUndoSession::add(CORVAUndoInfoBaseImpl *action)
{
    // Only the first action of a session may carry the mark. It is cleared here and set again when
    // the session is appended.
    action->m_flags &= static_cast<uint8_t>(~CORVAUndoInfoBaseImpl::session_start_bit);
    m_actions.emplace_back(action);
}

void CORVAUndoManager::reset()
{
    m_undo.clear();
    m_redo.clear();
    m_undo_count = 0;
}

void CORVAUndoManager::commit(CORVAUndoSession &session, bool modified)
{
    // New work invalidates the redo list, even when the session is empty.
    m_redo.clear();
    if (session.m_actions.empty())
        return;
    undo_manager_append_session(session.m_actions, m_undo, modified);
    ++m_undo_count;
    // A limit of zero or less means no limit. With a limit of 3, the fourth commit drops the
    // oldest session, from its start mark up to the next one.
    if (m_limit > 0 && m_undo_count > m_limit)
    {
        auto next = m_undo.begin();
        if (next != m_undo.end())
            ++next;
        while (next != m_undo.end() && !((*next)->m_flags & CORVAUndoInfoBaseImpl::session_start_bit))
            ++next;
        m_undo.erase(m_undo.begin(), next);
        --m_undo_count;
    }
}

void CORVAUndoManager::commit_to_last(CORVAUndoSession &session, bool modified)
{
    if (m_undo.empty())
    {
        commit(session, modified);
        return;
    }
    m_redo.clear();
    // These actions carry no start mark, so they join the last session and the count stays the
    // same.
    m_undo.splice(m_undo.end(), session.m_actions);
}

void CORVAUndoManager::reset_modified()
{
    // Whichever recorded session is played next then sets m_restored_modified to true.
    for (auto &action : m_undo)
        action->m_flags |= CORVAUndoInfoBaseImpl::modified_bit;
    for (auto &action : m_redo)
        action->m_flags |= CORVAUndoInfoBaseImpl::modified_bit;
}

void CORVAUndoManager::undo(bool modified)
{
    if (!m_undo.empty())
        --m_undo_count;
    play_list(m_undo, m_redo, modified);
}

void CORVAUndoManager::redo(bool modified)
{
    if (!m_redo.empty())
        ++m_undo_count;
    play_list(m_redo, m_undo, modified);
}

void CORVAUndoManager::play_list(undo_action_list &from, undo_action_list &to, bool modified)
{
    // Collects the actions that reverse this session. They are gathered from last to first, so
    // playing them from the back restores the original order.
    CORVAUndoSession reverse;
    try
    {
        while (!from.empty())
        {
            // Taken off the list before it runs, so an action that throws is not played again.
            intrusive_ptr<CORVAUndoInfoBaseImpl> action = std::move(from.back());
            from.pop_back();
            (*action)(reverse);
            if (action->m_flags & CORVAUndoInfoBaseImpl::session_start_bit)
            {
                m_restored_modified = (action->m_flags & CORVAUndoInfoBaseImpl::modified_bit) != 0;
                break;
            }
        }
    }
    catch (...)
    {
        // What was already undone stays redoable as one session, and the count again matches the
        // sessions of the undo list.
        undo_manager_append_session(reverse.m_actions, to, modified);
        // The caller changed the count before playing. If an undo fails midway, the session's
        // start mark is still in m_undo and must be counted again.
        m_undo_count = undo_manager_session_count(m_undo);
        throw;
    }
    undo_manager_append_session(reverse.m_actions, to, modified);
}
} // namespace ORVA
