// The two conversions between calendar fields and time points that every systime operation
// shares (see systime.cpp for the arithmetic).
#pragma once

#include <orva/systime.h>

namespace ORVA::detail
{

// Fields taken as local time of bias to a time point. Not validated: out-of-range values carry
// into the neighbouring units; month values outside 1 to 12 give unspecified days.
int64_t from_fields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                    int64_t millisecond, int64_t bias);
int64_t from_fields(const dt &fields, int64_t bias);

// The fields of a time point as they are (the caller subtracts a bias first).
dt to_dt(int64_t value);

// The zone's standard-time bias in milliseconds as the kernel takes it, when it loads and in
// reset_timezone: 0 (UTC) when the system cannot say, which *known (when not null) reports.
int64_t standard_zone_bias(bool *known);

} // namespace ORVA::detail
