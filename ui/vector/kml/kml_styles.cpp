// The KML style selectors (Style, StyleMap, Pair) and sub-styles: how each reads and writes
// itself, and how a resolved style fills the drawing state or the list state of a feature.
#include <orva/syslog.h>
#include <orva/ui/kml/kml_shape_params.h>

#include <platform/crt_rand.h>

#include <cmath>
#include <cwchar>

namespace ORVA::KML
{
namespace
{
// Reads, writes and applies styles. On reading, each class takes the element names it knows and
// passes the others to its base; on writing, the base part goes first and most values equal to
// their default are left out. Applying goes through two sets of update_style overloads, one
// filling CListStyles for the object tree and one filling CShapeParams for drawing.
// Document::update_style starts that: it publishes the selectors that have ids, applies the style
// reference, then the selectors without ids. StyleMap leads back into apply_style_url, so
// references can nest. Later steps overwrite earlier ones, so the order decides the result.
bool same_color(const kml_color &a, const kml_color &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A new child of class T read from the node into field.
template <class T> void replace_child(intrusive_ptr<T> &field, const xml::node_ptr &node)
{
    // Reading goes into a fresh object, so a repeated element replaces the earlier one completely:
    // a second LineStyle without a width gets the default width, not the one read before.
    intrusive_ptr<T> child(new T);
    child->parse(node);
    field = child;
}

template <class T> void append_child(kml_list<T> &list, const xml::node_ptr &node)
{
    intrusive_ptr<T> child(new T);
    child->parse(node);
    list.push_back(child);
}

template <class T>
void save_child(const intrusive_ptr<T> &child, const xml::document_ptr &doc, const xml::element_ptr &element,
                CORVAFrameProgress *progress)
{
    if (child)
        child->save(doc, element, progress);
}

template <class T> void count_child(const intrusive_ptr<T> &child, uint64_t &count)
{
    if (child)
        child->count_objects(count);
}

// The value of an attribute of the node, or null.
bool attribute_text(const xml::node_ptr &node, const wchar_t *name, CStringW &out)
{
    // A node kind that carries no attributes, such as text, gives no map. On both false returns
    // out keeps its old content, so callers must test the result before using it.
    const xml::named_node_map_ptr attributes = node->attributes();
    if (!attributes)
        return false;
    const xml::attribute_ptr attribute = attributes->getNamedItem(name);
    if (!attribute)
        return false;
    // An attribute that is present without a value counts as found and gives an empty string.
    out = attribute->nodeValue().value_or(std::wstring()).c_str();
    return true;
}

// The comparison is case-sensitive. The length test comes first so that a text shorter than the
// prefix is turned down at once; an empty prefix matches any text.
bool starts_with(const CStringW &text, const CStringW &prefix)
{
    return text.GetLength() >= prefix.GetLength() &&
           std::wcsncmp(text.GetString(), prefix.GetString(), static_cast<size_t>(prefix.GetLength())) == 0;
}
} // namespace

// --- Parameter sets ----------------------------------------------------------------------------

CShapeParams::CShapeParams()
{
    // The empty name selects the hot spot of the default pin, so a feature that no IconStyle
    // reaches is still anchored at the pin's point.
    IconStyle::init_hotspot(CStringW(), hotspot);
}

// --- Style ------------------------------------------------------------------------------------

void Style::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    count_child(icon_style, count);
    count_child(label_style, count);
    count_child(line_style, count);
    count_child(poly_style, count);
    count_child(balloon_style, count);
    count_child(list_style, count);
}

void Style::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // An element that is no sub-style goes to Object, which keeps the handling of common content
    // in one place. A new sub-style needs a branch here and a line in count_objects, save_elements
    // and the matching update_style.
    if (name == IconStyle::XmlTagName())
        replace_child(icon_style, node);
    else if (name == LabelStyle::XmlTagName())
        replace_child(label_style, node);
    else if (name == LineStyle::XmlTagName())
        replace_child(line_style, node);
    else if (name == PolyStyle::XmlTagName())
        replace_child(poly_style, node);
    else if (name == BalloonStyle::XmlTagName())
        replace_child(balloon_style, node);
    else if (name == ListStyle::XmlTagName())
        replace_child(list_style, node);
    else
        Object::parse_element(node, name);
}

void Style::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                          CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    // The sub-styles are written in this fixed order, whatever order they were read in.
    save_child(icon_style, doc, element, progress);
    save_child(label_style, doc, element, progress);
    save_child(line_style, doc, element, progress);
    save_child(poly_style, doc, element, progress);
    save_child(balloon_style, doc, element, progress);
    save_child(list_style, doc, element, progress);
}

// Only the list style matters to the object tree; the drawing sub-styles are left to the other
// overload.
void Style::update_style(CListStyles &styles) const
{
    if (list_style)
        list_style->update_style(styles);
}

void Style::update_style(CShapeParams &params) const
{
    // An absent sub-style leaves its part of params as earlier steps set it, and this is what lets
    // styles combine. If a shared style gave an icon and a line and this one holds only a
    // LineStyle, the line changes and the icon stays.
    if (icon_style)
        icon_style->update_style(params);
    if (label_style)
        label_style->update_style(params);
    if (line_style)
        line_style->update_style(params);
    if (poly_style)
        poly_style->update_style(params);
    if (balloon_style)
        balloon_style->update_style(params);
}

void report_style_chain_cut(style_table &table, const CStringW &url, bool cycle)
{
    // The flag sits in the table, so further cuts met through the same table stay silent; a
    // document drawn again and again would otherwise fill the log.
    if (table.chain_cut_logged)
        return;
    table.chain_cut_logged = true;
    // The cycle text uses only the reference. The two limits are passed in both cases, and a
    // printf-style format ignores arguments beyond those it names.
    ORVASysLog(
        syslog_warning,
        cycle
            ? L"KML: the style reference %s leads back to a style map being applied; that step is skipped.\n"
            : L"KML: the style reference %s nests more than %u style maps or applies more than %u "
              L"styles; the default style is used.\n",
        url.GetString(), static_cast<unsigned>(CShapeParams::kMaxStyleDepth),
        static_cast<unsigned>(CShapeParams::kMaxStyleSteps));
}

// --- StyleMap and Pair --------------------------------------------------------------------------

void StyleMap::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    for (const intrusive_ptr<Pair> &pair : pairs)
        count_child(pair, count);
}

void StyleMap::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == Pair::XmlTagName())
        append_child(pairs, node);
    else
        Object::parse_element(node, name);
}

void StyleMap::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                             CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    for (const intrusive_ptr<Pair> &pair : pairs)
        save_child(pair, doc, element, progress);
}

namespace
{
// The normal pairs of a map, each its reference before its inline style; the highlight state is
// not used by the system.
template <class Params> void apply_normal_pairs(const kml_list<Pair> &pairs, Params &params)
{
    for (const intrusive_ptr<Pair> &pair : pairs)
    {
        // Null entries and pairs with another key are passed over. If a map holds several normal
        // pairs, all are applied in list order and the later one wins where both set the same
        // part.
        if (!pair || pair->key != styleState_normal)
            continue;
        // The inline style must follow the reference so that it can override it: with a reference
        // giving line width 4 and an inline style giving width 2, the line ends up at 2.
        params.apply_style_url(pair->style_url);
        if (pair->style)
            pair->style->update_style(params);
    }
}
} // namespace

void StyleMap::update_style(CListStyles &styles) const
{
    apply_normal_pairs(pairs, styles);
}

void StyleMap::update_style(CShapeParams &params) const
{
    apply_normal_pairs(pairs, params);
}

void Pair::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    count_child(style, count);
}

void Pair::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"key")
        parse_style_state(key, text(node));
    else if (name == L"styleUrl")
        style_url = text(node).string();
    else if (name == Style::XmlTagName())
        replace_child(style, node);
    else
        Object::parse_element(node, name);
}

void Pair::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                         CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    append_style_state(doc, element, key);
    if (style)
        style->save(doc, element, progress);
    else
        append_text(doc, element, L"styleUrl", style_url.GetString());
}

// --- Colour styles ------------------------------------------------------------------------------

unsigned char ColorStyle::random_color(unsigned char component)
{
    // Only a component at its full value is replaced; any other is returned as it is. Multiplying
    // before dividing keeps the integer arithmetic from falling to zero: a draw of 16384 gives
    // 16384 * 256 / 32768 = 128, and the highest, 32767, gives 255.
    if (component != 255)
        return component;
    return static_cast<unsigned char>(platform::crt_rand() * 256 / 32768);
}

void ColorStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"color")
    {
        parse_color(color_value, text(node));
        // The random colour is drawn once, on reading, so it does not change from one draw to the
        // next. It is made whatever the mode, since colorMode may only follow later in the
        // element. Alpha is copied unchanged.
        random_copy.r = random_color(color_value.r);
        random_copy.g = random_color(color_value.g);
        random_copy.b = random_color(color_value.b);
        random_copy.a = color_value.a;
    }
    else if (name == L"colorMode")
        parse_color_mode(color_mode, text(node));
    else
        Object::parse_element(node, name);
}

void ColorStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    // The colour as read is saved, not the random copy, so saving a document with random colours
    // does not fix them to one draw.
    if (!same_color(color_value, kOpaqueWhite))
        append_color(doc, element, color_value, L"color");
    if (color_mode == colorMode_random)
        append_color_mode(doc, element, color_mode);
}

void LineStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"width")
        parse_float(width, text(node));
    else
        ColorStyle::parse_element(node, name);
}

void LineStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    ColorStyle::save_elements(doc, element, progress);
    if (width != 1.0f)
        append_double(doc, element, L"width", width);
}

void LineStyle::update_style(CShapeParams &params) const
{
    // The fraction is cut off and the result kept at 1 or more: 2.9 draws as 2, while 0.5, 0 and
    // negative widths draw as 1. The width member keeps its exact value for saving.
    const int32_t whole = static_cast<int32_t>(width);
    params.line_width = whole > 0 ? whole : 1;
    params.line_color = color();
}

void PolyStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"fill")
        parse_boolean(fill, text(node));
    else if (name == L"outline")
        parse_boolean(outline, text(node));
    else
        ColorStyle::parse_element(node, name);
}

void PolyStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    ColorStyle::save_elements(doc, element, progress);
    // Both switches are on by default, so only the off state needs an element.
    if (!fill)
        append_integer(doc, element, L"fill", 0);
    if (!outline)
        append_integer(doc, element, L"outline", 0);
}

void PolyStyle::update_style(CShapeParams &params) const
{
    params.poly_color = color();
    params.fill = fill;
    params.outline = outline;
}

// --- IconStyle ------------------------------------------------------------------------------------

const wchar_t *const IconStyle::kIconLibrary = L"http://maps.google.com/mapfiles/kml/";

bool IconStyle::init_hotspot(vec2 &hotspot)
{
    // These are 25/64 and 2/64, the fractions that default_hotspot treats as equal to 25 and 2
    // pixels. A change here has to be made there too, or a default spot would be saved as a
    // special one.
    hotspot.x = 0.390625;
    hotspot.y = 0.03125;
    hotspot.xunits = units_fraction;
    hotspot.yunits = units_fraction;
    return true;
}

// Returns true when the name alone determines the spot: an empty name means the default pin, and
// two folders of the icon library have spots of their own. On false the hot spot is untouched and
// the caller must supply one. The prefix must match exactly, so the same address written with
// https is not recognised.
bool IconStyle::init_hotspot(const CStringW &href, vec2 &hotspot)
{
    if (href.IsEmpty())
        return init_hotspot(hotspot);
    const CStringW library(kIconLibrary);
    if (!starts_with(href, library))
        return false;
    const CStringW rest = href.Mid(library.GetLength());
    if (starts_with(rest, L"paddle/"))
        hotspot = vec2{0.5, 0.140625, units_fraction, units_fraction};
    else if (starts_with(rest, L"pushpin/"))
        hotspot = vec2{0.28125, 0.046875, units_fraction, units_fraction};
    else
        return false;
    return true;
}

// Gives the spot as a fraction of the icon's size, which must not be zero. With size 32, 8 pixels
// become 0.25 and 8 inset pixels, counted from the far edge, become 0.75; a fraction passes
// through. Values outside the icon are not clamped here.
double IconStyle::calc_hotspot(double value, int32_t units, int size)
{
    if (units == units_pixels)
        return value / size;
    if (units == units_insetPixels)
        return 1.0 - value / size;
    return value;
}

// Gives the spot in whole pixels, clamped to 0 through size, both ends included, and rounded to
// the nearest. For size 32 the fraction 0.390625 is 12.5 pixels and becomes 13; 40 inset pixels
// would be -8 and become 0.
int IconStyle::calc_pixel_hotspot(double value, int32_t units, int size)
{
    double pixels = value;
    if (units == units_insetPixels)
        pixels = size - value;
    else if (units != units_pixels)
        pixels = size * value;
    if (pixels < 0)
        pixels = 0;
    if (pixels > size)
        pixels = size;
    return static_cast<int>(pixels + 0.5);
}

void IconStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"scale")
        parse_float(scale, text(node));
    else if (name == L"heading")
    {
        float value = 0;
        // A heading that cannot be read or lies outside 0 to 360 is ignored, and the earlier value
        // stays.
        if (parse_float(value, text(node)) && value >= 0 && value <= 360)
            heading = value;
    }
    else if (name == L"Icon")
    {
        // A repeated Icon element starts the kept children afresh, while href stays unless the new
        // element brings its own.
        m_icon_kept.clear();
        for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
        {
            // White space and comments between the elements are dropped; elements other than href
            // are kept as copies so that a saved file still has them.
            if (child->nodeType() != xml::node_type::NODE_ELEMENT)
                continue;
            if (element_name(child) == L"href")
                href = text(child).string();
            else
                m_icon_kept.push_back(keep_copy(child));
        }
    }
    else if (name == L"hotSpot")
    {
        CStringW value;
        if (attribute_text(node, L"x", value))
            parse_double(hotspot.x, value.GetString());
        if (attribute_text(node, L"y", value))
            parse_double(hotspot.y, value.GetString());
        // parse_units works on a plain int32_t, so the enum goes through a local. It is stored
        // back only when the attribute exists and parses; otherwise the previous unit stays. The
        // same local is reloaded for the y axis.
        int32_t units = hotspot.xunits;
        if (attribute_text(node, L"xunits", value) && parse_units(units, value.GetString()))
            hotspot.xunits = static_cast<unitsEnum>(units);
        units = hotspot.yunits;
        if (attribute_text(node, L"yunits", value) && parse_units(units, value.GetString()))
            hotspot.yunits = static_cast<unitsEnum>(units);
        // Set even when no attribute could be read: the presence of the element is what makes
        // update_style prefer this hot spot to the one derived from the icon name.
        hotspot_given = true;
    }
    else
        ColorStyle::parse_element(node, name);
}

namespace
{
// Whether a reader would assume this hot spot anyway.
bool default_hotspot(const CStringW &href, const vec2 &h)
{
    // An icon with a name is assumed to be anchored at its centre, one without a name at the pin's
    // point. For the pin each axis may be in pixels or fractions independently. Exact comparison
    // works because these constants have exact binary forms.
    if (!href.IsEmpty())
        return h.x == 0.5 && h.y == 0.5 && h.xunits == units_fraction && h.yunits == units_fraction;
    const bool x = (h.xunits == units_pixels && h.x == 25) || (h.xunits == units_fraction && h.x == 0.390625);
    const bool y = (h.yunits == units_pixels && h.y == 2) || (h.yunits == units_fraction && h.y == 0.03125);
    return x && y;
}

void format_number(wchar_t (&buffer)[40], double value)
{
    char narrow[40];
    std::snprintf(narrow, sizeof narrow, "%.16g", value);
    size_t i = 0;
    // The number is plain ASCII, so widening it character by character is enough. The bound leaves
    // i at 39 at most, which keeps room for the terminator.
    for (; narrow[i] != 0 && i + 1 < 40; ++i)
        buffer[i] = static_cast<wchar_t>(narrow[i]);
    buffer[i] = 0;
}
} // namespace

void IconStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    ColorStyle::save_elements(doc, element, progress);
    if (scale != 1.0f)
        append_double(doc, element, L"scale", scale);
    if (heading != 0)
        append_double(doc, element, L"heading", heading);
    // The Icon element is also written when only kept children exist, so they survive without an
    // href. The href goes first, then the kept nodes in reading order.
    if (!href.IsEmpty() || !m_icon_kept.empty())
    {
        const xml::element_ptr icon = doc->createElement(L"Icon");
        element->appendChild(icon);
        if (!href.IsEmpty())
            append_element(doc, icon, L"href", href.GetString());
        for (const xml::node_ptr &kept : m_icon_kept)
            icon->appendChild(kept);
    }
    if (hotspot_given && !default_hotspot(href, hotspot))
    {
        const xml::element_ptr spot = doc->createElement(L"hotSpot");
        element->appendChild(spot);
        wchar_t number[40];
        format_number(number, hotspot.x);
        spot->attributes()->setNamedItem(create_attribute(doc, L"x", number));
        format_number(number, hotspot.y);
        spot->attributes()->setNamedItem(create_attribute(doc, L"y", number));
        spot->attributes()->setNamedItem(create_attribute(doc, L"xunits", unitsEnum_string(hotspot.xunits)));
        spot->attributes()->setNamedItem(create_attribute(doc, L"yunits", unitsEnum_string(hotspot.yunits)));
    }
}

void IconStyle::update_style(CShapeParams &params) const
{
    // The icon values are set together, including those the element did not give, so nothing of an
    // icon style applied earlier remains.
    params.icon_color = color();
    params.icon_scale = scale;
    params.heading = heading;
    params.href = href;
    // The order of the test matters. A given hot spot wins without asking init_hotspot; otherwise
    // init_hotspot writes straight into params for the default pin and the known library folders,
    // and only when it returns false is the member's value used.
    if (hotspot_given || !init_hotspot(href, params.hotspot))
        params.hotspot = hotspot;
}

// --- LabelStyle and BalloonStyle ------------------------------------------------------------------

void LabelStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"scale")
        parse_float(scale, text(node));
    else
        ColorStyle::parse_element(node, name);
}

void LabelStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    ColorStyle::save_elements(doc, element, progress);
    if (scale != 1.0f)
        append_double(doc, element, L"scale", scale);
}

void LabelStyle::update_style(CShapeParams &params) const
{
    params.label_color = color();
    params.label_scale = scale;
}

void BalloonStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"bgColor")
        parse_color(bg_color, Object::text(node));
    else if (name == L"textColor")
        parse_color(text_color, Object::text(node));
    else if (name == L"text")
        this->text = Object::text(node).string();
    else if (name == L"displayMode")
        parse_display_mode(display_mode, Object::text(node));
    else
        Object::parse_element(node, name);
}

void BalloonStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                                 CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (!same_color(bg_color, kOpaqueWhite))
        append_color(doc, element, bg_color, L"bgColor");
    if (!same_color(text_color, kOpaqueBlack))
        append_color(doc, element, text_color, L"textColor");
    append_text(doc, element, L"text", this->text.GetString());
    if (display_mode == displayMode_hide)
        append_display_mode(doc, element, display_mode);
}

void BalloonStyle::update_style(CShapeParams &params) const
{
    // The params receive this very object rather than its values; the cast is needed because the
    // field is not const while this method is.
    params.balloon_style = const_cast<BalloonStyle *>(this);
}

// --- ListStyle and ItemIcon -------------------------------------------------------------------------

void ListStyle::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    for (const intrusive_ptr<ItemIcon> &icon : item_icons)
        count_child(icon, count);
}

void ListStyle::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"listItemType")
        parse_list_item_type(list_item_type, text(node));
    else if (name == L"bgColor")
        parse_color(bg_color, text(node));
    else if (name == ItemIcon::XmlTagName())
        append_child(item_icons, node);
    else
        Object::parse_element(node, name);
}

void ListStyle::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (list_item_type != listItemType_check)
        append_list_item_type(doc, element, list_item_type);
    if (!same_color(bg_color, kOpaqueWhite))
        append_color(doc, element, bg_color, L"bgColor");
    for (const intrusive_ptr<ItemIcon> &icon : item_icons)
        save_child(icon, doc, element, progress);
}

void ListStyle::update_style(CListStyles &styles) const
{
    // Only the item type reaches the object tree from here; the background colour and the item
    // icons are not passed on.
    styles.own_item_type = list_item_type;
    styles.item_type = list_item_type;
}

void ItemIcon::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"state")
        parse_item_icon_mode(state, text(node));
    else if (name == L"href")
        href = text(node).string();
    else
        Object::parse_element(node, name);
}

void ItemIcon::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                             CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (state != itemIconMode_open)
        append_item_icon_mode(doc, element, state);
    append_text(doc, element, L"href", href.GetString());
}

// --- Document styles ----------------------------------------------------------------------------------

namespace
{
template <class Params>
void register_document_styles(const kml_list<StyleSelector> &selectors, const CStringW &style_url,
                              Params &params)
{
    intrusive_ptr<style_table> own;
    for (const intrusive_ptr<StyleSelector> &selector : selectors)
    {
        if (!selector || selector->id.IsEmpty())
            continue;
        // A table is made only when a selector has an id; otherwise the incoming one stays in use
        // without a copy. The new table starts with the outer entries, so outer ids stay
        // reachable, an equal id here hides the outer one, and the outer table itself is not
        // changed.
        if (!own)
        {
            own = new style_table;
            if (params.style_map)
                own->selectors = params.style_map->selectors;
        }
        // If two selectors share an id, the later one replaces the earlier.
        own->selectors[std::wstring(selector->id.GetString())] = selector;
    }
    // The table must be in place before the reference is applied, since the reference may name a
    // style defined in this very document.
    if (own)
        params.style_map = own;
    params.apply_style_url(style_url);
    for (const intrusive_ptr<StyleSelector> &selector : selectors)
        if (selector && selector->id.IsEmpty())
            selector->update_style(params);
}
} // namespace

void Document::update_style(CListStyles &styles) const
{
    register_document_styles(style_selectors, style_url, styles);
}

void Document::update_style(CShapeParams &params) const
{
    register_document_styles(style_selectors, style_url, params);
}
} // namespace ORVA::KML
