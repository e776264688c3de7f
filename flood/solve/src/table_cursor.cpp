/*
 * Keeps a time-ordered copy of a table of x/y pairs and reads it with a cursor that only moves
 * forward. Reset must run first, and later times should not decrease, because neither Lookup nor
 * Next steps back.
 */
#include <pvx/table_cursor.h>

#include <algorithm>

void CPvxTableCursor::Reset(const CPvxPairTable &table)
{
    m_rows = table;
    // The sort is stable, so of rows with equal x the first in the input survives the erase.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const ORVA::point_2<float> &a, const ORVA::point_2<float> &b) { return a.x < b.x; });
    m_rows.erase(std::unique(m_rows.begin(), m_rows.end(),
                             [](const ORVA::point_2<float> &a, const ORVA::point_2<float> &b) { return a.x == b.x; }),
                 m_rows.end());
    m_cursor = 0;
    m_lastFed = FLT_MAX;
}

bool CPvxTableCursor::Lookup(double t, float &value, bool floatTime)
{
    const auto reached = [&](float rowTime) { return floatTime ? float(t) >= rowTime : t >= double(rowTime); };
    while (m_cursor < m_rows.size() && reached(m_rows[m_cursor].x))
        ++m_cursor;
    // Also catches an empty table, so back() below always has a row.
    if (m_cursor == 0)
        return false;
    if (m_cursor == m_rows.size())
    {
        value = m_rows.back().y;
        return true;
    }
    const auto &prev = m_rows[m_cursor - 1];
    const auto &cur = m_rows[m_cursor];
    // Rows (10, 2) and (20, 6) at t = 15 give (2 - 6) * (15 - 20) / (10 - 20) + 6 = 4.
    value = float((double(prev.y) - cur.y) * (t - cur.x) / (double(prev.x) - cur.x) + cur.y);
    return true;
}

bool CPvxTableCursor::Next(double t, float &time, float &value)
{
    while (m_cursor < m_rows.size() && t > double(m_rows[m_cursor].x))
        ++m_cursor;
    if (m_cursor >= m_rows.size())
        return false;
    const ORVA::point_2<float> &row = m_rows[m_cursor];
    // Each row is handed out once, however often the same t is asked for.
    if (row.x == m_lastFed)
        return false;
    m_lastFed = row.x;
    time = row.x;
    value = row.y;
    return true;
}
