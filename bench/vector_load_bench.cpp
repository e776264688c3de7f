// Loading the vector formats of files from outside: a generated PolyLine shapefile set of 200,000
// records (main file, index and a one-field table) and a laser point file of 1,000,000 lines with
// its definition file.
#include "shapefile_writer.h"

#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/shapefile/shapefile.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdlib.h>

namespace
{
// Prepares the input once, before the timed loop, in a new temporary folder, and removes that
// folder after the last iteration, so the creation of the files is not measured. Each iteration
// loads the same files into a new object, compares the number of loaded items with the number
// written, and marks the run as failed when they differ.
std::string make_folder()
{
    char pattern[] = "/tmp/orva_bench_XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "";
}

// Widens the text char by char without decoding it, which is right for ASCII names such as the
// ones built here.
ORVA::pathname bench_path(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

void BM_ShapefilePolyLines(benchmark::State &state)
{
    const std::string folder = make_folder();
    std::vector<shp_test::record> records;
    std::vector<std::vector<std::string>> rows;
    records.reserve(200000);
    for (int i = 0; i < 200000; ++i)
    {
        // A lattice 1,000 wide and 200 high: i = 1234 starts at x = 135.234, y = 35.001. Each line
        // spans 0.0005, half the spacing, so neighbours stay apart.
        const double x = 135 + (i % 1000) * 0.001, y = 35 + (i / 1000) * 0.001;
        records.push_back(
            shp_test::record{3, {0}, {{x, y, 0}, {x + 0.0005, y, 0}, {x + 0.0005, y + 0.0005, 0}}});
        rows.push_back({std::to_string(i % 7)});
    }
    const shp_test::file_set set = shp_test::build(records, 3);
    shp_test::write(folder + "/lines.shp", set.shp);
    shp_test::write(folder + "/lines.shx", set.shx);
    shp_test::write(folder + "/lines.dbf", shp_test::dbf({{"KIND", 'C', 4}}, rows));
    for (auto _ : state)
    {
        ORVA::intrusive_ptr<ORVA::SHP::Shape> shape(new ORVA::SHP::Shape);
        if (!shape->load(bench_path(folder + "/lines.shp"), nullptr) || shape->record_count() != 200000)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(shape->record_count());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShapefilePolyLines)->Unit(benchmark::kMillisecond);

void BM_LaserPoints(benchmark::State &state)
{
    const std::string folder = make_folder();
    {
        std::FILE *f = std::fopen((folder + "/points.txt").c_str(), "wb");
        // 1,000 points to a row, half a unit apart: i = 1500 writes -11750.000,35000.500,140.75.
        for (int i = 0; i < 1000000; ++i)
            std::fprintf(f, "%.3f,%.3f,%.2f\n", -12000.0 + (i % 1000) * 0.5, 35000.0 + (i / 1000) * 0.5,
                         10 + (i % 977) * 0.25);
        std::fclose(f);
        // The definition shares the point file's folder and base name; load is given the path of
        // points.txt alone.
        shp_test::write(folder + "/points.def",
                        "[Settings]\r\ncsType=2\r\nzone=9\r\nindices0=0\r\nindices1=1\r\n"
                        "indices2=2\r\nindices3=-1\r\nindices4=-1\r\nindices5=-1\r\n");
    }
    for (auto _ : state)
    {
        ORVA::intrusive_ptr<ORVA::LPData> data(new ORVA::LPData);
        ORVA::LPData::CLoadState load_state;
        if (!data->load(bench_path(folder + "/points.txt"), load_state, nullptr) ||
            data->points().size() != 1000000)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(data->points().data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LaserPoints)->Unit(benchmark::kMillisecond);
} // namespace
