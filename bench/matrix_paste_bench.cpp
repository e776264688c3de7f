// The matrix control refusing a paste that would make a 1,023 x 16,384 table: the 35 KB text of
// one line of 16,383 TABs and then 1,023 line feeds, read from the clipboard, sized and refused
// with its message, the table left as it was. The process's peak resident size is reported
// beside the time (the refusal is meant to take neither time nor memory).
#include <orva/frame.h>
#include <orva/ui/matrix_ctrl.h>

#include <platform/ui/clipboard_model.h>
#include <platform/ui/window_table.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace ORVA;

void BM_RefusedPaste(benchmark::State &state)
{
    const message_box_handler previous = set_message_box_handler([](const wchar_t *, unsigned) { return 1; });
    platform::ui::window_table table;
    CWnd parent;
    if (!parent.CreateEx(0, nullptr, L"", platform::WS_POPUP, platform::RECT{0, 0, 400, 300}, nullptr, 0))
        std::abort();
    {
        CORVAMatrixCtrl matrix;
        if (!matrix.Create(platform::RECT{0, 0, 400, 300}, &parent,
                           platform::WS_CHILD | platform::WS_VISIBLE))
            std::abort();
        matrix.set_rowcol_max(2, 2);
        matrix.set_paste_mode(1);
        std::u16string text(16383, u'\t');
        text.append(1023, u'\n');
        table.clipboard().put_text_from_outside(text);
        for (auto _ : state)
            if (matrix.paste() || matrix.get_col_max() != 2)
                std::abort();
        matrix.DestroyWindow();
    }
    parent.DestroyWindow();
    set_message_box_handler(previous);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RefusedPaste)->Unit(benchmark::kMillisecond);
} // namespace
