// The reader of a simulation log set for "csv", "nc" and "mcc": it binds the output grid to the
// log, samples the ground, finds the flood event (a river breach, or else the first flooding on
// the plane), chooses the output times after it and hands each time's values, sampled onto the
// output grid, to the writer.
//
// Options: "-z" depth threshold 0, "-d <n>" the mesh division (0 the native grid when the writer
// takes it), "-s <path>" the elevation data set, "-b" river breaches only, "-x <n>" the breach
// status entry, "-G" and "--guideline=fast|precise" the guideline schedule, "-B" bilinear
// sampling; one argument, the base path of the log set. The log set stays open from Open to the
// destruction of the reader; the data set is loaded for the ground sampling only.
#pragma once

#include <pvx/input_base.h>
#include <pvx/log_grid.h>
#include <pvx/qrvs_log.h>

#include <cstdint>
#include <vector>

struct BreachDefinition;

class CInputLog : public CInputBase
{
public:
    static constexpr int32_t kGuidelineOption = 260;

    enum EventMode : int32_t
    {
        planeAndBreaches = 1,
        breachesOnly = 2,
    };
    enum Guideline : int32_t
    {
        noGuideline = 0,
        fast = 1,
        precise = 2,
    };

    explicit CInputLog(CConvContext &context);
    ~CInputLog() override;

    // "hz" followed by "d:s:bx:GB"; the long option "guideline" with a required value.
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // The log path with "\" separators; 4 (key 25 or 20) without data set or mesh division.
    int32_t Validate() override;
    // Exactly one argument, the log path; 4 with key 14 or 16 otherwise.
    int32_t OnArguments(ORVA::CGetOptions &parser) override;
    // The file-name part of the log path.
    ORVA::pathname &GetDefaultOutputName(ORVA::pathname &name) override;
    // On the native grid the calculation cell's centre or south-west corner, else the base's.
    ORVA::latlon &GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column) override;
    ORVA::latlon &GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column) override;
    // Prepares the log and finds the event; with side tables also loads the metadata and the
    // station list (their results do not count). 3, 7, 30, 32, 34, 36, 37 or 41 on failure.
    int32_t Open(bool withSideTables, bool timesInSeconds) override;
    int32_t ReadFirst(ValueGrid &values, MaxGrid &maxima) override;
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override;
    int32_t ReadFinal(MaxGrid &maxima) override;

    const std::vector<int32_t> &RecordIndices() const noexcept { return m_recordIndices; }
    int32_t EventRecord() const noexcept { return m_eventRecord; }
    int32_t EventModeValue() const noexcept { return m_eventMode; }
    int32_t GuidelineMode() const noexcept { return m_guideline; }
    const ORVA::pathname &DataSetPath() const noexcept { return m_dataSetPath; }
    const ORVA::pathname &LogPath() const noexcept { return m_logPath; }
    // How many records ReadFirst, ReadStep and ReadFinal have sampled so far.
    int64_t RecordsRead() const noexcept { return m_recordsRead; }

private:
    // Opens the log, chooses and sizes the grid and samples its ground.
    int32_t PrepareLog();
    // The first record with an event, its captions, the output times and the time origin.
    int32_t FindEvent();
    // Whether the record holds an event; the event's position and captions when it does.
    int32_t ExamineRecord(const QrvsRecordHeader &header, const std::vector<BreachDefinition> &definitions,
                          bool &found);
    // Samples the records first to last (none when last < first) and folds them into the maxima.
    int32_t ReadRange(int64_t first, int64_t last, ValueGrid &values, MaxGrid &maxima, bool atTimeZero);
    // The position of a plane point of the calculation mesh.
    ORVA::latlon PlanePosition(double column, double row) const;

    CQrvsLogReader m_log;
    LogTileExtents m_extents;
    CPlaneProjection m_projection;
    Projection::PlanePoint m_cellSize{0, 0};
    ORVA::pathname m_dataSetPath;
    ORVA::pathname m_logPath;
    int32_t m_eventMode = planeAndBreaches;
    std::vector<int32_t> m_recordIndices;
    int32_t m_breachIndex = -1;
    int32_t m_guideline = noGuideline;
    int32_t m_eventRecord = -1;
    bool m_interpolate = false;
    bool m_timesInSeconds = false;
    int64_t m_recordsRead = 0;
};
