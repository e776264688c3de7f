// What the tests of the library's modal dialogs share: the English texts, recorded message boxes,
// and the user's actions in a scripted run (clicks, typing with the delayed updates run, reading
// controls).
#pragma once

#include "exchange_fixture.h"

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <string>

namespace ORVA::exchange_test
{
class ScriptedDialogTest : public ::testing::Test
{
protected:
    platform::ui::window_table table;
    box_recorder boxes;

    void SetUp() override { ASSERT_TRUE(load_english_texts()); }
    void TearDown() override { CWnd::DeleteTempMap(); }

    HWND item(HWND dlg, unsigned id) { return table.child_by_id(dlg, static_cast<int>(id)); }
    bool enabled(HWND dlg, unsigned id) { return table.is_enabled(item(dlg, id)); }
    bool checked(HWND dlg, unsigned id)
    {
        return table.send(item(dlg, id), platform::BM_GETCHECK, 0, 0) == platform::BST_CHECKED;
    }
    void click(HWND dlg, unsigned id) { table.send(item(dlg, id), platform::BM_CLICK, 0, 0); }
    std::wstring text(HWND dlg, unsigned id) { return table.get_window_text(item(dlg, id)); }
    // Replaces the edit's text as the user types it; the delayed updates run before any click.
    void type(HWND dlg, unsigned id, const wchar_t *typed)
    {
        HWND edit = item(dlg, id);
        table.send(edit, platform::EM_SETSEL, 0, -1);
        table.model_as<platform::ui::edit_model>(edit)->type(table, typed);
        table.run_waiting();
    }
    int height(HWND dlg)
    {
        const RECT r = table.window_rect(dlg);
        return r.bottom - r.top;
    }
    static std::wstring res(unsigned id) { return view_resource_mgr().getString(id).GetString(); }
};
} // namespace ORVA::exchange_test
