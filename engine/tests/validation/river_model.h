// A prismatic river reach built and read through the flat interface only: trapezoidal sections
// at equal spacing on a uniform bed slope, a steady inflow at its head and one condition at its
// foot.
#pragma once

#include "analytic_solutions.h"

#include "SkEngine.h"

#include <vector>

namespace validation
{

struct RiverChannel
{
    double length = 5000.0;
    double spacing = 100.0; // between sections (m)
    double slope = 0.001;
    float manningN = 0.03f;
    Trapezoid section{20.0, 1.0};
    double bankHeight = 5.0; // the section's top above its bed
    float dtMax = 10.0f;
};

class RiverModel
{
public:
    // The sections and cells, and a constant inflow at cell 0.
    RiverModel(const RiverChannel &channel, float inflow);
    ~RiverModel();
    RiverModel(const RiverModel &) = delete;
    RiverModel &operator=(const RiverModel &) = delete;

    SkCtrlHandle Ctrl() const { return m_ctrl; }
    SkRiverHandle River() const { return m_river; }
    int Cells() const { return m_cells; }
    double CellPosition(int cell) const { return cell * m_channel.spacing; }

    // Conditions at the foot, before Configurate.
    void AddNormalOutlet();
    void AddLevelOutlet(float level);
    // A movable weir at the upstream face of the cell, held at `height` above its bed (it never
    // moves: both speeds are 0), set up after Configurate as the weir requires.
    SkRiverStructureHandle AddFixedWeir(int cell, float height, float width);
    void Configurate();

    double AdvanceTo(double t);
    std::vector<float> Depth() const;
    std::vector<float> Level() const;
    std::vector<float> Discharge() const;
    // Largest |Q / inflow - 1| over the cells: how far the reach is from its steady state.
    double Unsteadiness() const;

private:
    static std::vector<float> Copy(const float *values, int count);

    RiverChannel m_channel;
    float m_inflow;
    SkCtrlHandle m_ctrl = nullptr;
    SkRiverHandle m_river = nullptr;
    int m_cells = 0;
    float m_weirHeight = 0.0f;
    float m_weirWidth = 0.0f;
    SkRiverStructureHandle m_weir = nullptr;
};

} // namespace validation
