// The log-extraction program pvxjournal: turns the simulation log set of a finished calculation
// into CSV files: the longitudinal profile of one river at every output time (-r), the series of
// one water gauge found in the project by station and point code (-s, -p), or the series of one
// river dam found by name (-d).
//
// Exit codes (the first one set wins): 0 success; 1 memory exhausted; 2 the path configuration
// could not be read; 3 the run ended with a message (usage after -h excepted).
#pragma once

#include <pvx/pvx_app.h>
#include <pvx/qrvs_log.h>

#include <orva/get_options.h>
#include <orva/string_type.h>
#include <orva/text_file.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace pvxjournal_exit
{
enum : int32_t
{
    success = 0,
    outOfMemory = 1,
    pathConfiguration = 2,
    failed = 3,
};
} // namespace pvxjournal_exit

inline constexpr uint32_t kJournalPlaneTileSize = 15316;
inline constexpr uint32_t kJournalRiverCellSize = 72;
inline constexpr uint32_t kJournalDitchCellSize = 52;
inline constexpr uint32_t kJournalDamEntrySize = 12;
inline constexpr uint32_t kJournalShapeHeadSize = 12;
inline constexpr uint32_t kJournalRiverValueSize = 17; // four floats and a code per cell

// Fills the short-option string and the long-option table (ended by an empty entry).
void BuildOptions(const wchar_t *&options, const ORVA::CGetOptions::Option *&table);

// Prints the message with its text parameters on standard error and fails the run; false.
bool ReportMessage(uint32_t id, const wchar_t *first = nullptr, const wchar_t *second = nullptr,
                   const wchar_t *third = nullptr);
// Prints the formatted text on standard error as a message and fails the run; false.
bool ReportText(const wchar_t *format, ...);

// The cell shapes and the dam list of a log set's extension file.
class CDataHandler
{
public:
    using RiverCell = std::array<uint8_t, kJournalRiverCellSize>;
    using DitchCell = std::array<uint8_t, kJournalDitchCellSize>;
    using DamEntry = std::array<uint8_t, kJournalDamEntrySize>;

    // Reads the chunks after the extension header; false on any failed read or size check.
    bool Load(CQrvsLogReader &reader);

    std::map<int32_t, std::vector<RiverCell>> rivers;
    std::map<int32_t, std::vector<DitchCell>> ditches;
    std::vector<DamEntry> dams;
};

bool LoadRiverShapes(CDataHandler &handler, CQrvsLogReader &reader, int64_t size);
bool LoadDitchShapes(CDataHandler &handler, CQrvsLogReader &reader, int64_t size);

// The stored distance of a cell record: its first double.
double CellDistance(const uint8_t *cell);

// One river block of a record.
struct RiverRecord
{
    int32_t riverId = 0;
    int32_t n = 0;
    std::vector<float> depths;
    std::vector<float> levels;
    std::vector<float> velocities;
    std::vector<float> discharges;
    std::vector<uint8_t> codes;
};

// Moves the data file forward by the count; false when that would leave the file.
bool SkipData(CQrvsLogReader &reader, uint64_t count);
// Seeks the record, reads its header and skips the plane tiles.
bool BeginRecord(CQrvsLogReader &reader, int64_t index, QrvsRecordHeader &header);
// One river block; false when it cannot be read or claims more than the file holds.
bool ReadRiverRecord(CQrvsLogReader &reader, RiverRecord &record);
// Reads river blocks after the tiles until the river's; false when there is none.
bool FindRiverRecord(CQrvsLogReader &reader, const QrvsRecordHeader &header, int32_t riverId, RiverRecord &record);
// The whole record; the states and the flows hold two floats per dam.
bool ReadDamRecord(CQrvsLogReader &reader, int64_t index, QrvsRecordHeader &header, std::vector<float> &states,
                   std::vector<float> &flows);

// Elapsed seconds of a record, truncated toward zero.
int64_t ElapsedSeconds(int64_t recordTime, int64_t startTime);

// Opens the output CSV in the ANSI code page; prints the path and the system's text on failure.
bool OpenCsv(ORVA::csv_file_writer &writer, const ORVA::pathname &path);
bool WriteRiverHeader(ORVA::csv_file_writer &writer);
bool WriteRiverRow(ORVA::csv_file_writer &writer, size_t cell, double distance, const RiverRecord &record,
                   int64_t elapsedMs);

// Runs a handler over every record of the log.
class CExportCSVHandler
{
public:
    virtual ~CExportCSVHandler() = default;
    virtual bool Prepare(CQrvsLogReader &reader, const CDataHandler &data, const ORVA::pathname &output) = 0;
    virtual bool WriteHeader(ORVA::csv_file_writer &writer) = 0;
    virtual bool ExportRecord(ORVA::csv_file_writer &writer, CQrvsLogReader &reader, int64_t index,
                              int64_t startTime) = 0;
    virtual bool Finish(ORVA::csv_file_writer &writer) = 0;

    bool Export(CQrvsLogReader &reader, const CDataHandler &data, const ORVA::pathname &output);
};

class CExportRiverHandler : public CExportCSVHandler
{
public:
    virtual bool WriteRows(ORVA::csv_file_writer &writer, const RiverRecord &record, int64_t elapsedMs) = 0;
};

class CRiver
{
public:
    bool SaveRiverVerticalAll(CQrvsLogReader &reader, const CDataHandler &data, int32_t riverId,
                              const ORVA::pathname &output) const;
};

bool WriteGaugeSeries(CQrvsLogReader &reader, const ORVA::pathname &output, int32_t riverId, size_t cell,
                      double distance);
bool SaveDamSeries(CQrvsLogReader &reader, const ORVA::pathname &output, int32_t damId, size_t damIndex);

// The cell of a gauge at the distance: the first cell whose stored distance is not below
// -distance, or its predecessor when that is nearer (the later one on a tie).
size_t PickGaugeCell(const std::vector<double> &distances, double distance);

struct RiverDamQuery
{
    ORVA::CStringW name;
    int32_t id = 0;

    bool Load(const ORVA::pathname &project);
};

struct WaterGaugeQuery
{
    ORVA::CStringW stationCode;
    ORVA::CStringW pointCode;
    int32_t riverId = 0;
    double distance = 0;

    bool Load(const ORVA::pathname &project);
    bool Save(CQrvsLogReader &reader, const CDataHandler &data, const ORVA::pathname &output) const;
};

class CPvxjournalApp : public CPvxApp
{
public:
    bool Run(int argc, const wchar_t *const *argv) override;
    uint32_t OutOfMemoryMessageId() const override;

    static bool ReportError(uint32_t id, const wchar_t *parameter);

private:
    // Opens the log set with its extension file; message 6 or 7 on failure.
    static bool OpenLog(CQrvsLogReader &reader, const ORVA::pathname &base);
    void PrintUsage() const;
};
