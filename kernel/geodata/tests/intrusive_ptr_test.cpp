/*
 * Checks the reference count that intrusive_ptr keeps inside the object it holds: how taking,
 * copying, moving, assigning, releasing and swapping holders change it, and when the object is
 * freed. Shared reports its destruction through an outside counter, since the object can't be
 * asked once it is gone. Derived, Pooled and renderer_like::Plain are freed in other ways: through
 * a virtual destructor, an own delete_self, or free functions. The counters and flags are declared
 * before the objects that write to them, so they outlive those objects.
 */
#include "orva/geodata/intrusive_ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using ORVA::intrusive_ptr;
using ORVA::reference_counter_impl;

namespace
{

// A counted interface and a class derived from it that counts through the interface's base, as tiles
// count through their tile base.
class Shared : public reference_counter_impl<Shared>
{
public:
    explicit Shared(std::atomic<int> *deaths, bool uncounted = false)
        : reference_counter_impl<Shared>(uncounted), m_deaths(deaths)
    {
    }
    Shared(const Shared &) = default;
    Shared &operator=(const Shared &) = default;
    virtual ~Shared()
    {
        if (m_deaths)
            ++*m_deaths;
    }

    // Lets one counted object hold another, so that releasing the outer one releases the inner one
    // in the middle of an assignment.
    intrusive_ptr<Shared> child;

private:
    std::atomic<int> *m_deaths;
};

class Derived : public Shared
{
public:
    Derived(std::atomic<int> *deaths, bool *derived_gone) : Shared(deaths), m_gone(derived_gone) {}
    // Sets the flag only if deletion reaches the derived destructor, which a delete through Shared
    // does because ~Shared is virtual.
    ~Derived() override { *m_gone = true; }

private:
    bool *m_gone;
};

// The base may add nothing but the 32-bit count; a virtual function in it would add a table
// pointer and break this size.
static_assert(sizeof(reference_counter_impl<Shared>) == sizeof(int32_t));
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(sizeof(intrusive_ptr<Shared>) == sizeof(void *));

TEST(IntrusivePtr, FreshObjectHasCountZeroAndOneHolderDeletesIt)
{
    std::atomic<int> deaths = 0;
    Shared *raw = new Shared(&deaths);
    EXPECT_EQ(raw->get_ref_count(), 0);
    {
        intrusive_ptr<Shared> a(raw);
        EXPECT_EQ(raw->get_ref_count(), 1);
        intrusive_ptr<Shared> b = a;
        EXPECT_EQ(raw->get_ref_count(), 2);
        // The move hands b's reference to c, so the count stays at 2, for a and c, and b ends up
        // empty.
        intrusive_ptr<Shared> c = std::move(b);
        EXPECT_EQ(raw->get_ref_count(), 2);
        EXPECT_FALSE(b);
        EXPECT_TRUE(!b);
        EXPECT_TRUE(c);
        EXPECT_EQ(c.get(), raw);
        EXPECT_EQ(&*c, raw);
        EXPECT_EQ(c, a);
        EXPECT_EQ(c, raw);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(IntrusivePtr, ThreadsSharingOneObjectDestroyItOnceAfterTheLastDrop)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> deaths = 0;
    std::atomic<int> early = 0;
    intrusive_ptr<Shared> origin(new Shared(&deaths));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread captures its own holder by value, so the object stays alive while the thread
        // works. The lambda is mutable because it clears held at the end.
        threads.emplace_back(
            [held = origin, &deaths, &early]() mutable
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Each round adds two references, copy and other, and drops both before the
                    // next, so the count is raised and lowered from eight threads at once.
                    intrusive_ptr<Shared> copy = held;
                    intrusive_ptr<Shared> other;
                    other = copy;
                    copy = nullptr;
                }
                // This thread still holds a reference here, so a death seen now came too soon.
                if (deaths != 0)
                    ++early;
                held = nullptr;
            });
    }
    // Dropped before the joins, so a worker can be the one that makes the last drop and destroys
    // the object.
    origin = nullptr;
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(deaths, 1);
}

TEST(IntrusivePtr, SelfAssignmentLeavesTheCount)
{
    std::atomic<int> deaths = 0;
    intrusive_ptr<Shared> a(new Shared(&deaths));
    intrusive_ptr<Shared> b = a;

    // Assigns a its own raw pointer. With b as the second holder the count must read 2 before and
    // after.
    a = a.get();
    EXPECT_EQ(a->get_ref_count(), 2);
    intrusive_ptr<Shared> &alias = a;
    a = alias;
    EXPECT_EQ(a->get_ref_count(), 2);
    a = b;
    EXPECT_EQ(a->get_ref_count(), 2);

    // Move-assigning two holders of one object leaves both holding it.
    a = std::move(b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->get_ref_count(), 2);
    a = std::move(alias);
    EXPECT_TRUE(a);
    EXPECT_EQ(a->get_ref_count(), 2);
    EXPECT_EQ(deaths, 0);
}

TEST(IntrusivePtr, AssignmentKeepsAnObjectThatOnlyTheOldObjectHeld)
{
    std::atomic<int> deaths = 0;
    intrusive_ptr<Shared> parent(new Shared(&deaths));
    parent->child = new Shared(&deaths);
    Shared *child = parent->child.get();

    // The child's only holder lives inside the parent that the assignment releases.
    parent = child;
    // One death is the old parent alone. The assignment has to count the child before it releases
    // the parent, or the child would drop to zero together with its only holder.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(parent.get(), child);
    EXPECT_EQ(child->get_ref_count(), 1);

    parent->child = new Shared(&deaths);
    Shared *grandchild = parent->child.get();
    // The holder moved from is a member of the object being released, so its pointer must be taken
    // out before that object is destroyed. The former child dies, which makes two deaths.
    parent = std::move(parent->child);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(parent.get(), grandchild);
    EXPECT_EQ(grandchild->get_ref_count(), 1);
}

TEST(IntrusivePtr, UncountedObjectKeepsMinusOneAndIsNeverDeleted)
{
    std::atomic<int> deaths = 0;
    // Lives on the stack, where a delete would be invalid. The true argument sets the count to -1,
    // and holders then neither change it nor free the object.
    Shared embedded(&deaths, true);
    EXPECT_EQ(embedded.get_ref_count(), -1);
    {
        intrusive_ptr<Shared> a(&embedded);
        std::vector<intrusive_ptr<Shared>> copies(10, a);
        EXPECT_EQ(embedded.get_ref_count(), -1);
        a = nullptr;
        copies.clear();
        a = &embedded;
    }
    EXPECT_EQ(embedded.get_ref_count(), -1);
    EXPECT_EQ(deaths, 0);
}

TEST(IntrusivePtr, ReleaseHandsTheReferenceToTheCaller)
{
    std::atomic<int> deaths = 0;
    intrusive_ptr<Shared> a(new Shared(&deaths));
    // Empties the holder without lowering the count, so the reference now belongs to the raw
    // pointer.
    Shared *raw = a.release();
    EXPECT_FALSE(a);
    EXPECT_EQ(raw->get_ref_count(), 1);
    {
        // The false argument takes over the existing reference without adding one. With an added
        // one the count would be 2 and the object would outlive this scope.
        intrusive_ptr<Shared> adopted(raw, false);
        EXPECT_EQ(raw->get_ref_count(), 1);
    }
    EXPECT_EQ(deaths, 1);

    intrusive_ptr<Shared> x(new Shared(&deaths));
    intrusive_ptr<Shared> y;
    Shared *held = x.get();
    x.swap(y);
    EXPECT_FALSE(x);
    EXPECT_EQ(y.get(), held);
    EXPECT_EQ(held->get_ref_count(), 1);
}

TEST(IntrusivePtr, DerivedClassIsFreedThroughItsVirtualDestructor)
{
    std::atomic<int> deaths = 0;
    bool derived_gone = false;
    {
        intrusive_ptr<Derived> d(new Derived(&deaths, &derived_gone));
        intrusive_ptr<Shared> base = d;
        EXPECT_EQ(d->get_ref_count(), 2);
        // Leaves base as the only holder, so the deletion at the end of the scope goes through a
        // Shared pointer.
        d = nullptr;
        EXPECT_FALSE(derived_gone);
    }
    EXPECT_TRUE(derived_gone);
    EXPECT_EQ(deaths, 1);
}

TEST(IntrusivePtr, CopiesOfTheObjectStartWithACountOfTheirOwn)
{
    std::atomic<int> deaths = 0;
    intrusive_ptr<Shared> a(new Shared(&deaths));
    intrusive_ptr<Shared> b(new Shared(&deaths));
    intrusive_ptr<Shared> b2 = b;

    const Shared copy(*a);
    // The copy starts at 0 although a's object has count 1, because a count tells of holders of
    // one object, not of its contents.
    EXPECT_EQ(copy.get_ref_count(), 0);
    *b = *a;
    // Assigning contents leaves both counts alone: 2 for b and b2, 1 for a.
    EXPECT_EQ(b->get_ref_count(), 2);
    EXPECT_EQ(a->get_ref_count(), 1);
}

// A class that frees itself its own way; the holder calls its delete_self, not the base's.
class Pooled : public reference_counter_impl<Pooled>
{
public:
    explicit Pooled(int *freed) : m_freed(freed) {}

private:
    // delete_self is private, so the holder class needs friendship to call it.
    friend class intrusive_ptr<Pooled>;
    void delete_self()
    {
        ++*m_freed;
        delete this;
    }
    int *m_freed;
};

TEST(IntrusivePtr, OwnDeleteSelfIsFoundFirst)
{
    int freed = 0;
    intrusive_ptr<Pooled> p(new Pooled(&freed));
    intrusive_ptr<Pooled> q = p;
    p = nullptr;
    EXPECT_EQ(freed, 0);
    q = nullptr;
    EXPECT_EQ(freed, 1);
}

} // namespace

// A class without the count base, held through the free functions found by argument-dependent lookup.
namespace renderer_like
{
struct Plain
{
    int count = 0;
    bool *gone;
};
void intrusive_ptr_add_ref(Plain *p)
{
    ++p->count;
}
void intrusive_ptr_release(Plain *p)
{
    // The flag is reached through p, so it has to be set before p is deleted.
    if (--p->count == 0)
    {
        *p->gone = true;
        delete p;
    }
}
} // namespace renderer_like

namespace
{
TEST(IntrusivePtr, ClassesWithoutTheCountBaseUseTheFreeFunctions)
{
    bool gone = false;
    auto *raw = new renderer_like::Plain{0, &gone};
    intrusive_ptr<renderer_like::Plain> a(raw);
    intrusive_ptr<renderer_like::Plain> b = a;
    EXPECT_EQ(raw->count, 2);
    a = nullptr;
    EXPECT_EQ(raw->count, 1);
    b = nullptr;
    EXPECT_TRUE(gone);
}
} // namespace
