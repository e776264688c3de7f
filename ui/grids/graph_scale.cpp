// Readable axis ranges: data bounds rounded outward to 1, 2, 2.5 or 5 times a power of ten, to
// whole-number steps for the decimal exponents of log axes, and to whole clock steps for times.
#include <orva/ui/graph_ctrl.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace ORVA
{
namespace
{
constexpr double kOrdinarySteps[] = {1, 2, 2.5, 5, 10};
constexpr double kIntegerSteps[] = {1, 2, 5, 10};
constexpr double kTimeSteps[] = {1,    5,    10,    30,    60,    120,   300,  600,
                                 1800, 3600, 7200, 14400, 21600, 43200, 86400};
} // namespace

bool normalize_scale_table(graph_range &out, double low, double high, int intervals, const double *table,
                           size_t count, bool integer)
{
    const double n = intervals;
    const double e = (high - low) / n;
    const double p = std::floor(std::log10(e));
    if (!std::isfinite(p) || count == 0)
    {
        out.minimum = 0;
        out.maximum = 1;
        out.step = 1;
        return false;
    }
    const double f = std::pow(10.0, p);
    const double a = low / f;
    const double b = high / f;

    size_t best = 0;
    double best_score = 0, best_balance = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double k = table[i];
        const double m = std::floor(a / k);
        const double M = std::ceil(b / k);
        const double score = std::fabs(M - m - 1 - n);
        // The outward rounding at the top less that at the bottom, against the range.
        const double balance = (k * m - a + k * M - b) / (b - a);
        if (i == 0 || score < best_score || (score == best_score && !(balance > best_balance)))
        {
            best = i;
            best_score = score;
            best_balance = balance;
        }
    }
    double step = f * table[best];
    double minimum = std::floor(low / step) * step;
    double maximum = std::ceil(high / step) * step;
    // A step below the spacing of doubles at the maximum would never move a guide.
    const double spacing = std::nextafter(maximum, std::numeric_limits<double>::infinity()) - maximum;
    if (step < spacing)
        step = spacing;
    if (integer)
    {
        if (step > 0 && step < 1)
            step = 1;
        minimum = std::floor(minimum);
        maximum = std::ceil(maximum);
    }
    out.minimum = minimum;
    out.maximum = maximum;
    out.step = step;
    return true;
}

bool normalize_scale(graph_range &out, double low, double high, int intervals, bool integer)
{
    if (integer)
        return normalize_scale_table(out, low, high, intervals, kIntegerSteps, std::size(kIntegerSteps), true);
    return normalize_scale_table(out, low, high, intervals, kOrdinarySteps, std::size(kOrdinarySteps), false);
}

bool normalize_scale_time(graph_range &out, const systime &base, double low, double high,
                          double milliseconds_per_unit, int intervals)
{
    const dt local = base.localtime();
    const double day_ms = (local.hour * 3600.0 + local.minute * 60.0 + local.second) * 1000.0;
    const double shift = day_ms / milliseconds_per_unit;
    const double g = milliseconds_per_unit / 1000.0;
    const double a = g * low + shift;
    const double b = g * high + shift;
    const double d = b - a;
    const double h = d / intervals;

    int chosen = -1;
    double best = 0;
    for (size_t i = 0; i < std::size(kTimeSteps); ++i)
    {
        const double distance = std::fabs(h - kTimeSteps[i]);
        // A NaN distance never compares below, so a span that is not a number chooses nothing.
        if (chosen < 0 ? distance == distance : distance < best)
        {
            chosen = static_cast<int>(i);
            best = distance;
        }
    }
    if (chosen < 0)
        return false;
    double H = kTimeSteps[chosen];
    if (H == 86400 && d / 86400 > 10)
        H = std::floor(d / 10 / 86400) * 86400;
    out.step = H / g;
    out.minimum = (std::floor(a / H) * H - shift) / g;
    out.maximum = (std::ceil(b / H) * H - shift) / g;
    return true;
}
} // namespace ORVA
