/*
 * Creates nothing: clears the optional created flag and returns false.
 */
#include <orva/nv_profile.h>

namespace ORVA
{
bool NvCreateProfile(const wchar_t *, const wchar_t *, bool *created)
{
    if (created != nullptr)
        *created = false;
    return false;
}
} // namespace ORVA
