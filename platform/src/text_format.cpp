// One engine for the narrow and the wide formatter: it parses the format itself, formats each
// number with the C library's narrow snprintf, and copies or converts string arguments itself,
// so that the result never depends on the C library's wide-printf rules or on the locale.
#include <platform/codepage.h>
#include <platform/text_format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

namespace platform
{
namespace
{
template <class Ch> class sink
{
public:
    sink(Ch *buffer, size_t count) : m_buffer(buffer), m_room(count ? count - 1 : 0), m_has_buffer(count != 0)
    {
    }

    void put(const Ch *s, size_t n)
    {
        if (m_length < m_room)
        {
            const size_t k = n < m_room - m_length ? n : m_room - m_length;
            std::memcpy(m_buffer + m_length, s, k * sizeof(Ch));
        }
        m_length += n;
    }

    void put_ascii(const char *s, size_t n)
    {
        if constexpr (std::is_same_v<Ch, char>)
        {
            put(s, n);
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
            {
                if (m_length + i < m_room)
                    m_buffer[m_length + i] = static_cast<unsigned char>(s[i]);
            }
            m_length += n;
        }
    }

    void fill(Ch c, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (m_length + i < m_room)
                m_buffer[m_length + i] = c;
        m_length += n;
    }

    int finish()
    {
        if (m_has_buffer)
            m_buffer[m_length < m_room ? m_length : m_room] = 0;
        return m_length > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(m_length);
    }

private:
    Ch *m_buffer;
    size_t m_room;
    bool m_has_buffer;
    size_t m_length = 0;
};

enum class size_mod
{
    none,
    hh,
    h,
    l,
    ll,
    L,
    i64,
    i32,
    isize,
    w,
    z,
    j,
    t
};

// Reads the size prefix at f and advances past it.
template <class Ch> size_mod parse_size(const Ch *&f)
{
    switch (*f)
    {
    case 'h':
        ++f;
        if (*f == 'h')
        {
            ++f;
            return size_mod::hh;
        }
        return size_mod::h;
    case 'l':
        ++f;
        if (*f == 'l')
        {
            ++f;
            return size_mod::ll;
        }
        return size_mod::l;
    case 'L':
        ++f;
        return size_mod::L;
    case 'w':
        ++f;
        return size_mod::w;
    case 'z':
        ++f;
        return size_mod::z;
    case 'j':
        ++f;
        return size_mod::j;
    case 't':
        ++f;
        return size_mod::t;
    case 'I':
        if (f[1] == '6' && f[2] == '4')
        {
            f += 3;
            return size_mod::i64;
        }
        if (f[1] == '3' && f[2] == '2')
        {
            f += 3;
            return size_mod::i32;
        }
        ++f;
        return size_mod::isize;
    default:
        return size_mod::none;
    }
}

// Whether a string or character conversion takes a wide argument, for a format of width Ch.
template <class Ch> bool wide_argument(Ch conv, size_mod size)
{
    if (size == size_mod::l || size == size_mod::w)
        return true;
    if (size == size_mod::h)
        return false;
    const bool same_width = conv == 's' || conv == 'c' || conv == '[';
    return same_width == std::is_same_v<Ch, wchar_t>;
}

template <class T> int c_format(char *out, size_t n, const char *conversion, int width, int precision, T value)
{
    return precision >= 0 ? std::snprintf(out, n, conversion, width, precision, value)
                          : std::snprintf(out, n, conversion, width, value);
}

// Formats one number through snprintf into the sink; false when snprintf fails.
template <class Ch, class T>
bool put_number(sink<Ch> &out, const char *conversion, int width, int precision, T value)
{
    char local[128];
    const int n = c_format(local, sizeof local, conversion, width, precision, value);
    if (n < 0)
        return false;
    if (static_cast<size_t>(n) < sizeof local)
    {
        out.put_ascii(local, static_cast<size_t>(n));
        return true;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    c_format(big.data(), big.size(), conversion, width, precision, value);
    out.put_ascii(big.data(), static_cast<size_t>(n));
    return true;
}

template <class Ch> void put_padded(sink<Ch> &out, const Ch *s, size_t n, int width, bool left)
{
    const size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
    if (!left)
        out.fill(' ', pad);
    out.put(s, n);
    if (left)
        out.fill(' ', pad);
}

// Puts a text of either width into a sink of width Ch, converting through the ANSI code page.
// limit, when not negative, is the most characters of the text to put; for a narrow text in a
// wide sink it counts decoded characters, so a double-byte character is never cut.
template <class Ch, class Arg>
void put_text(sink<Ch> &out, const Arg *s, size_t n, int width, bool left, int limit = -1)
{
    if constexpr (std::is_same_v<Ch, Arg>)
    {
        put_padded(out, s, n, width, left);
    }
    else if constexpr (std::is_same_v<Ch, wchar_t>)
    {
        std::wstring converted;
        append_decoded(CP_ACP, std::string_view(s, n), converted);
        if (limit >= 0 && converted.size() > static_cast<size_t>(limit))
            converted.resize(static_cast<size_t>(limit));
        put_padded(out, converted.data(), converted.size(), width, left);
    }
    else
    {
        std::string converted;
        append_encoded(CP_ACP, std::wstring_view(s, n), converted);
        put_padded(out, converted.data(), converted.size(), width, left);
    }
}

// The longest byte sequence of one character in any code page (UTF-8, GB18030).
constexpr size_t kMaxBytesPerCharacter = 4;

// Where the engine takes its arguments from. Each read answers false when the argument is not
// there or is of another kind; only the counted source ever does, and the engine then writes the
// conversion as it stands in the format.
enum class text_argument
{
    missing,
    wide,
    narrow
};

// The caller's variable arguments, read as the conversions say.
class va_source
{
public:
    explicit va_source(va_list &args) : m_args(args) {}

    bool star(int &value)
    {
        value = va_arg(m_args, int);
        return true;
    }
    bool integer(size_mod size, bool is_signed, long long &sv, unsigned long long &uv)
    {
        switch (size)
        {
        case size_mod::i64:
        case size_mod::ll:
        case size_mod::j:
        case size_mod::L:
            if (is_signed)
                sv = va_arg(m_args, long long);
            else
                uv = va_arg(m_args, unsigned long long);
            break;
        case size_mod::isize:
        case size_mod::z:
        case size_mod::t:
            if (is_signed)
                sv = va_arg(m_args, ptrdiff_t);
            else
                uv = va_arg(m_args, size_t);
            break;
        case size_mod::hh:
            if (is_signed)
                sv = static_cast<signed char>(va_arg(m_args, int));
            else
                uv = static_cast<unsigned char>(va_arg(m_args, unsigned int));
            break;
        case size_mod::h:
            if (is_signed)
                sv = static_cast<short>(va_arg(m_args, int));
            else
                uv = static_cast<unsigned short>(va_arg(m_args, unsigned int));
            break;
        default: // none, l, I32, w: 32 bits
            if (is_signed)
                sv = va_arg(m_args, int);
            else
                uv = va_arg(m_args, unsigned int);
            break;
        }
        return true;
    }
    bool real(double &value)
    {
        value = va_arg(m_args, double);
        return true;
    }
    bool long_real(long double &value)
    {
        value = va_arg(m_args, long double);
        return true;
    }
    bool pointer(const void *&value)
    {
        value = va_arg(m_args, void *);
        return true;
    }
    text_argument text(bool wide, const wchar_t *&w, const char *&n)
    {
        if (wide)
            w = va_arg(m_args, const wchar_t *);
        else
            n = va_arg(m_args, const char *);
        return wide ? text_argument::wide : text_argument::narrow;
    }
    text_argument character(bool wide, wchar_t &w, char &n)
    {
        if (wide)
            w = static_cast<wchar_t>(va_arg(m_args, wint_t));
        else
            n = static_cast<char>(va_arg(m_args, int));
        return wide ? text_argument::wide : text_argument::narrow;
    }
    void unmatched() {}

private:
    va_list &m_args;
};

// An array of typed arguments with its count: a conversion past the end, or one that asks for
// another kind than the argument has, reads nothing.
class counted_source
{
public:
    counted_source(const format_arg *args, size_t count) : m_args(args), m_count(args ? count : 0) {}

    bool star(int &value)
    {
        long long v = 0;
        unsigned long long u = 0;
        if (!integer(size_mod::none, true, v, u))
            return false;
        value = static_cast<int>(v);
        return true;
    }
    bool integer(size_mod size, bool, long long &sv, unsigned long long &uv)
    {
        const format_arg *a = peek();
        if (a == nullptr)
            return false;
        unsigned long long bits;
        switch (a->kind)
        {
        case format_arg::signed_integer:
            bits = static_cast<unsigned long long>(a->value.i);
            break;
        case format_arg::unsigned_integer:
            bits = a->value.u;
            break;
        case format_arg::wide_character:
            bits = static_cast<unsigned long long>(a->value.wc);
            break;
        case format_arg::narrow_character:
            bits = static_cast<unsigned char>(a->value.c);
            break;
        default:
            return false;
        }
        ++m_next;
        // The value is cut to the conversion's width, as the variable form reads it; the
        // conversion's signedness decides how the bits print.
        switch (size)
        {
        case size_mod::i64:
        case size_mod::ll:
        case size_mod::j:
        case size_mod::L:
        case size_mod::isize:
        case size_mod::z:
        case size_mod::t:
            sv = static_cast<long long>(bits);
            uv = bits;
            break;
        case size_mod::hh:
            sv = static_cast<signed char>(bits);
            uv = static_cast<unsigned char>(bits);
            break;
        case size_mod::h:
            sv = static_cast<short>(bits);
            uv = static_cast<unsigned short>(bits);
            break;
        default:
            sv = static_cast<int32_t>(bits);
            uv = static_cast<uint32_t>(bits);
            break;
        }
        return true;
    }
    bool real(double &value)
    {
        long double v;
        if (!long_real(v))
            return false;
        value = static_cast<double>(v);
        return true;
    }
    bool long_real(long double &value)
    {
        const format_arg *a = peek();
        if (a == nullptr)
            return false;
        switch (a->kind)
        {
        case format_arg::floating:
            value = a->value.d;
            break;
        case format_arg::signed_integer:
            value = static_cast<long double>(a->value.i);
            break;
        case format_arg::unsigned_integer:
            value = static_cast<long double>(a->value.u);
            break;
        default:
            return false;
        }
        ++m_next;
        return true;
    }
    bool pointer(const void *&value)
    {
        const format_arg *a = peek();
        if (a == nullptr || a->kind != format_arg::pointer)
            return false;
        value = a->value.p;
        ++m_next;
        return true;
    }
    // A text argument keeps its own width whatever the conversion says.
    text_argument text(bool, const wchar_t *&w, const char *&n)
    {
        const format_arg *a = peek();
        if (a == nullptr)
            return text_argument::missing;
        if (a->kind == format_arg::wide_text)
        {
            w = a->value.ws;
            ++m_next;
            return text_argument::wide;
        }
        if (a->kind == format_arg::narrow_text)
        {
            n = a->value.s;
            ++m_next;
            return text_argument::narrow;
        }
        return text_argument::missing;
    }
    text_argument character(bool wide, wchar_t &w, char &n)
    {
        const format_arg *a = peek();
        if (a == nullptr)
            return text_argument::missing;
        switch (a->kind)
        {
        case format_arg::wide_character:
            w = a->value.wc;
            ++m_next;
            return text_argument::wide;
        case format_arg::narrow_character:
            n = a->value.c;
            ++m_next;
            return text_argument::narrow;
        case format_arg::signed_integer:
        case format_arg::unsigned_integer:
            ++m_next;
            if (wide)
            {
                w = static_cast<wchar_t>(a->value.u);
                return text_argument::wide;
            }
            n = static_cast<char>(a->value.u);
            return text_argument::narrow;
        default:
            return text_argument::missing;
        }
    }
    void unmatched() { ++m_unmatched; }
    size_t unmatched_count() const noexcept { return m_unmatched; }

private:
    const format_arg *peek() const { return m_next < m_count ? &m_args[m_next] : nullptr; }

    const format_arg *m_args;
    size_t m_count;
    size_t m_next = 0;
    size_t m_unmatched = 0;
};

template <class Ch> bool known_conversion(Ch c)
{
    switch (c)
    {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
    case 'p': case 's': case 'S': case 'c': case 'C':
        return true;
    default:
        return false;
    }
}

template <class Ch, class Source> int format_engine(Ch *buffer, size_t count, const Ch *f, Source &args)
{
    sink<Ch> out(buffer, count);
    if (f == nullptr)
        return -1;
    while (*f)
    {
        if (*f != '%')
        {
            const Ch *run = f;
            while (*f && *f != '%')
                ++f;
            out.put(run, static_cast<size_t>(f - run));
            continue;
        }
        const Ch *const start = f;
        ++f;
        if (*f == '%')
        {
            out.put(f, 1);
            ++f;
            continue;
        }
        bool have_arguments = true;

        // Flags, width and precision, kept as a narrow snprintf conversion text.
        char conversion[24] = "%";
        size_t spec_len = 1;
        bool left = false;
        while (*f == '-' || *f == '+' || *f == ' ' || *f == '#' || *f == '0')
        {
            if (*f == '-')
                left = true;
            if (spec_len < 8)
                conversion[spec_len++] = static_cast<char>(*f);
            ++f;
        }
        int width = 0;
        if (*f == '*')
        {
            have_arguments = args.star(width) && have_arguments;
            if (width < 0)
            {
                left = true;
                width = width == INT_MIN ? INT_MAX : -width;
                conversion[spec_len++] = '-';
            }
            ++f;
        }
        else
        {
            while (*f >= '0' && *f <= '9')
            {
                width = width > (INT_MAX - 9) / 10 ? INT_MAX : width * 10 + (*f - '0');
                ++f;
            }
        }
        int precision = -1;
        if (*f == '.')
        {
            ++f;
            precision = 0;
            if (*f == '*')
            {
                have_arguments = args.star(precision) && have_arguments;
                if (precision < 0)
                    precision = -1;
                ++f;
            }
            else
            {
                while (*f >= '0' && *f <= '9')
                {
                    precision = precision > (INT_MAX - 9) / 10 ? INT_MAX : precision * 10 + (*f - '0');
                    ++f;
                }
            }
        }
        conversion[spec_len++] = '*';
        if (precision >= 0)
        {
            conversion[spec_len++] = '.';
            conversion[spec_len++] = '*';
        }
        const size_mod size = parse_size(f);
        const Ch conv = *f;
        if (conv == 0)
            return -1;
        ++f;

        // A conversion without its argument stands in the text as written.
        const auto unmatched = [&]
        {
            out.put(start, static_cast<size_t>(f - start));
            args.unmatched();
        };
        if (!have_arguments)
        {
            // "%n" and unknown conversions still refuse the format.
            if (!known_conversion(conv))
                return -1;
            unmatched();
            continue;
        }

        switch (conv)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        {
            const bool is_signed = conv == 'd' || conv == 'i';
            long long sv = 0;
            unsigned long long uv = 0;
            if (!args.integer(size, is_signed, sv, uv))
            {
                unmatched();
                break;
            }
            conversion[spec_len++] = 'l';
            conversion[spec_len++] = 'l';
            conversion[spec_len++] = static_cast<char>(conv);
            conversion[spec_len] = 0;
            const bool ok = is_signed ? put_number(out, conversion, width, precision, sv)
                                      : put_number(out, conversion, width, precision, uv);
            if (!ok)
                return -1;
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        {
            bool ok;
            if (size == size_mod::L)
            {
                long double value;
                if (!args.long_real(value))
                {
                    unmatched();
                    break;
                }
                conversion[spec_len++] = 'L';
                conversion[spec_len++] = static_cast<char>(conv);
                conversion[spec_len] = 0;
                ok = put_number(out, conversion, width, precision, value);
            }
            else
            {
                double value;
                if (!args.real(value))
                {
                    unmatched();
                    break;
                }
                conversion[spec_len++] = static_cast<char>(conv);
                conversion[spec_len] = 0;
                ok = put_number(out, conversion, width, precision, value);
            }
            if (!ok)
                return -1;
            break;
        }
        case 'p':
        {
            const void *value = nullptr;
            if (!args.pointer(value))
            {
                unmatched();
                break;
            }
            // Pointers print as sixteen upper-case hexadecimal digits.
            char digits[20];
            const int n = std::snprintf(digits, sizeof digits, "%016llX",
                                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
            Ch text[20];
            for (int i = 0; i < n; ++i)
                text[i] = static_cast<unsigned char>(digits[i]);
            put_padded(out, text, static_cast<size_t>(n), width, left);
            break;
        }
        case 's':
        case 'S':
        {
            const wchar_t *ws = nullptr;
            const char *ns = nullptr;
            const text_argument kind = args.text(wide_argument(conv, size), ws, ns);
            if (kind == text_argument::missing)
            {
                unmatched();
            }
            else if (kind == text_argument::wide)
            {
                const wchar_t *s = ws != nullptr ? ws : L"(null)";
                const size_t n = precision >= 0 ? wcsnlen(s, static_cast<size_t>(precision)) : std::wcslen(s);
                put_text(out, s, n, width, left);
            }
            else
            {
                const char *s = ns != nullptr ? ns : "(null)";
                // The precision counts characters of the output: a narrow text converted to wide
                // is decoded from as many bytes as that many characters can take (no code page
                // needs more than four) and then cut.
                size_t bytes = precision >= 0 ? static_cast<size_t>(precision) : SIZE_MAX;
                if constexpr (std::is_same_v<Ch, wchar_t>)
                    bytes = bytes > SIZE_MAX / kMaxBytesPerCharacter ? SIZE_MAX : bytes * kMaxBytesPerCharacter;
                put_text(out, s, strnlen(s, bytes), width, left, precision);
            }
            break;
        }
        case 'c':
        case 'C':
        {
            wchar_t wc = 0;
            char nc = 0;
            const text_argument kind = args.character(wide_argument(conv, size), wc, nc);
            if (kind == text_argument::missing)
                unmatched();
            else if (kind == text_argument::wide)
                put_text(out, &wc, 1, width, left);
            else
                put_text(out, &nc, 1, width, left);
            break;
        }
        default:
            // "%n" and every unknown conversion refuse the whole format.
            return -1;
        }
    }
    return out.finish();
}

// One conversion of a scan format, with the literal text before it, in the C library's scanf
// form and followed by "%n", so that each conversion reports how much input it took.
template <class Ch> struct scan_piece
{
    std::basic_string<Ch> format;
    bool assigns = true;
    // A text or character conversion whose target has the other width: it is read in the
    // format's own width and converted through the ANSI code page.
    bool other_width = false;
    bool counted = false; // "%c": no terminator
    size_t width = 0;     // 0: none given
};

// Splits a format of the dialect into pieces of one conversion each; false for a refused format.
// Literal text after the last conversion is left out: it cannot change the result.
template <class Ch> bool split_scan_format(const Ch *f, std::vector<scan_piece<Ch>> &pieces)
{
    constexpr bool wide = std::is_same_v<Ch, wchar_t>;
    scan_piece<Ch> piece;
    while (*f)
    {
        if (*f != '%')
        {
            piece.format.push_back(*f++);
            continue;
        }
        piece.format.push_back(*f++);
        if (*f == '%')
        {
            piece.format.push_back(*f++);
            continue;
        }
        if (*f == '*')
        {
            piece.assigns = false;
            piece.format.push_back(*f++);
        }
        while (*f >= '0' && *f <= '9')
        {
            piece.width = piece.width > (SIZE_MAX - 9) / 10 ? SIZE_MAX : piece.width * 10 + (*f - '0');
            piece.format.push_back(*f++);
        }
        const size_mod size = parse_size(f);
        const Ch conv = *f;
        if (conv == 0)
            return false;
        ++f;
        std::basic_string<Ch> &out = piece.format;
        switch (conv)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            switch (size)
            {
            case size_mod::i64:
            case size_mod::ll:
            case size_mod::j:
            case size_mod::L:
                out.append({'l', 'l'});
                break;
            case size_mod::isize:
            case size_mod::z:
            case size_mod::t:
                out.push_back('z');
                break;
            case size_mod::hh:
                out.append({'h', 'h'});
                break;
            case size_mod::h:
                out.push_back('h');
                break;
            default: // "%ld" reads an int32_t
                break;
            }
            out.push_back(conv);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (size == size_mod::l)
                out.push_back('l');
            else if (size == size_mod::L)
                out.push_back('L');
            out.push_back(conv);
            break;
        case 'p':
            out.push_back(conv);
            break;
        case 's':
        case 'S':
        case 'c':
        case 'C':
        case '[':
        {
            // Always read in the format's own width; the C library would convert the other
            // width through the locale, not through the ANSI code page.
            piece.other_width = piece.assigns && wide_argument(conv, size) != wide;
            piece.counted = conv == 'c' || conv == 'C';
            if (wide)
                out.push_back('l');
            out.push_back(conv == 'S' ? 's' : conv == 'C' ? 'c' : conv);
            if (conv == '[')
            {
                if (*f == '^')
                    out.push_back(*f++);
                if (*f == ']')
                    out.push_back(*f++);
                while (*f && *f != ']')
                    out.push_back(*f++);
                if (*f != ']')
                    return false;
                out.push_back(*f++);
            }
            break;
        }
        default:
            return false;
        }
        out.append({'%', 'n'});
        pieces.push_back(std::move(piece));
        piece = scan_piece<Ch>();
    }
    return true;
}

int c_scan(const wchar_t *text, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vswscanf(text, format, args);
    va_end(args);
    return n;
}

int c_scan(const char *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(text, format, args);
    va_end(args);
    return n;
}

// Converts a field read in wide text into a narrow target. The width, when given, bounds the
// bytes written (terminator aside); characters that would not fit are left unread. Returns how
// many characters of the field were taken, 0 when not even the first fits.
size_t put_other_width(const std::wstring_view field, const scan_piece<wchar_t> &piece, void *target)
{
    std::string bytes;
    append_encoded(CP_ACP, field, bytes);
    size_t taken = field.size();
    if (piece.width != 0 && bytes.size() > piece.width)
    {
        bytes.clear();
        std::string one;
        for (taken = 0; taken < field.size(); ++taken)
        {
            one.clear();
            append_encoded(CP_ACP, field.substr(taken, 1), one);
            if (bytes.size() + one.size() > piece.width)
                break;
            bytes += one;
        }
    }
    if (taken == 0)
        return 0;
    char *out = static_cast<char *>(target);
    std::memcpy(out, bytes.data(), bytes.size());
    if (!piece.counted)
        out[bytes.size()] = 0;
    return taken;
}

// Converts a field read in narrow text into a wide target, which receives at most one character
// per byte. A double-byte character that the width cut in two is left unread.
size_t put_other_width(std::string_view field, const scan_piece<char> &piece, void *target, bool cut)
{
    if (cut && !field.empty())
    {
        const uint32_t code_page = get_ansi_code_page();
        size_t i = 0;
        while (i + 1 < field.size())
            i += is_lead_byte(code_page, static_cast<unsigned char>(field[i])) ? 2 : 1;
        if (i + 1 == field.size() && is_lead_byte(code_page, static_cast<unsigned char>(field[i])))
            field.remove_suffix(1);
    }
    if (field.empty())
        return 0;
    std::wstring text;
    append_decoded(CP_ACP, field, text);
    wchar_t *out = static_cast<wchar_t *>(target);
    std::wmemcpy(out, text.data(), text.size());
    if (!piece.counted)
        out[text.size()] = 0;
    return field.size();
}

// Reads one other-width conversion at text into target; returns the units of input used, or -1
// when the conversion failed (scanned is then the C library's answer).
template <class Ch> int scan_other_width(const Ch *text, const scan_piece<Ch> &piece, void *target, int &scanned)
{
    size_t room = std::char_traits<Ch>::length(text);
    if (piece.counted)
        room = std::min(room, piece.width == 0 ? size_t(1) : piece.width);
    std::basic_string<Ch> field(room + 1, Ch(0));
    int used = -1;
    scanned = c_scan(text, piece.format.c_str(), field.data(), &used);
    if (used < 0)
        return -1;
    const size_t length = std::char_traits<Ch>::length(field.c_str());
    size_t taken;
    if constexpr (std::is_same_v<Ch, wchar_t>)
        taken = put_other_width(std::wstring_view(field.data(), length), piece, target);
    else
        taken = put_other_width(std::string_view(field.data(), length), piece, target,
                                piece.width != 0 && length == piece.width && text[used] != 0);
    if (taken == 0)
    {
        scanned = 0;
        return -1;
    }
    return used - static_cast<int>(length - taken);
}

// Scans conversion by conversion, so that targets of the other width can be converted here.
template <class Ch> int scan_engine(const Ch *text, const Ch *format, va_list args)
{
    std::vector<scan_piece<Ch>> pieces;
    if (text == nullptr || format == nullptr || !split_scan_format(format, pieces))
        return EOF;
    // A format of literal text alone ("%%" included) means the same to the C library.
    if (pieces.empty())
        return c_scan(text, format);
    int assigned = 0;
    bool converted = false;
    for (const scan_piece<Ch> &piece : pieces)
    {
        void *target = piece.assigns ? va_arg(args, void *) : nullptr;
        int used = -1;
        int scanned;
        if (piece.other_width)
            used = scan_other_width(text, piece, target, scanned);
        else if (piece.assigns)
            scanned = c_scan(text, piece.format.c_str(), target, &used);
        else
            scanned = c_scan(text, piece.format.c_str(), &used);
        // An input failure before the first conversion is EOF, as in the C library.
        if (used < 0)
            return scanned == EOF && !converted ? EOF : assigned;
        converted = true;
        if (piece.assigns)
            ++assigned;
        text += used;
    }
    return assigned;
}
} // namespace

namespace
{
// The caller's list stays usable: every pass reads its own copy.
template <class Ch> int format_copy(Ch *buffer, size_t count, const Ch *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    va_source source(copy);
    const int n = format_engine(buffer, count, format, source);
    va_end(copy);
    return n;
}

template <class Ch>
int format_counted(Ch *buffer, size_t count, const Ch *format, const format_arg *args, size_t arg_count,
                   size_t *unmatched)
{
    counted_source source(args, arg_count);
    const int n = format_engine(buffer, count, format, source);
    if (unmatched != nullptr)
        *unmatched = source.unmatched_count();
    return n;
}
} // namespace

int format_text_counted(wchar_t *buffer, size_t count, const wchar_t *format, const format_arg *args,
                        size_t arg_count, size_t *unmatched)
{
    return format_counted(buffer, count, format, args, arg_count, unmatched);
}

int format_text_counted(char *buffer, size_t count, const char *format, const format_arg *args, size_t arg_count,
                        size_t *unmatched)
{
    return format_counted(buffer, count, format, args, arg_count, unmatched);
}

int vformat_text(wchar_t *buffer, size_t count, const wchar_t *format, va_list args)
{
    return format_copy(buffer, count, format, args);
}

int vformat_text(char *buffer, size_t count, const char *format, va_list args)
{
    return format_copy(buffer, count, format, args);
}

int format_text(wchar_t *buffer, size_t count, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vformat_text(buffer, count, format, args);
    va_end(args);
    return n;
}

int format_text(char *buffer, size_t count, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vformat_text(buffer, count, format, args);
    va_end(args);
    return n;
}

int vscan_text(const wchar_t *text, const wchar_t *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = scan_engine(text, format, copy);
    va_end(copy);
    return n;
}

int vscan_text(const char *text, const char *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = scan_engine(text, format, copy);
    va_end(copy);
    return n;
}

int scan_text(const wchar_t *text, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vscan_text(text, format, args);
    va_end(args);
    return n;
}

int scan_text(const char *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vscan_text(text, format, args);
    va_end(args);
    return n;
}
} // namespace platform
