// Legend patterns: items, their values and order, the pattern's item operations and the typed
// lookups with colour interpolation.
#include <orva/geodata/legend_pattern.h>

#include <orva/kernel_strings.h>
#include <orva/text_scan.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cwchar>
#include <numeric>
#include <type_traits>

namespace ORVA
{
namespace
{
using value_item = CLegendPatternImpl::value_item;
using color_type = CLegendPatternImpl::color_type;

// Means that no item was found or added. find_equal reports a miss differently, with
// m_items.size().
constexpr size_t no_item = static_cast<size_t>(-1);

template <class V> bool parse_into(const wchar_t *text, V &field)
{
    // The number goes into a local first, so a text that does not parse leaves the field as it
    // was.
    V v;
    if (!parse_number(text, v, 10))
        return false;
    field = v;
    return true;
}

// Character codes compared as unsigned numbers; a text that is a prefix of the other comes first.
// A missing text counts as empty.
int compare_texts(const wchar_t *a, const wchar_t *b) noexcept
{
    a = a != nullptr ? a : L"";
    b = b != nullptr ? b : L"";
    // Testing only a for its end is enough: if b ends first, the characters differ and the loop
    // stops there.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    // Where wchar_t is signed, a plain comparison would place high codes before all others.
    const auto ca = static_cast<uint32_t>(*a);
    const auto cb = static_cast<uint32_t>(*b);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

bool same_color(const color_type &a, const color_type &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool same_line(const shape_line_style &a, const shape_line_style &b) noexcept
{
    return a.style == b.style && a.width == b.width && same_color(a.colour, b.colour);
}

bool same_fill(const shape_fill_style &a, const shape_fill_style &b) noexcept
{
    return a.kind == b.kind && a.pattern == b.pattern && same_color(a.colour, b.colour);
}

// Each channel is the integer part of (c1 - c0) * d + c0. The ratio lies in [0, 1] whenever the
// items are in order; a NaN or infinite limit could push it out, and a channel must stay a byte.
color_type mix(const color_type &c0, const color_type &c1, double d) noexcept
{
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(d >= 0.0))
        d = 0.0;
    else if (d > 1.0)
        d = 1.0;
    const auto channel = [d](unsigned char from, unsigned char to)
    {
        // From 200 to 100 with d = 0.25 this gives -25 + 200 = 175. A fraction is cut off: from 10
        // to 13 with d = 0.5 gives 11.
        const double x = static_cast<double>(int(to) - int(from)) * d + from;
        return static_cast<unsigned char>(static_cast<int>(x));
    };
    return {channel(c0.r, c1.r), channel(c0.g, c1.g), channel(c0.b, c1.b), channel(c0.a, c1.a)};
}

// What a lookup argument type compares against: the value type it serves and the field of the
// value union it reads.
template <class T> struct value_traits;
// Ties an argument type to one value type and one union field. The field has to be the one that
// set_value fills for that value type, or the lookups would read something else.
#define ORVA_LEGEND_VALUE_TRAITS(T, Type, Field)                                                             \
    template <> struct value_traits<T>                                                                       \
    {                                                                                                        \
        using key = T;                                                                                       \
        static constexpr ORVALegendValueType type = Type;                                                    \
        static key of(T v) noexcept { return v; }                                                            \
        static key get(const value_item::value_type &u) noexcept { return static_cast<key>(u.Field); }       \
    };
ORVA_LEGEND_VALUE_TRAITS(signed char, lvt_int8, i8)
ORVA_LEGEND_VALUE_TRAITS(unsigned char, lvt_uint8, u8)
ORVA_LEGEND_VALUE_TRAITS(short, lvt_int16, i16)
ORVA_LEGEND_VALUE_TRAITS(unsigned short, lvt_uint16, u16)
ORVA_LEGEND_VALUE_TRAITS(int, lvt_int32, i32)
ORVA_LEGEND_VALUE_TRAITS(unsigned int, lvt_uint32, u32)
ORVA_LEGEND_VALUE_TRAITS(long long, lvt_int64, i64)
ORVA_LEGEND_VALUE_TRAITS(unsigned long long, lvt_uint64, u64)
ORVA_LEGEND_VALUE_TRAITS(float, lvt_float, r4)
ORVA_LEGEND_VALUE_TRAITS(double, lvt_double, r8)
#undef ORVA_LEGEND_VALUE_TRAITS

template <> struct value_traits<Char_t>
{
    using key = uint16_t;
    // Characters and unsigned shorts both have 16-bit keys. The separate argument type is what
    // keeps a character lookup apart from a number lookup.
    static constexpr ORVALegendValueType type = lvt_char;
    static key of(Char_t v) noexcept { return v.code; }
    static key get(const value_item::value_type &u) noexcept { return u.ch; }
};

// Texts are compared by their own rules (legend_lookup below).
template <> struct value_traits<const wchar_t *>
{
    using key = const wchar_t *;
};

// The share of the way from the lower limit q to the upper limit p at which v lies. The
// differences of integers are formed in the unsigned type of their width: both are never negative
// for items in order, and so they are exact where a signed difference could overflow.
template <class K> double distance_ratio(K q, K p, K v) noexcept
{
    if constexpr (std::is_floating_point_v<K>)
    {
        const K difference = p - q;
        // Two equal limits have no distance between them to divide by, so the middle is taken.
        if (difference == 0)
            return 0.5;
        return static_cast<double>(static_cast<K>(v - q)) / static_cast<double>(difference);
    }
    else
    {
        using U = std::make_unsigned_t<K>;
        // For signed 8-bit limits -100 and 100 the distance of 200 does not fit the signed type,
        // but 100 - 156 taken modulo 256 gives 200. The outer cast is needed because small types
        // are subtracted as int, which would leave -56.
        const U difference = static_cast<U>(static_cast<U>(p) - static_cast<U>(q));
        if (difference == 0)
            return 0.5;
        // Continuing that example, v = 0 gives 0 - 156, which is 100 modulo 256, and so a ratio of
        // 0.5.
        const U offset = static_cast<U>(static_cast<U>(v) - static_cast<U>(q));
        return static_cast<double>(offset) / static_cast<double>(difference);
    }
}
} // namespace

// --- items ---------------------------------------------------------------------------------------

value_item::value_item(const CLegendPatternImpl *owner_) noexcept
    : value{}, line_style{0, 1, {0, 0, 0, 0}}, fill_style{0, 40, {0, 0, 0, 0}}, value_class(lvc_value),
      owner(owner_)
{
    // Zero in the widest member also makes the text pointer null, so clear_value can be called on
    // an item that got no text.
    value.u64 = 0;
}

// Returns the item to a plain value of zero. Whether there is a text to free is decided by the
// owner's current value type, so this has to run before that type changes.
void value_item::clear_value() noexcept
{
    if (owner != nullptr && owner->m_value_type == lvt_string)
        delete[] value.text;
    value.u64 = 0;
    value_class = lvc_value;
}

// Gives the item an uninitialised text buffer of count characters, which the caller fills,
// terminator included. The item keeps the buffer, and clear_value frees it.
wchar_t *value_item::allocate(size_t count)
{
    clear_value();
    // Only a text pattern frees a text value again.
    if (owner == nullptr || owner->m_value_type != lvt_string)
        return nullptr;
    value.text = new wchar_t[count];
    return value.text;
}

// The old value goes first in every case. A text that does not parse therefore leaves the item as
// a plain value of zero, with false as the result.
bool value_item::set_value(const wchar_t *text, ORVALegendValueClass cls)
{
    clear_value();
    // The classes other than a plain value carry no value of their own, so the text is ignored and
    // the call succeeds.
    if (cls != lvc_value)
    {
        value_class = cls;
        return true;
    }
    switch (owner != nullptr ? owner->m_value_type : lvt_none)
    {
    case lvt_int8:
        return parse_into(text, value.i8);
    case lvt_uint8:
        return parse_into(text, value.u8);
    case lvt_int16:
        return parse_into(text, value.i16);
    case lvt_uint16:
        return parse_into(text, value.u16);
    case lvt_int32:
        return parse_into(text, value.i32);
    case lvt_uint32:
        return parse_into(text, value.u32);
    case lvt_int64:
        return parse_into(text, value.i64);
    case lvt_uint64:
        return parse_into(text, value.u64);
    case lvt_float:
        return parse_into(text, value.r4);
    case lvt_double:
        return parse_into(text, value.r8);
    case lvt_string:
    {
        // The whole text, untrimmed; the empty text is a value too.
        const size_t length = text != nullptr ? std::wcslen(text) : 0;
        // A null text is stored as an empty one, and the item holds its own copy, independent of
        // the caller's buffer.
        wchar_t *copy = new wchar_t[length + 1];
        if (length != 0)
            std::wmemcpy(copy, text, length);
        copy[length] = 0;
        value.text = copy;
        return true;
    }
    // The order of the tests matters: the second character is read only when the first is known
    // not to be the terminator.
    case lvt_char:
        // Exactly one character of 16 bits.
        if (text == nullptr || text[0] == 0 || text[1] != 0 || static_cast<uint32_t>(text[0]) > 0xFFFFu)
            return false;
        value.ch = static_cast<uint16_t>(text[0]);
        return true;
    default:
        return true;
    }
}

// An empty text stands for an open class, an item without owner or a value that has no text form.
// A caller that must tell these apart looks at value_class.
CStringW value_item::get_value() const
{
    CStringW text;
    if (value_class != lvc_value || owner == nullptr)
        return text;
    switch (owner->m_value_type)
    {
    case lvt_int8:
        text.Format(L"%d", int(value.i8));
        break;
    case lvt_uint8:
        text.Format(L"%u", unsigned(value.u8));
        break;
    case lvt_int16:
        text.Format(L"%d", int(value.i16));
        break;
    case lvt_uint16:
        text.Format(L"%u", unsigned(value.u16));
        break;
    case lvt_int32:
        text.Format(L"%d", int(value.i32));
        break;
    case lvt_uint32:
        text.Format(L"%u", unsigned(value.u32));
        break;
    case lvt_int64:
        text.Format(L"%I64d", static_cast<long long>(value.i64));
        break;
    case lvt_uint64:
        text.Format(L"%I64u", static_cast<unsigned long long>(value.u64));
        break;
    // Six significant digits are written, so 1234567 becomes 1.23457e+06, and a value read back
    // from its text can differ from the stored one.
    case lvt_float:
        // The largest finite value stands for an open limit and has no text.
        if (value.r4 != FLT_MAX)
            text.Format(L"%.*g", 6, static_cast<double>(value.r4));
        break;
    // The same rule with 15 digits and the largest double.
    case lvt_double:
        if (value.r8 != DBL_MAX)
            text.Format(L"%.*g", 15, value.r8);
        break;
    case lvt_string:
        if (value.text != nullptr)
            text.SetString(value.text);
        break;
    case lvt_char:
        // Code 0 is the reset value, never a parsed character.
        if (value.ch != 0)
            text.Format(L"%c", static_cast<wchar_t>(value.ch));
        break;
    default:
        break;
    }
    return text;
}

// The class decides first: two items of the same open class are equal whatever their union holds.
// Both values are read by the type of this item's owner, so the two patterns must have the same
// value type.
bool value_item::operator==(const value_item &o) const noexcept
{
    if (value_class != o.value_class)
        return false;
    if (value_class != lvc_value)
        return true;
    switch (owner != nullptr ? owner->m_value_type : lvt_none)
    {
    // Signed and unsigned values of one width share a comparison, since equal bits mean equal
    // values in both.
    case lvt_int16:
    case lvt_uint16:
        return value.u16 == o.value.u16;
    case lvt_int32:
    case lvt_uint32:
        return value.u32 == o.value.u32;
    case lvt_int64:
    case lvt_uint64:
        return value.u64 == o.value.u64;
    // By the floating-point rules a NaN is equal to nothing, itself included, so find_equal cannot
    // find such an item.
    case lvt_float:
        return value.r4 == o.value.r4;
    case lvt_double:
        return value.r8 == o.value.r8;
    case lvt_string:
        return compare_texts(value.text, o.value.text) == 0;
    case lvt_char:
        return value.ch == o.value.ch;
    default:
        return value.u8 == o.value.u8;
    }
}

// The order used by sort_items. Items of different classes follow the numeric order of the class
// constants; only plain values are compared with each other.
bool value_item::operator<(const value_item &o) const noexcept
{
    if (value_class != o.value_class)
        return value_class < o.value_class;
    // Two items of the same open class are equivalent. Returning true here would break the strict
    // order that the sort needs.
    if (value_class != lvc_value)
        return false;
    switch (owner != nullptr ? owner->m_value_type : lvt_none)
    {
    case lvt_uint8:
        return value.u8 < o.value.u8;
    case lvt_int16:
        return value.i16 < o.value.i16;
    case lvt_uint16:
        return value.u16 < o.value.u16;
    case lvt_int32:
        return value.i32 < o.value.i32;
    case lvt_uint32:
        return value.u32 < o.value.u32;
    case lvt_int64:
        return value.i64 < o.value.i64;
    case lvt_uint64:
        return value.u64 < o.value.u64;
    case lvt_float:
        return value.r4 < o.value.r4;
    case lvt_double:
        return value.r8 < o.value.r8;
    case lvt_string:
        return compare_texts(value.text, o.value.text) < 0;
    case lvt_char:
        return value.ch < o.value.ch;
    // Serves the signed 8-bit type, for which the sign matters, unlike in the equality test.
    default:
        return value.i8 < o.value.i8;
    }
}

// --- lookups -------------------------------------------------------------------------------------

// The lookups of one argument type: finding the item, and the interpolated colour.
template <class T> struct legend_lookup
{
    using traits = value_traits<T>;
    using key = typename traits::key;

    static size_t find(const CLegendPatternImpl &p, T arg) noexcept
    {
        // The argument type must match the pattern's value type exactly: an int finds nothing in a
        // pattern of doubles.
        if (p.m_value_type != traits::type)
            return no_item;
        const key v = traits::of(arg);
        const std::vector<value_item> &items = p.m_items;
        switch (p.m_boundary)
        {
        case lb_equal:
            // The first matching item wins, so among equal values the one earlier in the list is
            // used.
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].value_class == lvc_value && traits::get(items[i].value) == v)
                    return i;
            return no_item;
        case lb_less:
        case lb_less_equal:
        {
            const bool or_equal = p.m_boundary == lb_less_equal;
            // This relies on the items being sorted. With limits 0, 10 and 20, the value 10 stops
            // at index 2 under lb_less and at index 1 under lb_less_equal, and -5 stops at index
            // 0, which means no class.
            for (size_t i = 0; i < items.size(); ++i)
            {
                const value_item &item = items[i];
                // A maximum stops every value that got this far, NaN included. A minimum stops
                // none, so as the first item it opens the first class downwards.
                bool stops = item.value_class == lvc_maximum;
                if (item.value_class == lvc_value)
                {
                    const key limit = traits::get(item.value);
                    stops = or_equal ? v <= limit : v < limit;
                }
                // Below the first limit v lies in no class.
                if (stops)
                    return i == 0 ? no_item : i;
            }
            // The value lies beyond the last limit and there is no maximum to catch it.
            return no_item;
        }
        default:
            return no_item;
        }
    }

    static double ratio(const value_item &q, const value_item &p, T arg) noexcept
    {
        return distance_ratio<key>(traits::get(q.value), traits::get(p.value), traits::of(arg));
    }

    static color_type color(const CLegendPatternImpl &pattern, T arg,
                            const color_type &default_color) noexcept
    {
        const size_t i = find(pattern, arg);
        if (i == no_item)
            return default_color;
        const value_item &p = pattern.m_items[i];
        // The first item has no neighbour below it to blend with.
        if (!pattern.m_interpolation || i == 0)
            return p.fill_style.colour;
        const value_item &q = pattern.m_items[i - 1];
        // Between limits 10 and 20 the value 15 gives 0.5, so a channel going from 0 to 100
        // becomes 50. With an open limit on either side there is no distance to measure, and
        // calc_ratio gives a fixed share.
        const double d = q.value_class == lvc_value && p.value_class == lvc_value
                             ? ratio(q, p, arg)
                             : CLegendPatternImpl::calc_ratio(q, p);
        return mix(q.fill_style.colour, p.fill_style.colour, d);
    }

    static size_t index(const CLegendPatternImpl &p, T arg, size_t default_index) noexcept
    {
        const size_t i = find(p, arg);
        return i == no_item ? default_index : i;
    }

    // When nothing is found, the result is false and the caller's style stays as it was.
    static bool line_style(const CLegendPatternImpl &p, T arg, shape_line_style &line) noexcept
    {
        const size_t i = find(p, arg);
        if (i == no_item)
            return false;
        line = p.m_items[i].line_style;
        return true;
    }

    static bool line_fill_style(const CLegendPatternImpl &p, T arg, shape_line_style &line,
                                shape_fill_style &fill) noexcept
    {
        const size_t i = find(p, arg);
        if (i == no_item)
            return false;
        line = p.m_items[i].line_style;
        fill = p.m_items[i].fill_style;
        return true;
    }

    // Gives the label as it was set, without the text that get_formatted_display_text would build
    // for an empty one. A miss and an empty label look the same.
    static CStringW display_text(const CLegendPatternImpl &p, T arg)
    {
        const size_t i = find(p, arg);
        return i == no_item ? CStringW() : p.m_items[i].display_text;
    }
};

// Texts match by equality only, with boundary 0; there is no distance between texts.
template <>
size_t legend_lookup<const wchar_t *>::find(const CLegendPatternImpl &p, const wchar_t *arg) noexcept
{
    if (p.m_value_type != lvt_string || p.m_boundary != lb_equal)
        return no_item;
    // A null argument is compared as an empty text, so it finds an item whose text is empty.
    for (size_t i = 0; i < p.m_items.size(); ++i)
        if (p.m_items[i].value_class == lvc_value && compare_texts(p.m_items[i].value.text, arg) == 0)
            return i;
    return no_item;
}

template <>
double legend_lookup<const wchar_t *>::ratio(const value_item &q, const value_item &,
                                             const wchar_t *) noexcept
{
    // The caller asks for this only when both items are plain values, so interpolation between
    // texts mixes the two colours half and half.
    return q.value_class != lvc_value ? 0.0 : 0.5;
}

// Defines the five public lookups for one argument type, each a thin call into legend_lookup, so a
// change of the search rules needs only one place.
#define ORVA_LEGEND_PATTERN_LOOKUPS(T)                                                                       \
    size_t CLegendPatternImpl::get_value_index(T v, size_t default_index) const                              \
    {                                                                                                        \
        return legend_lookup<T>::index(*this, v, default_index);                                             \
    }                                                                                                        \
    color_type CLegendPatternImpl::get_value_color(T v, const color_type &default_color) const               \
    {                                                                                                        \
        return legend_lookup<T>::color(*this, v, default_color);                                             \
    }                                                                                                        \
    bool CLegendPatternImpl::get_value_line_style(T v, shape_line_style &line) const                         \
    {                                                                                                        \
        return legend_lookup<T>::line_style(*this, v, line);                                                 \
    }                                                                                                        \
    bool CLegendPatternImpl::get_value_line_fill_style(T v, shape_line_style &line, shape_fill_style &fill)  \
        const                                                                                                \
    {                                                                                                        \
        return legend_lookup<T>::line_fill_style(*this, v, line, fill);                                      \
    }                                                                                                        \
    CStringW CLegendPatternImpl::get_value_display_text(T v) const                                           \
    {                                                                                                        \
        return legend_lookup<T>::display_text(*this, v);                                                     \
    }
// The text versions of find and ratio have to stand above this line, because the expansion makes
// the compiler instantiate them.
ORVA_LEGEND_ARGUMENT_TYPES(ORVA_LEGEND_PATTERN_LOOKUPS)
#undef ORVA_LEGEND_PATTERN_LOOKUPS

double CLegendPatternImpl::calc_ratio(const value_item &lower, const value_item &upper) noexcept
{
    // With an open upper limit the share is 1 and the upper item's colour is used; with only the
    // lower limit open it is 0, the lower item's colour. Two open limits meet in the middle.
    if (lower.value_class == lvc_value)
        return 1.0;
    return upper.value_class != lvc_value ? 0.5 : 0.0;
}

// --- the pattern ---------------------------------------------------------------------------------

CLegendPatternImpl::CLegendPatternImpl() = default;

CLegendPatternImpl::~CLegendPatternImpl()
{
    // The texts are freed here, while the items and the value type that clear_value consults still
    // exist.
    clear();
}

// A change of type keeps the items with their labels and styles, but each becomes a plain value of
// zero, open limits included. Setting the same type again changes nothing.
bool CLegendPatternImpl::set_value_type(ORVALegendValueType type)
{
    if (type != m_value_type)
    {
        // Texts are freed under the type they were made for.
        for (value_item &item : m_items)
            item.clear_value();
        m_value_type = type;
    }
    return true;
}

size_t CLegendPatternImpl::legend_count() const noexcept
{
    const size_t n = m_items.size();
    // Limits enclose one class fewer than there are limits, so 4 items make 3 classes. The test
    // for zero keeps the unsigned subtraction from wrapping in an empty pattern.
    return m_boundary != lb_equal && n != 0 ? n - 1 : n;
}

void CLegendPatternImpl::sort_items()
{
    // Any order among equal items will do. The stable sort stays within the list even when a NaN
    // limit leaves the items without a consistent order, which the unguarded loops of an
    // introsort do not promise. A legend written by this system is already in order; otherwise
    // the sort moves indexes, and each item moves once into its place.
    if (std::is_sorted(m_items.begin(), m_items.end()))
        return;
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // With an order of {2, 0, 1}, the item formerly at index 2 is moved to the front.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_items[a] < m_items[b]; });
    std::vector<value_item> sorted;
    sorted.reserve(m_items.size());
    for (size_t i : order)
        sorted.push_back(std::move(m_items[i]));
    m_items.swap(sorted);
}

// Compares values and classes only, not labels or styles, and gives m_items.size() when there is
// no match.
size_t CLegendPatternImpl::find_equal(const value_item &item) const noexcept
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return i;
    return m_items.size();
}

size_t CLegendPatternImpl::append(value_item &item)
{
    try
    {
        // From here the stored item owns the text, so the passed one is not cleared on success. If
        // the list cannot grow, the text has no other owner and is freed below.
        m_items.push_back(item);
    }
    catch (...)
    {
        item.clear_value();
        throw;
    }
    sort_items();
    // Sorting may have moved the item, so its index is looked up again. With equal values this is
    // the first of them, which need not be the one just added.
    return find_equal(item);
}

size_t CLegendPatternImpl::append_parsed(const wchar_t *value, value_item &item,
                                         ORVALegendValueClass value_class)
{
    // A value that does not parse leaves the list unchanged. set_value has freed any earlier text
    // by then, so nothing remains to clean up.
    if (!item.set_value(value, value_class))
        return no_item;
    return append(item);
}

size_t CLegendPatternImpl::append(const wchar_t *value, const wchar_t *display_text, const color_type &color,
                                  ORVALegendValueClass value_class)
{
    // One colour serves for line and fill; the other style numbers are those of a newly
    // constructed item.
    return append(value, display_text, shape_line_style{0, 1, color}, shape_fill_style{0, 40, color},
                  value_class);
}

size_t CLegendPatternImpl::append(const wchar_t *value, const wchar_t *display_text,
                                  const shape_line_style &line, ORVALegendValueClass value_class)
{
    return append(value, display_text, line, shape_fill_style{0, 40, line.colour}, value_class);
}

size_t CLegendPatternImpl::append(const wchar_t *value, const wchar_t *display_text,
                                  const shape_line_style &line, const shape_fill_style &fill,
                                  ORVALegendValueClass value_class)
{
    // The item needs its owner before the value is set, since the owner's value type decides how
    // the text is parsed.
    value_item item(this);
    item.display_text = display_text;
    item.line_style = line;
    item.fill_style = fill;
    return append_parsed(value, item, value_class);
}

size_t CLegendPatternImpl::modify_value(size_t index, const wchar_t *value, ORVALegendValueClass value_class)
{
    if (index >= m_items.size())
        return m_items.size();
    value_item &item = m_items[index];
    item.set_value(value, value_class);
    // The item is looked for by its value as read back from its own text.
    value_item probe(this);
    // The probe must be filled before the sort: item refers to a place in the list, and another
    // item may stand there afterwards.
    probe.set_value(item.get_value(), item.value_class);
    sort_items();
    const size_t found = find_equal(probe);
    // The probe has its own copy of a text and does not enter the list, so it is freed by hand.
    probe.clear_value();
    // The new index of the item, or m_items.size() if the value read back from its text is not
    // equal to the stored one.
    return found;
}

// Labels and styles play no part in the order, so the calls that change them need no sort and
// indexes stay valid.
bool CLegendPatternImpl::modify_display_text(size_t index, const wchar_t *text)
{
    if (index >= m_items.size())
        return false;
    m_items[index].display_text = text;
    return true;
}

bool CLegendPatternImpl::modify_color(size_t index, const color_type &color)
{
    if (index >= m_items.size())
        return false;
    // Line and fill are set together, as in the form of append that takes one colour. get_color
    // reads back only the fill.
    m_items[index].line_style.colour = color;
    m_items[index].fill_style.colour = color;
    return true;
}

bool CLegendPatternImpl::modify_line_style(size_t index, const shape_line_style &line)
{
    if (index >= m_items.size())
        return false;
    m_items[index].line_style = line;
    return true;
}

bool CLegendPatternImpl::modify_fill_style(size_t index, const shape_fill_style &fill)
{
    if (index >= m_items.size())
        return false;
    m_items[index].fill_style = fill;
    return true;
}

void CLegendPatternImpl::remove(size_t index)
{
    if (index >= m_items.size())
        return;
    // The text is freed before the item leaves the list. Removing an item keeps the others in
    // order, so no sort follows, but the indexes above it drop by one.
    m_items[index].clear_value();
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

void CLegendPatternImpl::clear()
{
    // The texts have to go before the items that hold their only pointers.
    for (value_item &item : m_items)
        item.clear_value();
    m_items.clear();
}

bool CLegendPatternImpl::get_value(size_t index, CStringW &text, bool formatted) const
{
    if (index >= m_items.size())
        return false;
    const value_item &item = m_items[index];
    // An open limit has no value text. Formatted output names it with a string from the kernel
    // table, while plain output leaves it empty.
    if (formatted && item.value_class != lvc_value)
        text = kernel_string(item.value_class == lvc_minimum ? kstr_minVal : kstr_maxVal);
    else
        text = item.get_value();
    return true;
}

ORVALegendValueClass CLegendPatternImpl::get_value_class(size_t index) const noexcept
{
    // An index out of range answers like a plain value, so a caller that needs the difference
    // checks the index itself.
    return index < m_items.size() ? m_items[index].value_class : lvc_value;
}

bool CLegendPatternImpl::get_display_text(size_t index, CStringW &text) const
{
    if (index >= m_items.size())
        return false;
    text = m_items[index].display_text;
    return true;
}

// A label that was set is used as it is; otherwise one is built from the values, the unit and the
// range mark.
bool CLegendPatternImpl::get_formatted_display_text(size_t index, CStringW &text) const
{
    if (index >= m_items.size())
        return false;
    const value_item &item = m_items[index];
    if (!item.display_text.IsEmpty())
    {
        text = item.display_text;
        return true;
    }
    const CStringW upper = item.get_value();
    if (m_boundary == lb_equal)
    {
        text.Format(L"%s%s", upper.GetString(), m_unit.GetString());
        return true;
    }
    // The first item of a class pattern only opens the first class.
    if (index == 0)
        return false;
    const CStringW lower = m_items[index - 1].get_value();
    const CStringW mark = kernel_string(kstr_rangeMark);
    // The unit is left out beside an empty text. With the unit "m" and "-" as the mark, limits 10
    // and 20 give "10m - 20m", and an open lower limit gives " - 20m".
    text.Format(L"%s%s %s %s%s", lower.GetString(), lower.IsEmpty() ? L"" : m_unit.GetString(),
                mark.GetString(), upper.GetString(), upper.IsEmpty() ? L"" : m_unit.GetString());
    return true;
}

bool CLegendPatternImpl::get_color(size_t index, color_type &color) const
{
    if (index >= m_items.size())
        return false;
    color = m_items[index].fill_style.colour;
    return true;
}

bool CLegendPatternImpl::get_line_style(size_t index, shape_line_style &line) const
{
    if (index >= m_items.size())
        return false;
    line = m_items[index].line_style;
    return true;
}

bool CLegendPatternImpl::get_fill_style(size_t index, shape_fill_style &fill) const
{
    if (index >= m_items.size())
        return false;
    fill = m_items[index].fill_style;
    return true;
}

bool CLegendPatternImpl::is_exists(const wchar_t *value, ORVALegendValueClass value_class) const
{
    value_item probe(this);
    // For an open class the text is ignored, so the question becomes whether the pattern has such
    // a limit.
    probe.set_value(value, value_class);
    const bool found = find_equal(probe) < m_items.size();
    probe.clear_value();
    return found;
}

void CLegendPatternImpl::copy_to(CLegendPatternImpl &destination) const
{
    // Without this test, copying a pattern onto itself would clear the items before they are read.
    if (&destination == this)
        return;
    // The old texts must be freed under the old value type, so this comes before the type is
    // overwritten.
    destination.clear();
    destination.m_value_type = m_value_type;
    destination.m_type = m_type;
    destination.m_boundary = m_boundary;
    destination.m_name = m_name;
    destination.m_unit = m_unit;
    destination.m_fieldname = m_fieldname;
    destination.m_interpolation = m_interpolation;
    // With the room taken at once, the list does not move its items while the copy goes on.
    destination.m_items.reserve(m_items.size());
    for (const value_item &source : m_items)
    {
        // Through the value's text, so that a text value gets a copy of its own.
        value_item item(&destination);
        item.display_text = source.display_text;
        item.line_style = source.line_style;
        item.fill_style = source.fill_style;
        item.set_value(source.get_value(), source.value_class);
        try
        {
            // The source is already in order and its order is kept, so no sort is needed. The list
            // takes over the text, and on a failure it is freed here.
            destination.m_items.push_back(item);
        }
        catch (...)
        {
            item.clear_value();
            throw;
        }
    }
}

bool CLegendPatternImpl::equals(const CLegendPatternImpl &other, bool ignore_interpolation) const
{
    // The value types are compared before any item, because the item comparison reads both unions
    // by the type of one side.
    if (m_items.size() != other.m_items.size() || m_value_type != other.m_value_type ||
        m_type != other.m_type || m_boundary != other.m_boundary || m_name != other.m_name ||
        m_unit != other.m_unit || m_fieldname != other.m_fieldname)
        return false;
    if (!ignore_interpolation && m_interpolation != other.m_interpolation)
        return false;
    // Items are compared position by position, so two lists with the same items in another order
    // are different.
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const value_item &a = m_items[i];
        const value_item &b = other.m_items[i];
        if (a != b || a.display_text != b.display_text || !same_line(a.line_style, b.line_style) ||
            !same_fill(a.fill_style, b.fill_style))
            return false;
    }
    return true;
}
} // namespace ORVA
