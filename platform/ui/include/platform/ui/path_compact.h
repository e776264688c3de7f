// Fitting a path into a pixel width: the root and the file name stay, folders are dropped from
// the end behind "..." until the path fits. The width of a text comes from the caller, who
// knows the drawing context and its font.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui
{
using text_width_function = std::function<int(std::wstring_view text)>;

std::wstring compact_path(const text_width_function &width_of, std::wstring_view path, int width);
// In place, in a buffer of at least 260 characters (the platform's path length); false for no
// buffer or no measure.
bool PathCompactPathW(const text_width_function &width_of, wchar_t *path, unsigned width);
} // namespace platform::ui
