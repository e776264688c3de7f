// Rain on a flood run: precipitation areas (a polygon with one intensity series) and rainfalls (a
// gridded, time-stepped rain file). Without watershed delineation each rains on the plane cells
// inside its polygon; with it each is a precipitation handler of the simulation context, which
// feeds its rain to the catchment model and asks it which plane cells of the flood areas it covers.
//
// Loaded on the main thread, run on the calculation thread. The handler's AreaIdAt, ValueOf and
// ValueTime may be called from the engine's callbacks during a step; they only read members that
// change between steps.
#pragma once

#include <pvx/plane_rain.h>
#include <pvx/plane_structures.h>

#include <orva/stdio_file_ex.h>

#include <array>
#include <cstdint>
#include <vector>

class CPvxPrecip : public CPvxPolyLine, public IPvxPrecipHandler
{
public:
    explicit CPvxPrecip(CPvxProject *project) : CPvxPolyLine(L"precip", project) {}

    bool Prepare(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void Deactivate(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    bool NeedsPlanePrecip() const override { return !m_watershedDelineation.value; }
    void IoAttributes(const CPvxXmlIo &io) override;

    // 0 inside the polygon, else -1.
    int AreaIdAt(const ORVA::latlon &position) const override;
    float ValueOf(int id) const override;
    double ValueTime(double time) const override { return time; }
    bool IsActive() const override { return CPvxCondition::IsActive(); }
    // 16 bytes per point of the polygon.
    void WriteKey(CCacheUpdater &stream) const override;
    void Draw(CPvxSimulation &) override {}
    void CellsWithin(CPvxSimulation &context, const CPvxCellSet &cells) override;

    const CPvxCellList &Cells() const noexcept { return m_cells; }

    CPvxAttr<CPvxPairTable> m_precip{L"precip", {}};
    CPvxAttr<bool> m_watershedDelineation{L"watershedDelineation", false};

private:
    CPvxCellList m_cells;
    CPvxPlaneRain m_rain;
    CPvxTableCursor m_cursor;
    float m_intensity = 0;
};

// The rain grid file: a 56-byte header, the frame times, then the frames of rows x columns floats.
struct CPvxRainGridHeader
{
    static constexpr uint32_t kMagic = 0x032F990C;
    static constexpr int64_t kHeaderSize = 56;

    double minLatitude = 0;
    double minLongitude = 0;
    double maxLatitude = 0;
    double maxLongitude = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t frames = 0;

    // The header's 56 bytes against a file of fileSize bytes: the magic, a rectangle with a
    // positive height and width, positive counts, at least two frames, and every frame within the
    // file (nothing is sized from the header before that).
    bool Decode(const uint8_t *bytes, int64_t fileSize);
    int64_t FrameOffset(int32_t frame) const;
    // The grid index of the point, the row and column clamped to the grid.
    int32_t IndexOf(const ORVA::latlon &position) const;
    // Inside the half-open rectangle.
    bool Contains(const ORVA::latlon &position) const;
};

class CPvxRainfall : public CPvxPolyLine, public IPvxPrecipHandler
{
public:
    explicit CPvxRainfall(CPvxProject *project) : CPvxPolyLine(L"rainfall", project) {}

    // Opens and checks the file, takes its rectangle as the polygon and its frames as the window.
    bool Prepare(CPvxSimulation &simulation) override;
    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void Deactivate(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    bool NeedsPlanePrecip() const override { return !m_watershedDelineation.value; }
    void IoAttributes(const CPvxXmlIo &io) override;

    int AreaIdAt(const ORVA::latlon &position) const override;
    float ValueOf(int id) const override;
    double ValueTime(double time) const override { return m_frameTime >= 0 ? m_frameTime : time; }
    bool IsActive() const override { return CPvxCondition::IsActive(); }
    // The rectangle's 32 bytes.
    void WriteKey(CCacheUpdater &stream) const override;
    // Every grid cell with rain as a point at its centre in the colour of its class.
    void Draw(CPvxSimulation &context) override;
    void CellsWithin(CPvxSimulation &context, const CPvxCellSet &cells) override;

    // A constant rain of value mm/h from time (ms since the Julian-day epoch) on, in place of the
    // file's frames; the window then stays open to the end of the run.
    void SetExtraPeriod(float value, int64_t time);

    // The colour (0xAABBGGRR) of a rain intensity's class, from the palette of 81 classes by the
    // whole part of the value.
    static int32_t PaletteColour(float value);

    const CPvxCellList &Cells() const noexcept { return m_cells; }
    const CPvxRainGridHeader &Header() const noexcept { return m_header; }

    CPvxAttr<bool> m_watershedDelineation{L"watershedDelineation", false};
    CPvxAttr<ORVA::CStringW> m_data{L"data", {}};

private:
    // Logs the file's error text at priority Error.
    void LogFileError();
    void RainOnCells(CPvxSimulation &simulation);

    ORVA::stdio_file_ex m_file;
    CPvxRainGridHeader m_header;
    std::vector<int64_t> m_frameTimes;
    std::vector<float> m_values;
    CPvxCellList m_cells;
    CPvxPlaneRain m_rain;
    std::vector<int32_t> m_cellIndexes;
    int32_t m_frame = -1;
    double m_frameTime = -1;
    bool m_extraOn = false;
    float m_extraValue = -1;
    int64_t m_extraTime = -1;
};
