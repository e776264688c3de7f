// The shared path: the last of its holders destroys the path and frees the object, once.
#include <orva/shared_pathname.h>

#include <gtest/gtest.h>

namespace
{
TEST(SharedPathname, FreedOnceWhenTheLastHolderGoes)
{
    ORVA::pathname keep(L"/data/project");
    auto *shared = new ORVA::shared_pathname_impl(keep); // shares keep's text block
    EXPECT_EQ(shared->get_ref_count(), 0);
    ORVA::intrusive_ptr<ORVA::shared_pathname_impl> first(shared);
    ORVA::intrusive_ptr<ORVA::shared_pathname_impl> second(first);
    EXPECT_EQ(shared->get_ref_count(), 2);

    first = nullptr;
    EXPECT_EQ(second->get_ref_count(), 1);
    EXPECT_STREQ(second->path().c_str(), L"/data/project");
    second = nullptr;

    // The held path is gone with the object: keep's block is no longer shared, so writing to it
    // keeps the same characters instead of making a private copy. (The sanitized run reports a
    // second free or a leak.)
    const wchar_t *before = keep.c_str();
    keep.canonicalize();
    EXPECT_EQ(keep.c_str(), before);

    ORVA::intrusive_ptr<ORVA::shared_pathname_impl> empty(new ORVA::shared_pathname_impl);
    EXPECT_TRUE(empty->path().empty());
}
} // namespace
