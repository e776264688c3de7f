// Grid data files: a block of per-cell values of the calculation mesh, read from a binary file of
// the project's data folders. The calculation mesh and the paddy field dams take their values from
// such files; the terrain cache names a grid by its rectangle and the MD5 of its values.
//
// File form, little-endian without padding: identifier (int32, one per kind of data), rows
// (int32), columns (int32), then rows x columns int32 values row by row. A value is the stored
// integer divided by the grid's scale (1000: thousandths).
//
// Grids are shared by reference count (atomic) once loaded, and only read from then on.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/stdio_file_ex.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The place data files named by a project are opened from (the project itself in pvxsolve).
class IPvxDataFiles
{
public:
    // Opens the named data file for reading ("rb"); false, with the reason logged, when it cannot.
    virtual bool OpenDataFile(ORVA::stdio_file_ex &file, const wchar_t *dataName) const = 0;

protected:
    ~IPvxDataFiles() = default;
};

// Whether a data name from a project may be looked up below a data folder: not empty, not
// beginning with a separator or a drive, no ".." component (either separator). A project thus
// reads only inside its data folders.
bool PvxIsSafeDataName(const wchar_t *dataName);

// Takes the bytes of a cache key: a digest, a file being written, or a file being compared.
class CCacheUpdater
{
public:
    virtual ~CCacheUpdater() = default;
    // Adds n bytes; a writer or comparer that fails throws.
    virtual void Update(const void *data, size_t n) = 0;
};

// A row-major array of int32 cells.
class CPvxIntGrid
{
public:
    // Nothing when the size is already rows x columns; otherwise the array is cut or extended with
    // fill cells, and the cells kept stay at their positions in the array. Negative sizes count as 0.
    void Resize(int32_t rows, int32_t columns, int32_t fill);

    int32_t Rows() const noexcept { return m_rows; }
    int32_t Columns() const noexcept { return m_columns; }
    int32_t *Data() noexcept { return m_cells.data(); }
    const int32_t *Data() const noexcept { return m_cells.data(); }
    int32_t At(int32_t row, int32_t column) const { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)]; }
    size_t CellCount() const noexcept { return m_cells.size(); }

private:
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::vector<int32_t> m_cells;
};

class CPvxFloatGrid : public ORVA::reference_counter_impl<CPvxFloatGrid>
{
public:
    // The identifiers of the two kinds of grid data file.
    static constexpr int32_t kMeshIdentifier = 0x701C2337;
    static constexpr int32_t kPaddyDamIdentifier = 0x032F990D;
    static constexpr double kDefaultScale = 1000.0;

    // The first cell of a grid whose origin lies at the plane coordinate on one axis (the origin
    // over the cell size, halves rounded to even) and its end cell count cells later; false when
    // either is not finite or does not fit in int32. The origin and the count come from projects.
    static bool CellSpan(double origin, double cellSize, uint32_t count, int32_t &first, int32_t &end);

    // The rectangle is given as first cell and end cell (one past the last), each (row, column).
    CPvxFloatGrid(const int32_t first[2], const int32_t end[2], double cellSizeX, double cellSizeY, uint8_t flag = 0);

    // Opens the named file through the data-file source and reads it. The header must be complete,
    // name the identifier and give the rectangle's rows and columns, and the file must hold all
    // values; otherwise the file's error text is logged and the result is false.
    bool Load(const IPvxDataFiles &files, const wchar_t *dataName, int32_t identifier);
    // The same over a file already open for reading at its start.
    bool Load(ORVA::stdio_file_ex &file, int32_t identifier);

    // The first cell, the end cell (8 bytes each) and the MD5 of the value bytes (16), 32 bytes;
    // the digest is computed once.
    void WriteCacheKey(CCacheUpdater &stream);

    int32_t Rows() const noexcept { return m_end[0] - m_first[0]; }
    int32_t Columns() const noexcept { return m_end[1] - m_first[1]; }
    const int32_t *First() const noexcept { return m_first; }
    const int32_t *End() const noexcept { return m_end; }
    double CellSizeX() const noexcept { return m_cellSize[0]; }
    double CellSizeY() const noexcept { return m_cellSize[1]; }
    double Scale() const noexcept { return m_scale; }
    uint8_t Flag() const noexcept { return m_flag; }
    CPvxIntGrid &Values() noexcept { return m_values; }
    const CPvxIntGrid &Values() const noexcept { return m_values; }

private:
    int32_t m_first[2];
    int32_t m_end[2];
    double m_cellSize[2];
    CPvxIntGrid m_values;
    double m_scale = kDefaultScale;
    uint8_t m_flag;
    unsigned char m_digest[16] = {};
    bool m_digestDone = false;
};

using CPvxFloatGridPtr = ORVA::intrusive_ptr<CPvxFloatGrid>;
