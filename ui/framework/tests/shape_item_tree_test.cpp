// The shape item tree on the core's tree model, headless: the state codes of its items, a new
// check state, and the custom drawing of icons and glyphs into a picture written as PNG.
#include "png_canvas.h"

#include <orva/ui/shape_item_tree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shape_item_tree_tests
{
using namespace ORVA;
using platform::ui::NMTVCUSTOMDRAW;

// Runs the shape item tree against shapes whose answers are fixed by their constructor arguments.
// The fixture stores each shape as the data of a tree item, and the tree asks it for visibility,
// icon and geometry when it computes states or handles custom drawing. The tests then compare
// state codes, the answers of the drawing stages, and pixels of a canvas. Shapes live in the test
// bodies and are reached by plain pointers, so they have to outlive each use of their item.
class test_shape : public CORVAShapeItemImpl
{
public:
    test_shape(const wchar_t *name, bool visible, bool radio, int image, int type, platform::COLORREF colour)
        : CORVAShapeItemImpl(name), visible(visible), radio(radio), image(image), type(type), colour(colour)
    {
    }
    const wchar_t *TagName() const override { return L"shape"; }
    bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const override
    {
        // Recorded before the early return, so a test can read the flag whatever the image value
        // is.
        asked_expanded = expanded;
        if (image == -2)
            return false;
        // `indices` is read only for an image of 0 or more. With -1 the call still succeeds and
        // hands out index -1, which makes the tree draw a glyph, whereas -2 above fails and yields
        // neither icon nor glyph.
        index = image >= 0 ? indices->entry(image) : -1;
        return true;
    }
    bool GeometryTypeAndColor(GeometryType &out_type, platform::COLORREF &out_colour) const override
    {
        // A negative type reports that there is no geometry and leaves both outputs untouched.
        if (type < 0)
            return false;
        out_type = static_cast<GeometryType>(type);
        out_colour = colour;
        return true;
    }
    bool IsVisible() const override { return visible; }
    bool IsRadio() const override { return radio; }
    void UpdateVisible(bool v) override { visible = v; }

    bool visible;
    bool radio;
    int image; // an entry number of the indices, -1 for a glyph, -2 for none chosen
    int type;
    platform::COLORREF colour;
    // Mutable because the const icon query writes it.
    mutable bool asked_expanded = false;
};

class ShapeItemTree : public ::testing::Test
{
protected:
    ShapeItemTree()
    {
        parent.CreateEx(0, platform::ui::STATIC_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                        platform::RECT{0, 0, 240, 200}, nullptr, 0);
        tree.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::TVS_CHECKBOXES,
                    platform::RECT{0, 0, 240, 200}, &parent, 1);
        tree.SendMessage(platform::TVM_SETINDENT, 24);
        // Each entry gets a distinct value that cannot be mistaken for the default image 0.
        // Entries are numbered from 1 when looked up: entry 3 is `entries[2]`, so it yields 102.
        for (int i = 0; i < IconIndices::count; ++i)
            indices.entries[i] = 100 + i;
    }
    ~ShapeItemTree() override
    {
        // The child window goes before its parent, and the temporary window objects are dropped
        // once both are gone.
        tree.DestroyWindow();
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    HTREEITEM add(CObject *data, HTREEITEM under = platform::TVI_ROOT, const wchar_t *text = L"item")
    {
        HTREEITEM item = tree.InsertItem(text, under);
        // The item keeps the address as a CObject pointer and does not own it. Null is allowed and
        // stands for an item without data.
        tree.SetItemData(item, reinterpret_cast<uintptr_t>(data));
        return item;
    }
    int image_of(HTREEITEM item)
    {
        // The structure starts zeroed, so an item without an image reads as 0.
        TVITEMW it{};
        it.mask = platform::TVIF_HANDLE | platform::TVIF_IMAGE | platform::TVIF_SELECTEDIMAGE;
        it.hItem = item;
        tree.GetItem(&it);
        return it.iImage;
    }
    // One item's pass of the custom drawing, as the tree view runs it; the answer of item pre-paint.
    LRESULT draw(HTREEITEM item, platform::ui::CDC &dc)
    {
        NMTVCUSTOMDRAW d{};
        d.nmcd.hdr.code = platform::NM_CUSTOMDRAW;
        d.nmcd.hdc = dc.GetSafeHdc();
        // For a tree view the item spec of the drawing record is the item handle.
        d.nmcd.dwItemSpec = reinterpret_cast<uintptr_t>(item);
        LRESULT result = 0;
        d.nmcd.dwDrawStage = platform::CDDS_PREPAINT;
        tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        EXPECT_EQ(result, platform::CDRF_NOTIFYITEMDRAW);
        d.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT;
        tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        // Kept apart because the post-paint call below writes to the same `result`.
        const LRESULT pre = result;
        // Post-paint is sent only on request, as the control itself does it. An item that answers
        // with the default therefore gets no glyph.
        if (pre == platform::CDRF_NOTIFYPOSTPAINT)
        {
            d.nmcd.dwDrawStage = platform::CDDS_ITEMPOSTPAINT;
            tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        }
        return pre;
    }
    RECT label(HTREEITEM item)
    {
        // The message expects the item handle in the first bytes of the rectangle it fills. The 1
        // asks for the text part alone, so `left` is where the label begins and the glyph lies
        // left of it.
        RECT r{};
        *reinterpret_cast<HTREEITEM *>(&r) = item;
        tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        return r;
    }

    // Declared first so that it exists before the windows and is destroyed after them.
    platform::ui::window_table table;
    CWnd parent;
    IconIndices indices;
    // The tree gets only the address of the indices; their values are filled in later, in the body
    // of the fixture's constructor.
    CORVAShapeItemTreeCtrl tree{&tree, &indices};
};

TEST_F(ShapeItemTree, StatesFollowVisibilityAndKind)
{
    test_shape radio_on(L"r1", true, true, -1, 1, 0);
    test_shape radio_off(L"r2", false, true, -1, 1, 0);
    test_shape check_on(L"c1", true, false, -1, 1, 0);
    test_shape check_off(L"c2", false, false, -1, 1, 0);
    CCmdTarget other;
    const struct
    {
        // Radio items give 6 when visible and 5 when hidden, check items 2 and 1. Data that is no
        // shape, or no data at all, gives 0.
        CObject *data;
        int state;
    } cases[] = {{&radio_on, 6}, {&radio_off, 5}, {&check_on, 2}, {&check_off, 1}, {&other, 0}, {nullptr, 0}};
    for (const auto &c : cases)
    {
        const HTREEITEM item = add(c.data);
        EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(item, &tree)), c.state);
        EXPECT_TRUE(tree.UpdateState(CORVATreeItem(item, &tree)));
        // The state image number lies in the bits from 12 upward and is one higher than the
        // converted state, hence the addition before the shift.
        EXPECT_EQ(tree.GetItemState(item, platform::TVIS_STATEIMAGEMASK),
                  static_cast<unsigned>(CORVATreeCtrl::TIStateToState(c.state) + 1) << 12);
    }
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(platform::TVI_ROOT, &tree)), 0);

    const HTREEITEM radio = add(&radio_on);
    // For a shape the call returns false although it took effect: visibility drops and the state
    // moves from 6 to 5. For an item of another kind it returns true.
    EXPECT_FALSE(tree.SetTreeItemState(CORVATreeItem(radio, &tree), true, false));
    EXPECT_FALSE(radio_on.visible);
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(radio, &tree)), 5);
    const HTREEITEM plain = add(&other);
    EXPECT_TRUE(tree.SetTreeItemState(CORVATreeItem(plain, &tree), true, false)) << "other items keep their state";
    EXPECT_EQ(tree.PreventPropagationMode(CORVATreeItem(radio, &tree)), 0);
}

TEST_F(ShapeItemTree, IconsAndGlyphsAreDrawnBesideTheLabel)
{
    const platform::COLORREF red = platform::ui::RGB(220, 40, 40);
    const platform::COLORREF blue = platform::ui::RGB(40, 80, 220);
    test_shape folder(L"Folder", true, false, 3, -1, 0);
    test_shape line(L"Line", true, false, -1, 1, blue);
    test_shape polygon(L"Polygon", true, false, -1, 2, red);
    test_shape ring(L"Ring", false, false, -1, 3, blue);
    test_shape symbol(L"Point symbol", true, true, -1, 5, red);
    test_shape feature(L"Point feature", true, false, -1, 0, red);
    test_shape chooses_none(L"No icon", true, false, -2, 1, red);
    const HTREEITEM top = add(&folder, platform::TVI_ROOT, L"Folder");
    std::vector<std::pair<HTREEITEM, test_shape *>> rows{{top, &folder}};
    for (test_shape *s : {&line, &polygon, &ring, &symbol, &feature, &chooses_none})
        rows.emplace_back(add(s, top, s->Name().GetString()), s);
    // Child rows have a label rectangle only while their parent is expanded, and the folder's icon
    // query below is expected to see the expanded flag.
    tree.Expand(top, platform::TVE_EXPAND);

    ui_test::png_canvas canvas(240, 140);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    std::vector<LRESULT> answers;
    for (const auto &[item, shape] : rows)
    {
        answers.push_back(draw(item, canvas.dc));
        const RECT r = label(item);
        // Names are painted 2 pixels inside the label, so they stay clear of the columns left of
        // it that are checked for glyph pixels.
        canvas.dc.TextOut(r.left + 2, r.top + 2, shape->Name().GetString());
    }
    canvas.write();

    EXPECT_EQ(answers[0], platform::CDRF_DODEFAULT);
    EXPECT_EQ(image_of(top), 102) << "entry 3 becomes the image";
    EXPECT_TRUE(folder.asked_expanded);
    EXPECT_EQ(answers[1], platform::CDRF_NOTIFYPOSTPAINT) << "index -1 asks for the glyph";
    // Row 6 is the shape with image -2. It has a geometry type, yet no glyph is requested because
    // its icon query returns false.
    EXPECT_EQ(answers[6], platform::CDRF_DODEFAULT);

    // The polygon's box is 19 to 3 pixels left of its label.
    const RECT p = label(rows[2].first);
    const int l = p.left - 19, t = p.top;
    EXPECT_EQ(canvas.at(l, t + 7), 0x808080u) << "outline";
    // The canvas reports red in the high byte, unlike a COLORREF: 220, 40, 40 reads as DC, 28, 28.
    EXPECT_EQ(canvas.at(l + 7, t + 7), 0xDC2828u) << "the item's colour inside";
    EXPECT_EQ(canvas.count(p.left - 2, t, p.left, p.bottom, 0x808080u), 0) << "nothing right of the box";
    // The line string's dots are filled in its colour, outlined in grey.
    const RECT q = label(rows[1].first);
    EXPECT_EQ(canvas.at(q.left - 19 + 9, q.top + 3), 0x2850DCu);
    EXPECT_GT(canvas.count(q.left - 19, q.top, q.left - 3, q.bottom, 0x808080u), 10);
    // The point symbol is a disc of radius 5 at the box's centre.
    const RECT s = label(rows[4].first);
    // The box runs from 19 to 3 pixels left of the label, so its middle is (2 * left - 22) / 2, or
    // 11 pixels left of it.
    EXPECT_EQ(canvas.at((2 * s.left - 22) / 2, (s.top + s.bottom) / 2), 0xDC2828u);
    // A point feature (type 0) gets no glyph.
    const RECT f = label(rows[5].first);
    // The shape does report a geometry and a colour here, so it is type 0 itself that suppresses
    // the glyph. Neither outline nor fill may appear.
    EXPECT_EQ(canvas.count(f.left - 19, f.top, f.left - 3, f.bottom, 0x808080u), 0);
    EXPECT_EQ(canvas.count(f.left - 19, f.top, f.left - 3, f.bottom, 0xDC2828u), 0);
}

TEST_F(ShapeItemTree, WithoutIconIndicesNothingChanges)
{
    test_shape folder(L"Folder", true, false, 3, 2, 0);
    const HTREEITEM item = add(&folder);
    // With a null table the tree has to return before asking for an icon, because a shape with
    // image 3 would read through the pointer it is given.
    tree.SetIconIndices(nullptr);
    ui_test::png_canvas canvas(240, 40);
    EXPECT_EQ(draw(item, canvas.dc), platform::CDRF_DODEFAULT);
    EXPECT_EQ(image_of(item), 0);
    test_shape glyph(L"Polygon", true, false, -1, 2, platform::ui::RGB(220, 40, 40));
    const HTREEITEM second = add(&glyph);
    EXPECT_EQ(draw(second, canvas.dc), platform::CDRF_DODEFAULT);
    // The canvas starts out white, so all 9600 pixels still being white shows that the second
    // shape, which would otherwise get a glyph, drew nothing.
    EXPECT_EQ(canvas.count(0, 0, 240, 40, 0xFFFFFFu), 240 * 40);
}
} // namespace shape_item_tree_tests
