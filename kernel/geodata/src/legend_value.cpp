// Legend values: the pattern list with its active index, and the lookups through the active pattern.
#include <orva/geodata/legend_value.h>

#include <algorithm>
#include <utility>

namespace ORVA
{
CLegendValue::CLegendValue() = default;
// Memberwise, so the copy gets its own list but points at the same pattern objects; copy_to is the
// one that duplicates the patterns themselves.
CLegendValue::CLegendValue(const CLegendValue &other) = default;
CLegendValue &CLegendValue::operator=(const CLegendValue &other) = default;
CLegendValue::~CLegendValue() = default;

void CLegendValue::clear()
{
    // Drops this value's references only; a pattern that is also held elsewhere lives on.
    m_patterns.clear();
    m_active = 0;
}

CLegendValue::pattern_ptr CLegendValue::active_pattern() const
{
    // The bound check also covers the empty list, where index 0 is not less than size 0, so
    // callers get a null pointer and must test it.
    return m_active < m_patterns.size() ? m_patterns[m_active] : pattern_ptr();
}

void CLegendValue::remove(const CLegendPatternImpl *pattern)
{
    // Matches by address, not by content, so an equal pattern held as another object stays; a null
    // argument matches the first empty slot.
    const auto found = std::find_if(m_patterns.begin(), m_patterns.end(),
                                    [pattern](const pattern_ptr &p) { return p.get() == pattern; });
    if (found == m_patterns.end())
        return;
    m_patterns.erase(found);
    // Keeps the index inside the shortened list: with three patterns and index 2, removing the
    // last leaves size 2, and the index drops to 1.
    if (m_patterns.empty())
        m_active = 0;
    else if (m_active >= m_patterns.size())
        --m_active;
}

void CLegendValue::copy_to(CLegendValue &destination) const
{
    // Built apart first, so that copying a value onto itself keeps its patterns to copy from.
    std::vector<pattern_ptr> copies;
    copies.reserve(m_patterns.size());
    for (const pattern_ptr &source : m_patterns)
    {
        // An empty slot is copied as an empty slot, so positions stay aligned and the active index
        // means the same in the destination.
        pattern_ptr copy;
        if (source)
        {
            copy = new CLegendPatternImpl;
            source->copy_to(*copy);
        }
        copies.push_back(std::move(copy));
    }
    // The destination is first touched here, so an exception while copying leaves it as it was.
    // Its former patterns are released when the local list goes out of scope.
    destination.m_patterns.swap(copies);
    destination.m_active = m_active;
    destination.m_borders = m_borders;
}

void CLegendValue::swap(CLegendValue &other) noexcept
{
    m_patterns.swap(other.m_patterns);
    std::swap(m_active, other.m_active);
    std::swap(m_borders, other.m_borders);
}

// Compares the patterns pairwise in list order; the active index and the borders flag play no
// part.
bool CLegendValue::equals(const CLegendValue &other, bool ignore_interpolation) const
{
    if (m_patterns.size() != other.m_patterns.size())
        return false;
    for (size_t i = 0; i < m_patterns.size(); ++i)
    {
        const pattern_ptr &a = m_patterns[i];
        const pattern_ptr &b = other.m_patterns[i];
        if (!a || !b)
        {
            // Exactly one slot is empty, which is a difference; two empty slots count as equal.
            if (a || b)
                return false;
            continue;
        }
        if (!a->equals(*b, ignore_interpolation))
            return false;
    }
    return true;
}

// The active pattern is held by a counted reference while it is used.
#define ORVA_LEGEND_VALUE_LOOKUPS(T)                                                                         \
    CLegendValue::color_type CLegendValue::get_color(T v, const color_type &default_color) const             \
    {                                                                                                        \
        const pattern_ptr p = active_pattern();                                                              \
        return p ? p->get_value_color(v, default_color) : default_color;                                     \
    }                                                                                                        \
    bool CLegendValue::get_line_style(T v, shape_line_style &line) const                                     \
    {                                                                                                        \
        const pattern_ptr p = active_pattern();                                                              \
        return p && p->get_value_line_style(v, line);                                                        \
    }                                                                                                        \
    bool CLegendValue::get_line_fill_style(T v, shape_line_style &line, shape_fill_style &fill) const        \
    {                                                                                                        \
        const pattern_ptr p = active_pattern();                                                              \
        return p && p->get_value_line_fill_style(v, line, fill);                                             \
    }
// Defines the three lookups once per argument type in the list. With no active pattern, the colour
// lookup returns the default and the style lookups return false without touching their output
// arguments.
ORVA_LEGEND_ARGUMENT_TYPES(ORVA_LEGEND_VALUE_LOOKUPS)
#undef ORVA_LEGEND_VALUE_LOOKUPS
} // namespace ORVA
