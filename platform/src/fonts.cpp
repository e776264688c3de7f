// Font families through fontconfig.
#include <platform/fonts.h>
#include <platform/utf.h>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

namespace platform
{
namespace
{
bool equal_ignoring_ascii_case(const char *a, const std::string &b) noexcept
{
    if (std::strlen(a) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

bool is_font_family_installed(std::wstring_view family)
{
    if (family.empty())
        return false;
    const std::string name = to_utf8(family);
    // fontconfig's own family match narrows the list (it also ignores case beyond ASCII); the
    // families it gives back are compared here by the ASCII rule.
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = nullptr;
    if (pattern != nullptr && objects != nullptr &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str())))
        fonts = FcFontList(nullptr, pattern, objects);
    bool found = false;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i)
    {
        FcChar8 *value = nullptr;
        for (int k = 0; !found && FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &value) == FcResultMatch;
             ++k)
            found = equal_ignoring_ascii_case(reinterpret_cast<const char *>(value), name);
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return found;
}
} // namespace platform
