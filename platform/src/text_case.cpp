/*
 * Changes case, tests for white space and maps Japanese text to other forms. ASCII is handled by
 * plain comparisons; other wide characters go to one shared locale object, so the process's
 * current locale has no influence. map_string works character by character in a fixed order,
 * katakana, then half width, then upper case, because each step works on the result of the one
 * before.
 */
#include <platform/text_case.h>
#include <platform/win32_codes.h>

#include <clocale>
#include <locale.h>
#include <wctype.h>

namespace platform
{
namespace
{
locale_t utf8_locale()
{
    // Never freed: it must outlive every static object that folds text at exit.
    static const locale_t loc = []
    {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        // If the UTF-8 locale cannot be made, the "C" locale takes its place, and case changes
        // then reach ASCII letters only.
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

// Half-width forms of the katakana U+30A1 to U+30FC: the base letter and the voiced (U+FF9E)
// or semi-voiced (U+FF9F) mark that follows it; 0 where there is no half-width form.
// clang-format off
constexpr char16_t kHalfKatakana[][2] = {
    {0xFF67, 0}, {0xFF71, 0}, {0xFF68, 0}, {0xFF72, 0}, {0xFF69, 0}, {0xFF73, 0},           // ァアィイゥウ
    {0xFF6A, 0}, {0xFF74, 0}, {0xFF6B, 0}, {0xFF75, 0}, {0xFF76, 0}, {0xFF76, 0xFF9E},      // ェエォオカガ
    {0xFF77, 0}, {0xFF77, 0xFF9E}, {0xFF78, 0}, {0xFF78, 0xFF9E}, {0xFF79, 0}, {0xFF79, 0xFF9E}, // キギクグケゲ
    {0xFF7A, 0}, {0xFF7A, 0xFF9E}, {0xFF7B, 0}, {0xFF7B, 0xFF9E}, {0xFF7C, 0}, {0xFF7C, 0xFF9E}, // コゴサザシジ
    {0xFF7D, 0}, {0xFF7D, 0xFF9E}, {0xFF7E, 0}, {0xFF7E, 0xFF9E}, {0xFF7F, 0}, {0xFF7F, 0xFF9E}, // スズセゼソゾ
    {0xFF80, 0}, {0xFF80, 0xFF9E}, {0xFF81, 0}, {0xFF81, 0xFF9E}, {0xFF6F, 0}, {0xFF82, 0},      // タダチヂッツ
    {0xFF82, 0xFF9E}, {0xFF83, 0}, {0xFF83, 0xFF9E}, {0xFF84, 0}, {0xFF84, 0xFF9E}, {0xFF85, 0}, // ヅテデトドナ
    {0xFF86, 0}, {0xFF87, 0}, {0xFF88, 0}, {0xFF89, 0}, {0xFF8A, 0}, {0xFF8A, 0xFF9E},           // ニヌネノハバ
    {0xFF8A, 0xFF9F}, {0xFF8B, 0}, {0xFF8B, 0xFF9E}, {0xFF8B, 0xFF9F}, {0xFF8C, 0}, {0xFF8C, 0xFF9E}, // パヒビピフブ
    {0xFF8C, 0xFF9F}, {0xFF8D, 0}, {0xFF8D, 0xFF9E}, {0xFF8D, 0xFF9F}, {0xFF8E, 0}, {0xFF8E, 0xFF9E}, // プヘベペホボ
    {0xFF8E, 0xFF9F}, {0xFF8F, 0}, {0xFF90, 0}, {0xFF91, 0}, {0xFF92, 0}, {0xFF93, 0},           // ポマミムメモ
    {0xFF6C, 0}, {0xFF94, 0}, {0xFF6D, 0}, {0xFF95, 0}, {0xFF6E, 0}, {0xFF96, 0},                // ャヤュユョヨ
    {0xFF97, 0}, {0xFF98, 0}, {0xFF99, 0}, {0xFF9A, 0}, {0xFF9B, 0}, {0, 0},                     // ラリルレロヮ
    {0xFF9C, 0}, {0, 0}, {0, 0}, {0xFF66, 0}, {0xFF9D, 0}, {0xFF73, 0xFF9E},                     // ワヰヱヲンヴ
    {0, 0}, {0, 0}, {0xFF9C, 0xFF9E}, {0, 0}, {0, 0}, {0xFF66, 0xFF9E},                          // ヵヶヷヸヹヺ
    {0xFF65, 0}, {0xFF70, 0},                                                                    // ・ー
};
// clang-format on

void append_half_width(std::wstring &out, wchar_t c)
{
    // The full-width forms keep the order of ASCII 0x21 to 0x7E, so one offset serves all: 0xFF21
    // becomes 0x41, "A".
    if (c >= 0xFF01 && c <= 0xFF5E)
    {
        out.push_back(static_cast<wchar_t>(c - 0xFF01 + 0x21));
        return;
    }
    switch (c)
    {
    case 0x3000:
        out.push_back(L' ');
        return;
    case 0x3001:
        out.push_back(0xFF64);
        return;
    case 0x3002:
        out.push_back(0xFF61);
        return;
    case 0x300C:
        out.push_back(0xFF62);
        return;
    case 0x300D:
        out.push_back(0xFF63);
        return;
    case 0x309B:
        out.push_back(0xFF9E);
        return;
    case 0x309C:
        out.push_back(0xFF9F);
        return;
    default:
        break;
    }
    if (c >= 0x30A1 && c <= 0x30FC)
    {
        // The table has one row for each code from 0x30A1 to 0x30FC. 0x30AC gives index 11, the
        // pair 0xFF76 and 0xFF9E, so one character becomes two.
        const char16_t *h = kHalfKatakana[c - 0x30A1];
        if (h[0] != 0)
        {
            out.push_back(static_cast<wchar_t>(h[0]));
            if (h[1] != 0)
                out.push_back(static_cast<wchar_t>(h[1]));
            return;
        }
    }
    // Reached by characters without a half-width form, such as 0x30EE with its zero row; they are
    // kept as they are.
    out.push_back(c);
}
} // namespace

wchar_t to_upper(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), utf8_locale()));
}

wchar_t to_lower(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), utf8_locale()));
}

bool is_space(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return. Bytes above
    // 0x7F do not count, whether char is signed or not.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_space(wchar_t c)
{
    if (c < 0x80)
        return c == L' ' || (c >= L'\t' && c <= L'\r');
    return iswspace_l(static_cast<wint_t>(c), utf8_locale()) != 0;
}

bool map_string(uint32_t flags, std::wstring_view text, std::wstring &out)
{
    // An unsupported flag is refused before out is touched.
    if ((flags & ~(LCMAP_UPPERCASE | LCMAP_KATAKANA | LCMAP_HALFWIDTH)) != 0)
        return false;
    // The result is appended to what out already holds. text must not view out itself, since
    // growing it can move the characters.
    out.reserve(out.size() + text.size());
    for (wchar_t c : text)
    {
        // Hiragana lie 0x60 below their katakana: 0x304C becomes 0x30AC, which the half-width step
        // can then look up.
        if ((flags & LCMAP_KATAKANA) != 0 && ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E))
            c = static_cast<wchar_t>(c + 0x60);
        // Marks where this character's output begins, as upper-casing must cover one or two units
        // and leave earlier content alone.
        const size_t start = out.size();
        if ((flags & LCMAP_HALFWIDTH) != 0)
            append_half_width(out, c);
        else
            out.push_back(c);
        if ((flags & LCMAP_UPPERCASE) != 0)
            for (size_t i = start; i < out.size(); ++i)
                out[i] = to_upper(out[i]);
    }
    return true;
}
} // namespace platform
