// The one table of Windows face names the system's programs ask for and the packaged free font
// families that stand in for them, shared by the glyph rasteriser and the drawing context. Where a
// picture places text by its width (the splash's notices end right-aligned beside the about box's
// close button), the stand-in keeps the original's advance widths: Nimbus Roman has Times'.
#pragma once

#include <string_view>

namespace platform
{
struct face_alias
{
    std::wstring_view windows_name;
    const char *family;
};

inline constexpr face_alias face_aliases[] = {
    {L"MS UI Gothic", "Noto Sans CJK JP"},
    {L"Lucida Sans Unicode", "DejaVu Sans"},
    {L"Times New Roman", "Nimbus Roman"},
};

// The fontconfig family for a Windows face name; null when the name is not in the table (it then
// goes to fontconfig as given).
constexpr const char *aliased_family(std::wstring_view windows_name) noexcept
{
    for (const face_alias &alias : face_aliases)
        if (alias.windows_name == windows_name)
            return alias.family;
    return nullptr;
}

// Whether a character is full width (East Asian width F or W): it stands upright in vertical text
// and lines may break on either side of it.
constexpr bool is_full_width(char32_t c) noexcept
{
    // The wide and full-width ranges of the East Asian width property, coarsely by block.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}
} // namespace platform
