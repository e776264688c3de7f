// A cursor over a (time s, value) table that a condition reads forward through a run. Breaches,
// swamps, the sewerage and the precipitation areas look a value up at the current time; surges
// and water depths feed each row once, when it falls due. One cursor is read in one of the two
// ways.
#pragma once

#include <pvx/xml_io.h>

#include <cfloat>
#include <cstddef>

class CPvxTableCursor
{
public:
    // A copy of the rows sorted by time with every repeated time dropped (the first row of a time
    // stays), the cursor on the first row. The condition's own table stays as it was loaded, so a
    // project saved after a run is the project that was loaded.
    void Reset(const CPvxPairTable &table);

    // Moves past every row whose time is at or before t (compared as a float when floatTime is
    // set); false while the cursor is on the first row (t before the first time, or no rows).
    // Otherwise the last row's value past the end, else the value interpolated between the row
    // before the cursor and the cursor's row.
    bool Lookup(double t, float &value, bool floatTime = false);

    // Advances while t is later than the cursor row; false past the last row or when the row was
    // already fed, else the row (remembered as fed).
    bool Next(double t, float &time, float &value);

private:
    CPvxPairTable m_rows;
    size_t m_cursor = 0;
    float m_lastFed = FLT_MAX;
};
