// The kernel's text layer on the paths that CSV, log and settings output take: one formatted
// record line, and the conversion of wide text to the CP932 code page.
#include <orva/format.h>
#include <orva/string_type.h>

#include <platform/codepage.h>
#include <platform/text_format.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
// The loop feeds a new record number each pass. Precision 15 comes through the star argument, more
// than the 14 significant digits of the value.
void BM_FormatCsvLineNarrow(benchmark::State &state)
{
    char line[128];
    int i = 0;
    for (auto _ : state)
    {
        const int n =
            platform::format_text(line, sizeof line, "%d,%.*g,%s", i++, 15, 12.345678901234, "gauge");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatCsvLineNarrow);

// The C library on the same line, for scale.
void BM_FormatCsvLineSnprintf(benchmark::State &state)
{
    // The first record is "0,12.345678901234,gauge", 23 characters, and even a ten-digit counter
    // stays far below 128, so truncation plays no part in the time.
    char line[128];
    int i = 0;
    for (auto _ : state)
    {
        const int n = std::snprintf(line, sizeof line, "%d,%.*g,%s", i++, 15, 12.345678901234, "gauge");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatCsvLineSnprintf);

void BM_FormatCsvLineWideSmallBuffer(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
    {
        // The buffer object is built and destroyed on every pass, so both are part of the time.
        // The text is 21 wide characters while the counter has one digit, well under 64.
        ORVA::small_format_buffer<64> line(L"%d,%.*g,%s", i++, 15, 12.345678901234, L"観測所");
        benchmark::DoNotOptimize(line.text);
    }
}
BENCHMARK(BM_FormatCsvLineWideSmallBuffer);

void BM_FormatCsvLineKernelString(benchmark::State &state)
{
    // One string object serves all passes, unlike the small buffer above, which is made anew.
    ORVA::CStringA line;
    int i = 0;
    for (auto _ : state)
    {
        // The capital %S takes a wide argument in a narrow format, so converting the station name
        // is timed too.
        line.Format("%d,%.*g,%S", i++, 15, 12.345678901234, L"観測所");
        benchmark::DoNotOptimize(line.GetString());
    }
}
BENCHMARK(BM_FormatCsvLineKernelString);

void BM_EncodeCp932(benchmark::State &state)
{
    const std::wstring text = L"C:\\浸水メッシュ数\\river01,12.5,観測所A,2024/06/30 12:00:00";
    std::string bytes;
    for (auto _ : state)
    {
        // The encoder appends, so without this the output would grow with every pass.
        bytes.clear();
        platform::append_encoded(932, text, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EncodeCp932);

void BM_DecodeCp932(benchmark::State &state)
{
    std::string bytes;
    // Encoded once before the loop, so that only decoding is timed. Each of the ten Japanese
    // characters takes two bytes in CP932.
    platform::append_encoded(932, L"C:\\浸水メッシュ数\\river01,12.5,観測所A,2024/06/30 12:00:00", bytes);
    std::wstring text;
    for (auto _ : state)
    {
        text.clear();
        platform::append_decoded(932, bytes, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeCp932);
} // namespace
