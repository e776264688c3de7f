// The legend of one displayed item: an ordered list of legend patterns with one active, and a
// borders flag that the user interface shows and the kernel only carries. Copies share the
// patterns; copy_to makes patterns of its own. The value has no lock: callers that share one
// between threads guard it.
//
// Its XML form is an element of the caller's name with "active" and "hasBorders" and one
// "legendPattern" child per pattern (CLegendPatternImpl::save and load).
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/legend_pattern.h>
#include <orva/xml_document.h>

#include <cstddef>
#include <vector>

namespace ORVA
{
// Declares the lookups of one argument type (see CLegendValue).
#define ORVA_LEGEND_VALUE_LOOKUPS(T)                                                                         \
    color_type get_color(T v, const color_type &default_color) const;                                        \
    bool get_line_style(T v, shape_line_style &line) const;                                                  \
    bool get_line_fill_style(T v, shape_line_style &line, shape_fill_style &fill) const;

class CLegendValue
{
public:
    using pattern_ptr = intrusive_ptr<CLegendPatternImpl>;
    using color_type = CLegendPatternImpl::color_type;

    CLegendValue();
    CLegendValue(const CLegendValue &other);
    CLegendValue &operator=(const CLegendValue &other);
    ~CLegendValue();

    std::vector<pattern_ptr> &patterns() noexcept { return m_patterns; }
    const std::vector<pattern_ptr> &patterns() const noexcept { return m_patterns; }
    bool empty() const noexcept { return m_patterns.empty(); }
    // Releases the patterns and sets the active index to 0; the borders flag stays.
    void clear();

    size_t get_active() const noexcept { return m_active; }
    // Stored as given; every reader checks it against the pattern count.
    void set_active(size_t index) noexcept { m_active = index; }
    // Null when the active index selects no pattern.
    pattern_ptr active_pattern() const;
    bool has_borders() const noexcept { return m_borders; }
    void set_borders(bool borders) noexcept { m_borders = borders; }

    // Erases the pattern when it is in the list and brings the active index back into range: 0
    // for an empty list, else one less when it is not below the new count. A pointer not in the
    // list changes nothing.
    void remove(const CLegendPatternImpl *pattern);
    void remove(const pattern_ptr &pattern) { remove(pattern.get()); }

    // Gives destination this value's active index and flag and a new copy of every pattern.
    void copy_to(CLegendValue &destination) const;
    void swap(CLegendValue &other) noexcept;
    // The patterns position by position (interpolation switches left out when asked); the active
    // index and the borders flag do not count.
    bool equals(const CLegendValue &other, bool ignore_interpolation) const;

    // Appends an element of that name to parent, holding the value. Always true; DOM failures
    // raise dom_error.
    bool save(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name) const;
    // Reads the first child element of that name among the leading element children of parent;
    // false, with the value untouched, when there is none. Patterns that do not read are dropped.
    // A null parent raises dom_error.
    bool load(const xml::element_ptr &parent, const wchar_t *name);

    // Lookups through the active pattern, one family per argument type:
    //   get_color: the active pattern's get_value_color, else default_color.
    //   get_line_style, get_line_fill_style: the active pattern's style lookups (never
    //     interpolated); false without an active pattern or when nothing is found.
    ORVA_LEGEND_ARGUMENT_TYPES(ORVA_LEGEND_VALUE_LOOKUPS)

private:
    std::vector<pattern_ptr> m_patterns;
    size_t m_active = 0;
    bool m_borders = true;
};

#undef ORVA_LEGEND_VALUE_LOOKUPS
} // namespace ORVA
