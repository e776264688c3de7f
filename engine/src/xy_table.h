// A short (x, value) table read by linear interpolation many times per step: the weir function
// of a paddy dam type, the stage-discharge and depth tables of a river cross section. The table
// points at columns that its owner keeps; it sorts nothing.
#pragma once

#include <cstdint>
#include <vector>

class CXyTable
{
public:
    // Explicit x: x and value columns of n entries, x increasing as the caller gives it. Valid
    // with a value column and n >= 1; n < 1 leaves the table empty.
    void SetExplicit(const float *x, const float *values, std::int32_t n);
    // Regular axis: x of row r is firstX + r * step, up to lastX. Valid with step > 0, n > 0
    // and a value column.
    void SetRegular(float firstX, float step, std::int32_t n, float lastX, const float *values);
    // Rows where the value column turns (changes between rising and falling), then the last row:
    // the ends of the table's monotonic runs.
    void ComputeTurningRows();

    const float *X() const { return m_x; }
    const float *Values() const { return m_values; }
    float FirstX() const { return m_firstX; }
    float LastX() const { return m_lastX; }
    std::int32_t Count() const { return m_count; }
    float Step() const { return m_step; }
    float ReciprocalStep() const { return m_reciprocalStep; }
    bool Valid() const { return m_valid != 0; }
    const std::vector<std::int32_t> &TurningRows() const { return m_turningRows; }

private:
    const float *m_x = nullptr;
    const float *m_values = nullptr;
    float m_firstX = 0.0f;
    float m_lastX = 0.0f;
    std::int32_t m_count = -1;
    float m_step = 0.0f;
    float m_reciprocalStep = 1.0f;
    std::uint8_t m_valid = 0;
    std::vector<std::int32_t> m_turningRows;
};

// The explicit-x table at x, held at its end values outside it. hint is the segment to start
// from and is left at the segment used: a caller reading nearby x values keeps it across calls,
// one with unrelated x values passes 0. The walk narrows its bounds as it goes, so it never
// turns back; of two equal x values the later one wins. An empty table gives 0.
float InterpolateXyTable(const CXyTable &table, float x, std::int32_t &hint);
