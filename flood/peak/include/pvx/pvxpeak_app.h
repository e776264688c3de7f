// The peak-update program pvxpeak: after the maximum inundation has been interpolated onto the
// finer mesh, it rewrites the maximum depth of every matching cell of a result folder, in
// "MAXALL\MAXALL.nc" (option -n) or in "MAXALL\MAXALL_CSV\MAXALL.CSV", from the interpolated
// water levels of "MAXALL\MAXALL_CSV\Maxall_Interpolated.csv". The changed file is backed up
// under its full name followed by ".bak"; the changes are listed in "MAXALL_CSV\pvxpeak.log"
// (Shift-JIS, CR LF).
//
// Exit codes (the first one set wins): 0 success; 1 memory exhausted; 2 the path configuration
// could not be read; 3 the run failed (usage, a file message or a netCDF error).
#pragma once

#include <pvx/pvx_app.h>

#include <orva/stdio_file_ex.h>
#include <orva/text_file.h>

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace pvxpeak_exit
{
enum : int32_t
{
    success = 0,
    outOfMemory = 1,
    pathConfiguration = 2,
    failed = 3,
};
} // namespace pvxpeak_exit

// A 5 m mesh code as two integers: the first eight characters and the rest (0 when there is no
// rest); a code shorter than eight characters is all head, with tail -1.
struct MeshKey
{
    int32_t head = 0;
    int32_t tail = 0;

    static MeshKey FromCode(const wchar_t *code);
    friend auto operator<=>(const MeshKey &, const MeshKey &) = default;
};

// The leading decimal integer of a text after white space and one sign, held at the 32-bit limits
// when it is larger; 0 when there is none.
int32_t MeshCodeNumber(const wchar_t *text);

struct PeakRecord
{
    float waterLevel = 0;
    float groundLevel = 0;
    bool seen = false;
};

using PeakRecordTable = std::map<MeshKey, PeakRecord>;

// The ground elevation that stands for "no elevation".
inline constexpr float kNoGroundLevel = -9999.0f;

// The fate of one cell whose key is in the table.
enum class PeakDecision
{
    removed,
    changed,
    unchanged,
};

// Marks the record seen and decides: removed when the ground is at or above the water or has no
// elevation; changed (new_depth = water - ground) when it differs from old_depth by the tolerance
// or more; else unchanged.
PeakDecision DecidePeak(PeakRecord &record, double old_depth, double tolerance, float &new_depth);

// The 16-bit centimetre value of a depth in metres, rounded and held within 0 to 32767.
int16_t DepthToCentimetres(float depth);

// Whether the file may be handed to libnetcdf. A classic file ("CDF" then 1, 2 or 5) must have a
// header whose counts and lengths fit the file and whose attributes and variables have that
// format's types: the library sizes its lists from the header before it reads them, and divides by
// the size of a variable's type, which is 0 for a type the classic formats do not have. Any other
// file (netCDF-4 is HDF5) goes to the library as it is. False too when the file cannot be read.
bool NetcdfHeaderUsable(const char *os_name);

// The change log of one update: created before the first cell is examined, its lines kept in
// memory and written only once the target has been written, so a failed update leaves it empty.
class CPeakChangeLog
{
public:
    bool Create(const ORVA::pathname &path);
    // One line by the kernel formatter (wide); the line end is added.
    void Add(const wchar_t *format, ...);
    // The records of the table that no cell matched, in key order.
    void AddUnmatched(const PeakRecordTable &table);
    // Writes the lines (Shift-JIS, CR LF) and closes the file; false when that fails.
    bool Commit();

private:
    ORVA::stdio_file_ex m_file;
    std::vector<ORVA::CStringW> m_lines;
};

class CPvxpeakApp : public CPvxApp
{
public:
    // Options, the interpolated values, then one update.
    bool Run(int argc, const wchar_t *const *argv) override;
    uint32_t OutOfMemoryMessageId() const override;

    // Reads "Maxall_Interpolated.csv" into the table and the largest count of decimals of the
    // ground elevations.
    bool ReadInterpolatedCsv(const ORVA::pathname &path, PeakRecordTable &table, int &decimals);
    // One line of exactly one integer field.
    static bool ReadCountLine(ORVA::csv_file_reader &reader);
    // The three header lines of a CSV file: the title, the count, the column names; a message
    // with the line number when one is not as expected.
    bool ReadHeaderLines(ORVA::csv_file_reader &reader, const ORVA::pathname &path, const wchar_t *const *names,
                         size_t count);
    bool UpdatePeakNc(const ORVA::pathname &nc_path, const ORVA::pathname &log_path, PeakRecordTable &table,
                      int precision, double tolerance);
    bool UpdatePeakCsv(const ORVA::pathname &csv_path, const ORVA::pathname &log_path, PeakRecordTable &table,
                       int precision, double tolerance);
    // The per-cell update of a 16-bit or float "depthMax" in memory; the netCDF status.
    static int UpdateDepthMaxShort(CPeakChangeLog &log, int ncid, int varid, const std::vector<int32_t> &meshcodes,
                                   PeakRecordTable &table, int precision, double tolerance);
    static int UpdateDepthMaxFloat(CPeakChangeLog &log, int ncid, int varid, const std::vector<int32_t> &meshcodes,
                                   PeakRecordTable &table, int precision, double tolerance);
    // Start indices 0 and the dimension lengths of the variable; cells is their product (held at
    // the largest value when it overflows). The netCDF status.
    static int GetVarShape(int ncid, int varid, std::vector<size_t> &start, std::vector<size_t> &count,
                           uint64_t &cells);

private:
    // Prints the message with its parameters on standard error and fails the run; false.
    bool Fail(uint32_t id, const wchar_t *first = nullptr, const wchar_t *second = nullptr);
    // Prints the netCDF library's text on standard error and fails the run; false.
    bool FailNc(int status);
    void PrintUsage();
};
