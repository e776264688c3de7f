// Showing vector categories in a pane of the 3-D view, through a recording port over a fake view,
// and the intrusive node that links tiles into the loader's queue.
#include "tile_fixtures.h"

#include <orva/geodata/vector_data.h>
#include <orva/geodata/world.h>
#include <orva/intrusive_list.h>

#include <gtest/gtest.h>

#include <array>

// The renderer defines the view; this stand-in records the per-pane flags.
namespace ORVA
{
// Tests share no view, since the fixture makes a fresh one for each test, so the flags and both
// counters start at zero.
class view3d : public reference_counter_impl<view3d>
{
public:
    // The first index is the pane and the second the flag bit. With the fixture's definition, bit
    // 0 is the default category and bits 1 to 3 are roads, rivers and marks.
    std::array<std::array<bool, 16>, 5> shown{};
    int updates = 0;
    int sets = 0;
};
} // namespace ORVA

namespace view_test
{
namespace
{
using namespace ORVA;
using tile_test::blob_store;
using tile_test::cp932;

// Each call is counted, even one whose bit is out of range and changes nothing, so a count of zero
// proves that the port was not used to write.
bool set_flag(view3d *view, int bit, bool on, view3d_pane_id pane)
{
    ++view->sets;
    if (bit >= 0 && bit < 16)
        view->shown[size_t(pane)][size_t(bit)] = on;
    return true;
}

bool get_flag(view3d *view, int bit, view3d_pane_id pane)
{
    // Bit -1 asks whether the pane shows anything at all, so it has to be answered before the
    // range check below, which would report false for it.
    if (bit == -1)
    {
        for (bool b : view->shown[size_t(pane)])
            if (b)
                return true;
        return false;
    }
    return bit >= 0 && bit < 16 && view->shown[size_t(pane)][size_t(bit)];
}

bool update(view3d *view)
{
    ++view->updates;
    return true;
}

class ShowVector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blob_store::get().reset();
        blob_store::get().put(L"test:w/main.def",
                              cp932(L"[metadataList]\na\nb\nc\n"
                                    L"[a]\ndataType = vector\ncategory = roads\nlevel = 0\nlocation = test:x\n"
                                    L"[b]\ndataType = vector\ncategory = rivers\nlevel = 0\nlocation = test:x\n"
                                    L"[c]\ndataType = vector\ncategory = marks\nlevel = 0\nlocation = test:x\n"
                                    L"[datasetAttributes]\nvector.marks = overlay\n"));
        ASSERT_TRUE(earth.initialize());
        manager = earth.load_dataset(L"test:w/main.def", nullptr);
        ASSERT_TRUE(manager);
        // The three listed sets and the default category, which has index 0, make four.
        ASSERT_EQ(manager->vector_dataset()->category_count(), 4u);
        // The port is shared by the whole process. The setter hands back the port it replaces, and
        // TearDown reinstalls that one so that later tests do not call into this fake.
        old = set_view3d_vector_port({set_flag, get_flag, update});
    }
    void TearDown() override { set_view3d_vector_port(old); }

    // The shown categories of pane 2 as a string of 0 and 1 for default, roads, rivers, marks.
    std::string pane() const
    {
        std::string s;
        for (int c = 0; c < 4; ++c)
            s += view->shown[2][size_t(c)] ? '1' : '0';
        return s;
    }
    bool show(category_id category, svflags flag, bool redraw = false)
    {
        return manager->attributes().show_vector(view, category, flag, view3d_pane_2, redraw);
    }
    void set(const std::string &flags)
    {
        // This writes the array directly rather than through the port, so preparing a state does
        // not raise the count of sets.
        for (size_t c = 0; c < flags.size(); ++c)
            view->shown[2][c] = flags[c] == '1';
    }

    world earth;
    intrusive_ptr<dataset_manager_interface> manager;
    intrusive_ptr<view3d> view{new view3d};
    view3d_vector_port old;
};

TEST_F(ShowVector, CategoriesInOnePane)
{
    constexpr category_id roads = 1, rivers = 2, marks = 3;
    // Marks is an overlay and changes alone: showing it turns 0100 into 0101. Roads and rivers
    // replace each other and the default: showing rivers turns 1101 into 0011, with the overlay
    // kept. Hiding the shown one falls back to the default, as 0011 becomes 1001. Category -1
    // hides everything or leaves just the default.
    struct row
    {
        const char *before;
        category_id category;
        svflags flag;
        const char *after;
    } rows[] = {
        {"1111", -1, svflags_hide, "0000"},
        {"0111", -1, svflags_show, "1000"},
        {"0100", marks, svflags_show, "0101"},
        {"0101", marks, svflags_hide, "0100"},
        {"0101", marks, svflags_toggle, "0100"},
        {"1100", marks, svflags_toggle, "1101"},
        {"1101", rivers, svflags_show, "0011"},
        {"0011", rivers, svflags_hide, "1001"},
        {"0011", rivers, svflags_toggle, "1001"},
        {"1000", roads, svflags_toggle, "0100"},
    };
    for (const row &r : rows)
    {
        set(r.before);
        EXPECT_TRUE(show(r.category, r.flag));
        EXPECT_EQ(pane(), r.after) << r.before << " category " << r.category << " flag " << int(r.flag);
    }
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(view->shown[1], (std::array<bool, 16>{})) << "other panes are untouched";
    EXPECT_EQ(view->updates, 0);
    // None of the rows asked for a redraw, so this first request must bring the count from 0 to
    // exactly 1.
    EXPECT_TRUE(show(roads, svflags_show, true));
    EXPECT_EQ(view->updates, 1);
}

TEST_F(ShowVector, WithoutPortOrViewNothingChanges)
{
    set("0110");
    // A null view is reported as success even with a redraw requested.
    EXPECT_TRUE(manager->attributes().show_vector(nullptr, -1, svflags_hide, view3d_pane_2, true));
    set_view3d_vector_port({});
    EXPECT_TRUE(show(-1, svflags_hide, true));
    EXPECT_EQ(pane(), "0110");
    EXPECT_EQ(view->sets, 0);
    EXPECT_EQ(view->updates, 0);
}

struct item
{
    intrusive_node<item> link;
};

TEST(IntrusiveNode, FieldsAndLists)
{
    item a, b, c;
    EXPECT_EQ(a.link.prev(), nullptr);
    EXPECT_EQ(a.link.next(), nullptr);
    EXPECT_EQ(a.link.cookie(), nullptr);

    intrusive_node<item> n;
    // Each of these setters changes one field of this node and leaves a and b themselves unlinked.
    n.chain_prev(&a);
    EXPECT_EQ(n.prev(), &a);
    EXPECT_EQ(n.next(), nullptr);
    n.chain_next(&b);
    EXPECT_EQ(n.prev(), &a);
    EXPECT_EQ(n.next(), &b);
    n.set_cookie(&c);
    EXPECT_EQ(n.cookie(), &c);
    EXPECT_EQ(n.next(), &b);
    // Both neighbours are replaced in one call, previous first, while the cookie set earlier
    // survives.
    n.chain(&b, &a);
    EXPECT_EQ(n.prev(), &b);
    EXPECT_EQ(n.next(), &a);
    EXPECT_EQ(n.cookie(), &c);

    intrusive_node<item> copy(n), assigned, moved;
    assigned = n;
    moved = std::move(copy);
    for (const intrusive_node<item> *m : {&assigned, &moved})
    {
        EXPECT_EQ(m->prev(), &b);
        EXPECT_EQ(m->next(), &a);
        EXPECT_EQ(m->cookie(), &c);
    }

    intrusive_list<item> one(&item::link), two(&item::link);
    one.push_back(&a);
    one.push_back(&b);
    two.push_front(&c);
    // A list writes its own address into the cookie of an item it takes in, which is how it later
    // recognises its items.
    EXPECT_EQ(a.link.cookie(), &one);
    EXPECT_EQ(c.link.cookie(), &two);
    // The cookie of c names the other list, so this call must change neither list.
    one.remove(&c);
    EXPECT_EQ(c.link.cookie(), &two) << "another list's item is left alone";
    EXPECT_EQ(two.size(), 1u);
    EXPECT_EQ(one.size(), 2u);
    one.remove(&a);
    EXPECT_EQ(one.head(), &b);
    // Taking out the head makes b the new head, so its link back to a has to be cleared.
    EXPECT_EQ(b.link.prev(), nullptr);
    EXPECT_EQ(a.link.cookie(), nullptr);
    one.remove(&b);
    two.remove(&c);
    EXPECT_EQ(one.head(), nullptr);
    EXPECT_EQ(two.tail(), nullptr);
}
} // namespace
} // namespace view_test
