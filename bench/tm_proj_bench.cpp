// The kernel's transverse Mercator against PROJ's on the same points, one thread: the 19 Japan
// plane zones (GRS80) and the UTM band of zones 51 to 56 from 80 S to 84 N, forward and inverse.
// Each benchmark reports points per second; at the end the kernel's rate is divided by PROJ's.
#include <orva/geometry/transverse_mercator.h>

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace ORVA;

namespace
{
// Radians in one degree. Positions are held in radians, while the PROJ definitions take their
// origins in degrees.
constexpr double kDegree = 0.017453292519943295;
constexpr std::size_t kPoints = 1000000;

// One zone with its test points in both forms. Entry k of the plane list is the kernel's own
// projection of entry k of the positions, so both lists must keep the same length and order.
struct zone_points
{
    std::string proj_definition;
    CTransverseMercator kernel;
    latlon_line_t positions;
    std::vector<point_2<double>> plane;
};

// Points spread over each zone: within 1.5 degrees of a plane zone's origin, or over the whole
// width of a UTM zone and the band's latitudes.
std::vector<zone_points> make_zones(bool utm)
{
    std::vector<zone_points> zones;
    // Fixed seeds give the same points on every run, which keeps runs comparable.
    std::mt19937_64 random(utm ? 54 : 19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const unsigned count = utm ? 6 : 19;
    for (unsigned i = 0; i < count; ++i)
    {
        zone_points z;
        char definition[160];
        if (utm)
        {
            // The six zones run from 51 to 56.
            const unsigned zone = 51 + i;
            z.kernel = CTmUTM(zone, false);
            std::snprintf(definition, sizeof definition, "+proj=utm +zone=%u +ellps=GRS80", zone);
        }
        else
        {
            z.kernel = CTmJGD(i + 1);
            // Seventeen significant digits carry a double through text without loss, so PROJ gets
            // the kernel's origin exactly as divided into degrees.
            std::snprintf(definition, sizeof definition,
                          "+proj=tmerc +lat_0=%.17g +lon_0=%.17g +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80",
                          z.kernel.Origin().latitude / kDegree, z.kernel.Origin().longitude / kDegree);
        }
        z.proj_definition = definition;
        const latlon o = z.kernel.Origin();
        // The division drops the remainder: 19 zones get 52,631 points each, 999,989 in all, and 6
        // zones get 166,666 each, 999,996 in all.
        const std::size_t n = kPoints / count;
        for (std::size_t k = 0; k < n; ++k)
        {
            // With unit between -1 and 1, the UTM latitude runs from 2 - 82 = -80 to 2 + 82 = 84
            // degrees. The plane zones stay around their own origin instead.
            const double lat =
                utm ? (2.0 + 82.0 * unit(random)) * kDegree : o.latitude + 1.5 * kDegree * unit(random);
            const double lon = o.longitude + (utm ? 3.0 : 1.5) * kDegree * unit(random);
            z.positions.push_back(latlon(lat, lon));
        }
        // The inverse benchmarks of both libraries start from these kernel results, so they get
        // the same points.
        z.kernel.bl2xy(z.positions, z.plane);
        zones.push_back(std::move(z));
    }
    return zones;
}

// The first call builds both sets, whichever is asked for, and later calls return the stored ones.
// The benchmarks call this before their timed loops, so the building never counts, and the
// references stay valid for the whole run.
const std::vector<zone_points> &zones(bool utm)
{
    static const std::vector<zone_points> plane = make_zones(false);
    static const std::vector<zone_points> band = make_zones(true);
    return utm ? band : plane;
}

// Counts the points really made, which are slightly fewer than kPoints because of the division per
// zone.
std::size_t point_count(bool utm)
{
    std::size_t n = 0;
    for (const auto &z : zones(utm))
        n += z.positions.size();
    return n;
}

// One iteration projects every zone of the set, so the item count is iterations times all points.
// The output vector is shared by the zones and lives outside the loop, so its memory can be
// reused.
void KernelForward(benchmark::State &state, bool utm)
{
    const auto &zs = zones(utm);
    std::vector<point_2<double>> out;
    for (auto _ : state)
        for (const auto &z : zs)
        {
            z.kernel.bl2xy(z.positions, out);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * point_count(utm)));
}

void KernelInverse(benchmark::State &state, bool utm)
{
    const auto &zs = zones(utm);
    latlon_line_t out;
    for (auto _ : state)
        for (const auto &z : zs)
        {
            z.kernel.xy2bl(z.plane, out);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * point_count(utm)));
}

// Runs PROJ over the same zones in either direction. Inputs are laid out once as separate arrays,
// then copied afresh before each call, because the transformation overwrites them.
void ProjRun(benchmark::State &state, bool utm, PJ_DIRECTION direction)
{
    PJ_CONTEXT *context = proj_context_create();
    std::vector<PJ *> projections;
    for (const auto &z : zones(utm))
        projections.push_back(proj_create(context, z.proj_definition.c_str()));
    for (PJ *p : projections)
        if (!p)
        {
            state.SkipWithError("PROJ refused a definition");
            proj_context_destroy(context);
            return;
        }
    // PROJ works in place on separate coordinate arrays: longitude (easting) first.
    std::vector<std::vector<double>> first, second;
    for (const auto &z : zones(utm))
    {
        std::vector<double> a, b;
        for (std::size_t k = 0; k < z.positions.size(); ++k)
        {
            if (direction == PJ_FWD)
            {
                // PROJ takes angles in radians for these definitions, so the positions go in
                // without conversion.
                a.push_back(z.positions[k].longitude);
                b.push_back(z.positions[k].latitude);
            }
            else
            {
                // Takes out the kernel's own easting offset and puts in PROJ's, which is 500,000 m
                // for +proj=utm and 0 for the plane definitions. For a UTM zone with a kernel
                // offset of 0, an x of 1,000 becomes 501,000.
                a.push_back(z.plane[k].x + (utm ? 500000.0 : 0.0) - z.kernel.Offset().x);
                b.push_back(z.plane[k].y);
            }
        }
        first.push_back(std::move(a));
        second.push_back(std::move(b));
    }
    std::vector<double> x, y;
    for (auto _ : state)
        for (std::size_t i = 0; i < projections.size(); ++i)
        {
            // Refilling the work arrays is kept out of the time. Without the refill, the second
            // pass would transform the results of the first.
            state.PauseTiming();
            x = first[i];
            y = second[i];
            state.ResumeTiming();
            // Each array is walked in steps of one double. Height and time are absent, given as
            // null with a count of zero.
            proj_trans_generic(projections[i], direction, x.data(), sizeof(double), x.size(), y.data(),
                               sizeof(double), y.size(), nullptr, 0, 0, nullptr, 0, 0);
            benchmark::DoNotOptimize(x.data());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * point_count(utm)));
    // The projections were created in this context, so they are released before it.
    for (PJ *p : projections)
        proj_destroy(p);
    proj_context_destroy(context);
}

// The name after the slash comes from the second argument, as in KernelForward/plane_zones. The
// ratio table looks these names up as text, so a rename here must be repeated there or its ratio
// line disappears without an error.
BENCHMARK_CAPTURE(KernelForward, plane_zones, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjRun, forward_plane_zones, false, PJ_FWD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KernelInverse, plane_zones, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjRun, inverse_plane_zones, false, PJ_INV)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KernelForward, utm_band, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjRun, forward_utm_band, true, PJ_FWD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KernelInverse, utm_band, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjRun, inverse_utm_band, true, PJ_INV)->Unit(benchmark::kMillisecond);

// The console report, and the rates kept by name for the ratios at the end.
class ratio_reporter : public benchmark::ConsoleReporter
{
public:
    // The base class prints first, so the normal console table is kept. The stored value is the
    // rate that SetItemsProcessed leads to; a run without that counter adds nothing, and a
    // repeated name keeps its last rate.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
    }
    void print_ratios() const
    {
        const char *cases[][3] = {
            {"forward, plane zones", "KernelForward/plane_zones", "ProjRun/forward_plane_zones"},
            {"inverse, plane zones", "KernelInverse/plane_zones", "ProjRun/inverse_plane_zones"},
            {"forward, UTM band", "KernelForward/utm_band", "ProjRun/forward_utm_band"},
            {"inverse, UTM band", "KernelInverse/utm_band", "ProjRun/inverse_utm_band"},
        };
        for (const auto &c : cases)
        {
            const auto kernel = find(c[1]);
            const auto proj = find(c[2]);
            // A pair is printed only if both sides ran, so a command-line filter just leaves lines
            // out. Rates of 20 and 5 million points per second give a ratio of 4.00, and above 1
            // the kernel is faster.
            if (kernel > 0 && proj > 0)
                std::printf("%-22s kernel %6.2f M points/s, PROJ %6.2f M points/s, ratio %.2f\n", c[0],
                            kernel / 1e6, proj / 1e6, kernel / proj);
        }
    }

private:
    double find(const std::string &prefix) const
    {
        // Matches the start of the name, since the library may add suffixes such as a repetition
        // count. The first match in sorted order wins, and 0 stands for no result.
        for (const auto &[name, rate] : rates)
            if (name.rfind(prefix, 0) == 0)
                return rate;
        return 0;
    }
    std::map<std::string, double> rates;
};
} // namespace

// A main of its own is needed to pass in the reporter and use it after the run. The library first
// takes its own flags out of the arguments, and whatever is left ends the program with 1.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The rates are collected during the run, so the ratios can only be printed after it.
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
