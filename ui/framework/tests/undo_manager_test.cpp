// Undo sessions and the manager on a tiny document: a list of letters that actions append to and
// take from, each recording its reverse.
#include <orva/ui/undo_manager.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace undo_manager_tests
{
using namespace ORVA;

struct letters
{
    std::string text;
    std::string played;
    char fail_on = 0;
};

// Appending c is reversed by removing it, and the other way round.
class letter_action : public CORVAUndoInfoBaseImpl
{
public:
    letter_action(letters &doc, char c, bool remove) : doc_(doc), c_(c), remove_(remove) {}
    void operator()(CORVAUndoSession &session) override
    {
        if (doc_.fail_on == c_ && !remove_)
            throw std::runtime_error("refused");
        doc_.played += remove_ ? c_ : static_cast<char>(c_ - 'a' + 'A');
        session.add(new letter_action(doc_, c_, !remove_));
        if (remove_)
            doc_.text.erase(doc_.text.rfind(c_), 1);
        else
            doc_.text += c_;
    }

private:
    letters &doc_;
    char c_;
    bool remove_;
};

// Appends the letters as one edit step and commits it.
void edit(CORVAUndoManager &m, letters &doc, const std::string &add, bool modified = false)
{
    CORVAUndoSession s;
    for (char c : add)
    {
        doc.text += c;
        s.add(new letter_action(doc, c, true));
    }
    m.commit(s, modified);
    EXPECT_TRUE(s.m_actions.empty());
}

TEST(UndoManager, LimitKeepsTheNewestSessions)
{
    struct limit_case
    {
        int limit;
        int kept;
    };
    for (const limit_case &c : {limit_case{3, 3}, limit_case{0, 5}, limit_case{-1, 5}})
    {
        letters doc;
        CORVAUndoManager m;
        m.set_limit(c.limit);
        for (char l : std::string("abcde"))
            edit(m, doc, std::string(2, l));
        EXPECT_EQ(m.m_undo_count, c.kept) << c.limit;
        EXPECT_EQ(m.m_undo.size(), static_cast<size_t>(2 * c.kept)) << c.limit;
        for (int i = 0; i < c.kept; ++i)
            m.undo(false);
        EXPECT_FALSE(m.can_undo());
        EXPECT_EQ(doc.text, std::string("aabbccddee").substr(0, static_cast<size_t>(10 - 2 * c.kept)));
    }
}

TEST(UndoManager, UndoPlaysNewestFirstAndRedoReplaysInOrder)
{
    letters doc;
    CORVAUndoManager m;
    edit(m, doc, "abc");
    m.undo(false);
    EXPECT_EQ(doc.played, "cba");
    EXPECT_EQ(doc.text, "");
    EXPECT_EQ(m.m_undo_count, 0);
    ASSERT_TRUE(m.can_redo());
    EXPECT_EQ(m.m_redo.size(), 3u);
    m.redo(false);
    EXPECT_EQ(doc.played, "cbaABC");
    EXPECT_EQ(doc.text, "abc");
    EXPECT_EQ(m.m_undo_count, 1);
    EXPECT_FALSE(m.can_redo());

    // An empty commit clears the redo list only.
    m.undo(false);
    CORVAUndoSession empty;
    m.commit(empty, false);
    EXPECT_FALSE(m.can_redo());
    EXPECT_FALSE(m.can_undo());
    EXPECT_EQ(m.m_undo_count, 0);
}

TEST(UndoManager, ModifiedStateFollowsSaves)
{
    letters doc;
    CORVAUndoManager m;
    edit(m, doc, "a", false);
    m.reset_modified(); // saved
    m.undo(false);
    EXPECT_TRUE(m.m_restored_modified);
    m.redo(true);
    EXPECT_FALSE(m.m_restored_modified) << "the state given to undo";
    m.undo(false);
    EXPECT_TRUE(m.m_restored_modified);
    bool before = m.m_restored_modified;
    CORVAUndoManager none;
    none.m_restored_modified = true;
    none.undo(false);
    EXPECT_TRUE(none.m_restored_modified);
    EXPECT_EQ(none.m_undo_count, 0);
    EXPECT_TRUE(before);
}

TEST(UndoManager, ThrowingActionLeavesTheUndonePartRedoable)
{
    letters doc;
    CORVAUndoManager m;
    edit(m, doc, "x");
    edit(m, doc, "abc");
    m.undo(false);
    doc.played.clear();
    doc.fail_on = 'b';
    // Redo plays a' and then b' refuses: a stays applied and its reverse is on the undo list.
    EXPECT_THROW(m.redo(false), std::runtime_error);
    EXPECT_EQ(doc.text, "xa");
    EXPECT_EQ(m.m_undo_count, 2);
    EXPECT_EQ(m.m_undo.size(), 2u);
    EXPECT_EQ(m.m_redo.size(), 1u) << "c' waits; b' was dropped";
    doc.fail_on = 0;
    m.undo(false);
    EXPECT_EQ(doc.text, "x");
    EXPECT_EQ(m.m_undo_count, 1);
}
} // namespace undo_manager_tests
