// Fitting a path into a pixel width.
#include <platform/ui/path_compact.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace platform::ui
{
namespace
{
bool compact_is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The length of the root: "C:\", "\\server\share\", or a leading separator.
size_t compact_root_length(std::wstring_view path)
{
    if (path.size() >= 3 && path[1] == L':' && compact_is_separator(path[2]))
        return 3;
    if (path.size() >= 2 && path[1] == L':')
        return 2;
    if (path.size() >= 2 && compact_is_separator(path[0]) && compact_is_separator(path[1]))
    {
        // Skips two parts, each with its separator: for "\\server\share\dir" the index goes from 2
        // to 9 and then to 15, where "dir" starts. A path that ends early gives its own length.
        size_t at = 2;
        for (int part = 0; part < 2 && at < path.size(); ++part)
        {
            while (at < path.size() && !compact_is_separator(path[at]))
                ++at;
            if (at < path.size())
                ++at;
        }
        return at;
    }
    if (!path.empty() && compact_is_separator(path[0]))
        return 1;
    return 0;
}
} // namespace

// Tries ever shorter forms until one fits. "C:\work\notes\a.txt" becomes "C:\work\...\a.txt",
// "C:\...\a.txt", "...\a.txt", "a.txt", then "a.tx..." and so on down to "...". The result is
// empty when not even the dots fit.
std::wstring compact_path(const text_width_function &width_of, std::wstring_view path, int width)
{
    const std::wstring whole(path);
    if (!width_of || width_of(whole) <= width)
        return whole;
    const size_t name_at = [&] {
        const size_t last = path.find_last_of(L"\\/");
        return last == std::wstring_view::npos ? 0 : last + 1;
    }();
    const std::wstring_view name = path.substr(name_at);
    // The root may not reach into the name: "\\server" has a root length of 8, but its name starts
    // at 2.
    const size_t root = std::min(compact_root_length(path), name_at);
    const wchar_t separator = name_at > 0 ? path[name_at - 1] : L'\\';
    // The folders between the root and the name, dropped from the end one at a time.
    std::vector<std::wstring_view> folders;
    for (size_t at = root; at < name_at;)
    {
        size_t end = at;
        while (end < name_at && !compact_is_separator(path[end]))
            ++end;
        // Doubled separators give empty parts, which are left out.
        if (end > at)
            folders.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    // Starts with one folder fewer than the path has, since the whole path was already too wide.
    // Without folders the loop does not run.
    for (size_t kept = folders.size(); kept-- > 0;)
    {
        std::wstring candidate(path.substr(0, root));
        for (size_t i = 0; i < kept; ++i)
        {
            candidate += folders[i];
            candidate.push_back(separator);
        }
        candidate += L"...";
        candidate.push_back(separator);
        candidate += name;
        if (width_of(candidate) <= width)
            return candidate;
    }
    // Not even the root with the name fits: the name alone behind "...", then the name cut.
    const std::wstring dots_name = std::wstring(L"...") + separator + std::wstring(name);
    // A bare name has no folder for the dots to stand for.
    if (name_at > 0 && width_of(dots_name) <= width)
        return dots_name;
    if (width_of(std::wstring(name)) <= width)
        return std::wstring(name);
    for (size_t n = name.size(); n > 0; --n)
    {
        std::wstring candidate = std::wstring(name.substr(0, n - 1)) + L"...";
        if (width_of(candidate) <= width)
            return candidate;
    }
    return {};
}

bool PathCompactPathW(const text_width_function &width_of, wchar_t *path, unsigned width)
{
    if (path == nullptr || !width_of)
        return false;
    // The width is capped before the cast so that a huge unsigned value does not turn negative.
    const std::wstring fitted = compact_path(width_of, path, static_cast<int>(std::min<unsigned>(width, 0x7FFFFFFF)));
    // The result overwrites the caller's buffer, which must have room for 260 characters: up to
    // 259 and the terminator.
    const size_t n = std::min<size_t>(fitted.size(), 259);
    std::copy_n(fitted.begin(), n, path);
    path[n] = L'\0';
    return true;
}
} // namespace platform::ui
