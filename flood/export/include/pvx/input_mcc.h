// The reader of MCC result folders for "mcc2nc", "mcc2csv" and "mcc2mcc": a folder of fixed-column
// text files holding one flood result on a regional-mesh grid of 50, 25, 10 or 5 m.
//
// Files: "location.ini" (section "Location": XLLCORNER, YLLCORNER, NCOLS, NROWS, CELLSIZE) in the
// location folder ("-L"); in the MCC folder "bp.ini" (section "BP", the event), "domain.dat" (one
// line per cell: mesh id, column, row from the north, ground, optional flag), one "NNNNmin.dat"
// per output time (mesh id, ground, depth, level, u, v), "maxvalue_2D.dat" (the maxima and times
// of each cell) and "DZone.asc" (the danger-zone flags as an ASCII grid). Numbers stand in fixed
// columns of 10 characters; a blank field has a value of its own for each field. The data files
// are text in the ANSI code page; line lengths count the characters without the line end.
//
// Every field is parsed from its columns; mesh ids, rows and columns are range-checked before
// they index anything, and the grid of "location.ini" is held to the output limit of 100000 rows
// and columns before anything is sized.
#pragma once

#include <pvx/input_base.h>

#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ORVA
{
class text_file_reader;
}

namespace mcc_result
{
enum : int32_t
{
    invalidLocation = 6, // "location.ini" or "bp.ini" missing or refused
    openFile = 30,
    invalidContent = 36,
    noTimeFiles = 37,
};
} // namespace mcc_result

// The header of an ASCII grid.
class CMeshInfo
{
public:
    virtual ~CMeshInfo() = default;
    // A problem of the file, worded by the caller.
    virtual void Report(const ORVA::CStringW &text) = 0;

    int32_t rows = 0;
    int32_t columns = 0;
    double xllCorner = NAN;
    double yllCorner = NAN;
    double cellSize = -1;
    double xllCenter = NAN;
    double yllCenter = NAN;
    double dx = -1;
    double dy = -1;
    double noData = NAN;
    bool acceptsDxDy = false;
    bool geographicCorner = true;
    ORVA::CStringW fileName;
};

// The header keywords of an ESRI-style ASCII grid.
class CAscMeshInfo : public CMeshInfo
{
public:
    // One header line, the keyword already upper-cased. False, reported, for an unknown keyword
    // (key 52) or a value that is not a number of the keyword's kind (key 51).
    bool SetKeyword(const wchar_t *keyword, const wchar_t *value);
};

// The header of "DZone.asc": DX and DY taken, the corner not held to a geographic range, and
// problems written to the system log as "<file>: <text>" at priority 2.
class CDZoneAscMeshInfo : public CAscMeshInfo
{
public:
    explicit CDZoneAscMeshInfo(const wchar_t *file);
    void Report(const ORVA::CStringW &text) override;
};

// Whether the folder holds cells of 1000 / size metres: mesh sizes 20, 40, 100 and 200 (cell
// sizes 50, 25, 10 and 5 m).
bool MccHoldsMeshSize(int32_t meshSize);

class CInputMCC : public CInputBase
{
public:
    explicit CInputMCC(CConvContext &context);
    ~CInputMCC() override;

    // "hz" followed by "L:".
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    // "L" the location folder, "z" depth threshold 0; anything else 4.
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // Trailing separators on both folders; 4 (key 41) without a location folder.
    int32_t Validate() override;
    // Exactly one argument, the MCC folder; 4 with key 15 or 16 otherwise.
    int32_t OnArguments(ORVA::CGetOptions &parser) override;
    // The grid, the cells, the event (per-breach products) and the output times; with side tables
    // also the metadata and, for per-breach products, the station list. 6, 30, 36, 37 or 41.
    int32_t Open(bool withSideTables, bool timesInSeconds) override;
    // Nothing comes before the first output time: 0.
    int32_t ReadFirst(ValueGrid &values, MaxGrid &maxima) override;
    // The cells of the index-th time file; the maxima stay. 0, 30 or 36.
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override;
    // The maxima of "maxvalue_2D.dat", then the danger zones when the writer makes them.
    int32_t ReadFinal(MaxGrid &maxima) override;

    const ORVA::pathname &Folder() const noexcept { return m_folder; }
    const ORVA::pathname &LocationFolder() const noexcept { return m_locationFolder; }
    // The mesh id's cell (row from the south, column), (-1, -1) when not mapped; index id - 1.
    const std::vector<std::pair<int32_t, int32_t>> &MeshIds() const noexcept { return m_meshIds; }

private:
    int32_t ReadLocation();
    int32_t ReadDomain();
    int32_t ReadBreachPoint();
    int32_t ListTimeFiles();
    int32_t ReadDangerZones(MaxGrid &maxima);
    // The cell of a parsed mesh id, or nullptr when the id is not mapped.
    const std::pair<int32_t, int32_t> *Cell(int32_t meshId) const;
    // Closes a file read whole; key 61 when verbose. 0.
    int32_t Loaded(ORVA::text_file_reader &in, const ORVA::pathname &path) const;
    // A time read from a file, in the unit the writer asked for.
    int32_t Time(double minutes) const;

    ORVA::pathname m_folder;
    ORVA::pathname m_locationFolder;
    double m_xllCorner = 0; // degrees, as read from "location.ini"
    double m_yllCorner = 0;
    int32_t m_rows = 0; // of "location.ini", sized once "domain.dat" vouches for them
    int32_t m_columns = 0;
    std::vector<std::pair<int32_t, int32_t>> m_meshIds;
    std::vector<ORVA::CStringW> m_timeFiles; // the file of each output time
    int32_t m_timeScale = 1;                 // 60 when the writer counts seconds
};
