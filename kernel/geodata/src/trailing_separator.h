// The trailing separator of a source's base: one, so that tile paths can be appended directly.
#pragma once

#include <orva/pathname.h>

namespace ORVA
{
// Keeps a path that ends in exactly one '/' or '\'; otherwise removes every trailing separator
// and appends one '/'.
inline void end_with_one_separator(pathname &path)
{
    const int length = path.length();
    if (length >= 1 && pathname::is_sepchar(path[length - 1]) &&
        (length == 1 || !pathname::is_sepchar(path[length - 2])))
        return;
    path.remove_trail_sepchars();
    path.append(L'/');
}
} // namespace ORVA
