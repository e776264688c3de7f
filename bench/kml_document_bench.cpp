// A generated KML document of 100,000 placemarks (named points with a shared style, every tenth a
// line string) loaded from its file, and its shapes built into a real compound shape; reported as
// placemarks per second.
#include <orva/ui/kml/kml_document.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace ORVA;
using namespace ORVA::KML;

namespace
{
// The generator's loop and both SetItemsProcessed calls use this count, so the reported rate stays
// in placemarks per second when it changes.
constexpr int kPlacemarks = 100000;

// The document's file in a private folder, written once.
const std::string &document_file()
{
    // The initialiser runs on the first call only; all three benchmarks share its result, the last
    // one for the folder alone.
    static const std::string path = []
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/kml_document_bench.XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            std::abort();
        const std::string file = std::string(folder) + "/many.kml";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "
               "xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
               "<Style "
               "id=\"s\"><IconStyle><scale>1.2</scale></IconStyle><LabelStyle><color>ff00ffff</color></"
               "LabelStyle>"
               "<LineStyle><color>ff0000ff</color><width>2</width></LineStyle></Style>\n";
        char line[256];
        for (int i = 0; i < kPlacemarks; ++i)
        {
            // Fills a grid of 400 columns, row by row: i = 401 gives column 1, row 1, so 139.0025,
            // 35.0025; the last, i = 99999, gives column 399, row 249, so 139.9975, 35.6225.
            const double lon = 139.0 + (i % 400) * 0.0025, lat = 35.0 + (i / 400) * 0.0025;
            // True for i = 9, 19, 29 and so on, which makes 10,000 line strings and 90,000 points.
            if (i % 10 == 9)
                std::snprintf(
                    line, sizeof line,
                    "<Placemark><name>L%d</name><styleUrl>#s</styleUrl><LineString><coordinates>%.6f,%.6f "
                    "%.6f,%.6f</coordinates></LineString></Placemark>\n",
                    i, lon, lat, lon + 0.001, lat + 0.001);
            else
                std::snprintf(
                    line, sizeof line,
                    "<Placemark><name>P%d</name><styleUrl>#s</styleUrl><Point><coordinates>%.6f,%.6f,0"
                    "</coordinates></Point></Placemark>\n",
                    i, lon, lat);
            out << line;
        }
        out << "</Document></kml>\n";
        // The exit handler can capture nothing, so the folder's name needs static storage. The
        // string is constructed before atexit is called, so it is destroyed only after the handler
        // has run.
        static std::string made_folder;
        made_folder = folder;
        std::atexit([] { std::filesystem::remove_all(made_folder); });
        // The stream is closed as the lambda returns, so the whole text is written out before a
        // caller gets the path.
        return file;
    }();
    return path;
}

void BM_KmlLoad(benchmark::State &state)
{
    // Widens byte by byte, which is right only for an ASCII path such as this one. The call also
    // makes the file before timing starts.
    const pathname path(std::wstring(document_file().begin(), document_file().end()).c_str());
    for (auto _ : state)
    {
        // A new object for each iteration, so its destruction is timed along with the load.
        Kml kml;
        if (!kml.load(path, nullptr))
            state.SkipWithError("the document did not load");
        benchmark::DoNotOptimize(kml.feature().get());
    }
    state.SetItemsProcessed(state.iterations() * kPlacemarks);
}
BENCHMARK(BM_KmlLoad)->Unit(benchmark::kMillisecond);

void BM_KmlBuildShapes(benchmark::State &state)
{
    const pathname path(std::wstring(document_file().begin(), document_file().end()).c_str());
    Kml kml;
    // Loaded once outside the loop, so that only the building of shapes is timed.
    if (!kml.load(path, nullptr))
    {
        state.SkipWithError("the document did not load");
        return;
    }
    for (auto _ : state)
    {
        vector_shape_sink &shape = kml.create_shape(intrusive_ptr<view3d>());
        benchmark::DoNotOptimize(&shape);
    }
    // The cast is unchecked: it relies on the document's shape being a compound one.
    auto &compound = static_cast<compound_shape_sink &>(kml.shape()).compound();
    state.counters["icons"] = static_cast<double>(compound.icon_count());
    state.counters["lines"] = static_cast<double>(compound.polyline_count());
    state.SetItemsProcessed(state.iterations() * kPlacemarks);
}
BENCHMARK(BM_KmlBuildShapes)->Unit(benchmark::kMillisecond);

// A chain of 200,000 style maps, each pointing to the next, and one placemark at its head: the
// load and the shapes (the style walk stops at its depth bound).
void BM_KmlStyleMapChain(benchmark::State &state)
{
    constexpr int kMaps = 200000;
    const std::string file = std::filesystem::path(document_file()).parent_path() / "chain.kml";
    {
        // The inner block closes the stream, and so flushes it, before the file is loaded below.
        std::ofstream out(file, std::ios::binary);
        out << "<kml><Document><Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle></Style>\n";
        // Map m0 points to m1 and so on; the last, m199999, points to the real style, red.
        for (int i = 0; i < kMaps; ++i)
            out << "<StyleMap id=\"m" << i << "\"><Pair><key>normal</key><styleUrl>#"
                << (i + 1 < kMaps ? "m" + std::to_string(i + 1) : std::string("red"))
                << "</styleUrl></Pair></StyleMap>\n";
        out << "<Placemark><styleUrl>#m0</styleUrl><LineString><coordinates>0,0 "
               "1,1</coordinates></LineString>"
               "</Placemark></Document></kml>\n";
    }
    const pathname path(std::wstring(file.begin(), file.end()).c_str());
    for (auto _ : state)
    {
        Kml kml;
        if (!kml.load(path, nullptr))
            state.SkipWithError("the document did not load");
        vector_shape_sink &shape = kml.create_shape(intrusive_ptr<view3d>());
        benchmark::DoNotOptimize(&shape);
    }
}
BENCHMARK(BM_KmlStyleMapChain)->Unit(benchmark::kMillisecond);
} // namespace

// Defines main, so a program can hold only one such line.
BENCHMARK_MAIN();
