// The project import dialog over a small test project of folders and leaves: no project gives -1,
// unchecking a folder unchecks its descendants, nothing checked disables OK, and OK removes
// exactly the unchecked items.
#include "dialog_picture.h"
#include "scripted_dialog_fixture.h"

#include <orva/ui/import_dialogs.h>

#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// One node of the test project. It owns its children, so erasing a child destroys that child's
// whole subtree with it.
class TestItem final : public IORVAProjectImportItem
{
public:
    explicit TestItem(std::wstring n) : name(std::move(n)) {}
    TestItem &add(const wchar_t *child)
    {
        // Each child sits behind its own pointer, so its address stays the same when the vector
        // grows. The returned reference and the pointers held as tree item data rely on that until
        // the child is erased.
        children.push_back(std::make_unique<TestItem>(child));
        return *children.back();
    }
    uint32_t GetMiscFlags() const override { return flags; }
    bool HasImportState() const override { return true; }
    void ModifyMiscFlagsHierarchically(uint32_t remove, uint32_t added) override
    {
        // Bits are removed before others are added, so a bit given in both ends up set. The change
        // runs down to the descendants and never up to a parent.
        flags = (flags & ~remove) | added;
        for (auto &c : children)
            c->ModifyMiscFlagsHierarchically(remove, added);
    }
    bool HasMiscFlagHierarchically(uint32_t flag) const override
    {
        // The item's own flag answers first, then the first descendant that carries it. An
        // unflagged folder therefore still answers true while one leaf below it is flagged.
        if ((flags & flag) != 0)
            return true;
        for (const auto &c : children)
            if (c->HasMiscFlagHierarchically(flag))
                return true;
        return false;
    }
    void InsertTree(CORVATreeCtrl &tree, HTREEITEM parent) override
    {
        // Rows are made for the children only, so the item this is called on, such as the project,
        // gets no row of its own.
        for (auto &c : children)
        {
            const HTREEITEM at = tree.InsertItem(c->name.c_str(), parent);
            // The row carries the plain item pointer, which find() casts back to TestItem. The
            // tree does not own it.
            tree.SetItemData(at, reinterpret_cast<uintptr_t>(c.get()));
            c->InsertTree(tree, at);
        }
    }
    bool RemoveChildren(IORVAProjectItemPredicate &predicate, CORVATreeCtrl *) override
    {
        // The predicate is asked once for each direct child, and true erases it. The result tells
        // the caller whether this item has been left without children.
        std::erase_if(children, [&](const std::unique_ptr<TestItem> &c) { return predicate(*c); });
        return children.empty();
    }
    // "name(child,child)" of what is left.
    std::wstring shape() const
    {
        std::wstring out = name;
        if (!children.empty())
        {
            out += L"(";
            for (size_t i = 0; i < children.size(); ++i)
                out += (i != 0 ? L"," : L"") + children[i]->shape();
            out += L")";
        }
        return out;
    }

    std::wstring name;
    // Items start out flagged for import, which is why every box reads as checked when the dialog
    // opens.
    uint32_t flags = kImportFlag;
    std::vector<std::unique_ptr<TestItem>> children;
};

class ImportProjectTest : public exchange_test::ScriptedDialogTest
{
protected:
    // Builds project(A(a1,a2),B(b1),c). With its own flag left set, the project would answer true
    // to HasMiscFlagHierarchically even with every item below it cleared.
    ImportProjectTest() : project(L"project")
    {
        // The project itself is no item the user checks.
        project.flags = 0;
        TestItem &a = project.add(L"A");
        a.add(L"a1");
        a.add(L"a2");
        project.add(L"B").add(L"b1");
        project.add(L"c");
    }
    // Depth-first search through the siblings from the given row, looking below each one before
    // moving on. A null start ends the recursion, and names are unique in this project, so the
    // first match is the wanted row.
    HTREEITEM find(CORVATreeCtrl &tree, HTREEITEM from, const std::wstring &name)
    {
        for (HTREEITEM i = from; i != nullptr; i = tree.GetNextSiblingItem(i))
        {
            if (reinterpret_cast<TestItem *>(tree.GetItemData(i))->name == name)
                return i;
            if (HTREEITEM below = find(tree, tree.GetChildItem(i), name))
                return below;
        }
        return nullptr;
    }
    int state(CORVATreeCtrl &tree, const wchar_t *name)
    {
        // The state image index lies in the bits from 12 up, so 0x2000 gives 2. In these tests 1
        // stands for unchecked and 2 for checked.
        return static_cast<int>(tree.GetItemState(find(tree, tree.CTreeCtrl::GetRootItem(), name), platform::TVIS_STATEIMAGEMASK) >> 12);
    }
    // The tree's check-state notification for the item, as a click on its box sends it.
    void set_check(HWND dlg, CORVATreeCtrl &tree, const wchar_t *name, bool checked)
    {
        NMORVATREECHECK change;
        change.hdr.hwndFrom = tree.m_hWnd;
        change.hdr.idFrom = CORVAImportProjectDialog::kTree;
        change.hdr.code = ORVA_TVN_CHECKCHANGED;
        change.item = find(tree, tree.CTreeCtrl::GetRootItem(), name);
        // The current state is the one before the click, hence the opposite of the new check
        // value.
        change.current = checked ? 0 : 1;
        change.check = checked;
        table.send(dlg, platform::WM_NOTIFY, CORVAImportProjectDialog::kTree, reinterpret_cast<LPARAM>(&change));
    }

    TestItem project;
};

TEST_F(ImportProjectTest, WithoutAProjectNothingRuns)
{
    CORVAImportProjectDialog dialog;
    bool ran = false;
    table.set_modal_script({[&](HWND) { ran = true; }});
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(ran);
    // The script was not run, so it is replaced by an empty one; it holds a reference to the local
    // ran.
    table.set_modal_script({});
}

TEST_F(ImportProjectTest, UncheckedItemsAreRemovedOnOk)
{
    CORVAImportProjectDialog dialog;
    dialog.m_project = &project;
    std::vector<int> at_start, after_a;
    // Both start at the opposite of what is expected, so a script that fails to reach them fails
    // the test.
    bool ok_all_off = true, ok_one_on = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                CORVATreeCtrl &tree = dialog.Tree();
                                for (const wchar_t *n : {L"A", L"a1", L"a2", L"B", L"b1", L"c"})
                                    at_start.push_back(state(tree, n));
                                set_check(dlg, tree, L"A", false);
                                for (const wchar_t *n : {L"A", L"a1", L"a2", L"B"})
                                    after_a.push_back(state(tree, n));
                                set_check(dlg, tree, L"B", false);
                                set_check(dlg, tree, L"c", false);
                                ok_all_off = enabled(dlg, platform::IDOK);
                                // Only a2 is checked again. A keeps its cleared flag, so OK must
                                // come back on through a descendant.
                                set_check(dlg, tree, L"a2", true);
                                ok_one_on = enabled(dlg, platform::IDOK);
                                EXPECT_EQ(state(tree, L"a2"), 2);
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg, "ImportProjectTest.Tree").empty());
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(at_start, (std::vector<int>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(after_a, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_FALSE(ok_all_off);
    EXPECT_TRUE(ok_one_on);
    // The unchecked folder stays for its checked child; everything else unchecked is gone.
    EXPECT_EQ(project.shape(), L"project(A(a2))");
}

TEST_F(ImportProjectTest, CancelLeavesTheProjectWhole)
{
    CORVAImportProjectDialog dialog;
    dialog.m_project = &project;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // B and b1 lose their flags here, yet the full shape is expected
                                // afterwards: unchecking alone removes nothing from the project.
                                set_check(dlg, dialog.Tree(), L"B", false);
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(project.shape(), L"project(A(a1,a2),B(b1),c)");
}
} // namespace
} // namespace ORVA
