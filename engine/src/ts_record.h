// Tables of (x, y) float pairs read by linear interpolation: time series (x = time) and ratings
// (x = a level, a discharge or a volume). A record remembers the segment of its last evaluation,
// so that evaluating at increasing x, as a time loop does, costs one comparison per call.
// All arithmetic is in 32-bit floats, in the order written, so results repeat bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TsPair
{
    float x;
    float y;
};

// Holds its end values outside its range.
class CTsRecord
{
public:
    virtual ~CTsRecord() = default;

    // Sets Value() to the table at x. True exactly when x lies strictly inside the table (or at
    // an inner point); an empty table returns false and keeps the value. A smaller x than the
    // remembered segment restarts the scan from the first pair.
    virtual bool Evaluate(float x);

    float Value() const { return m_value; }
    const std::vector<TsPair> &Pairs() const { return m_pairs; }
    bool Empty() const { return m_pairs.empty(); }

    // Building a table: append pairs in the order given, sort them by x (pairs of equal x keep
    // the order given), then Restart. A count below 1 appends nothing.
    void Clear();
    void Append(float x, float y) { m_pairs.push_back(TsPair{x, y}); }
    void Append(const float *xs, const float *ys, std::int64_t count);
    void AppendPairs(const float *xy, std::int64_t count);
    void Sort();
    // Cursor to the first pair and evaluation at the first x, so that the value starts as the
    // first y. An empty table keeps its value (0 when new).
    void Restart();
    // Append, Sort and Restart in one.
    void Assign(const float *xs, const float *ys, std::int64_t count);
    void AssignPairs(const float *xy, std::int64_t count);

protected:
    // Steps 1 to 3 of every evaluation: the cursor for x (0: below the first x, n: at or above
    // the last x, else the first pair whose x is greater than x).
    std::size_t Seek(float x);
    float Interpolate(std::size_t cursor, float x) const;

    std::vector<TsPair> m_pairs;
    float m_value = 0.0f;
    std::size_t m_cursor = 0;
};

// Continues the table linearly beyond its ends, optionally clamped. A table of one pair holds
// its y everywhere, and end pairs that share x hold the end value.
class CTsRecordExtrap : public CTsRecord
{
public:
    bool Evaluate(float x) override;

    void SetClampBelow(bool on, float lowerBound)
    {
        m_clampBelow = on ? 1 : 0;
        m_lowerBound = lowerBound;
    }
    void SetClampAbove(bool on, float upperBound)
    {
        m_clampAbove = on ? 1 : 0;
        m_upperBound = upperBound;
    }

private:
    std::uint8_t m_clampBelow = 0;
    std::uint8_t m_clampAbove = 0;
    float m_lowerBound = -3.4028235e38f;
    float m_upperBound = 3.4028235e38f;
};
