// A point and a stretch along a river, for connectors that join the river between cells (a
// basin's structure on the bank, a diversion into another river). The point gives the pair of
// cells around it and a weight, so that levels and discharges can be interpolated there; the
// stretch gives the cells it covers with the share of its length that lies in each, so that a
// discharge can be spread over them and the water stored in it integrated.
//
// Locators belong to their river (CRiverOneSim::AddPointLocator) and are used on the
// controller's thread while the river is not stepping.
#pragma once

#include <cstdint>
#include <vector>

namespace RiverOne
{

class CRiverOneSim;

class CRiverPointLocator
{
public:
    explicit CRiverPointLocator(CRiverOneSim *river) : m_river(river) {}

    // The point, clamped to the cells' range. False (and unplaced) for a river of fewer than two
    // cells.
    bool Place(double s);
    // The stretch [a, b], clamped to the cells' range, whose weights divide by length. False, with
    // the previous stretch kept, when a >= b, length <= 0, or nothing is left after clamping.
    bool SetStretch(double a, double b, double length);

    // The current water level interpolated at the point; with the use-HQ flag the stage-discharge
    // shadow of units that have one.
    float GetPointWaterLevel() const;
    // Both cells around the point are wet.
    bool IsPointWet() const;
    // The water between a and b (m3): the current area taken linear between cell centres.
    float GetStretchVolume() const;
    // Adds q x weight (m3/s) to the connectors' lateral discharge of every stretch cell.
    void SpreadQa(float q) const;
    // The bed level and the current discharge at the point, interpolated between its two cells
    // in double.
    float GetPointBedLevel() const;
    float GetPointDischarge() const;

    bool IsPlaced() const { return m_cell >= 0; }
    bool HasStretch() const { return !m_cells.empty(); }
    CRiverOneSim *GetRiver() const { return m_river; }
    double GetPoint() const { return m_s; }
    int GetCell() const { return m_cell; }
    int GetNextCell() const { return m_nextCell; }
    double GetWeight() const { return m_weight; }
    double GetStretchStart() const { return m_a; }
    double GetStretchEnd() const { return m_b; }
    double GetStretchLength() const { return m_length; }
    // Where a and b lie in cell coordinates: cell centres of an evenly spaced river on whole
    // numbers, faces on halves.
    double GetStartCoordinate() const { return m_startCoord; }
    double GetEndCoordinate() const { return m_endCoord; }
    const std::vector<std::int32_t> &GetStretchCells() const { return m_cells; }
    const std::vector<float> &GetStretchWeights() const { return m_weights; }

    void SetUseHq(bool on) { m_useHq = on ? 1 : 0; }
    bool GetUseHq() const { return m_useHq != 0; }

private:
    double CellCoordinate(int cell, double x) const;
    // v(i) + (v(i + 1) - v(i)) f of a per-slot array, rounded to float.
    template <class Read> float AtPoint(Read read) const;

    CRiverOneSim *m_river;
    double m_s = 0.0;
    std::int32_t m_cell = -1;
    std::int32_t m_nextCell = -1;
    double m_weight = 0.0;
    double m_a = 0.0;
    double m_b = 0.0;
    double m_length = 0.0;
    double m_startCoord = 0.0;
    double m_endCoord = 0.0;
    std::vector<std::int32_t> m_cells;
    std::vector<float> m_weights;
    std::uint8_t m_useHq = 0;
};

} // namespace RiverOne
