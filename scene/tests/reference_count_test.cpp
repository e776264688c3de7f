// The reference-count members that the renderer exports for its classes, used through the shared
// library as other deliverables use them.
#include <orva/scene/glfont.h>

#include <gtest/gtest.h>

#include <utility>

using ORVA::glfont_impl;
using ORVA::intrusive_ptr;

// The pointer a keeps its own reference to the end, so the font outlives b, moved and adopted and
// its count can be read through a at each step.
TEST(ExportedReferenceCounts, HolderRules)
{
    intrusive_ptr<glfont_impl> a(new glfont_impl);
    EXPECT_EQ(a->get_ref_count(), 1);
    intrusive_ptr<glfont_impl> &same = a;
    // Self-assignment through an alias: dropping the old reference before taking the new one would
    // delete the font here, as a holds the only one.
    a = same;
    EXPECT_EQ(a->get_ref_count(), 1) << "copy-assigning a pointer to itself";
    a = a.get();
    EXPECT_EQ(a->get_ref_count(), 1);

    intrusive_ptr<glfont_impl> b(a);
    EXPECT_EQ(a->get_ref_count(), 2);
    intrusive_ptr<glfont_impl> moved(std::move(b));
    EXPECT_FALSE(b);
    EXPECT_EQ(a->get_ref_count(), 2) << "a move changes no count";
    glfont_impl *raw = moved.release();
    EXPECT_FALSE(moved);
    EXPECT_EQ(a->get_ref_count(), 2) << "release hands the reference over";
    // Passing false takes over the reference that release left with raw. Counting it again would
    // give 3, and the font would never be freed.
    intrusive_ptr<glfont_impl> adopted(raw, false);
    EXPECT_EQ(a->get_ref_count(), 2);
    adopted.swap(b);
    EXPECT_EQ(b.get(), a.get());
    EXPECT_FALSE(adopted);
    b = nullptr;
    EXPECT_EQ(a->get_ref_count(), 1);
    EXPECT_TRUE(!b);
}

TEST(ExportedReferenceCounts, StaticFontsAreNeverCounted)
{
    // A font built with the static flag, as a member of another object would be.
    glfont_impl *font = new glfont_impl(true);
    EXPECT_EQ(font->get_ref_count(), -1);
    {
        // Both holders come and go without moving the count from -1, so neither deletes the font
        // and the test has to do it by hand.
        intrusive_ptr<glfont_impl> held(font);
        intrusive_ptr<glfont_impl> copy(held);
        EXPECT_EQ(font->get_ref_count(), -1);
    }
    EXPECT_EQ(font->get_ref_count(), -1) << "dropping references left it alone";
    delete font;
}

TEST(ExportedReferenceCounts, CopiesStartUncounted)
{
    intrusive_ptr<glfont_impl> a(new glfont_impl);
    intrusive_ptr<glfont_impl> b(a);
    ASSERT_EQ(a->get_ref_count(), 2);
    // The copy does not inherit the source's 2, since no pointer holds it yet.
    glfont_impl copy(*a);
    EXPECT_EQ(copy.get_ref_count(), 0);
    glfont_impl fresh;
    EXPECT_EQ(fresh.get_ref_count(), 0);
    glfont_impl not_static(false);
    EXPECT_EQ(not_static.get_ref_count(), 0);
}
