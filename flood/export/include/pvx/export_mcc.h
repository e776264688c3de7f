// The MCC writer of "mcc" (from a simulation log) and "mcc2mcc": an MCC result folder of the
// reader's grid, with "location.ini" in the danger-zone folder ("-F", else the output folder) and
// "bp.ini", "domain.dat", one "NNNNmin.dat" per output time, "maxvalue_2D.dat" and "DZone.asc" in
// the output folder. Files are text-mode streams (CR LF) in the ANSI code page; the profile files
// go through the kernel's profile functions.
//
// The source is read twice: a first pass over the output times completes the maxima, then the
// cells, the maxima and the danger zones are written, and a second pass writes the time files.
// Every old "*.dat" of the output folder is deleted first.
//
// Options beyond the base's: "-F <folder>", "-a" all cells (cells without ground or data written
// as zeros), "-c" the flag column of "domain.dat", "-u" the velocities at max speed, "-r" only
// cells that were ever wet.
#pragma once

#include <pvx/export_base.h>

#include <orva/stdio_file_ex.h>

#include <cstdint>
#include <functional>
#include <vector>

class CExportMCC : public CExportBase
{
public:
    CExportMCC(CInputBase &reader, CConvContext &context);
    ~CExportMCC() override;

    // The base's options followed by "F:acur".
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // The output name "dummy", the base's checks, then both folders created. 0, 4 or 35.
    int32_t Prepare() override;
    int32_t Export() override;

    const ORVA::pathname &DangerZoneFolder() const noexcept { return m_dangerZoneFolder; }
    bool AllCells() const noexcept { return m_allCells; }
    bool FlagColumn() const noexcept { return m_flagColumn; }
    bool VelocityColumns() const noexcept { return m_velocityColumns; }
    bool OnlyFlooded() const noexcept { return m_onlyFlooded; }

private:
    void RemoveOldFiles();
    int32_t WriteProfiles();
    int32_t WriteDomain();
    int32_t WriteTimeFile(size_t step);
    int32_t WriteMaxValues();
    int32_t WriteDangerZones();
    // Calls write with each row (counted from the south) from the north down, polling the abort
    // code before each; 0 or the abort code.
    int32_t EachRowFromNorth(const std::function<void(int32_t row)> &write) const;
    // Opens a file for writing: 0, or 31 with key 12 logged.
    int32_t Create(ORVA::stdio_file_ex &out, const ORVA::pathname &path);
    // Closes a written file: 0, or 33 with key 18 logged; key 60 when verbose.
    int32_t Close(ORVA::stdio_file_ex &out, const ORVA::pathname &path, bool written);
    // The mesh id of the cell at (row from the south, column); -1 for a cell not written.
    int32_t MeshId(int32_t row, int32_t column) const
    {
        return m_meshIds[size_t(row) * size_t(m_reader.groundGrid.columns) + size_t(column)];
    }

    ValueGrid m_values;
    MaxGrid m_maxima;
    std::vector<int32_t> m_meshIds;
    ORVA::pathname m_dangerZoneFolder;
    bool m_allCells = false;
    bool m_flagColumn = false;
    bool m_velocityColumns = false;
    bool m_onlyFlooded = false;
};
