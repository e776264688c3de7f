// The default text of the configuration getters, shared by their translation units.
#pragma once

#include <orva/string_type.h>

namespace ORVA::xml::detail
{
// A default text: a value up to 0xFFFF is a string resource, which the kernel string loads.
inline CStringW default_text(const wchar_t *def)
{
    return def != nullptr ? CStringW(def) : CStringW();
}
} // namespace ORVA::xml::detail
