// The property pane in the main frame: made and registered through the module manager, docked
// as a secondary pane, its grid filling the client area and showing an item's values.
#include "frame_fixture.h"

#include <orva/ui/property_pages.h>

namespace ORVA::shell_tests
{
namespace
{
// A property item with one value each of three kinds, a number, a text with a button and a flag,
// so that the grid has three different rows to show.
class three_values : public CORVAPropertyItemImpl
{
public:
    three_values() : CORVAPropertyItemImpl(true) {}
    const wchar_t *TagName() const override { return L"three"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        // One map serves all objects of the class. It is built on the first call, and the entries
        // vector is static too because the map refers to it.
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        // A local object supplies the members to describe, since the map is not tied to the item
        // that happened to ask first.
        three_values proto;
        _AddPropertyMapEntry(&proto, entries, proto.count, L"count", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.note, L"note", 0, ORVA_PROP_BUTTON, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.flag, L"flag", 0, 0, 0, nullptr);
        // Comes after the last entry is added; it ties the vector to the map, and the early return
        // above relies on map.entries being set by then.
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    CORVAPropertyInt count{7};
    CORVAPropertyString note{L"with a button"};
    CORVAPropertyBool flag{false};
};

using PropertyPaneTest = FrameTest;

TEST_F(PropertyPaneTest, TheGridFillsThePaneAndShowsTheValues)
{
    test_module *module = add(L"x", x_commands(), x_resources());
    CORVAPropertyPane pane(*module);
    // The pane can only be made while the frame is being created, so Create runs from the module's
    // OnCreate, inside open(). An ASSERT in the lambda leaves only the lambda.
    module->on_create = [&] {
        ASSERT_EQ(pane.Create(L"Properties", CRect(0, 0, 220, 300), 1234,
                              platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT, 0, true, 0, 0),
                  1);
    };
    ASSERT_TRUE(open());
    EXPECT_EQ(pane.LayoutInfo(), kPaneSecondary);
    ASSERT_TRUE(pane.prop_ctrl().IsWindow());
    EXPECT_EQ(pane.prop_ctrl().GetDlgCtrlID(), 1234);
    CRect client, grid;
    pane.GetClientRect(&client);
    pane.prop_ctrl().GetWindowRect(&grid);
    // The grid's rectangle is in screen coordinates and the client's starts at 0, 0, so only the
    // sizes are compared.
    EXPECT_EQ(grid.Width(), client.Width());
    EXPECT_EQ(grid.Height(), client.Height());
    three_values item;
    pane.prop_ctrl().SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
    EXPECT_EQ(pane.prop_ctrl().row_count(), 3);
    pane.prop_ctrl().SetFocus();
    pane.prop_ctrl().select_item(&item, &item.note);
    pump();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "PropertyPaneTest.Grid"));
    // The item is declared after the pane and is destroyed before it, so the grid has to let go of
    // it here.
    pane.prop_ctrl().SetProperty({});
}
} // namespace
} // namespace ORVA::shell_tests
