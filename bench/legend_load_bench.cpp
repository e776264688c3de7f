// A legend file of 200,000 items in random order (a comment before them), read into a pattern:
// the items are sorted once when all are in; and the same items read from the file's document.
// Reported as items per second.
#include <orva/geodata/legend_pattern.h>
#include <orva/xml_document.h>

#include "bench_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

using namespace ORVA;

namespace
{
void write_legend(const std::string &file, int items)
{
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<legendPattern name=\"many\" style=\"0\" valueType=\"10\" unit=\"m\" fieldName=\"\" "
           "boundary=\"1\" "
           "interpolation=\"0\">\n<!-- written by the benchmark -->\n";
    std::mt19937 random(167);
    std::uniform_real_distribution<double> value(-1000.0, 9000.0);
    char line[256];
    for (int i = 0; i < items; ++i)
    {
        std::snprintf(line, sizeof line,
                      "<item value=\"%.6f\" displayText=\"step %d\" lineStyle=\"0,1,%d,0,0,255\" "
                      "fillStyle=\"0,40,%d,0,0,255\" valueClass=\"0\"/>\n",
                      value(random), i, i % 256, (i * 7) % 256);
        out << line;
    }
    out << "</legendPattern>\n";
}

// The benchmark's file of that many items in a private folder; false (the benchmark skipped) when
// the folder cannot be made.
bool written_legend(benchmark::State &state, const bench::bench_folder &folder, int items)
{
    if (!folder.ok())
    {
        state.SkipWithError("no folder");
        return false;
    }
    write_legend(folder.file(), items);
    return true;
}

void BM_LegendFileLoad(benchmark::State &state)
{
    const int items = static_cast<int>(state.range(0));
    const bench::bench_folder folder("many.legend");
    if (!written_legend(state, folder, items))
        return;
    for (auto _ : state)
    {
        const intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl);
        if (!pattern->load(pathname(folder.wide_file().c_str())) ||
            pattern->size() != static_cast<size_t>(items))
        {
            state.SkipWithError("the file did not read");
            return;
        }
        benchmark::DoNotOptimize(pattern->size());
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_LegendFileLoad)->Arg(16000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The pattern read from the file's document already parsed, as patterns held in other documents
// are read.
void BM_LegendPatternFromDocument(benchmark::State &state)
{
    const int items = static_cast<int>(state.range(0));
    const bench::bench_folder folder("many.legend");
    if (!written_legend(state, folder, items))
        return;
    const xml::document_ptr doc = xml::createDocument(L"UTF-8");
    if (!doc->load(folder.wide_file().c_str()))
    {
        state.SkipWithError("the file did not parse");
        return;
    }
    const xml::element_ptr root = doc->documentElement();
    for (auto _ : state)
    {
        const intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl);
        if (!pattern->load(root) || pattern->size() != static_cast<size_t>(items))
        {
            state.SkipWithError("the document did not read");
            return;
        }
        benchmark::DoNotOptimize(pattern->size());
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_LegendPatternFromDocument)->Arg(200000)->Unit(benchmark::kMillisecond);
} // namespace
