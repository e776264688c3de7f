// Time-point conversions on the paths that run for every log line and every time value read from
// settings: fields of a time point, a form written into a stack buffer, and a text recognised.
#include <orva/systime.h>

#include <benchmark/benchmark.h>

namespace
{

void BM_FieldsOfTimePoint(benchmark::State &state)
{
    ORVA::systime t(2024, 3, 5, 7, 8, 9, 45, 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(t.zone_time(ORVA::hours(-9)));
        t += ORVA::milliseconds(1);
    }
}
BENCHMARK(BM_FieldsOfTimePoint);

void BM_FormatForm(benchmark::State &state)
{
    const ORVA::systime t(2024, 3, 5, 7, 8, 9, 45, 0);
    wchar_t buffer[32];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(t.format(4, buffer, 32, ORVA::hours(-9)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatForm);

void BM_ParseText(benchmark::State &state)
{
    static const wchar_t *const texts[] = {L"2024/03/05 07:08:09.045", L"2024-03-05T07:08:09.5 +09:00",
                                           L"20240305T070809", L"12:30"};
    ORVA::dtEx fields;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ORVA::systime::parse(texts[i++ % 4], fields, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParseText);

} // namespace
