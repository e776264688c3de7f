// The paged list on a host window that answers its cell requests.
#include <orva/ui/paged_list.h>
#include <orva/ui/window_dc.h>

#include "control_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ORVA;
using namespace ORVA::control_tests;
using platform::ui::RGB;

namespace
{
// Tests paging, column layout, painting and mouse selection of the paged list in a host window.
// The list asks its host for the text of each cell while painting; the fixture records those
// requests and, unless told not to, answers them with the item and column numbers. Clicks travel
// the other way, as notifications kept in the log, from which a helper recovers the row items.
// Pixel checks use the fixed colours and the 400 x 216 geometry set up before each test.
constexpr COLORREF kBack = RGB(255, 255, 255), kText = RGB(0, 0, 0), kEnd = RGB(40, 80, 200),
                   kStart = RGB(200, 220, 255), kGrid = RGB(128, 128, 128), kItem = RGB(20, 20, 20),
                   kSelected = RGB(255, 255, 255);

// 400 x 216: the header 16 high, 10 rows of 20.
class PagedList : public ControlTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(list.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 216), host.get(), 5));
        list.set_colors(kBack, kText, kEnd, kStart, kGrid, kItem, kSelected);
        list.set_item_count_per_page(10);
        // clicks() copies a whole row_notify out of every matching record, so the log has to keep
        // that many bytes.
        log().record_size = sizeof(CORVAPagedListCtrl::row_notify);
        log().on_notify = [this](NMHDR *header) -> LRESULT {
            if (static_cast<int>(header->code) != CORVAPagedListCtrl::kCellText)
                return 0;
            auto *request = reinterpret_cast<CORVAPagedListCtrl::cell_text_request *>(header);
            // Recorded before the answer is decided, so requests are counted even when the host
            // leaves them unanswered.
            requests.push_back(*request);
            if (!answer)
                return 0;
            // The text is written into the list's own request, not into the copy just stored;
            // returning 1 reports it as answered.
            request->text.Format(L"item %d / %d", request->item, request->column);
            return 1;
        };
    }
    HWND hwnd() const { return list.GetSafeHwnd(); }
    // Returns the items of all logged notifications with this code, in the order they were sent.
    std::vector<int> clicks(int code) const
    {
        std::vector<int> items;
        for (const auto &n : log().notifies)
            if (n.code == code)
            {
                // The bytes are copied into a real row_notify because the log holds them only as
                // raw data.
                CORVAPagedListCtrl::row_notify info{};
                std::memcpy(&info, n.record.data(), sizeof info);
                items.push_back(info.item);
            }
        return items;
    }

    CORVAPagedListCtrl list;
    std::vector<CORVAPagedListCtrl::cell_text_request> requests;
    bool answer = true;
};
} // namespace

TEST_F(PagedList, PagesOfItemsAndTheirRequests)
{
    list.appned_column(L"Name", 1);
    list.set_items(25, 77);
    // 25 items at 10 per page give two full pages and one of 5.
    EXPECT_EQ(list.get_page_count(), 3u);
    EXPECT_FALSE(list.can_move_prev_page());
    // Moving before the first page, or past the last one further down, leaves the page unchanged.
    list.move_prev_page();
    EXPECT_EQ(list.get_page(), 0u);
    list.move_next_page();
    list.move_next_page();
    EXPECT_EQ(list.get_page(), 2u);
    list.move_next_page();
    EXPECT_EQ(list.get_page(), 2u);
    requests.clear();
    paint_all();
    ASSERT_EQ(requests.size(), 5u) << "the last page shows 5 rows";
    // Items are numbered across all pages and pages from zero, so page 2 begins at 2 * 10 = 20.
    EXPECT_EQ(requests.front().item, 20);
    EXPECT_EQ(requests.front().page, 2);
    EXPECT_EQ(requests.front().page_count, 3);
    EXPECT_EQ(requests.front().user_data, 77);
    EXPECT_EQ(pixel(hwnd(), 200, 16 + 5 * 20 + 10), kBack) << "empty space below";
    save_png(hwnd());

    list.set_items(0, 99);
    EXPECT_EQ(list.get_page_count(), 0u);
    // An empty list keeps the earlier user data: 77 stays and the 99 passed along with zero items
    // is ignored.
    EXPECT_EQ(list.get_user_data(), 77);
    // All bits set is the index reported when nothing is selected.
    EXPECT_EQ(list.get_selected_index(), 0xFFFFFFFFu);
}

TEST_F(PagedList, ColumnWidthsFollowTheWeights)
{
    list.appned_column(L"A", 1);
    list.appned_column(L"B", 1);
    list.appned_column(L"C", 2);
    // The weights add up to 4, so a width of 400 gives 100 per unit: 100, 100 and 200.
    const int expected[3][2] = {{0, 100}, {100, 100}, {200, 200}};
    for (int k = 0; k < 3; ++k)
    {
        int left = 0, width = 0;
        list.column_span(k, 400, left, width);
        EXPECT_EQ(left, expected[k][0]);
        EXPECT_EQ(width, expected[k][1]);
    }
}

TEST_F(PagedList, HeaderBands)
{
    // 40 high: 32 bands 1.25 apart; a row shows the last band that reaches it.
    list.set_label_height(40);
    paint_all();
    auto band = [](int i) {
        // Integer blend from start to end colour, never quite reaching the end because i stops at
        // 31. Band 16 has red (16 * 200 + 16 * 40) / 32 = 120.
        auto mix = [i](int s, int e) { return ((32 - i) * s + i * e) / 32; };
        return RGB(mix(200, 40), mix(220, 80), mix(255, 200));
    };
    for (int y = 0; y < 40; ++y)
    {
        int last = 0;
        for (int i = 0; i < 32; ++i)
            if (static_cast<int>(i * 1.25) <= y)
                last = i;
        // Band starts are truncated to whole rows. Row 4 still shows band 3, which starts at 3.75,
        // because band 4 starts at 5.
        EXPECT_EQ(pixel(hwnd(), 200, y), band(last)) << "row " << y;
    }
    save_png(hwnd(), "label40");
    // 300 high: bands 9.375 apart, each only 8 high, so the background shows between them.
    list.set_label_height(300);
    paint_all();
    EXPECT_EQ(pixel(hwnd(), 200, 7), RGB(200, 220, 255));
    EXPECT_EQ(pixel(hwnd(), 200, 8), kBack);
}

TEST_F(PagedList, UnansweredCellsKeepTheirGridLines)
{
    answer = false;
    list.appned_column(L"Name", 1);
    list.appned_column(L"Value", 1);
    list.set_items(3, 0);
    paint_all();
    // Row 0 from 16 to 36: the bottom line at y 35, the first cell's right edge at x 199.
    EXPECT_EQ(pixel(hwnd(), 50, 35), kGrid);
    EXPECT_EQ(pixel(hwnd(), 199, 25), kGrid);
    int dark = 0;
    // The scanned area stays clear of the grid lines, so any pixel differing from the background
    // would be cell content.
    for (int y = 17; y < 34; ++y)
        for (int x = 2; x < 197; ++x)
            dark += pixel(hwnd(), x, y) != kBack;
    EXPECT_EQ(dark, 0) << "nothing drawn in the cell";
}

TEST_F(PagedList, ClicksSelectRowsNotTheHeader)
{
    list.appned_column(L"Name", 1);
    list.set_items(25, 0);
    // y 8 falls in the 16-pixel header, so there is neither a selection nor a notification.
    send_mouse(hwnd(), platform::WM_LBUTTONDOWN, 50, 8);
    EXPECT_EQ(list.get_selected_index(), 0xFFFFFFFFu);
    EXPECT_TRUE(clicks(CORVAPagedListCtrl::kRowClick).empty());
    // y is 16 + 60 + 5 = 81, five pixels into row 3.
    send_mouse(hwnd(), platform::WM_LBUTTONDOWN, 50, 16 + 3 * 20 + 5);
    EXPECT_EQ(list.get_selected_index(), 3u);
    EXPECT_EQ(clicks(CORVAPagedListCtrl::kRowClick), std::vector<int>{3});
    EXPECT_TRUE(list.is_visible_selected());
    send_mouse(hwnd(), platform::WM_LBUTTONDBLCLK, 50, 16 + 9 * 20 + 5);
    EXPECT_EQ(clicks(CORVAPagedListCtrl::kRowDblClick), std::vector<int>{9});
    list.move_next_page();
    EXPECT_FALSE(list.is_visible_selected()) << "the selection stays on its page";
    // No single click was sent to row 9, so the double click alone moved the selection there from
    // row 3.
    EXPECT_EQ(list.get_selected_index(), 9u);
    list.move_prev_page();
    paint_all();
    save_png(hwnd(), "selected");
    // The selected row: the mean of the highlight and the background.
    const COLORREF highlight = table.sys_color(platform::COLOR_HIGHLIGHT);
    // Each channel is averaged with 255, the background's value, using integer division.
    const COLORREF mean = RGB((platform::ui::GetRValue(highlight) + 255) / 2, (platform::ui::GetGValue(highlight) + 255) / 2,
                              (platform::ui::GetBValue(highlight) + 255) / 2);
    EXPECT_EQ(pixel(hwnd(), 390, 16 + 9 * 20 + 10), mean);
}

TEST_F(PagedList, FontSetsTheLabelHeight)
{
    platform::ui::CFont font;
    platform::LOGFONTW lf{};
    lf.lfHeight = -16;
    std::wcscpy(lf.lfFaceName, L"MS UI Gothic");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    // The list derives its label height from the font when this message arrives, so the message
    // has to precede the measurement.
    table.send(hwnd(), platform::WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), 0);
    CClientDC dc(&list);
    dc.SelectObject(&font);
    const int height = dc.GetTextExtent(std::wstring_view(L"\u3042" L"1")).cy;
    // The expected height is 1.4 times that of a sample mixing a Japanese character with a digit,
    // truncated to whole pixels.
    EXPECT_EQ(list.get_label_height(), static_cast<int>(1.4 * height));
}
