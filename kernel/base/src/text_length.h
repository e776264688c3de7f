// The length of a terminated text of either character type, for code written once for both.
#pragma once

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace ORVA::detail
{
template <class Ch> size_t text_length(const Ch *text)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return std::wcslen(text);
    else
        return std::strlen(text);
}
} // namespace ORVA::detail
