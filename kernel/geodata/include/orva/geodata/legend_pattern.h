// Legend patterns: one classification of a map value onto symbols. A pattern holds items sorted
// by value, each a value (or class limit) of the pattern's value type with a display text, an RGBA
// colour carried by a line style and a fill style. Lookups find the item a value belongs to, by
// exact match (boundary 0) or by class ranges (boundaries 1 and 2), and hand out its colour,
// styles or text; with interpolation on, colours are mixed between neighbouring items.
//
// The enumerations reach files as decimal numbers, so their values are fixed. A pattern is
// counted through intrusive_ptr and used by one thread at a time; lookups only read and allocate
// nothing but the text that get_value_display_text returns.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
// The type of the values of every item of a pattern. Values outside 0 to 12 may come from files:
// such a pattern parses every text without storing anything and matches no lookup.
enum ORVALegendValueType : int32_t
{
    lvt_none = 0,
    lvt_int8 = 1,
    lvt_uint8 = 2,
    lvt_int16 = 3,
    lvt_uint16 = 4,
    lvt_int32 = 5,
    lvt_uint32 = 6,
    lvt_int64 = 7,
    lvt_uint64 = 8,
    lvt_float = 9,
    lvt_double = 10,
    lvt_string = 11, // a heap copy of a wide text, owned by the item
    lvt_char = 12,   // one 16-bit character code
};

// The class of one item: the open lower end, a value, the open upper end.
enum ORVALegendValueClass : int32_t
{
    lvc_minimum = -1,
    lvc_value = 0,
    lvc_maximum = 1,
};

// How values find items: 0 each item its own value; 1 the first item whose value is greater
// (the class [previous, item)); 2 the first item whose value is greater or equal.
enum ORVALegendBoundary : int32_t
{
    lb_equal = 0,
    lb_less = 1,
    lb_less_equal = 2,
};

// The kind of symbol a pattern shows; carried for the user interface, never interpreted here.
enum ORVALegendType : int32_t
{
    lt_color = 0,
    lt_line = 1,
    lt_fill = 2,
};

// One character as a lookup argument: its own type, so that it selects the character overloads
// rather than those of the 16-bit integers.
struct Char_t
{
    constexpr Char_t() noexcept = default;
    constexpr explicit Char_t(uint16_t c) noexcept : code(c) {}

    uint16_t code = 0;
};

// Applies X to each lookup argument type, one per value type 1 to 12 in order.
#define ORVA_LEGEND_ARGUMENT_TYPES(X)                                                                        \
    X(signed char)                                                                                           \
    X(unsigned char)                                                                                         \
    X(short)                                                                                                 \
    X(unsigned short)                                                                                        \
    X(int)                                                                                                   \
    X(unsigned int)                                                                                          \
    X(long long)                                                                                             \
    X(unsigned long long)                                                                                    \
    X(float)                                                                                                 \
    X(double)                                                                                                \
    X(const wchar_t *)                                                                                       \
    X(Char_t)

// Declares the lookups of one argument type (see CLegendPatternImpl).
#define ORVA_LEGEND_PATTERN_LOOKUPS(T)                                                                       \
    size_t get_value_index(T v, size_t default_index) const;                                                 \
    color_type get_value_color(T v, const color_type &default_color) const;                                  \
    bool get_value_line_style(T v, shape_line_style &line) const;                                            \
    bool get_value_line_fill_style(T v, shape_line_style &line, shape_fill_style &fill) const;               \
    CStringW get_value_display_text(T v) const;

class CLegendPatternImpl : public reference_counter_impl<CLegendPatternImpl>
{
public:
    using color_type = color_4<unsigned char>;

    // One item. Copies share a text value's pointer: the pattern that holds the item owns the
    // text and frees it whenever the value is reset, so a copy kept outside the pattern must not
    // outlive that, and an item made outside a pattern frees its own text with clear_value.
    class value_item
    {
    public:
        // Eight bytes; all zero bits when the item has no value.
        union value_type
        {
            int8_t i8;
            uint8_t u8;
            int16_t i16;
            uint16_t u16;
            int32_t i32;
            uint32_t u32;
            int64_t i64;
            uint64_t u64;
            float r4;
            double r8;
            wchar_t *text;
            uint16_t ch;
        };

        // No value, class 0, an empty display text, line style {0, 1} and fill style {0, 40}
        // with black transparent colours.
        explicit value_item(const CLegendPatternImpl *owner) noexcept;

        // Resets the value, then parses text as the owner's value type; a class other than 0 is
        // stored without a value. False, with the value reset, when the text does not parse.
        bool set_value(const wchar_t *text, ORVALegendValueClass value_class);
        // The value as text; empty for a class other than 0 and for the largest finite float or
        // double, which stand for "no limit".
        CStringW get_value() const;
        // Frees a text value, zeroes the value and sets class 0.
        void clear_value() noexcept;
        // Resets the value and makes it an uninitialised buffer of count wide characters, which
        // the caller fills (for text patterns).
        wchar_t *allocate(size_t count);

        // Minimum items first, then values in ascending order, then maximum items; all minimum
        // items are equal to each other, so are all maximum items. NaN is equal to nothing and
        // never less.
        bool operator==(const value_item &other) const noexcept;
        bool operator!=(const value_item &other) const noexcept { return !(*this == other); }
        bool operator<(const value_item &other) const noexcept;

        value_type value;
        CStringW display_text;
        shape_line_style line_style;
        shape_fill_style fill_style;
        ORVALegendValueClass value_class;
        const CLegendPatternImpl *owner;
    };

    CLegendPatternImpl();
    CLegendPatternImpl(const CLegendPatternImpl &) = delete;
    CLegendPatternImpl &operator=(const CLegendPatternImpl &) = delete;
    virtual ~CLegendPatternImpl();

    // Plain properties; none of the setters checks its value.
    void set_type(ORVALegendType type) noexcept { m_type = type; }
    ORVALegendType get_type() const noexcept { return m_type; }
    void set_boundary(ORVALegendBoundary boundary) noexcept { m_boundary = boundary; }
    ORVALegendBoundary get_boundary() const noexcept { return m_boundary; }
    void set_name(const wchar_t *name) { m_name = name; }
    const CStringW &get_name() const noexcept { return m_name; }
    void set_unit(const wchar_t *unit) { m_unit = unit; }
    const CStringW &get_unit() const noexcept { return m_unit; }
    // The attribute or data field the pattern classifies.
    void set_fieldname(const wchar_t *fieldname) { m_fieldname = fieldname; }
    const CStringW &get_fieldname() const noexcept { return m_fieldname; }
    void set_interpolation(const bool &interpolation) noexcept { m_interpolation = interpolation; }
    bool get_interpolation() const noexcept { return m_interpolation; }
    ORVALegendValueType get_value_type() const noexcept { return m_value_type; }
    // A new type resets every item's value to zero of class 0 (texts and styles stay, the order
    // is kept); the same type changes nothing. Always true.
    bool set_value_type(ORVALegendValueType type);

    size_t size() const noexcept { return m_items.size(); }
    bool empty() const noexcept { return m_items.empty(); }
    // The entries a legend shows: in a class pattern the first item only opens the first class.
    size_t legend_count() const noexcept;

    // Adds an item and returns the index of the first item equal to it once sorted, or the
    // all-ones size_t when the value text does not parse (nothing is added then). Duplicates are
    // not refused: is_exists is the caller's test. The colour goes to both styles; without a fill
    // style the fill is {0, 40, line colour}.
    size_t append(const wchar_t *value, const wchar_t *display_text, const color_type &color,
                  ORVALegendValueClass value_class);
    size_t append(const wchar_t *value, const wchar_t *display_text, const shape_line_style &line,
                  ORVALegendValueClass value_class);
    size_t append(const wchar_t *value, const wchar_t *display_text, const shape_line_style &line,
                  const shape_fill_style &fill, ORVALegendValueClass value_class);

    // Parses a new value into the item (a text that does not parse leaves zero of class 0),
    // re-sorts, and returns the index of the first item equal to the item's value as read back
    // from its own text, or the item count when none is. An index at or beyond the item count
    // changes nothing and returns the item count.
    size_t modify_value(size_t index, const wchar_t *value, ORVALegendValueClass value_class);
    // False for an index at or beyond the item count. modify_color sets both colours; the line
    // style replaces the whole line style, the fill colour stays.
    bool modify_display_text(size_t index, const wchar_t *text);
    bool modify_color(size_t index, const color_type &color);
    bool modify_line_style(size_t index, const shape_line_style &line);
    bool modify_fill_style(size_t index, const shape_fill_style &fill);
    // Nothing for an index out of range.
    void remove(size_t index);
    void clear();

    // The value text; with formatted, minimum and maximum items give the kernel's "minVal" and
    // "maxVal" texts. False for an index out of range.
    bool get_value(size_t index, CStringW &text, bool formatted) const;
    // 0 for an index out of range.
    ORVALegendValueClass get_value_class(size_t index) const noexcept;
    bool get_display_text(size_t index, CStringW &text) const;
    // The display text, or one made from the value texts and the unit: "<value><unit>" for
    // boundary 0, "<lower><unit> <rangeMark> <upper><unit>" otherwise, a unit only after a value
    // that is not empty. False for the first item of a class pattern, which opens no class.
    bool get_formatted_display_text(size_t index, CStringW &text) const;
    // The fill colour.
    bool get_color(size_t index, color_type &color) const;
    bool get_line_style(size_t index, shape_line_style &line) const;
    bool get_fill_style(size_t index, shape_fill_style &fill) const;

    // Whether an item equals the value the text parses to (zero of class 0 when it does not).
    bool is_exists(const wchar_t *value, ORVALegendValueClass value_class) const;
    // Makes destination a copy: the properties, and every item in order with its value rebuilt
    // from its text, so floats and doubles keep only their printed digits. Items the destination
    // held are freed first.
    void copy_to(CLegendPatternImpl &destination) const;
    // Properties and items field by field; the interpolation switch is left out when asked.
    bool equals(const CLegendPatternImpl &other, bool ignore_interpolation) const;

    // Lookups, one family per argument type; an argument whose type is not the pattern's value
    // type finds nothing, and texts are found with boundary 0 only.
    //   get_value_index: the index of the item found for v, else default_index.
    //   get_value_color: the interpolated colour when interpolation is on, else the fill colour
    //     of the item found, else default_color.
    //   get_value_line_style, get_value_line_fill_style: the styles of the item found; false,
    //     with the outputs untouched, when none is.
    //   get_value_display_text: the stored display text of the item found, else empty.
    ORVA_LEGEND_ARGUMENT_TYPES(ORVA_LEGEND_PATTERN_LOOKUPS)

    // The part of the interpolation ratio that the classes decide: 1.0 when the lower item is a
    // value, else 0.5 when the upper item is a minimum or maximum too, else 0.0.
    static double calc_ratio(const value_item &lower, const value_item &upper) noexcept;

    // A new "legendPattern" element of the document, not attached. DOM failures raise dom_error.
    xml::element_ptr save(const xml::document_ptr &doc) const;
    // Reads a "legendPattern" element (its name is not checked). False at the first pattern
    // attribute that is missing or invalid, with the ones before it kept; items that do not read
    // are skipped. A null element raises dom_error.
    bool load(const xml::element_ptr &element);
    // The "item" elements that load reads from the element, whether their values read or not: a
    // caller compares it with size() to learn how many were skipped.
    static size_t item_elements(const xml::element_ptr &element);
    // Reads a legend file: a document whose root element is "legendPattern", read as load reads
    // the element, without holding the document. `items`, when given, gets the count that
    // item_elements gives of the root. False, with the pattern untouched, when the file does not
    // parse (anywhere in it) or its root has another name; false as load gives it otherwise.
    bool load(const pathname &path, size_t *items = nullptr);

private:
    template <class T> friend struct legend_lookup;

    // The pattern's attributes and one item's, from a loaded element or a streamed one.
    template <class Reader> bool read_attributes(const Reader &reader);
    template <class Reader> void read_item(const Reader &attributes);

    // Adds a copy of the item, sorts, and returns the index of the first item equal to it. When
    // the copy cannot be added the item's value is freed and the failure raised.
    size_t append(value_item &item);
    size_t append_parsed(const wchar_t *value, value_item &item, ORVALegendValueClass value_class);
    size_t find_equal(const value_item &item) const noexcept;
    void sort_items();

    ORVALegendValueType m_value_type = lvt_none;
    ORVALegendType m_type = lt_color;
    ORVALegendBoundary m_boundary = lb_less;
    CStringW m_name;
    CStringW m_unit;
    CStringW m_fieldname;
    bool m_interpolation = false;
    std::vector<value_item> m_items;
};

#undef ORVA_LEGEND_PATTERN_LOOKUPS
} // namespace ORVA
