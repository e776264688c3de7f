// Project items, collections and the data manager with the test project: visibility and validity
// notifications, misc flags over a subtree, state images, name checks, faded styles, unique names,
// tree insertion order and removals, identifiers and their texts, and data objects written,
// released, read back and shared by a copy.
#include "png_canvas.h"
#include "project_fixture.h"
#include "test_project.h"
#include "tree_picture.h"

#include <platform/ui/window_table.h>

namespace ORVA::project_test
{
namespace
{
class ProjectItems : public ::testing::Test
{
protected:
    void SetUp() override { load_view_texts(); }
    // The state image index sits in bits 12 to 15 of the item state, so the shift turns 0x3000
    // into 3.
    int image(const CORVATreeItem &node)
    {
        return static_cast<int>(tree.GetItemState(node.TreeItem(), platform::TVIS_STATEIMAGEMASK) >> 12);
    }
    // Lists direct children only, in sibling order, so a comparison checks position as well as
    // presence.
    std::vector<std::wstring> child_names(const CORVATreeItem &node)
    {
        std::vector<std::wstring> names;
        for (CORVATreeItem child = node.GetChild(); child; child = child.GetNextSibling())
            names.emplace_back(tree.GetItemText(child.TreeItem()).GetString());
        return names;
    }
    // The parent window comes first because the tree is created as its child. Tests that need no
    // tree skip this call, which is why TearDown asks IsWindow before destroying either.
    void make_tree()
    {
        parent.CreateEx(0, platform::ui::STATIC_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                        platform::RECT{0, 0, 240, 260}, nullptr, 0);
        tree.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::TVS_CHECKBOXES | platform::TVS_LINESATROOT,
                    platform::RECT{0, 0, 240, 260}, &parent, 9);
    }
    // Closes the project while the tree and its window still exist, then destroys the child before
    // its parent. The fixture's members are destroyed only after this has run.
    void TearDown() override
    {
        project.CloseProject();
        if (tree.IsWindow())
            tree.DestroyWindow();
        if (parent.IsWindow())
            parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    // The project tree's handler as the project module gives it: each node's item decides.
    class item_states : public IORVATreeCtrl_ItemHandler
    {
    public:
        // Gives 0 for no state, otherwise 1 for hidden or 2 for visible, with 4 added for a radio
        // button: a visible radio item yields 6.
        int GetTreeItemState(const CORVATreeItem &node) override
        {
            auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr());
            if (item == nullptr || !item->HasVisibleState())
                return 0;
            return (item->IsRadioButton() ? 4 : 0) | (item->IsVisible() ? 2 : 1);
        }
        // Reports the state the item really ends in. When the item refuses the change, or the node
        // has no project item, the current state is handed back and the tree keeps what it showed.
        bool SetTreeItemState(const CORVATreeItem &node, bool current, bool wanted) override
        {
            auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr());
            return item != nullptr && item->SetVisible(wanted) ? item->IsVisible() : current;
        }
        int PreventPropagationMode(const CORVATreeItem &node) override
        {
            auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr());
            return item != nullptr ? item->PreventPropagationMode() : 0;
        }
    };

    // Declaration order matters, since members are destroyed in reverse. The tree goes before the
    // handler it points to, the project before the module it was built from, and the message box
    // capture outlasts them both, so boxes raised while they close are still caught.
    platform::ui::window_table table;
    capture_boxes boxes;
    scratch_folder folder;
    CORVAModuleMgr mgr;
    CORVAModule module{L"test", mgr, nullptr};
    test_project project{module, L"Study"};
    CWnd parent;
    item_states handler;
    CORVATreeCtrl tree{&handler};
};

// Counters in the test layer record each changing and changed call, so the checks can tell a real
// change from a repeated or refused one.
TEST_F(ProjectItems, VisibilityAndValidityNotifyOnlyOnChange)
{
    test_layer *layer = project.add_layer(L"Rivers");
    // Starts from an unmodified project. The visibility changes that follow must leave it so,
    // because the flag is still expected to be clear after the forced validity call.
    project.SetModified(false);
    EXPECT_TRUE(layer->SetVisible(true));
    // The layer is visible already, so setting it visible again fires neither notification.
    EXPECT_EQ(layer->visible_changing + layer->visible_changed, 0);
    EXPECT_TRUE(layer->SetVisible(false));
    EXPECT_EQ(layer->visible_changed, 1);
    // With the veto on, SetVisible returns false and the layer stays hidden.
    layer->veto = true;
    EXPECT_FALSE(layer->SetVisible(true));
    EXPECT_FALSE(layer->IsVisible());

    // The second argument forces both notifications although the value stays true. Without it, the
    // same call further down leaves the count at 1.
    EXPECT_TRUE(layer->SetValid(true, true));
    EXPECT_EQ(layer->valid_changing, 1);
    EXPECT_EQ(layer->valid_changed, 1);
    EXPECT_FALSE(project.IsModified()) << "a forced set to the same value changes nothing to save";
    EXPECT_TRUE(layer->SetValid(true, false));
    EXPECT_EQ(layer->valid_changing, 1);
    EXPECT_TRUE(layer->SetValid(false, false));
    EXPECT_TRUE(project.IsModified());

    // The manager carries visibility down, unless its mode keeps it.
    test_layer *second = project.add_layer(L"Roads");
    // The veto is lifted so that the layer no longer refuses changes. It is still hidden from
    // before, so the second layer is the one that shows the state being carried down.
    layer->veto = false;
    EXPECT_TRUE(project.SetVisible(false));
    EXPECT_FALSE(second->IsVisible());
    // A shortcut's state follows its parent, not its entity.
    struct shortcut_item : CORVAProjectShortcutItemImpl
    {
        using CORVAProjectShortcutItemImpl::CORVAProjectShortcutItemImpl;
        const wchar_t *TagName() const override { return L"shortcut"; }
    } shortcut(second, layer);
    EXPECT_EQ(shortcut.Name(), CStringW(L"Rivers"));
    EXPECT_FALSE(shortcut.HasVisibleState());
    // Parent and entity now differ: the second layer is visible and the first hidden, so a visible
    // shortcut can only have followed its parent.
    EXPECT_TRUE(second->SetVisible(true));
    EXPECT_TRUE(shortcut.IsVisible());
    EXPECT_FALSE(layer->IsVisible());
}

TEST_F(ProjectItems, MiscFlagsOverASubtree)
{
    test_layer *a = project.add_layer(L"A");
    test_layer *b = project.add_layer(L"B");
    // The first argument is the mask of bits to change, the second their new values. 3 | 8 sets
    // bits 0, 1 and 3, giving 11; mask 2 with value 0 then clears bit 1, leaving 9, which is 1 |
    // 8.
    project.ModifyMiscFlagsHierarchically(0xF, 3 | 8);
    project.ModifyMiscFlagsHierarchically(2, 0);
    for (CORVAProjectItemImpl *item : {static_cast<CORVAProjectItemImpl *>(&project), static_cast<CORVAProjectItemImpl *>(a),
                                       static_cast<CORVAProjectItemImpl *>(b)})
        EXPECT_EQ(item->GetMiscFlags(), 1 | 8);
    // A flag of several bits counts as set only when all its bits are: 9 & 3 is 1, not 3.
    EXPECT_FALSE(a->HasMiscFlag(3)) << "only bit 0 is set";
    EXPECT_TRUE(a->HasMiscFlag(1));
    b->ModifyMiscFlags(4, 4);
    // The search runs downwards from the item asked. The project finds the bit in B, while A, a
    // sibling of B, does not.
    EXPECT_TRUE(project.HasMiscFlagHierarchically(4));
    EXPECT_FALSE(a->HasMiscFlagHierarchically(4));
}

TEST_F(ProjectItems, NamesStatesAndStyles)
{
    test_layer *rivers = project.add_layer(L"Rivers");
    project.add_layer(L"Roads");
    project.add_table(L"Gauges");
    // A name must be non-empty and unused within the item's own collection. Roads belongs to
    // another layer and is refused, as is the layer's present name, while Gauges is taken only
    // among the tables and passes.
    const struct
    {
        const wchar_t *name;
        bool valid;
    } names[] = {{L"Roads", false}, {L"Rivers", false}, {L"Gauges", true}, {L"", false}, {L"Lakes", true}};
    for (const auto &n : names)
    {
        CORVAPropertyExchangeEdit px(&rivers->NameValue(), nullptr, n.name);
        EXPECT_EQ(rivers->OnPropValidate(px), n.valid) << std::wstring(n.name);
    }

    make_tree();
    const CORVATreeItem root = tree.GetRootItem();
    test_layer check(&project, L"check"), radio(&project, L"radio"), none(&project, L"none");
    check.SetVisible(false);
    radio.radio = true;
    none.has_state = false;
    // Expected state images: 1 for a hidden check item, 5 for a radio item left as constructed,
    // and 0 for an item without a state.
    const struct
    {
        test_layer *item;
        int image;
    } states[] = {{&check, 1}, {&radio, 5}, {&none, 0}};
    for (const auto &s : states)
    {
        CORVATreeItem node = root.InsertItem(s.item);
        s.item->UpdateTreeItemState(node);
        EXPECT_EQ(image(node), s.image) << s.item->Name().GetString();
    }

    shape_line_style line;
    line.colour = {10, 20, 30, 0xFF};
    // An invalid item is drawn at a quarter of its opacity. Integer alpha truncates, so 255 / 4
    // gives 63, or 0x3F; the marker's alpha is a float and becomes 0.25.
    EXPECT_EQ(CORVAProjectItemImpl::GetActualStyle(line, false).colour.a, 0x3F);
    EXPECT_EQ(CORVAProjectItemImpl::GetActualStyle(line, true).colour.a, 0xFF);
    shape_marker_style marker;
    EXPECT_FLOAT_EQ(CORVAProjectItemImpl::GetActualStyle(marker, false).fill.a, 0.25f);
    // The member overload takes validity from the item itself, so the layer has to be made invalid
    // first.
    rivers->SetValid(false, false);
    EXPECT_EQ(rivers->GetActualStyle(line).colour.a, 0x3F);

    // The point and the box are in radians: 15 / 3600 degrees is about 7.27e-5, and the height of
    // the box is twice that.
    const latlon_range box = CORVAProjectItemImpl::PseudoBounds(latlon{0.5, 1.0});
    EXPECT_NEAR(box.north - box.south, 2 * 7.27220521664304e-5, 1e-15) << "fifteen seconds of arc either way";
    latlon_range none_yet;
    none_yet.invalidate();
    EXPECT_EQ(project.GetBounds(), none_yet) << "items without bounds leave the range invalid";
}

TEST_F(ProjectItems, UniqueNames)
{
    for (const wchar_t *n : {L"Layer", L"Layer2", L"Layer7x"})
        project.add_layer(n);
    // The next number is one above the highest in use. Layer2 gives 2, while Layer7x does not
    // count because text follows its digits, so the result is Layer3.
    EXPECT_EQ(project.layers.UniqueName(L"Layer", 0, 0), CStringW(L"Layer3"));
    EXPECT_EQ(project.layers.GetMaxIndex(L"Layer", 0, 0), 2u);
    EXPECT_EQ(project.tables.SimpleUniqueName(L"Route", 0, 0), CStringW(L"Route"));
    project.add_table(L"Route");
    // This form keeps a free name as it is and otherwise adds a number in brackets, starting from
    // 2 since the bare name counts as the first.
    EXPECT_EQ(project.tables.SimpleUniqueName(L"Route", 0, 0), CStringW(L"Route(2)"));
    project.add_table(L"Route(5)");
    project.add_table(L"Route(x)");
    // Gaps are not filled: with Route(5) present the next is 6, although 2 to 4 are free. Route(x)
    // holds no number and is passed over.
    EXPECT_EQ(project.tables.SimpleUniqueName(L"Route", 0, 0), CStringW(L"Route(6)"));

    // Two imported A into a collection holding an A.
    project.add_layer(L"A");
    // The import flag marks which items may be renamed. The A that was there before lacks it and
    // keeps its name, the two imported ones become A(2) and A(3), and the flag is cleared
    // afterwards.
    for (int i = 0; i < 2; ++i)
        project.add_layer(L"A")->ModifyMiscFlags(kProjectItemImportState, kProjectItemImportState);
    project.layers.OnAfterImport();
    std::vector<std::wstring> names;
    for (const auto &d : project.layers)
        names.emplace_back(d.item->Name().GetString());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Layer", L"Layer2", L"Layer7x", L"A", L"A(2)", L"A(3)"}));
    EXPECT_FALSE(project.layers.HasMiscFlagHierarchically(kProjectItemImportState));
}

TEST_F(ProjectItems, InsertionFollowsTheListAndRemovalsKeepTheTree)
{
    make_tree();
    project.add_layer(L"B");
    project.add_layer(L"D");
    project.add_table(L"T");
    // The first three items were added without a tree, so RefreshTree has to build their nodes.
    // The insertions below are given the tree and add their own.
    project.SetProjectTree(&tree);
    project.RefreshTree();
    const CORVATreeItem node = project.FindNode(&project);
    ASSERT_TRUE(node);
    EXPECT_EQ(child_names(node), (std::vector<std::wstring>{L"B", L"D", L"T"}));
    auto &layers = project.layers;
    layers.InsertObject(&tree, new test_layer(&project, L"A"), layers.begin(), true, true, false);
    // The iterator is taken after A went in. The list is then A, B, D, so position 2 is D and C
    // lands between B and D.
    layers.InsertObject(&tree, new test_layer(&project, L"C"), std::next(layers.begin(), 2), false, true, false);
    // List order and tree order differ here: E follows D in the layer list, but its node goes
    // behind T, which belongs to the other collection.
    layers.AddObject(&tree, new test_layer(&project, L"E"), true, true);
    EXPECT_EQ(child_names(node), (std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"T", L"E"}))
        << "first, after its predecessor, and last of the owner's children";
    // C is selected because its call alone passes false as the first flag after the position;
    // adding E later does not move the selection.
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem().TreeItem()), CStringW(L"C"));

    // Check states: one hidden layer makes the project mixed.
    project.item<test_layer>(layers, 1)->SetVisible(false);
    // Index 1 is B. UpdateState carries its new state up to the project's node, where image 3
    // stands for a mix of visible and hidden children.
    project.UpdateState(project.item<test_layer>(layers, 1));
    EXPECT_EQ(image(node), 3);

    // A picture of the project tree.
    ui_test::png_canvas canvas(240, 150);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    tree_picture::draw_tree(canvas.dc, tree, 240, 150);
    canvas.write();

    // B was the only hidden layer, so removing it must also refresh the parent's node, which goes
    // from mixed (3) back to checked (2).
    EXPECT_TRUE(layers.RemoveObject(&tree, project.item<test_layer>(layers, 1), true, true));
    EXPECT_EQ(child_names(node), (std::vector<std::wstring>{L"A", L"C", L"D", L"T", L"E"}));
    EXPECT_EQ(image(node), 2);
    // An item that is not in the list is refused and left alone. It lives on the stack, so the
    // collection must not delete it.
    test_layer stranger(&project, L"X");
    EXPECT_FALSE(layers.RemoveObject(&tree, &stranger, true, true));

    // Removing everything the items allow, then everything.
    struct named_d : IORVAProjectItemPredicate
    {
        bool Match(CORVAProjectItemImpl *item) override { return item->Name() == L"D"; }
    } only_d;
    // Only D matches. The result is false while A, C and E remain, and true once the null
    // predicate has matched everything.
    EXPECT_FALSE(layers.RemoveChildren(&only_d, &tree, true, true));
    EXPECT_EQ(child_names(node), (std::vector<std::wstring>{L"A", L"C", L"T", L"E"}));
    // Redrawing must be on again after a removal, also when only some of the items went.
    EXPECT_TRUE(tree.IsRedrawEnabled());
    EXPECT_TRUE(layers.RemoveChildren(nullptr, &tree, true, true));
    EXPECT_EQ(child_names(node), (std::vector<std::wstring>{L"T"}));
    struct folder : CORVAProjectItemMgrImpl
    {
        using CORVAProjectItemMgrImpl::CORVAProjectItemMgrImpl;
        const wchar_t *TagName() const override { return L"folder"; }
    };
    auto *folder_item = new folder(&project, L"Fixed");
    project.tables.AddObject(&tree, folder_item, true, true);
    // T is deleted, but the folder refuses and stays in the list, so callers cannot count on an
    // empty collection afterwards.
    project.tables.RemoveAllObjects(&tree, true, true);
    ASSERT_EQ(project.tables.size(), 1u) << "an item manager denies its deletion";
    EXPECT_EQ(project.tables.front().item.get(), folder_item);
}

TEST_F(ProjectItems, IdentifiersAndTheirTexts)
{
    CORVAProjectDataMgr::CIdentifierGenerator generator;
    EXPECT_LE(generator.counter(), 0x8000000000000000ull);
    EXPECT_GT(generator.counter(), 132000000000000000ull) << "100-ns units since 1601, after 2019";
    // The counter is raised before use, so 0x...0707 becomes 0x...0708. It fills the last eight
    // bytes of the identifier, lowest byte first, which puts 08 07 at the front of the fourth
    // group; the first eight bytes stay zero.
    generator.set_counter(0x0102030405060707ull);
    platform::GUID id{};
    generator.NewIdentifier(id, true);
    EXPECT_EQ(CORVAProjectDataMgr::FormatIdentifier(id), CStringW(L"00000000-0000-0000-0807-060504030201"));
    // Raising the largest value wraps to 0, which would give the all-zero identifier. The
    // generator steps over it to 1, hence the single 01 byte in the text.
    generator.set_counter(~0ull);
    generator.NewIdentifier(id, true);
    EXPECT_EQ(CORVAProjectDataMgr::FormatIdentifier(id), CStringW(L"00000000-0000-0000-0100-000000000000"));

    generator.NewIdentifier(id, false);
    const CStringW text = CORVAProjectDataMgr::FormatIdentifier(id);
    ASSERT_EQ(text.GetLength(), 36);
    // With groups of 8, 4, 4, 4 and 12 digits, index 14 opens the third group and holds the
    // version, and index 19 opens the fourth and holds the variant, one of 8, 9, a or b.
    EXPECT_EQ(text[14], L'4') << "a random version-4 UUID in its text order";
    EXPECT_NE(std::wstring(L"89ab").find(text[19]), std::wstring::npos);
    platform::GUID back{};
    ASSERT_TRUE(CORVAProjectDataMgr::ParseIdentifier(text.GetString(), back));
    EXPECT_EQ(back, id);

    // The texts of 35 and 37 characters fail on length. The path has exactly 36, so it takes a
    // check of the characters themselves to refuse it. Upper and lower case digits may be mixed.
    const struct
    {
        const wchar_t *text;
        bool parses;
    } cases[] = {{L"00000000-0000-0000-0000-000000000000", true},
                 {L"0000000-0000-0000-0000-000000000000", false},
                 {L"00000000-0000-0000-0000-0000000000000", false},
                 {L"0000000g-0000-0000-0000-000000000000", false},
                 {L"00000000-0000-0000-0000-00000000000g", false},
                 {L"../../../../../../etc/passwd/aaaaaaa", false},
                 {L"ABCDEF01-2345-6789-abcd-ef0123456789", true}};
    test_table *table = project.add_table(L"T");
    for (const auto &c : cases)
    {
        platform::GUID parsed{};
        EXPECT_EQ(CORVAProjectDataMgr::ParseIdentifier(c.text, parsed), c.parses) << std::wstring(c.text);
        // The call succeeds even for a text that does not parse; the load identifier is then null.
        ASSERT_TRUE(project.DataMgr().SetLoadIdentifier(table->data_id(), c.text));
        const platform::GUID loaded = project.DataMgr().GetDataInfo(table->data_id())->load_id;
        // A null identifier is expected for refused texts and for the all-zero one. Among the
        // texts that parse, a leading 0 marks that one, so only the last case must give a value.
        EXPECT_EQ(loaded == platform::GUID{}, !c.parses || std::wstring(c.text)[0] == L'0');
        EXPECT_EQ(table->data(), nullptr) << "nothing to load";
    }
}

TEST_F(ProjectItems, DataObjectsAreWrittenWhenReleasedAndSharedByACopy)
{
    const std::string bytes = "table bytes";
    test_table *table = project.add_table(L"T", &bytes);
    // This reference keeps the object loaded, and while it is held the manager refuses to delete
    // the file.
    intrusive_ptr<blob_data> blob = table->data();
    ASSERT_NE(blob, nullptr);
    EXPECT_FALSE(project.DataMgr().DeleteFile(table->data_id())) << "a loaded object keeps its file";
    blob->SetModified(false);
    // Skipping an unmodified object still counts as success, so the save counter, not the result,
    // shows whether anything was written.
    EXPECT_TRUE(blob->Save(nullptr, SaveProjectData_Default));
    EXPECT_EQ(blob->saves, 0) << "option 0 writes only a modified object";
    EXPECT_TRUE(blob->Save(nullptr, SaveProjectData_Always));
    EXPECT_EQ(blob->saves, 1);

    // Released while modified: written into the work data folder, read back by the next load.
    blob->bytes = "edited";
    blob->SetModified(true);
    // Dropping the last reference triggers the write. The manager's record does not keep the
    // object alive, and its loaded pointer is null afterwards.
    blob = nullptr;
    const pathname work = project.WorkDataFolder(true)->path();
    ASSERT_FALSE(work.empty());
    const CORVAProjectDataMgr::DataInfo *info = project.DataMgr().GetDataInfo(table->data_id());
    EXPECT_EQ(info->loaded, nullptr);
    EXPECT_EQ(info->output_folder->path(), work);
    intrusive_ptr<blob_data> again = table->data();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bytes, "edited");
    // One load shows that this is a new object filled from the file, not the edited one kept in
    // memory.
    EXPECT_EQ(again->loads, 1);
    // The reference has to go first, because DeleteFile succeeds only for an object that is not
    // loaded.
    again = nullptr;
    EXPECT_TRUE(project.DataMgr().DeleteFile(table->data_id()));
    // With the file gone the table yields null rather than an empty object, and the identifier is
    // marked as failed to load.
    EXPECT_EQ(table->data(), nullptr);
    EXPECT_TRUE(project.DataMgr().IsLoadFailed(table->data_id()));

    // A copy within the project reads the one file until the next save gives each its own.
    project.add_table(L"U", &bytes);
    // Saving first gives U a file in the project's data folder, which the copy can then refer to.
    ASSERT_TRUE(project.SaveProjectFile(folder.file("c.prj"), L""));
    xml::document_ptr doc = xml::createDocument(nullptr);
    const xml::node_ptr fragment = doc->createDocumentFragment();
    // Copy mode has to span both the Save of the source and the Load of the copy, so that the
    // element passed between them refers to the existing file.
    project.DataMgr().BeginCopyMode();
    // T is still in the list at index 0, so index 1 is U.
    test_table *source = project.item<test_table>(project.tables, 1);
    const xml::element_ptr element = source->Save(doc, fragment);
    auto *copy = new test_table(&project, L"");
    copy->Load(element);
    // A null tree adds the item to the collection without creating a node.
    project.tables.AddObject(nullptr, copy, true, true);
    project.DataMgr().EndCopyMode();
    const auto *source_info = project.DataMgr().GetDataInfo(source->data_id());
    const auto *copy_info = project.DataMgr().GetDataInfo(copy->data_id());
    EXPECT_EQ(copy_info->load_id, source_info->load_id);
    EXPECT_EQ(copy_info->load_folder->path(), source_info->load_folder->path());
    EXPECT_EQ(copy->data()->bytes, bytes);
    ASSERT_TRUE(project.SaveProjectFile(folder.file("c.prj"), L""));
    // Both records are read again through the pointers taken before the save. The copy now has an
    // identifier of its own, so later edits to one table do not reach the other's file.
    EXPECT_NE(copy_info->load_id, source_info->load_id);
    size_t files = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder.at("c.prj.data")))
        ++files;
    EXPECT_EQ(files, 2u) << "U and the copy of U; the deleted file of T is passed over";
}
} // namespace
} // namespace ORVA::project_test
