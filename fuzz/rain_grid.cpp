// Rain grid files: the header and frame times read by a rainfall as it prepares, then every frame
// as the run reaches its time, the grid looked up and drawn.
#include "support.h"

#include <pvx/calc_settings.h>
#include <pvx/project.h>
#include <pvx/rain_conditions.h>
#include <pvx/simulation.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CPvxCalcSettings settings;
    settings.dataFolder = ORVA::pathname(orva_fuzz::scratch_named("rain.bin", data, size).c_str());
    CPvxProject project(&settings);
    CPvxSimulation simulation(1, ORVA::latlon(0.6, 2.4));
    CPvxRainfall rainfall(&project);
    rainfall.m_data.value = L"rain.bin";
    if (!rainfall.Prepare(simulation))
        return 0;
    rainfall.Activate(simulation);
    const CPvxRainGridHeader &h = rainfall.Header();
    // Up to the last frame time and one step past it; the frame count is bounded by the file.
    const double first = double(rainfall.m_appearTime.value) / 1000.0;
    for (int step = 0; step < 64; ++step)
        rainfall.Update(simulation, first + step * 60.0);
    (void)rainfall.AreaIdAt(ORVA::latlon(h.minLatitude, h.minLongitude));
    (void)rainfall.AreaIdAt(rainfall.m_pts.points[2]);
    (void)rainfall.ValueOf(h.rows * h.columns - 1);
    rainfall.Draw(simulation);
    rainfall.Deactivate(simulation);
    return 0;
}
