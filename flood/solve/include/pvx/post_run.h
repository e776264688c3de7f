// The outputs of a real-time run for warning systems, derived from the run's own closed simulation
// log set from the reference time on: the alert log (one line per gauge reaching a higher alert
// level or river cross-sections starting to overflow) and the pladu folder (per gauge the
// rainfall, water level and discharge at and after the reference time in a tagged text form).
//
// Made and used by the run on the main thread after the calculation thread has ended.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CPvxProject;
class CPvxRiver;
class CPvxWaterGauge;

// A water gauge as the post-run reading follows it.
struct CPvxPostRunGauge
{
    struct Level
    {
        int64_t offset; // ms after the reference time
        float level;
        float discharge;
    };

    CPvxRiver *river = nullptr;
    CPvxWaterGauge *gauge = nullptr;
    int32_t cell = -1;       // the river cell of the gauge
    int32_t alertClass = -1; // the highest class reported so far
    std::vector<Level> levels;
};

struct CPvxAlertEntry
{
    int64_t offset; // ms after the reference time
    int32_t riverId;
    ORVA::CStringW riverName;
    int32_t alertClass; // 0 to 4 from the gauge's alert levels, 5 for overflow
    double from;        // distances, m, rounded to 100 m
    double to;
};

class CPvxPostRun
{
public:
    // The gauges of the valid diffusional rivers of the project's first diffusional river manager.
    CPvxPostRun(CPvxProject &project, int64_t referenceTime);

    // Reads the river geometry of the extension file and the records from the reference time on,
    // collecting the alerts and the gauges' level series as asked. False, with the message logged,
    // when the set cannot be read or holds no river geometry.
    bool ReadLog(const ORVA::pathname &base, bool alerts, bool pladu);
    // Replaces the alert file as a whole; false, logged, on failure (the old file then stays).
    bool WriteAlertLog(const ORVA::pathname &path);
    // Writes a folder per gauge and "common.dat"; false, logged, when any of them failed.
    bool WritePladu(const ORVA::pathname &folder);

    // The distance rounded to the nearest 100 m, an exact half to the even hundred.
    static double RoundDistance(double metres);
    // The index of the cell whose position is nearest to the value among ascending positions: the
    // upper neighbour wins a tie, a value beyond either end takes the end's cell.
    static int32_t NearestCell(const std::vector<double> &positions, double value);

    // River cell positions on the engine's distance axis, by river id.
    std::map<int32_t, std::vector<double>> geometry;
    std::vector<CPvxPostRunGauge> gauges;
    std::set<std::pair<int32_t, int32_t>> reported;
    std::vector<CPvxAlertEntry> alerts;

private:
    bool ReadGeometry(class CQrvsLogReader &reader);
    void FindOverflows(int64_t offset, int32_t riverId, const std::vector<double> &positions, const uint8_t *codes,
                       uint32_t n);
    bool WriteGaugeFiles(const CPvxPostRunGauge &entry, const ORVA::pathname &folder) const;

    CPvxProject &m_project;
    int64_t m_referenceTime;
};
