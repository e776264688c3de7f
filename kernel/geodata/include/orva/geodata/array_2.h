// A view of a row-major two-dimensional array: the element of row r and column c is at index
// r * columns + c. It does not own the elements.
#pragma once

#include <cstdint>

namespace ORVA
{
template <class T> struct array_2
{
    T *elements = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;

    array_2() = default;
    array_2(T *e, int32_t r, int32_t c) : elements(e), rows(r), columns(c) {}

    T &operator()(int32_t r, int32_t c) const { return elements[static_cast<int64_t>(r) * columns + c]; }
};
} // namespace ORVA
