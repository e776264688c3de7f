// The CSV writer of pvxexport: per output time a file of the wet cells with their ground, depth,
// speed and corners, and after the last time the maximum CSV, the time-of-maximum CSV and the
// breach-point list of the event; for the maximum-log reader the envelope products of its two
// grids: "O\MAXALL\MAXALL_CSV\MAXALL.CSV", "O\MAXALL\MAXALL_CSV\MAXALL_TIME.CSV",
// "O\DZONE\DZONE_CSV\DZONE.CSV" and the interpolation lists beside the first two.
//
// Files are text-mode streams (CR LF) in the ANSI code page (CP932); fields are separated by ","
// and never quoted. For the output folder O and the output name X the per-breach products are
// "O\X\X_CSV\X_00060m.CSV" (one per output time), "O\X\X_CSV\X_max.CSV",
// "O\KENSAKU\TIME_CSV\X_TIME.CSV" and "O\X\BREAK_POINT.CSV".
#pragma once

#include <pvx/export_base.h>

#include <orva/stdio_file_ex.h>
#include <orva/string_type.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CExportCSV : public CExportBase
{
public:
    static constexpr int32_t kSecondsOption = 259;
    // The cell lists reach the file in blocks of this many bytes.
    static constexpr size_t kWriteBlockBytes = size_t(1) << 20;

    CExportCSV(CInputBase &reader, CConvContext &context);
    ~CExportCSV() override;

    // The base's options followed by "S:n:R"; the long option "seconds".
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    // "R", "S" and "seconds"; every other option goes to the base.
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // The base's checks, then the CSV folders and file names.
    int32_t Prepare() override;
    // Keeps the mark; 1 to 4 give 0, any other 6 with key 29 logged.
    int32_t SetSymbolMark(int32_t mark) override;
    bool AcceptsZeroDivision() const override;
    bool SupportsInterpolationExport() const override;
    int32_t Export() override;

    // Deletes the regular files of the folder whose names are the literal prefix followed by
    // anything and ".CSV", compared in letter case as the kernel's patterns compare; folders,
    // links and other names stay. Failures are silent.
    void RemoveOldFiles(const ORVA::pathname &folder, const wchar_t *prefix);

    // The settings that the second pass of "max2csv" takes over: output folder, format version,
    // threshold, symbol mark, value format and times in seconds.
    void CopySettings(const CExportCSV &other);

    int32_t SymbolMark() const noexcept { return m_symbolMark; }
    const ORVA::CStringW &ValueFormat() const noexcept { return m_valueFormat; }
    bool TimesInSeconds() const noexcept { return m_timesInSeconds; }
    const ORVA::pathname &CsvFolder() const noexcept { return m_csvFolder; }
    // The files of Export, after Prepare: the cells with water of output time step, the cells
    // with a maximum (at path), the times of the maxima, and the breach-point list. 0, 3 (abort),
    // 31 or 33.
    int32_t WriteStepCsv(size_t step);
    int32_t WriteMaxCsv(const ORVA::pathname &path);
    int32_t WriteTimeCsv();
    int32_t WriteBreakPointCsv();
    // The maximum-log products: the cells with danger-zone flags, and the interpolation lists of
    // the fine grid ("Maxall_Interpolated.tmp") and of the coarse grid
    // ("Maxall_InterpInfo25m.csv"), and the fine list with the coarse grid's water levels and
    // durations merged in ("Maxall_Interpolated.csv", the .tmp deleted once it is written whole).
    // 0, 3, 30, 31 or 33.
    int32_t WriteDangerZoneCsv();
    int32_t WriteInterpolationList();
    int32_t WriteInterpolationInfo();
    int32_t MergeInterpolation();
    // The grids Export fills through the reader.
    ValueGrid &Values() noexcept { return m_values; }
    MaxGrid &Maxima() noexcept { return m_maxima; }

private:
    using CellFilter = std::function<bool(size_t cell)>;
    // Appends the fields of one cell's line (ASCII) to the text.
    using CellLine = std::function<void(std::string &text, int32_t row, int32_t column, size_t cell)>;

    // Writes one cell list: the title, the count of the selected cells, the column names (with
    // the corner names appended), then a line per selected cell (with its corners), gathered in
    // blocks of kWriteBlockBytes. 0, 3 (abort), 31 or 33.
    int32_t WriteCellList(const ORVA::pathname &path, const wchar_t *title, const ORVA::CStringW &names,
                          const CellFilter &selected, const CellLine &line, bool withCorners = true);
    // Closes a written file: 0, or 33 with key 18 logged when the close or an earlier write
    // failed; key 60 when verbose.
    int32_t CloseFile(ORVA::stdio_file_ex &out, const ORVA::pathname &path, bool written);

    // One coordinate in degrees in the corner format of the format version: "%.15g" up to
    // version 3, "%.8f" from 4.
    void AppendCoordinate(ORVA::CStringW &line, double radians) const;
    void AppendCoordinate(std::string &line, double radians) const;
    // The texts ",lon,lat" of the corners of two rows of corners, by column.
    class CornerTexts
    {
    public:
        explicit CornerTexts(size_t corners);

    private:
        friend class CExportCSV;
        struct Slot
        {
            int64_t row = INT64_MIN; // the corner row whose text the slot holds
            uint8_t length = 0;
            char text[80];
        };
        std::vector<Slot> m_slots[2]; // by the parity of the corner row
    };
    // ",lon,lat" of the four corners of the cell: south-west, south-east, north-east, north-west.
    void AppendCorners(std::string &line, CornerTexts &texts, int32_t row, int32_t column) const;
    void AppendMeshCode(std::string &line, int32_t row, int32_t column) const;
    // The value format: "," and the value with 2 decimals, or 3 ("-R", version 4 and later).
    void AppendValue(std::string &line, double value) const;
    // ",%d" of the time, or "," alone when the time columns are off.
    void AppendTime(std::string &line, int32_t time) const;
    // ",%d" of the period above the flood-water threshold, or "," alone when it never rose.
    void AppendDuration(std::string &line, const MaxCell &cell) const;
    // The threshold's column name, "0.5m浸水継続時間" for example.
    ORVA::CStringW DurationTitle() const;

    ValueGrid m_values;
    MaxGrid m_maxima;
    ORVA::pathname m_csvFolder;
    ORVA::pathname m_stepPrefix;
    ORVA::pathname m_timeCsvPath;
    ORVA::pathname m_dangerZonePath;
    int32_t m_symbolMark = 4;
    ORVA::CStringW m_valueFormat = L",%.2f";
    int m_valueDecimals = 2; // of the value format
    bool m_timesInSeconds = false;
};
