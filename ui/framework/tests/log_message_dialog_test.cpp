// The log message dialog, run by script through the log buffer: which buttons its kinds take,
// the default one, the result of a click, the caption and the list, and a sketch as PNG.
#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "png_canvas.h"

#include <orva/ui/log_buffer.h>
#include <orva/ui/winapp.h>

#include <gtest/gtest.h>

#include <string>

namespace log_message_dialog_tests
{
using namespace ORVA;
using platform::ui::window_table;

constexpr int kList = 3035, kRight = 3124, kLeft = 3125;

// The rows as the list asks the dialog for them: (text, image).
std::vector<std::pair<std::wstring, int>> rows_of(window_table &table, platform::HWND dialog, int count)
{
    std::vector<std::pair<std::wstring, int>> rows;
    for (int i = 0; i < count; ++i)
    {
        wchar_t text[256] = {};
        platform::ui::NMLVDISPINFOW info{};
        info.hdr.hwndFrom = table.child_by_id(dialog, kList);
        info.hdr.idFrom = kList;
        info.hdr.code = platform::LVN_GETDISPINFOW;
        info.item.mask = platform::LVIF_TEXT | platform::LVIF_IMAGE;
        info.item.iItem = i;
        info.item.pszText = text;
        info.item.cchTextMax = 256;
        table.send(dialog, platform::WM_NOTIFY, kList, reinterpret_cast<platform::LPARAM>(&info));
        rows.emplace_back(text, info.item.iImage);
    }
    return rows;
}

// The dialog's sketch under its caption, with the list's rows drawn where the list lies (the
// core's list draws nothing itself): a red mark for an error, a yellow one for a warning.
void save_log_picture(window_table &table, platform::HWND dialog,
                      const std::vector<std::pair<std::wstring, int>> &rows)
{
    using platform::ui::RGB;
    const platform::RECT outer = table.window_rect(dialog);
    const int caption = 20;
    ui_test::png_canvas canvas(outer.right - outer.left, outer.bottom - outer.top + caption);
    canvas.dc.FillSolidRect(0, 0, outer.right - outer.left, caption, RGB(0x2B, 0x57, 0x9A));
    canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dialog)));
    canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
    canvas.dc.SetTextColor(RGB(255, 255, 255));
    canvas.dc.TextOut(6, 3, table.stored_text(dialog));
    dialog_test::draw_dialog_sketch(canvas.dc, table, dialog, caption);
    platform::RECT list = table.window_rect(table.child_by_id(dialog, kList));
    list.top += caption;
    list.bottom += caption;
    canvas.dc.FillSolidRect(&list, RGB(255, 255, 255));
    canvas.dc.Draw3dRect(&list, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80));
    canvas.dc.SetTextColor(RGB(0, 0, 0));
    int y = list.top + 2;
    for (const auto &[text, image] : rows)
    {
        canvas.dc.FillSolidRect(list.left + 4, y + 3, 10, 10, image == 114 ? RGB(200, 30, 30) : RGB(230, 180, 0));
        canvas.dc.TextOut(list.left + 20, y, text);
        canvas.dc.FillSolidRect(list.left + 1, y + 17, list.right - list.left - 2, 1, RGB(0xE0, 0xE0, 0xE0));
        y += 18;
    }
    canvas.write();
}

TEST(LogMessageDialog, ButtonsFollowTheirKindsAndEndTheDialog)
{
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table;
    CWinApp app(L"Rivora");
    CORVALogBuffer log;
    log.Add(CORVALogBuffer::error, L"Cannot read \"rivers.shp\":\nthe header is damaged");
    log.Add(CORVALogBuffer::warning, L"Layer \"roads\" has no features in the view and is left out of the list");
    log.Add(CORVALogBuffer::warning, L"3 points lie outside the grid");
    const CStringW ok = view_resource_mgr().getString(362);
    const CStringW ignore = view_resource_mgr().getString(363);
    const struct
    {
        unsigned buttons;
        bool left_shown;
        std::wstring right_text, left_text;
        int default_id;
        int clicked;
        intptr_t result;
    } cases[] = {
        {3, true, ignore.GetString(), ok.GetString(), kLeft, kRight, platform::IDIGNORE},
        {3, true, ignore.GetString(), ok.GetString(), kLeft, kLeft, platform::IDOK},
        {2, false, ignore.GetString(), L"", kRight, kRight, platform::IDIGNORE},
        {1, false, ok.GetString(), L"", kRight, kRight, platform::IDOK},
        {0, false, ok.GetString(), L"", kRight, kRight, platform::IDOK},
    };
    bool sketched = false;
    for (const auto &c : cases)
    {
        bool ran = false;
        table.set_modal_script({[&](platform::HWND dlg)
                                {
                                    ran = true;
                                    EXPECT_EQ(table.stored_text(dlg), L"Rivora");
                                    const platform::HWND right = table.child_by_id(dlg, kRight);
                                    const platform::HWND left = table.child_by_id(dlg, kLeft);
                                    EXPECT_TRUE(table.is_visible(right)) << c.buttons;
                                    EXPECT_EQ(table.is_visible(left), c.left_shown) << c.buttons;
                                    EXPECT_EQ(table.get_window_text(right), c.right_text) << c.buttons;
                                    if (c.left_shown)
                                        EXPECT_EQ(table.get_window_text(left), c.left_text);
                                    const platform::HWND def = table.child_by_id(dlg, c.default_id);
                                    EXPECT_EQ(table.style(def) & 0xF, platform::BS_DEFPUSHBUTTON) << c.buttons;
                                    const platform::HWND list = table.child_by_id(dlg, kList);
                                    EXPECT_EQ(table.send(list, platform::LVM_GETITEMCOUNT, 0, 0), 3);
                                    platform::RECT client{};
                                    table.client_rect(list, client);
                                    EXPECT_GE(table.send(list, platform::LVM_GETCOLUMNWIDTH, 0, 0), client.right);
                                    // The right button sits right of the left one, both under the list.
                                    const platform::RECT rr = table.window_rect(right);
                                    const platform::RECT lr = table.window_rect(left);
                                    EXPECT_GT(rr.left, lr.right);
                                    EXPECT_GT(rr.top, table.window_rect(list).bottom);
                                    const auto rows = rows_of(table, dlg, 3);
                                    EXPECT_EQ(rows[0], std::make_pair(std::wstring(L"Cannot read \"rivers.shp\":; the header is damaged"), 114));
                                    EXPECT_EQ(rows[1].second, 115);
                                    if (!sketched)
                                    {
                                        sketched = true;
                                        save_log_picture(table, dlg, rows);
                                    }
                                    table.send(table.child_by_id(dlg, c.clicked), platform::BM_CLICK, 0, 0);
                                }});
        EXPECT_EQ(log.ShowMessage(c.buttons), c.result) << c.buttons;
        EXPECT_TRUE(ran);
    }

    // Closing it otherwise gives the cancel result; an empty buffer shows nothing.
    table.set_modal_script({[&](platform::HWND) {}});
    EXPECT_EQ(log.ShowMessage(1), platform::IDCANCEL);
    CORVALogBuffer empty;
    bool shown = false;
    table.set_modal_script({[&](platform::HWND) { shown = true; }});
    EXPECT_EQ(empty.ShowMessage(3), 1);
    EXPECT_FALSE(shown);
    CWnd::DeleteTempMap();
}
} // namespace log_message_dialog_tests
