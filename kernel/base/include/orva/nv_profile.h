// The graphics driver profile that would send the program to the discrete graphics processor of
// a switchable-graphics laptop. Linux has no driver-settings interface for it (the driver's own
// offload variables choose the processor), so there is nothing to do.
#pragma once

namespace ORVA
{
// Sets *created (when given) to false and returns false; calls nothing and logs nothing.
bool NvCreateProfile(const wchar_t *profile_name, const wchar_t *application_name, bool *created);
} // namespace ORVA
