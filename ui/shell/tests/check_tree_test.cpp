// The check tree on the core's tree model, headless: the tri-state propagation with accepting and
// refusing handlers, radio parents, the propagation stops, the toggle notification by mouse and
// keys, dragging with drop, cancel and auto-scroll on the core's clock, the redraw guard, the item
// handles and the item cache, and a picture of the states written as PNG.
#include "png_canvas.h"
#include "tree_picture.h"

#include <orva/ui/check_tree.h>

#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace check_tree_tests
{
using namespace ORVA;

// Answers the tree's drag callbacks from plain fields that a test sets, and keeps what the tree
// passed in. Draggable, effect, accept_drop and select_after steer the answers; moves and
// dropped_on record the calls.
class named_item : public CORVAPropertyItemImpl
{
public:
    explicit named_item(const wchar_t *name) : CORVAPropertyItemImpl(true) { Rename(name); }
    const wchar_t *TagName() const override { return L"item"; }
    bool OnBeginDrag() override { return draggable; }
    unsigned long OnDragMove(ORVADragInfo &info) override
    {
        // Counted before the answer is worked out, so positions that offer no drop count too. The
        // answer is 0 without a target or with the dragged item itself as the target, otherwise
        // the effect field.
        ++moves;
        return info.target && info.target != info.dragged ? effect : 0;
    }
    bool OnDrop(ORVADragInfo &info) override
    {
        // Stored before the answer is given, so a refused drop leaves its target here as well. A
        // test can therefore take an empty dropped_on as proof that OnDrop was not called.
        dropped_on = info.target;
        info.select_after_drop = select_after;
        return accept_drop;
    }
    bool draggable = true;
    unsigned long effect = 2;
    bool accept_drop = true;
    CORVATreeItem select_after;
    CORVATreeItem dropped_on;
    int moves = 0;
};

// The owner of the states: a word per item, an answer to changes and propagation stops.
class word_handler : public IORVATreeCtrl_ItemHandler
{
public:
    int GetTreeItemState(const CORVATreeItem &item) override
    {
        // Looked up with find and not with the index operator, so that a mere question never adds
        // an entry. An item without a word reads as 0, which means no box.
        const auto at = words.find(item.TreeItem());
        return at != words.end() ? at->second : 0;
    }
    bool SetTreeItemState(const CORVATreeItem &item, bool current, bool wanted) override
    {
        // The request is noted before accept is looked at, so refused requests are in the list
        // too, in the order they came.
        asked.push_back({item.TreeItem(), wanted});
        // Handing back the current state is how a refusal is told to the tree; the stored word
        // stays as it was.
        if (!accept)
            return current;
        int &word = words[item.TreeItem()];
        // Only the two check bits are replaced and the bits above them stay, so a radio button
        // remains one. Word 5 with wanted true: 5 & ~3 is 4, and 4 | 2 gives 6.
        word = (word & ~3) | (wanted ? 2 : 1);
        return wanted;
    }
    int PreventPropagationMode(const CORVATreeItem &item) override
    {
        const auto at = modes.find(item.TreeItem());
        return at != modes.end() ? at->second : 0;
    }
    // In a word, 1 is unchecked, 2 checked and 3 mixed; adding 4 makes it a radio button, and
    // adding 8 leaves it without an image. Entries do not go away with their items, so a test that
    // empties the tree clears the map as well.
    std::map<HTREEITEM, int> words;
    // Bit 0 stops the walk towards the ancestors at this item, bit 1 stops the walk into its
    // children. An item without an entry stops neither.
    std::map<HTREEITEM, int> modes;
    std::vector<std::pair<HTREEITEM, bool>> asked;
    bool accept = true;
};

// The tree's parent, recording the check notifications.
class notify_parent : public CWnd
{
public:
    struct check
    {
        HTREEITEM item;
        int current;
        bool wanted;
    };
    std::vector<check> checks;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        // Just the check notification ends here. Other messages, the begin of a drag included, go
        // on to CWnd, and begin_drag depends on that to reach the tree through this window.
        if (message == platform::WM_NOTIFY)
        {
            // Each notification record begins with the common header, so the code can be read
            // before the full type is known. The cast to the check record is valid only after that
            // comparison.
            const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
            if (header->code == ORVA_TVN_CHECKCHANGED)
            {
                const auto *record = reinterpret_cast<const NMORVATREECHECK *>(lparam);
                checks.push_back({record->item, record->current, record->check});
                return 0;
            }
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
};

// Puts a real tree control with the word handler into a parent window that records, all on the
// headless window table. Tests set words through add, call an update or send messages, and then
// read the state images, the recorded requests or the recorded notifications.
class CheckTree : public ::testing::Test
{
protected:
    // The body runs after the members are built, so the window table, the parent and the handler
    // exist before the first window is created.
    CheckTree() { make(platform::TVS_CHECKBOXES | platform::TVS_HASLINES | platform::TVS_LINESATROOT); }
    ~CheckTree() override
    {
        // The child window goes before its parent, and both go while the table and the handler are
        // still alive, since members are destroyed only after this body.
        tree.DestroyWindow();
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    void make(uint32_t style)
    {
        // A second call replaces the tree's window and keeps the parent, which lets a test ask for
        // another style than the constructor's. Items of the old window are gone afterwards, so
        // they have to be added after the call.
        if (tree.IsWindow())
            tree.DestroyWindow();
        if (!parent.IsWindow())
            parent.CreateEx(0, platform::ui::STATIC_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                            platform::RECT{0, 0, 260, 180}, nullptr, 0);
        // The control id 7 is the one begin_drag puts into its notification; the two have to stay
        // equal.
        tree.Create(platform::WS_CHILD | platform::WS_VISIBLE | style, platform::RECT{0, 0, 260, 180}, &parent, 7);
    }
    CORVATreeItem add(int word, CORVATreeItem under = CORVATreeItem(), const wchar_t *text = L"item",
                      CORVAPropertyItemImpl *data = nullptr)
    {
        // An empty handle stands for the root, so a call without a parent makes a top-level item.
        if (!under)
            under = tree.GetRootItem();
        CORVATreeItem made = under.InsertItem(text, data);
        // This only tells the handler. The tree is not asked to update, so the item keeps the
        // image it got at insertion until a test calls UpdateState or UpdateChildState.
        handler.words[made.TreeItem()] = word;
        return made;
    }
    int image(const CORVATreeItem &item)
    {
        // The state image index sits in bits 12 to 15 of the item state, so a masked value of
        // 0x3000 gives image 3. Index 0 means no image.
        return static_cast<int>(tree.GetItemState(item.TreeItem(), platform::TVIS_STATEIMAGEMASK) >> 12);
    }
    POINT state_icon_point(const CORVATreeItem &item)
    {
        // The message takes the item handle from the memory of the rectangle it is about to fill,
        // so the handle has to be written there first and is overwritten by the answer.
        RECT r{};
        *reinterpret_cast<HTREEITEM *>(&r) = item.TreeItem();
        tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        // Four pixels from the left edge lie on the check box, while the 24 pixels of row_point
        // lie beside it. The click tests need both points to tell a toggle from a selection.
        return POINT{r.left + 4, (r.top + r.bottom) / 2};
    }
    // Builds the notification a tree sends when the mouse starts a drag and passes it to the
    // parent. The result is 1 when the item may not be dragged. A result of 0 does not prove that
    // a drag runs, as a row in a closed folder shows, so tests check IsDragging too.
    LRESULT begin_drag(const CORVATreeItem &item)
    {
        RECT r{};
        *reinterpret_cast<HTREEITEM *>(&r) = item.TreeItem();
        tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        platform::ui::NMTREEVIEWW info;
        info.hdr.hwndFrom = tree.GetSafeHwnd();
        info.hdr.idFrom = 7;
        info.hdr.code = platform::TVN_BEGINDRAGW;
        info.itemNew.hItem = item.TreeItem();
        info.ptDrag = POINT{r.left + 30, r.top + 5};
        return parent.SendMessage(platform::WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&info));
    }
    // Mouse messages carry client coordinates, x in the low word and y in the high word.
    static LPARAM at(POINT p) { return platform::MAKELPARAM(p.x, p.y); }
    POINT row_point(const CORVATreeItem &item)
    {
        RECT r{};
        *reinterpret_cast<HTREEITEM *>(&r) = item.TreeItem();
        tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        return POINT{r.left + 24, (r.top + r.bottom) / 2};
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // tree goes before the handler it points to, and the window table goes last.
    platform::ui::window_table table;
    notify_parent parent;
    word_handler handler;
    CORVATreeCtrl tree{&handler};
};

TEST_F(CheckTree, StateWordsGiveTheOneBasedStateImages)
{
    const struct
    {
        int word;
        int image;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 4}, {6, 5}, {7, 6}, {8 | 2, 0}, {8 | 5, 0}};
    // TIStateToState counts from zero and gives -1 for no image, hence the added 1. Word 6 is
    // radio plus checked: it gives 4, so image 5. Word 10 has the 8 set and gives -1, so image 0.
    for (const auto &c : cases)
        EXPECT_EQ(CORVATreeCtrl::TIStateToState(c.word) + 1, c.image) << "word " << c.word;
    // Reading back: the images 1-3 and again 4-6 stand for unchecked, checked, mixed.
    const int bits[] = {0, 1, 2, 3, 1, 2, 3};
    // The radio property is lost on the way back: images 2 and 5 both read as 2.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(CORVATreeCtrl::StateImageToCheckBits(i), bits[i]) << "image " << i;
    // A box without check bits is unchecked; a handler's 3 counts as unchecked.
    EXPECT_EQ(CORVATreeCtrl::NormalizeState(4), 5);
    EXPECT_EQ(CORVATreeCtrl::NormalizeState(3), 1);
    // The radio bit survives the change: 7 is 4 | 3, the mixed part becomes 1, and 4 | 1 is 5.
    EXPECT_EQ(CORVATreeCtrl::NormalizeState(7), 5);
    // An item without a box is not given one.
    EXPECT_EQ(CORVATreeCtrl::NormalizeState(0), 0);
}

TEST_F(CheckTree, ParentsFollowTheirChildrenWithoutPushingDown)
{
    // One checked and one unchecked child: mixed, whatever the parent's own state.
    const CORVATreeItem mixed = add(1);
    const CORVATreeItem on = add(2, mixed), off = add(1, mixed);
    // Every child unchecked under a checked parent: the owner is asked to uncheck it.
    const CORVATreeItem follows = add(2);
    add(1, follows);
    add(1, follows);
    // Starting at the root covers both groups in one call, so the list of requests below holds
    // what the whole tree needed.
    ASSERT_TRUE(tree.UpdateState(tree.GetRootItem()));
    EXPECT_EQ(image(mixed), 3);
    EXPECT_EQ(image(on), 2);
    EXPECT_EQ(image(off), 1);
    EXPECT_EQ(image(follows), 1);
    // The mixed parent causes no request, because a request can carry just checked or unchecked.
    // Its word stays 1 although its image is 3.
    ASSERT_EQ(handler.asked.size(), 1u) << "only the parent is asked; children keep their data";
    EXPECT_EQ(handler.asked[0].first, follows.TreeItem());
    EXPECT_FALSE(handler.asked[0].second);
    EXPECT_EQ(handler.words[on.TreeItem()], 2);
    EXPECT_EQ(handler.words[off.TreeItem()], 1);
}

TEST_F(CheckTree, ARefusingOwnerLeavesTheParentMixed)
{
    const struct
    {
        bool accept;
        int image;
    } cases[] = {{true, 1}, {false, 3}};
    for (const auto &c : cases)
    {
        // Both cases start from an empty tree and an empty map, so that no word of the first case
        // is left for the second.
        tree.DeleteAllItems();
        handler.words.clear();
        handler.accept = c.accept;
        const CORVATreeItem parent_item = add(2);
        add(1, parent_item);
        add(1, parent_item);
        // The parent's word is 2 and both children have 1. If the owner agrees, the word becomes 1
        // and so does the image. If it refuses, the parent still says checked against its
        // children, and that conflict is shown as image 3.
        tree.UpdateState(parent_item);
        EXPECT_EQ(image(parent_item), c.image) << "accept " << c.accept;
    }
    // The tree as its own handler refuses every change.
    CORVATreeCtrl plain;
    // The control has no window here. The answers come from its own handler methods, which are
    // given an empty item.
    EXPECT_TRUE(plain.SetTreeItemState(CORVATreeItem(), true, false)) << "the current state stays";
    EXPECT_EQ(plain.GetTreeItemState(CORVATreeItem()), 0);
    EXPECT_EQ(plain.PreventPropagationMode(CORVATreeItem()), 0);
}

TEST_F(CheckTree, RadioChildrenWithOneOnShowTheParentChecked)
{
    const CORVATreeItem radios = add(1);
    add(6, radios);
    add(5, radios);
    add(5, radios);
    const CORVATreeItem with_plain = add(1);
    add(6, with_plain);
    add(5, with_plain);
    add(0, with_plain);
    tree.UpdateState(tree.GetRootItem());
    // One child on and two off would make a parent of plain boxes mixed. Among radio buttons one
    // on is the complete state, so the parent shows as checked.
    EXPECT_EQ(image(radios), 2);
    EXPECT_EQ(image(with_plain), 3) << "a child without a box makes it mixed";
    // Words 6 and 5 become the radio images 5 and 4. GetChild gives the first child added, since
    // add appends.
    EXPECT_EQ(image(radios.GetChild()), 5);
    EXPECT_EQ(image(radios.GetChild().GetNextSibling()), 4);
}

TEST_F(CheckTree, PropagationStopsHold)
{
    // Bit 0 on an item keeps its ancestors unchanged.
    const CORVATreeItem top = add(2);
    const CORVATreeItem stop = add(2, top);
    const CORVATreeItem leaf = add(2, stop);
    tree.UpdateState(top);
    // The whole chain starts out checked, so a later change of an ancestor would be visible.
    ASSERT_EQ(image(top), 2);
    handler.modes[stop.TreeItem()] = 1;
    // With a refusing owner the stop item keeps its word 2 over an unchecked leaf and turns mixed.
    // With an agreeing owner it would follow to image 1.
    handler.accept = false;
    handler.words[leaf.TreeItem()] = 1;
    tree.UpdateState(leaf);
    EXPECT_EQ(image(leaf), 1);
    EXPECT_EQ(image(stop), 3) << "the walk reaches the stopping item itself";
    EXPECT_EQ(image(top), 2) << "but not its parent";
    handler.asked.clear();
    // The stop also holds when the update begins at the stop item itself and not below it.
    tree.UpdateState(stop);
    EXPECT_EQ(image(top), 2);

    // Bit 1 keeps the subtree out of a downward update.
    tree.DeleteAllItems();
    // The words and modes belong to the handles of the deleted items, so they are dropped before
    // new items are made.
    handler.words.clear();
    handler.modes.clear();
    const CORVATreeItem closed = add(2);
    const CORVATreeItem inner = add(1, closed);
    handler.modes[closed.TreeItem()] = 2;
    tree.UpdateState(closed);
    EXPECT_EQ(image(closed), 2);
    EXPECT_EQ(image(inner), 1) << "the box the tree model gave it, never updated";
    // Word 6 would give image 5 if the walk came here, so the unchanged image 1 proves that the
    // item was not visited.
    handler.words[inner.TreeItem()] = 6;
    tree.UpdateState(closed);
    EXPECT_EQ(image(inner), 1);

    // Without a handler nothing happens.
    tree.SetItemHandler(nullptr);
    // Both entry points report false when there is nobody to ask for states.
    EXPECT_FALSE(tree.UpdateState(closed));
    EXPECT_FALSE(tree.UpdateChildState(closed));
}

TEST_F(CheckTree, UpwardUpdateReadsTheChildrensImages)
{
    const CORVATreeItem top = add(2);
    const CORVATreeItem a = add(2, top), b = add(2, top);
    tree.UpdateState(top);
    ASSERT_EQ(image(top), 2);
    // Only one child's word changes and the update starts there. The parent becomes mixed because
    // the sibling still shows image 2 next to the new image 1.
    handler.words[b.TreeItem()] = 1;
    handler.accept = false;
    tree.UpdateState(b);
    EXPECT_EQ(image(b), 1);
    EXPECT_EQ(image(top), 3);
    handler.words[b.TreeItem()] = 2;
    // The owner still refuses changes, yet the parent returns to image 2: its own word was 2 all
    // along and now agrees with both children, so no consent is needed.
    tree.UpdateChildState(top);
    EXPECT_EQ(image(top), 2);
    EXPECT_EQ(image(a), 2);
}

TEST_F(CheckTree, ClicksAndSpaceAskTheParent)
{
    const CORVATreeItem on = add(2), off = add(5);
    tree.UpdateState(tree.GetRootItem());
    tree.SendMessage(platform::WM_LBUTTONDOWN, 0, at(state_icon_point(on)));
    // A double click on the box counts as a click, so the second of two quick clicks is not lost.
    tree.SendMessage(platform::WM_LBUTTONDBLCLK, 0, at(state_icon_point(off)));
    ASSERT_EQ(parent.checks.size(), 2u);
    EXPECT_EQ(parent.checks[0].item, on.TreeItem());
    // The notification gives the current state as 1 for checked and 0 for unchecked, which is
    // neither the word nor the image number, both of which are 2 for this item.
    EXPECT_EQ(parent.checks[0].current, 1);
    EXPECT_FALSE(parent.checks[0].wanted);
    EXPECT_EQ(parent.checks[1].item, off.TreeItem());
    EXPECT_EQ(parent.checks[1].current, 0);
    EXPECT_TRUE(parent.checks[1].wanted);
    EXPECT_EQ(tree.GetSelectedItem(), off) << "the clicked item becomes the caret";
    EXPECT_EQ(image(on), 2) << "the tree changes nothing by itself";

    // A pressed space bar arrives as a key message and a character message. Together they may
    // produce one notification only, for the caret item.
    tree.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE);
    tree.SendMessage(platform::WM_CHAR, L' ');
    ASSERT_EQ(parent.checks.size(), 3u);
    EXPECT_EQ(parent.checks[2].item, off.TreeItem());
    // The radio button still shows unchecked: acting on the notification is left to the parent,
    // for keys as for the mouse.
    EXPECT_EQ(image(off), 4);

    // A click beside the box selects as in the plain tree.
    tree.SendMessage(platform::WM_LBUTTONDOWN, 0, at(row_point(on)));
    EXPECT_EQ(parent.checks.size(), 3u);
    EXPECT_EQ(tree.GetSelectedItem(), on);
}

TEST_F(CheckTree, WithoutCheckBoxesSpaceIsThePlainTrees)
{
    // This replaces the window of the constructor by one without the check box style, so neither
    // the space bar nor a click where the box would be may notify.
    make(platform::TVS_HASLINES);
    const CORVATreeItem item = add(2);
    tree.SelectItem(item.TreeItem());
    tree.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE);
    tree.SendMessage(platform::WM_LBUTTONDOWN, 0, at(state_icon_point(item)));
    EXPECT_TRUE(parent.checks.empty());
}

TEST_F(CheckTree, NestedRedrawGuardsSwitchBackOnlyAtTheOuterEnd)
{
    EXPECT_TRUE(tree.IsRedrawEnabled());
    {
        // The blocks matter, as the end of each scope is what runs a guard's destructor.
        CORVATreeCtrl::CDisableRedraw outer(tree);
        EXPECT_FALSE(tree.IsRedrawEnabled());
        {
            CORVATreeCtrl::CDisableRedraw inner(tree);
            EXPECT_FALSE(tree.IsRedrawEnabled());
        }
        EXPECT_FALSE(tree.IsRedrawEnabled()) << "the inner guard did not switch drawing off";
    }
    EXPECT_TRUE(tree.IsRedrawEnabled());
    // A guard without a tree has to be built and destroyed without effect.
    CORVATreeCtrl::CDisableRedraw none(nullptr);
}

TEST_F(CheckTree, ItemHandlesCarryPropertyItems)
{
    named_item folder(L"Folder"), layer(L"Layer"), other(L"Other");
    // The selected image comes first and the normal one second, as the values read back below
    // show: iImage is 3 and iSelectedImage is 4.
    tree.SetFolderImage(4, 3);
    const CORVATreeItem f = tree.GetRootItem().InsertFolder(&folder);
    const CORVATreeItem l = f.InsertItem(&layer, 1, 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(tree.GetItemText(f.TreeItem()), CStringW(L"Folder"));
    TVITEMW images{};
    images.mask = platform::TVIF_HANDLE | platform::TVIF_IMAGE | platform::TVIF_SELECTEDIMAGE;
    images.hItem = f.TreeItem();
    tree.GetItem(&images);
    EXPECT_EQ(images.iImage, 3);
    EXPECT_EQ(images.iSelectedImage, 4);
    EXPECT_EQ(l.GetRawItemPtr(), &layer);
    EXPECT_EQ(l.GetItemPtr().get(), &layer);
    EXPECT_EQ(tree.GetRootItem().GetRawItemPtr(), nullptr);
    EXPECT_EQ(tree.GetRootItem().FindItem(&layer), l);
    EXPECT_FALSE(tree.GetRootItem().FindItem(&other));
    EXPECT_FALSE(l.FindItem(&folder)) << "only below the item";
    // Renaming the property item does not by itself change the row. UpdateName copies the new name
    // into the tree, and it can be called on a copy of the handle since both name the same item.
    layer.Rename(L"Renamed");
    EXPECT_TRUE(CORVATreeItem(l).UpdateName(&layer));
    EXPECT_EQ(tree.GetItemText(l.TreeItem()), CStringW(L"Renamed"));
    // Inserting below an empty handle, or inserting no property item, gives an empty handle back.
    // The cast in the second call selects the property item form, since InsertItem also takes a
    // text.
    EXPECT_FALSE(CORVATreeItem().InsertItem(&layer));
    EXPECT_FALSE(f.InsertItem(static_cast<CORVAPropertyItemImpl *>(nullptr)));
    EXPECT_TRUE(CORVATreeItem(f.TreeItem(), nullptr) == f) << "equality compares the handles";

    // The cache finds children by their data.
    const CORVATreeItem o = f.InsertItem(&other);
    const CORVATreeItemCache cache(f);
    ASSERT_EQ(cache.Items().size(), 2u);
    // The entries are in rising order of their first member, regardless of the order of insertion.
    EXPECT_LT(cache.Items()[0].first, cache.Items()[1].first);
    EXPECT_EQ(cache.Find(CORVATreeItem::data_of(&other)), o);
    EXPECT_EQ(cache.Find(CORVATreeItem::data_of(&layer)), l);
    // The folder is the item whose children were collected, so it is not among them.
    EXPECT_FALSE(cache.Find(CORVATreeItem::data_of(&folder)));
}

// Gives the tree twelve rows that carry property items, because a row without one cannot be
// dragged. The scrolling test needs a list longer than the view.
class CheckTreeDrag : public CheckTree
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 12; ++i)
            rows.push_back(add(1, CORVATreeItem(), names[i], &items[i]));
        tree.UpdateState(tree.GetRootItem());
        // The first row starts as the selected one, so a test that drags another row can see the
        // selection move.
        tree.SelectItem(rows[0].TreeItem());
    }
    bool selected(const CORVATreeItem &item)
    {
        // This reads the highlight flag, which is separate from the caret: during a drag the caret
        // is on the dragged row while the flag is off.
        return (tree.GetItemState(item.TreeItem(), platform::TVIS_SELECTED) & platform::TVIS_SELECTED) != 0;
    }
    const wchar_t *names[12] = {L"Rivers", L"Roads", L"Towns", L"Lakes", L"Hills", L"Bridges",
                                L"Dams", L"Gauges", L"Wells", L"Parks", L"Ports", L"Farms"};
    named_item items[12] = {named_item(L"Rivers"), named_item(L"Roads"), named_item(L"Towns"),
                            named_item(L"Lakes"), named_item(L"Hills"), named_item(L"Bridges"),
                            named_item(L"Dams"), named_item(L"Gauges"), named_item(L"Wells"),
                            named_item(L"Parks"), named_item(L"Ports"), named_item(L"Farms")};
    std::vector<CORVATreeItem> rows;
};

TEST_F(CheckTreeDrag, EscapeRestoresTheSelectionAndTooltips)
{
    ASSERT_EQ(begin_drag(rows[2]), 0);
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_EQ(tree.GetSelectedItem(), rows[2]);
    EXPECT_FALSE(selected(rows[2])) << "the drop highlight shows instead";
    EXPECT_NE(tree.GetStyle() & platform::TVS_NOTOOLTIPS, 0u);
    EXPECT_EQ(table.get_capture(), tree.GetSafeHwnd());
    EXPECT_TRUE(tree.DragImageView().shown);
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, at(row_point(rows[4])));
    EXPECT_EQ(tree.DragInfo().target, rows[4]);
    EXPECT_EQ(tree.GetNextItem(nullptr, platform::TVGN_DROPHILITE), rows[4].TreeItem());

    tree.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE);
    EXPECT_FALSE(tree.IsDragging());
    // Cancelling leaves the caret on the dragged row and gives it the highlight back; it does not
    // return to the first row, which was selected before the drag.
    EXPECT_EQ(tree.GetSelectedItem(), rows[2]);
    EXPECT_TRUE(selected(rows[2]));
    EXPECT_EQ(tree.GetNextItem(nullptr, platform::TVGN_DROPHILITE), nullptr);
    EXPECT_EQ(tree.GetStyle() & platform::TVS_NOTOOLTIPS, 0u);
    EXPECT_EQ(table.get_capture(), nullptr);
    EXPECT_FALSE(tree.DragImageView().shown);
    EXPECT_FALSE(tree.DragInfo().dragged);

    // The right button and the cancel mode cancel the same way.
    for (unsigned message : {platform::WM_RBUTTONDOWN, platform::WM_CANCELMODE})
    {
        // A new drag has to start in each round, which also shows that the cancel before it left
        // nothing behind.
        ASSERT_EQ(begin_drag(rows[3]), 0);
        tree.SendMessage(message, 0, at(row_point(rows[5])));
        EXPECT_FALSE(tree.IsDragging());
        EXPECT_TRUE(selected(rows[3]));
    }
}

TEST_F(CheckTreeDrag, ADropThatTheItemTakesSelectsWhatItAsks)
{
    // The dragged row 1, the target row 5 and the requested row 6 all differ, so the final
    // selection tells which of them the tree used.
    items[1].select_after = rows[6];
    ASSERT_EQ(begin_drag(rows[1]), 0);
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, at(row_point(rows[5])));
    EXPECT_EQ(tree.DropEffect(), 2u);
    tree.SendMessage(platform::WM_LBUTTONUP, 0, at(row_point(rows[5])));
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(items[1].dropped_on, rows[5]);
    EXPECT_EQ(tree.GetSelectedItem(), rows[6]);
    EXPECT_EQ(tree.GetNextItem(nullptr, platform::TVGN_DROPHILITE), nullptr);

    // A refused drop gives the dragged item its selection back.
    items[2].accept_drop = false;
    ASSERT_EQ(begin_drag(rows[2]), 0);
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, at(row_point(rows[5])));
    tree.SendMessage(platform::WM_LBUTTONUP, 0, at(row_point(rows[5])));
    // The pointer was over row 5 at the release, but a refused drop selects neither the target nor
    // anything else new.
    EXPECT_EQ(tree.GetSelectedItem(), rows[2]);
    EXPECT_TRUE(selected(rows[2]));

    // Over the item itself the effect is none: no drop is offered.
    items[3].dropped_on = CORVATreeItem();
    ASSERT_EQ(begin_drag(rows[3]), 0);
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, at(row_point(rows[3])));
    EXPECT_EQ(tree.DropEffect(), 0u);
    tree.SendMessage(platform::WM_LBUTTONUP, 0, at(row_point(rows[3])));
    EXPECT_FALSE(items[3].dropped_on);
    EXPECT_EQ(table.cursor(), platform::IDC_NO);
}

TEST_F(CheckTreeDrag, ItemsThatRefuseOrHaveNoDataAreNotDragged)
{
    items[0].draggable = false;
    EXPECT_EQ(begin_drag(rows[0]), 1);
    const CORVATreeItem bare = add(1);
    // This row was added without a property item, so there is nothing to ask for permission, and
    // the answer is the same 1.
    EXPECT_EQ(begin_drag(bare), 1);
    EXPECT_FALSE(tree.IsDragging());
    // A row inside a closed folder has no picture to drag.
    named_item hidden(L"Hidden");
    const CORVATreeItem inside = add(1, rows[1], L"Hidden", &hidden);
    // The parent row was never expanded. The item allows the drag, so the result is 0, but no drag
    // begins.
    EXPECT_EQ(begin_drag(inside), 0);
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(CheckTreeDrag, DraggingBelowScrollsOnTheClock)
{
    ASSERT_EQ(begin_drag(rows[0]), 0);
    POINT origin{0, 0};
    // The cursor position is set in screen coordinates while the mouse message carries client
    // ones, so the tree's origin is needed to make both name the same point.
    table.client_to_screen(tree.GetSafeHwnd(), origin);
    RECT client{};
    tree.GetClientRect(&client);
    const auto first = [&] { return tree.GetNextItem(nullptr, platform::TVGN_FIRSTVISIBLE); };
    // Ten pixels below the tree: one line per 100 ms.
    table.set_cursor_pos(POINT{origin.x + 40, origin.y + client.bottom + 10});
    // The move outside the client area starts the timer. Later the cursor changes without another
    // move message, so the ticks have to read its position themselves.
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MAKELPARAM(40, client.bottom + 10));
    EXPECT_TRUE(table.has_timer(tree.GetSafeHwnd(), 1));
    // At 99 ms nothing has moved; the one millisecond that follows completes the interval and
    // scrolls one line.
    table.advance(99);
    EXPECT_EQ(first(), rows[0].TreeItem());
    table.advance(1);
    EXPECT_EQ(first(), rows[1].TreeItem());
    table.advance(100);
    EXPECT_EQ(first(), rows[2].TreeItem());
    // Forty pixels below: one line per 50 ms.
    table.set_cursor_pos(POINT{origin.x + 40, origin.y + client.bottom + 40});
    // The timer still runs at 100 ms. Its tick scrolls from row 2 to row 3, finds the larger
    // distance and shortens the interval, so the next lines come after 50 ms each.
    table.advance(100);
    EXPECT_EQ(first(), rows[3].TreeItem()) << "the tick at the old interval switches to 50 ms";
    table.advance(50);
    EXPECT_EQ(first(), rows[4].TreeItem());
    table.advance(50);
    EXPECT_EQ(first(), rows[5].TreeItem());
    // Back inside, the scrolling stops.
    table.set_cursor_pos(POINT{origin.x + 40, origin.y + 20});
    tree.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MAKELPARAM(40, 20));
    EXPECT_FALSE(table.has_timer(tree.GetSafeHwnd(), 1));
    // Ten intervals of 50 ms pass, so a timer left running would show.
    table.advance(500);
    EXPECT_EQ(first(), rows[5].TreeItem());
    // The drag is still active and holds the mouse capture, so it is ended before the windows go.
    tree.DragCancel();
}

TEST_F(CheckTree, PictureOfTheStates)
{
    named_item dummy(L"x");
    // The three groups all start with word 1, so the different images checked below come from
    // their children alone.
    const CORVATreeItem layers = add(1, CORVATreeItem(), L"Layers (mixed)");
    add(2, layers, L"Rivers");
    add(1, layers, L"Roads");
    const CORVATreeItem base = add(1, CORVATreeItem(), L"Base map (radio)");
    add(5, base, L"Relief");
    add(6, base, L"Aerial");
    add(5, base, L"Plain");
    const CORVATreeItem all = add(1, CORVATreeItem(), L"All on");
    add(2, all, L"Gauges");
    add(2, all, L"Wells");
    add(0, CORVATreeItem(), L"No box");
    tree.UpdateState(tree.GetRootItem());
    // Children of a closed item are not visible rows, so the groups are opened before the picture
    // is drawn.
    for (const CORVATreeItem &top : {layers, base, all})
        tree.Expand(top.TreeItem(), platform::TVE_EXPAND);
    tree.SelectItem(base.GetChild().GetNextSibling().TreeItem());

    ui_test::png_canvas canvas(260, 220);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    tree_picture::draw_tree(canvas.dc, tree, 260, 220);
    canvas.write();
    EXPECT_EQ(image(layers), 3);
    EXPECT_EQ(image(base), 2);
    EXPECT_EQ(image(all), 2);
    // The mixed box's inner square and the checked radio button's dot are drawn.
    RECT r{};
    *reinterpret_cast<HTREEITEM *>(&r) = layers.TreeItem();
    tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // The sampled point lies six pixels right of and below the box's corner, which is offset by 1
    // and 2 from the row's rectangle.
    EXPECT_EQ(canvas.at(r.left + 1 + 6, r.top + 2 + 6), 0x7090C0u);
}
} // namespace check_tree_tests
