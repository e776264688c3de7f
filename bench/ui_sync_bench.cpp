// The native backend's pass over a main window as the desktop's looks with a big KML document in
// its Objects tree: a frame with a toolbar of buttons, a status line, a view the core draws and a
// tree of 20,000 marks under one folder. One pass of the loop with nothing to do (what the program
// runs while it idles, inside a modal message box too), one after a mark's name was changed, and
// the pass that shows the marks once a document of 20,000 was loaded.
//
// Needs an X display (Xvfb); without one each benchmark is skipped with an error.
#include <benchmark/benchmark.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace platform;
using namespace platform::ui;
using platform::ui_wx::wx_backend;

constexpr int kMarks = 20000;

wx_backend *native()
{
    static std::unique_ptr<wx_backend> started = std::getenv("DISPLAY") != nullptr ? wx_backend::start() : nullptr;
    return started.get();
}

// The frame and its children, shown, with the tree's folder expanded.
class main_window
{
public:
    main_window()
    {
        table = std::make_unique<window_table>(window_table::clock_kind::system_clock);
        native()->install(*table);
        window_class frame_class;
        frame_class.name = L"OrvaBenchFrame";
        table->register_class(frame_class);
        window_class view_class;
        view_class.name = L"OrvaBenchView";
        table->register_class(view_class);
        frame = make(L"OrvaBenchFrame", L"Rivora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 1240, 840}, nullptr);
        for (int i = 0; i < 24; ++i)
            make(BUTTON_CLASS, L"Tool", WS_CHILD | WS_VISIBLE, RECT{4 + 40 * i, 2, 40 + 40 * i, 28}, frame);
        make(STATIC_CLASS, L"Ready", WS_CHILD | WS_VISIBLE, RECT{0, 780, 1200, 800}, frame);
        make(L"OrvaBenchView", L"", WS_CHILD | WS_VISIBLE, RECT{300, 30, 1200, 780}, frame);
        tree = make(TREEVIEW_CLASS, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                    RECT{0, 30, 300, 780}, frame);
        folder = insert(nullptr, L"Marks");
    }
    ~main_window()
    {
        for (HWND w : table->top_level_windows())
            table->destroy_window(w);
        native()->uninstall();
    }
    HTREEITEM insert(HTREEITEM parent, const std::wstring &text)
    {
        TVINSERTSTRUCTW item;
        item.hParent = parent;
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT;
        item.item.pszText = const_cast<wchar_t *>(text.c_str());
        return reinterpret_cast<HTREEITEM>(table->send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    void add_marks(int count)
    {
        for (int i = 0; i < count; ++i)
            marks.push_back(insert(folder, L"Mark " + std::to_wstring(i)));
        table->send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    }
    void remove_marks()
    {
        for (HTREEITEM mark : marks)
            table->send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(mark));
        marks.clear();
    }
    // The core's messages handled and the native forms brought up to date, as the loop does.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
        {
            table->run_waiting();
            native()->wait(0);
        }
    }

    std::unique_ptr<window_table> table;
    HWND frame = nullptr;
    HWND tree = nullptr;
    HTREEITEM folder = nullptr;
    std::vector<HTREEITEM> marks;

private:
    HWND make(const wchar_t *cls, const wchar_t *text, uint32_t style, RECT rect, HWND parent)
    {
        window_params params;
        params.class_name = cls;
        params.text = text;
        params.style = style;
        params.rect = rect;
        params.parent = parent;
        return table->create_window(params);
    }
};

bool skipped(benchmark::State &state)
{
    if (native() != nullptr)
        return false;
    state.SkipWithError("no X display answers (DISPLAY)");
    return true;
}

// The loop's pass with nothing to do: the backend finds every window as it pushed it.
void BM_IdlePassWith20000Marks(benchmark::State &state)
{
    if (skipped(state))
        return;
    main_window w;
    w.add_marks(kMarks);
    w.settle();
    for (auto _ : state)
        native()->wait(0);
    state.counters["tree_items"] = static_cast<double>(kMarks + 1);
}
BENCHMARK(BM_IdlePassWith20000Marks)->Unit(benchmark::kMicrosecond);

// A mark renamed, then the pass that shows it.
void BM_PassAfterOneMarkRenamed(benchmark::State &state)
{
    if (skipped(state))
        return;
    main_window w;
    w.add_marks(kMarks);
    w.settle();
    int round = 0;
    for (auto _ : state)
    {
        const std::wstring text = L"Renamed " + std::to_wstring(++round);
        TVITEMW item;
        item.mask = TVIF_TEXT;
        item.hItem = w.marks[static_cast<size_t>(round) % w.marks.size()];
        item.pszText = const_cast<wchar_t *>(text.c_str());
        w.table->send(w.tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        native()->wait(0);
    }
}
BENCHMARK(BM_PassAfterOneMarkRenamed)->Unit(benchmark::kMicrosecond);

// 20,000 marks added to the tree, shown by the next pass, and removed again (not timed).
void BM_PassShowingA20000MarkLoad(benchmark::State &state)
{
    if (skipped(state))
        return;
    main_window w;
    w.settle();
    for (auto _ : state)
    {
        w.add_marks(kMarks);
        native()->wait(0);
        state.PauseTiming();
        w.remove_marks();
        w.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PassShowingA20000MarkLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
