// The in-memory form of a KML 2.2 document: one class per KML element, each a reference-counted
// shape item of the object tree. Elements own their children through intrusive pointers (lists
// keep document order) and know nothing above themselves: whatever needs the enclosing document
// receives it as an argument.
//
// Every element reads itself from a DOM element through parse (the "id" attribute, then each child
// node handed to parse_element) and writes itself through save (an element named by TagName,
// filled by save_elements). The value codecs below are the one place where KML texts become
// fields: booleans and integers as the C library reads them, angles in degrees checked against
// their KML ranges and held in radians, colours as eight hexadecimal digits alpha, blue, green,
// red, enumeration words compared whole and case-sensitively, coordinate tuples. Numbers are
// written with "%.16g", colours in lower case.
//
// Elements are used on the user-interface thread only. DOM failures raise the DOM's error to the
// document load or save, which report them; readers never raise.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/ui/shape_item_tree.h>
#include <orva/xml_document.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ORVA
{
class view3d;
class gls_compound;
class vector_shape_sink;
class CWnd;
class CORVAFrameProgress;
class CORVATreeItemCache;
} // namespace ORVA

namespace ORVA::KML
{
class CShapeParams;
class CListStyles;
class CBalloonInfo;
class CDocumentList;
class Kml;
class Feature;
class Placemark;
class Geometry;

// --- Enumerations, held as 32-bit integers; the comments give the KML words -------------------

enum altitudeModeEnum : int32_t
{
    altitudeMode_clampToGround = 0, // "clampToGround"
    altitudeMode_relativeToGround = 1,
    altitudeMode_absolute = 2
};

enum colorModeEnum : int32_t
{
    colorMode_normal = 0,
    colorMode_random = 1
};

enum displayModeEnum : int32_t
{
    displayMode_default = 0,
    displayMode_hide = 1
};

enum styleStateEnum : int32_t
{
    styleState_normal = 0,
    styleState_highlight = 1,
    styleState_none = 2 // a Pair whose "key" was not read
};

enum unitsEnum : int32_t
{
    units_fraction = 0,
    units_pixels = 1,
    units_insetPixels = 2
};

enum listItemTypeEnum : int32_t
{
    listItemType_check = 0,
    listItemType_checkOffOnly = 1,
    listItemType_checkHideChildren = 2,
    listItemType_radioFolder = 3
};

// A bit set.
enum itemIconModeEnum : int32_t
{
    itemIconMode_open = 1,
    itemIconMode_closed = 2,
    itemIconMode_error = 4,
    itemIconMode_fetching0 = 8,
    itemIconMode_fetching1 = 16,
    itemIconMode_fetching2 = 32
};

// Bytes red, green, blue, alpha.
using kml_color = color_4<unsigned char>;
inline constexpr kml_color kOpaqueWhite{255, 255, 255, 255};
inline constexpr kml_color kOpaqueBlack{0, 0, 0, 255};

// The mark of a side of a LatLonAltBox that was not given.
inline constexpr double kMissingSide = -54321;

// --- Records shared by the KML classes --------------------------------------------------------

// An icon hot spot.
struct vec2
{
    double x = 0.5;
    double y = 0.5;
    unitsEnum xunits = units_fraction;
    unitsEnum yunits = units_fraction;
};

// What the plug-in needs to draw a geometry's icon and label in its own dialogs.
struct KmlIconAttributes
{
    uint32_t label_color = 0xFFFFFFFFu;
    double label_scale = 1.0;
    uint32_t icon_color = 0xFFFFFFFFu;
    double icon_scale = 1.0;
    double heading = 0; // degrees
    CStringW href;
    vec2 hotspot;
};

// The walk over the geometries of a tree; returning false stops it.
using geometry_walk = std::function<bool(Placemark *placemark, Geometry *geometry)>;

template <class T> using kml_list = std::list<intrusive_ptr<T>>;
using attribute_list = std::list<std::pair<CStringW, CStringW>>;

// --- Object -----------------------------------------------------------------------------------

class Object : public CORVAShapeItemImpl
{
public:
    ~Object() override;

    // Reads the "id" attribute when there is one, then hands every child node (text and comment
    // nodes too) to parse_element in document order. The element's other attributes are kept and
    // written back by save.
    void parse(const xml::node_ptr &node);
    // Appends an element named by TagName to parent and fills it with save_elements.
    void save(const xml::document_ptr &doc, const xml::element_ptr &parent,
              CORVAFrameProgress *progress) const;

    // Adds this element and the elements it owns; progress is counted in these units.
    virtual void count_objects(uint64_t &count) const;
    // One child node of this element; name is the node's name ("#text" for text). The base
    // keeps an element (see kept_element) and ignores every other node; every class ends its
    // reading with it for the names it does not know.
    virtual void parse_element(const xml::node_ptr &node, const CStringW &name);
    // Writes the "id" attribute when set and advances the progress by one; every override calls
    // this first.
    virtual void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const;

    // The element's text (all its descendant text) without the white space around it, or null
    // when it holds no text at all; the readers below take this.
    class text
    {
    public:
        explicit text(const xml::node_ptr &node);
        operator const wchar_t *() const noexcept { return m_present ? m_text.GetString() : nullptr; }
        const CStringW &string() const noexcept { return m_text; }

    private:
        CStringW m_text;
        bool m_present = false;
    };

    // --- Writers: each appends a child element with the value's KML text to parent ----------
    static xml::element_ptr append_element(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                           const wchar_t *name, const wchar_t *text);
    static xml::element_ptr append_element(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                           const wchar_t *name, const char *text);
    // Only when the text is neither null nor empty.
    static void append_text(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                            const wchar_t *text);
    static void append_boolean(const xml::document_ptr &doc, const xml::element_ptr &parent,
                               const wchar_t *name, bool value);
    static void append_integer(const xml::document_ptr &doc, const xml::element_ptr &parent,
                               const wchar_t *name, int32_t value);
    static void append_double(const xml::document_ptr &doc, const xml::element_ptr &parent,
                              const wchar_t *name, double value);
    static void append_color(const xml::document_ptr &doc, const xml::element_ptr &parent,
                             const kml_color &color, const wchar_t *name);
    // These append nothing for a value outside their enumeration.
    static void append_altitude_mode(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                     int32_t value);
    static void append_color_mode(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                  int32_t value);
    static void append_display_mode(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                    int32_t value);
    static void append_style_state(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                   int32_t value);
    static void append_list_item_type(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                      int32_t value);
    // "state" with the words of the set bits, only when a bit is set.
    static void append_item_icon_mode(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                      int32_t value);
    // "coordinates": longitude, latitude in degrees and altitude per position, one per line; close
    // repeats the first position when the last differs, single writes the first alone.
    static void append_coordinates(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                   const latlonalt_line_t &line, bool close, bool single);
    static xml::attribute_ptr create_attribute(const xml::document_ptr &doc, const wchar_t *name,
                                               const wchar_t *value);
    static xml::attribute_ptr create_attribute(const xml::document_ptr &doc, const wchar_t *name,
                                               const char *value);
    // "pixels" for 1, "insetPixels" for 2, "fraction" otherwise.
    static const wchar_t *unitsEnum_string(int32_t value);
    // Writes count spaces to the standard output (a debugging aid).
    static void indent(int count);

    // --- Readers: true when the field was set; a null text fails ---------------------------
    static bool parse_boolean(bool &field, const wchar_t *text);
    static bool parse_integer(int32_t &field, const wchar_t *text);
    static bool parse_double(double &field, const wchar_t *text);
    static bool parse_float(float &field, const wchar_t *text);
    static bool parse_angle180(angle_2<double> &field, const wchar_t *text);
    static bool parse_angle90(angle_2<double> &field, const wchar_t *text);
    static bool parse_angle360(angle_2<double> &field, const wchar_t *text);
    static bool parse_anglepos90(angle_2<double> &field, const wchar_t *text);
    static bool parse_color(kml_color &field, const wchar_t *text);
    static bool parse_altitude_mode(int32_t &field, const wchar_t *text);
    static bool parse_color_mode(int32_t &field, const wchar_t *text);
    static bool parse_display_mode(int32_t &field, const wchar_t *text);
    static bool parse_style_state(int32_t &field, const wchar_t *text);
    static bool parse_units(int32_t &field, const wchar_t *text);
    static bool parse_list_item_type(int32_t &field, const wchar_t *text);
    static bool parse_item_icon_mode(int32_t &field, const wchar_t *text);
    // Appends to the line as it is; true when it then holds a position.
    static bool parse_coordinates(latlonalt_line_t &line, const wchar_t *text);

protected:
    Object() = default;

    // As parse, for a class that reads the named attributes itself (they are not kept); with
    // keep_attributes false the class keeps all of them itself.
    void parse(const xml::node_ptr &node, std::initializer_list<const wchar_t *> read_attributes,
               bool keep_attributes = true);

    // A new geometry of the named class read from the node; empty for any other name.
    intrusive_ptr<Geometry> parse_geometry(const xml::node_ptr &node, const CStringW &name);

public:
    // One element child of a read element as the file had it: its name, how many siblings of that
    // name came before it, and for a kept one its place among the kept.
    struct file_sibling
    {
        std::wstring name;
        size_t occurrence = 0;
        size_t kept_index = SIZE_MAX; // SIZE_MAX: read into the model
    };
    using file_siblings = std::vector<file_sibling>;
    // An element of the file that no class here reads (a GroundOverlay, a TimeSpan, an extension
    // of another producer), kept as it was read, with its element position among its siblings and
    // the siblings' names as the file had them; save writes it back after the element that came
    // before it in the file, whatever the model writes more or less than the file had.
    struct kept_element
    {
        xml::node_ptr node;
        size_t position = 0;
        std::shared_ptr<const file_siblings> siblings;
    };
    // Records the element children of parent (as read) in the kept elements from first on.
    static void describe_siblings(const xml::node_ptr &parent, std::vector<kept_element> &kept, size_t first);
    // Inserts the kept elements among the element children that the model wrote.
    static void insert_kept(const xml::element_ptr &element, const std::vector<kept_element> &kept);
    // While a reader lives, the elements it keeps are copied into one small document of their own
    // (so the whole parsed file need not stay in memory), and the names of a file whose root
    // carries a prefix bound to the KML namespace ("kml:Placemark") are read without it.
    class reading_scope
    {
    public:
        explicit reading_scope(const std::wstring &kml_prefix);
        ~reading_scope();
        reading_scope(const reading_scope &) = delete;
        reading_scope &operator=(const reading_scope &) = delete;
    };
    // The node's name as the classes compare it (without the KML prefix of the file being read).
    static CStringW element_name(const xml::node_ptr &node);
    // Copies an element for keeping (into the reader's document when one is open).
    static xml::node_ptr keep_copy(const xml::node_ptr &node);
    const std::vector<kept_element> &kept() const noexcept { return m_kept; }

    CStringW id;

private:
    void read_children(const xml::node_ptr &node);

    std::vector<kept_element> m_kept;
    // The attributes of the file that the class does not read (an old Schema's "parent", another
    // producer's own), written back when the model does not write one of that name itself.
    attribute_list m_kept_attributes;
};

// --- Styles -----------------------------------------------------------------------------------

class StyleSelector : public Object
{
public:
    virtual void update_style(CListStyles &styles) const = 0;
    virtual void update_style(CShapeParams &params) const = 0;

protected:
    StyleSelector() = default;
};

class IconStyle;
class LabelStyle;
class LineStyle;
class PolyStyle;
class BalloonStyle;
class ListStyle;
class ItemIcon;

class Style : public StyleSelector
{
public:
    Style() = default;
    static const wchar_t *XmlTagName() { return L"Style"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CListStyles &styles) const override;
    void update_style(CShapeParams &params) const override;

    intrusive_ptr<IconStyle> icon_style;
    intrusive_ptr<LabelStyle> label_style;
    intrusive_ptr<LineStyle> line_style;
    intrusive_ptr<PolyStyle> poly_style;
    intrusive_ptr<BalloonStyle> balloon_style;
    intrusive_ptr<ListStyle> list_style;
};

class Pair;

class StyleMap : public StyleSelector
{
public:
    StyleMap() = default;
    static const wchar_t *XmlTagName() { return L"StyleMap"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CListStyles &styles) const override;
    void update_style(CShapeParams &params) const override;

    kml_list<Pair> pairs;
};

class Pair : public Object
{
public:
    Pair() = default;
    static const wchar_t *XmlTagName() { return L"Pair"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    int32_t key = styleState_none;
    CStringW style_url;
    intrusive_ptr<Style> style;
};

class ColorStyle : public Object
{
public:
    // random_copy while the mode is "random", color_value otherwise.
    const kml_color &color() const noexcept
    {
        return color_mode == colorMode_random ? random_copy : color_value;
    }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // A component of 255 becomes a random value from 0 to 255; any other stays.
    static unsigned char random_color(unsigned char component);

protected:
    ColorStyle() = default;

public:
    kml_color color_value = kOpaqueWhite;
    kml_color random_copy = kOpaqueWhite;
    int32_t color_mode = colorMode_normal;
};

class LineStyle : public ColorStyle
{
public:
    LineStyle() = default;
    static const wchar_t *XmlTagName() { return L"LineStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CShapeParams &params) const;

    float width = 1.0f;
};

class PolyStyle : public ColorStyle
{
public:
    PolyStyle() = default;
    static const wchar_t *XmlTagName() { return L"PolyStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CShapeParams &params) const;

    bool fill = true;
    bool outline = true;
};

class IconStyle : public ColorStyle
{
public:
    IconStyle() = default;
    static const wchar_t *XmlTagName() { return L"IconStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CShapeParams &params) const;

    // The hot spot of the default icon (an empty reference).
    static bool init_hotspot(vec2 &hotspot);
    // The hot spot of the default icon or of a known icon set; false (and the hot spot left) for
    // any other reference.
    static bool init_hotspot(const CStringW &href, vec2 &hotspot);
    // The value as a fraction of size, and in whole pixels (clamped to 0..size).
    static double calc_hotspot(double value, int32_t units, int size);
    static int calc_pixel_hotspot(double value, int32_t units, int size);
    // The address of the public KML icon library that the known icon sets live under.
    static const wchar_t *const kIconLibrary;

    float scale = 1.0f;
    float heading = 0; // degrees
    CStringW href;
    vec2 hotspot;
    bool hotspot_given = false;

private:
    // What the "Icon" child held besides its "href" (the sprite's gx:x, gx:y, gx:w and gx:h, a
    // refresh mode), written back after it.
    std::vector<xml::node_ptr> m_icon_kept;
};

class LabelStyle : public ColorStyle
{
public:
    LabelStyle() = default;
    static const wchar_t *XmlTagName() { return L"LabelStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CShapeParams &params) const;

    float scale = 1.0f;
};

class BalloonStyle : public Object
{
public:
    BalloonStyle() = default;
    static const wchar_t *XmlTagName() { return L"BalloonStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CShapeParams &params) const;

    kml_color bg_color = kOpaqueWhite;
    kml_color text_color = kOpaqueBlack;
    CStringW text;
    int32_t display_mode = displayMode_default;
};

class ListStyle : public Object
{
public:
    ListStyle() = default;
    static const wchar_t *XmlTagName() { return L"ListStyle"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void update_style(CListStyles &styles) const;

    int32_t list_item_type = listItemType_check;
    kml_color bg_color = kOpaqueWhite;
    kml_list<ItemIcon> item_icons;
};

class ItemIcon : public Object
{
public:
    ItemIcon() = default;
    static const wchar_t *XmlTagName() { return L"ItemIcon"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    int32_t state = itemIconMode_open;
    CStringW href;
};

// --- Views and regions ------------------------------------------------------------------------

class AbstractView : public Object
{
public:
    // Moves the view to the element's viewpoint.
    virtual bool lookat(const intrusive_ptr<view3d> &view, bool animate) const = 0;

protected:
    AbstractView() = default;
};

class Camera : public AbstractView
{
public:
    Camera() = default;
    static const wchar_t *XmlTagName() { return L"Camera"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    bool lookat(const intrusive_ptr<view3d> &view, bool animate) const override;

    latlonalt location{0, 0, 0};
    double heading = 0;
    double tilt = 0;
    double roll = 0;
    int32_t altitude_mode = altitudeMode_clampToGround;
};

class LookAt : public AbstractView
{
public:
    LookAt() = default;
    // A look-at of the active pane's present camera; the defaults when the view has none.
    explicit LookAt(const intrusive_ptr<view3d> &view);
    static const wchar_t *XmlTagName() { return L"LookAt"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    bool lookat(const intrusive_ptr<view3d> &view, bool animate) const override;

    latlonalt location{0, 0, 0};
    double heading = 0;
    double tilt = 0;
    double range = -1.0;
    int32_t altitude_mode = altitudeMode_clampToGround;
};

class LatLonAltBox;
class Lod;

class Region : public Object
{
public:
    Region() = default;
    static const wchar_t *XmlTagName() { return L"Region"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // Gives the parameter set the region's level of detail.
    void update_LOD(CShapeParams &params) const;

    intrusive_ptr<LatLonAltBox> lat_lon_alt_box;
    intrusive_ptr<Lod> lod;
};

class LatLonAltBox : public Object
{
public:
    LatLonAltBox() = default;
    static const wchar_t *XmlTagName() { return L"LatLonAltBox"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // True only when all four sides were given.
    explicit operator bool() const noexcept
    {
        return box.south != kMissingSide && box.west != kMissingSide && box.north != kMissingSide &&
               box.east != kMissingSide;
    }

    latlon_range box{kMissingSide, kMissingSide, kMissingSide, kMissingSide};
    float min_altitude = 0;
    float max_altitude = 0;
    int32_t altitude_mode = altitudeMode_clampToGround;
};

class Lod : public Object
{
public:
    Lod() = default;
    static const wchar_t *XmlTagName() { return L"Lod"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    float min_lod_pixels = 256;
    float max_lod_pixels = -1;
    float min_fade_extent = 0;
    float max_fade_extent = 0;
};

// --- Schemas and extended data ----------------------------------------------------------------

class SimpleField : public Object
{
public:
    SimpleField() = default;
    static const wchar_t *XmlTagName() { return L"SimpleField"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    // The attributes "type" and "name", then the id and children.
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    CStringW type;
    CStringW name;
    CStringW display_name;
};

class Schema : public Object
{
public:
    Schema() = default;
    static const wchar_t *XmlTagName() { return L"Schema"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // The display name of the first field of that name; empty when there is none.
    CStringW get_display_name(const wchar_t *field_name) const;

    CStringW name;
    kml_list<SimpleField> simple_fields;
};

class Data : public Object
{
public:
    Data() = default;
    static const wchar_t *XmlTagName() { return L"Data"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // One balloon table row of name and value.
    CStringW format_html() const;

    CStringW name;
    CStringW display_name;
    CStringW value;
};

class SimpleData : public Object
{
public:
    SimpleData() = default;
    static const wchar_t *XmlTagName() { return L"SimpleData"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    // The attribute "name" and the whole text; neither the id nor children.
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // One balloon table row; the schema (may be empty) names the field.
    CStringW format_html(const intrusive_ptr<Schema> &schema, const CDocumentList *documents) const;

    CStringW name;
    CStringW value;
};

class SchemaData : public Object
{
public:
    SchemaData() = default;
    static const wchar_t *XmlTagName() { return L"SchemaData"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    CStringW format_html(const CDocumentList *documents) const;
    // The value (or, with display_name, the shown name) of the first field of that name; empty
    // when there is none. With display_name the schema must be given.
    CStringW get_data(const intrusive_ptr<Schema> &schema, const wchar_t *field_name,
                      bool display_name) const;
    // The schema that schema_url names as "#id" in the document chain; empty otherwise.
    intrusive_ptr<Schema> resolve_schema(const CDocumentList *documents) const;

    CStringW schema_url;
    kml_list<SimpleData> simple_data;
};

class CustomData : public Object
{
public:
    // The tag of the system's own element that attaches a file to a feature.
    static const wchar_t *const m_embeded_tag;

    explicit CustomData(const wchar_t *tag);
    const wchar_t *TagName() const override { return tag.GetString(); }
    // Every attribute and the whole text; neither the id nor children.
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    CStringW tag;
    CStringW text;
    attribute_list attributes;
};

class ExtendedData : public Object
{
public:
    ExtendedData() = default;
    static const wchar_t *XmlTagName() { return L"ExtendedData"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void parse(const xml::node_ptr &node);
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    CStringW format_html(const CDocumentList *documents) const;
    bool get_data(const wchar_t *name, bool display_name, CStringW &out) const;
    bool get_schema_data(const wchar_t *schema_name, const wchar_t *field_name,
                         const CDocumentList *documents, bool display_name, CStringW &out) const;

    kml_list<Data> data;
    kml_list<SchemaData> schema_data;
    kml_list<CustomData> custom_data;
    attribute_list attributes;
};

// --- Features ---------------------------------------------------------------------------------

class Feature : public Object
{
public:
    bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const override;
    bool IsVisible() const override { return visibility; }
    bool IsRadio() const override { return radio; }
    void UpdateVisible(bool visible) override { visibility = visible; }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;

    virtual void update_style(CListStyles &styles) const;
    virtual void update_style(CShapeParams &params) const;
    virtual void create_shape(const CShapeParams &params) const = 0;
    virtual void get_bounds(latlon_range &bounds) const = 0;
    virtual bool get_location(latlonalt &location) const = 0;
    virtual CORVATreeItem insert_tree(CORVATreeItemCache *cache, const CORVATreeItem &parent,
                                      const CListStyles &styles, Kml *document) const;
    virtual int open_image(const IconIndices &indices) const = 0;
    virtual int close_image(const IconIndices &indices) const = 0;
    // The base sets visibility alone.
    virtual void set_visible(vector_shape_sink &compound, bool visible);
    virtual bool update_radio(vector_shape_sink &compound, const Feature *switched_on);
    virtual bool is_descendant(const Feature *feature) const;
    virtual bool find_name(const void *ident, CStringW &name) const;
    virtual bool show_balloon(const CBalloonInfo &info, const CDocumentList *documents);
    // Calls walk for every geometry below the feature in document order; false as soon as walk is.
    virtual bool WalkGeometries(const geometry_walk &walk) const;

    // The region's level of detail into the parameter set; nothing without a region.
    void update_LOD(CShapeParams &params) const;
    // Moves the view to the feature's viewpoint, else to its extent; false when it has neither.
    bool lookat(const intrusive_ptr<view3d> &view, bool animate) const;
    // Whether the feature has a balloon to show.
    bool is_sensitive() const;
    bool has_balloon_extended_data() const;

protected:
    Feature() = default;
    // The balloon text of a KML entity name: a field of the feature, else extended data.
    CStringW get_data(const wchar_t *name) const;
    // The first answer of the extended-data elements, or the empty text.
    CStringW get_data(const wchar_t *name, bool display_name) const;
    CStringW get_schema_data(const wchar_t *schema_name, const wchar_t *field_name,
                             const CDocumentList *documents, bool display_name) const;
    // The template with every complete "$[...]" entity replaced.
    CStringW substitute_entities(const CStringW &text, const CDocumentList *documents) const;
    // The block of links to the files attached to the feature, or the empty text.
    CStringW create_embeded_tags() const;

public:
    CStringW name;
    bool visibility = true;
    bool radio = false;
    bool open = false;
    CStringW address;
    CStringW snippet;
    int32_t snippet_max_lines = 2;
    CStringW description;
    intrusive_ptr<AbstractView> abstract_view;
    CStringW style_url;
    kml_list<StyleSelector> style_selectors;
    intrusive_ptr<Region> region;
    kml_list<ExtendedData> extended_data;
    intrusive_ptr<BalloonStyle> balloon_style;
};

class Container : public Feature
{
public:
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void create_shape(const CShapeParams &params) const override;
    void get_bounds(latlon_range &bounds) const override;
    bool get_location(latlonalt &location) const override;
    bool is_descendant(const Feature *feature) const override;
    bool WalkGeometries(const geometry_walk &walk) const override;
    CORVATreeItem insert_tree(CORVATreeItemCache *cache, const CORVATreeItem &parent,
                              const CListStyles &styles, Kml *document) const override;
    void set_visible(vector_shape_sink &compound, bool visible) override;
    bool update_radio(vector_shape_sink &compound, const Feature *switched_on) override;
    bool find_name(const void *ident, CStringW &name) const override;
    // Itself first, then each child in order.
    bool show_balloon(const CBalloonInfo &info, const CDocumentList *documents) override;

    // The first direct child of that name (case-sensitive).
    intrusive_ptr<Feature> find_feature(const CStringW &name) const;

protected:
    Container() = default;

public:
    kml_list<Feature> features;
};

class Document : public Container
{
public:
    Document() = default;
    static const wchar_t *XmlTagName() { return L"Document"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    int open_image(const IconIndices &indices) const override { return indices.entry(1); }
    int close_image(const IconIndices &indices) const override { return indices.entry(2); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    // Registers the document's styles by id, then applies its own.
    void update_style(CListStyles &styles) const override;
    void update_style(CShapeParams &params) const override;
    // As a container, with this document in front of the chain of schema lookups.
    bool show_balloon(const CBalloonInfo &info, const CDocumentList *documents) override;
    intrusive_ptr<Schema> find_schema(const CStringW &id) const;

    kml_list<Schema> schemas;
};

// The documents that enclose a feature, innermost first; the top of a walk passes null.
class CDocumentList
{
public:
    CDocumentList(const CDocumentList *outer_, const Document *document_) noexcept
        : outer(outer_), document(document_)
    {
    }
    const CDocumentList *outer;
    const Document *document;
};

class Folder : public Container
{
public:
    Folder() = default;
    static const wchar_t *XmlTagName() { return L"Folder"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    int open_image(const IconIndices &indices) const override { return indices.entry(3); }
    int close_image(const IconIndices &indices) const override { return indices.entry(4); }
};

class Placemark : public Feature
{
public:
    Placemark() = default;
    static const wchar_t *XmlTagName() { return L"Placemark"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void create_shape(const CShapeParams &params) const override;
    void get_bounds(latlon_range &bounds) const override;
    bool get_location(latlonalt &location) const override;
    int open_image(const IconIndices &indices) const override;
    int close_image(const IconIndices &indices) const override;
    void set_visible(vector_shape_sink &compound, bool visible) override;
    bool find_name(const void *ident, CStringW &name) const override;
    bool WalkGeometries(const geometry_walk &walk) const override;
    bool GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const override;

    intrusive_ptr<Geometry> geometry;
};

// --- Geometries -------------------------------------------------------------------------------

class Geometry : public Object
{
public:
    static const wchar_t *XmlTagName() { return L"Geometry"; }
    const wchar_t *TagName() const override { return XmlTagName(); }

    virtual void get_bounds(latlon_range &bounds) const;
    // False for line strings, rings and polygons.
    virtual bool get_location(latlonalt &location) const;
    virtual void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const;
    virtual int icon_image(const IconIndices &indices) const;
    virtual GeometryType type() const = 0;
    // The base calls walk once with the placemark and itself.
    virtual bool WalkGeometries(Placemark *placemark, const geometry_walk &walk) const;

    // The colour (0x00BBGGRR) the geometry was last drawn with.
    uint32_t icon_color() const noexcept { return m_icon_color; }
    void set_icon_color(uint32_t color) const noexcept { m_icon_color = color; }

protected:
    Geometry() = default;

private:
    mutable uint32_t m_icon_color = 0;
};

class Point : public Geometry
{
public:
    Point() = default;
    static const wchar_t *XmlTagName() { return L"Point"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    GeometryType type() const override { return geometry_point; }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void get_bounds(latlon_range &bounds) const override;
    void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const override;
    int icon_image(const IconIndices &indices) const override;
    bool get_location(latlonalt &location) const override;
    // One point at the position, clamped at altitude 0, its items moved there.
    void set_location(vector_shape_sink &compound, const Feature *owner, const void *unused,
                      const latlon &position);

    bool extrude = false;
    int32_t altitude_mode = altitudeMode_clampToGround;
    latlonalt_line_t coordinates;
};

class LineString : public Geometry
{
public:
    LineString() = default;
    static const wchar_t *XmlTagName() { return L"LineString"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    GeometryType type() const override { return geometry_line_string; }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void get_bounds(latlon_range &bounds) const override;
    void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const override;
    int icon_image(const IconIndices &indices) const override;

    bool extrude = false;
    bool tessellate = false;
    int32_t altitude_mode = altitudeMode_clampToGround;
    latlonalt_line_t coordinates;
};

class LinearRing : public Geometry
{
public:
    LinearRing() = default;
    static const wchar_t *XmlTagName() { return L"LinearRing"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    GeometryType type() const override { return geometry_linear_ring; }
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void get_bounds(latlon_range &bounds) const override;
    void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const override;
    int icon_image(const IconIndices &indices) const override;

    bool extrude = false;
    bool tessellate = false;
    int32_t altitude_mode = altitudeMode_clampToGround;
    latlonalt_line_t coordinates;
};

class Polygon : public Geometry
{
public:
    Polygon() = default;
    static const wchar_t *XmlTagName() { return L"Polygon"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    GeometryType type() const override { return geometry_polygon; }
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void get_bounds(latlon_range &bounds) const override;
    void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const override;
    int icon_image(const IconIndices &indices) const override;

    bool extrude = false;
    bool tessellate = false;
    int32_t altitude_mode = altitudeMode_clampToGround;
    intrusive_ptr<LinearRing> outer_boundary;
    kml_list<LinearRing> inner_boundaries;
};

class MultiGeometry : public Geometry
{
public:
    MultiGeometry() = default;
    static const wchar_t *XmlTagName() { return L"MultiGeometry"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    // The first member's type; 4 without members.
    GeometryType type() const override;
    bool WalkGeometries(Placemark *placemark, const geometry_walk &walk) const override;
    void count_objects(uint64_t &count) const override;
    void parse_element(const xml::node_ptr &node, const CStringW &name) override;
    void save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                       CORVAFrameProgress *progress) const override;
    void get_bounds(latlon_range &bounds) const override;
    void create_shape(const CShapeParams &params, const Feature *owner, const CStringW &name) const override;
    int icon_image(const IconIndices &indices) const override;
    bool get_location(latlonalt &location) const override;
    // Appends a member and marks its type; false for none.
    bool add_object(const intrusive_ptr<Geometry> &geometry);

    kml_list<Geometry> geometries;
    int32_t type_mask = 0;
};
} // namespace ORVA::KML
