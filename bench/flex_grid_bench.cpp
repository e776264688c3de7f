// The flex grid in virtual mode over 1,000,000 rows by 50 columns, on a 1024 x 768 client: one
// full page painted (cells with texts from the hook, labels, the overlay), and paging down by
// Page Down key by key with the repaint each page needs
// (the window's paint: the picture drawn once and copied). The client matrix answers one shared
// header and one shared cell for every slot, as a virtual client's would.
#include <orva/ui/flex_grid.h>

#include <platform/ui/window_table.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using namespace ORVA;

constexpr int kRows = 1000000;
constexpr int kCols = 50;

class virtual_matrix : public flex_matrix
{
public:
    int32_t row_size() const override { return kRows; }
    int32_t col_size() const override { return kCols; }
    flex_cell_ptr &at(int32_t, int32_t) override { return cell; }
    const flex_cell_ptr &at(int32_t, int32_t) const override { return cell; }
    flex_row_header_ptr &row_header(int32_t, const flex_row_header_ptr &) override { return row; }
    flex_row_header_ptr row_header(int32_t) const override { return row; }
    flex_col_header_ptr &col_header(int32_t, const flex_col_header_ptr &) override { return col; }
    flex_col_header_ptr col_header(int32_t) const override { return col; }

    flex_cell_ptr cell;
    flex_row_header_ptr row{new CORVAFlexGridRowHeader()};
    flex_col_header_ptr col{new CORVAFlexGridColHeader()};
};

class numbers_grid : public CORVAFlexGridCtrl
{
public:
    using CORVAFlexGridCtrl::CORVAFlexGridCtrl;
    bool get_disp_string(int32_t row, int32_t col, std::wstring &text) override
    {
        text = std::to_wstring(row * 7 + col);
        return true;
    }
    bool get_label_string(int32_t row, int32_t col, std::wstring &text) override
    {
        text = row >= 0 ? std::to_wstring(row + 1) : L"C" + std::to_wstring(col);
        return true;
    }
};

struct fixture
{
    platform::ui::window_table table;
    CWnd host;
    virtual_matrix *matrix = new virtual_matrix();
    numbers_grid grid{nullptr, matrix};

    fixture()
    {
        host.CreateEx(0, nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 1024, 768},
                      nullptr, 0);
        grid.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 1024, 768), &host, 1);
        matrix->cell = grid.container().default_cell();
        ORVAFlexGridConfig c = grid.get_config();
        c.virtual_mode = true;
        grid.set_config(c);
        grid.resize(kRows, kCols);
        grid.draw_control(grid.get_memdc());
    }
};

void BM_PaintPage(benchmark::State &state)
{
    fixture f;
    for (auto _ : state)
    {
        f.grid.draw_control(f.grid.get_memdc());
        benchmark::ClobberMemory();
    }
    state.counters["visible_rows"] = f.grid.visible_rows();
    state.counters["visible_cols"] = f.grid.visible_cols();
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State &state)
{
    fixture f;
    f.grid.set_selection({0, 0});
    for (auto _ : state)
    {
        if (f.grid.selection().pos.row >= kRows - 100)
        {
            state.PauseTiming();
            f.grid.set_selection({0, 0});
            f.grid.draw_control(f.grid.get_memdc());
            state.ResumeTiming();
        }
        f.grid.on_keydown(platform::VK_NEXT, 0);
        f.grid.UpdateWindow();
        benchmark::DoNotOptimize(f.grid.top_row());
    }
    state.counters["top_row"] = f.grid.top_row();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);
} // namespace
