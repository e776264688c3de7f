// A shapefile set on the globe: the main file (".shp") with its optional index (".shx"), dBASE
// attribute table (".dbf"), projection (".prj") and the system's own style file (".atr"), read
// from disk or from an "http://"/"https://" address.
//
// Every record of a supported type (Point, PolyLine, Polygon, PolyLineZ, PolygonZ) becomes one
// Object with its row of the attribute table; other types are skipped. Objects take their style
// from the style file: a default style, and optionally styles by the value of one field, each
// with a legend item of its own visibility.
//
// The files come from outside: every count and length read from them is checked in 64-bit
// arithmetic against the bytes present before anything is allocated. A record whose counts do not
// fit is dropped and the reading goes on; a record length that would not move the reading forward
// ends it, keeping what was read. Used on the user-interface thread only.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/coordinate_system.h>
#include <orva/geometry/cs_converter.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>
#include <orva/string_type.h>
#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/property_item.h>
#include <orva/ui/shape_item_tree.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/vector/vector_shape_sink.h>

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
class view3d;
class CORVAFrameProgress;
class csv_file_writer;
} // namespace ORVA

namespace ORVA::SHP
{
class Shape;
class CShapeParams;

// One field of the attribute table.
struct FieldDesc
{
    char name[12] = {}; // cut at the first NUL, trailing blanks removed
    char type = 0;      // the type letter (C, N, F, L, D, ...)
    uint8_t length = 0; // bytes in the record
    uint8_t decimals = 0;
    int32_t text_offset = 0; // where the field's text starts in an object's record text
};

// The style of one attribute value, or the default style (null ident).
struct ValueStyle
{
    shape_line_style line_style{0, 2, {0, 0, 255, 255}};
    shape_fill_style fill_style{0, 40, {0, 255, 0, 255}};
    color_4<unsigned char> point_color{255, 0, 0, 255};
    color_4<unsigned char> point_frame_color{0, 0, 0, 255};
    point_marker_type marker_type = point_marker_circle;
    int32_t marker_size = 8;
    const void *ident = nullptr;
};

// The styles of one field: value text (bytes of the ANSI code page) to its style, ordered bytewise.
using FieldStyles = std::map<std::string, ValueStyle>;

// A geographic line with its bounds.
class latlon_line_bounds : public latlon_line_t
{
public:
    void set_line(const CShapeParams &params, const std::vector<point_2<double>> &points);
    void clear();
    const latlon_range &bounds() const noexcept { return m_bounds; }

private:
    latlon_range m_bounds{0, 0, -1, -1};
};

class latlonalt_line_bounds : public latlonalt_line_t
{
public:
    void set_line(const CShapeParams &params, const std::vector<point_3<double>> &points);
    void clear();
    void reverse();
    const latlon_range &bounds() const noexcept { return m_bounds; }

private:
    latlon_range m_bounds{0, 0, -1, -1};
};

// One record of the main file.
class Object : public CORVAShapeItemImpl
{
public:
    // Reads the record contents after the shape type; available is the number of bytes the record
    // may still take (its content length and the rest of the file, whichever is smaller). False
    // when they are short or faulty.
    virtual bool load(std::FILE *stream, int64_t available) = 0;
    virtual void create_shape(CShapeParams &params) = 0;
    // Widens range (south above north: empty) by the drawn extent.
    virtual void update_bounds(latlon_range &range) const = 0;
    virtual bool hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &view) const = 0;
    // Adds the object's highlight shapes under index.
    virtual void highlight(std::multimap<long, glshape> &highlights, long index,
                           const color_4<unsigned char> &colour, int width, CShapeParams &params) const = 0;

    // The record bytes as read (deletion flag first); builds the texts at the field offsets.
    // code_page is the table's (0: the ANSI code page), whose double-byte characters stay whole.
    void set_recdata(const std::vector<FieldDesc> &fields, const char *record, size_t record_length,
                     uint32_t code_page = 0);
    // The field's text; empty when the object has no attribute record or the field is unknown.
    const char *text(const FieldDesc &field) const noexcept;
    const char *text_at(int32_t offset) const noexcept;
    const std::vector<char> &record_text() const noexcept { return m_record; }

    const void *ident() const noexcept { return m_ident; }
    bool visible() const noexcept { return m_visible; }
    void update_visible(bool visible, const void *ident) noexcept
    {
        if (ident == m_ident)
            m_visible = visible;
    }

protected:
    const void *m_ident = nullptr;
    std::vector<char> m_record;
    bool m_visible = true;
};

class CPoint : public Object
{
public:
    static constexpr const wchar_t *XmlTagName = L"Point";
    // with_height: the record is a PointZ, whose height follows X and Y.
    explicit CPoint(bool with_height = false) noexcept : m_has_height(with_height) {}
    // A member of a MultiPoint record.
    CPoint(const point_3<double> &point, bool with_height) noexcept
        : m_point{point.x, point.y}, m_height(point.z), m_has_height(with_height)
    {
    }
    const wchar_t *TagName() const override { return XmlTagName; }
    bool load(std::FILE *stream, int64_t available) override;
    void create_shape(CShapeParams &params) override;
    void update_bounds(latlon_range &range) const override;
    bool hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &view) const override;
    void highlight(std::multimap<long, glshape> &highlights, long index, const color_4<unsigned char> &colour,
                   int width, CShapeParams &params) const override;

    const point_2<double> &point() const noexcept { return m_point; }
    const latlon &position() const noexcept { return m_position; }
    void set_color(const color_4<unsigned char> &colour) noexcept
    {
        m_color = colour;
        m_has_color = true;
    }
    void clear_color() noexcept { m_has_color = false; }
    bool has_color() const noexcept { return m_has_color; }
    int32_t marker_size() const noexcept { return m_marker_size; }
    // The height of a PointZ (metres); the marker stays on the ground like every point's.
    bool has_height() const noexcept { return m_has_height; }
    double height() const noexcept { return m_height; }

private:
    point_2<double> m_point{0, 0};
    double m_height = 0;
    bool m_has_height = false;
    latlon m_position{0, 0};
    color_4<unsigned char> m_color{0, 0, 0, 0};
    int32_t m_marker_size = 8;
    bool m_has_color = false;
};

class CPolyLine : public Object
{
public:
    static constexpr const wchar_t *XmlTagName = L"PolyLine";
    const wchar_t *TagName() const override { return XmlTagName; }
    bool load(std::FILE *stream, int64_t available) override;
    void create_shape(CShapeParams &params) override;
    void update_bounds(latlon_range &range) const override;
    bool hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &view) const override;
    void highlight(std::multimap<long, glshape> &highlights, long index, const color_4<unsigned char> &colour,
                   int width, CShapeParams &params) const override;

    const std::list<std::vector<point_2<double>>> &parts() const noexcept { return m_parts; }
    const std::list<latlon_line_bounds> &lines() const noexcept { return m_lines; }

protected:
    std::list<std::vector<point_2<double>>> m_parts;
    std::list<latlon_line_bounds> m_lines;
};

class CPolyLineZ : public Object
{
public:
    static constexpr const wchar_t *XmlTagName = L"PolyLineZ";
    const wchar_t *TagName() const override { return XmlTagName; }
    bool load(std::FILE *stream, int64_t available) override;
    void create_shape(CShapeParams &params) override;
    void update_bounds(latlon_range &range) const override;
    // Objects with heights are never picked nor highlighted.
    bool hittest(const gls_hittest_info &, const intrusive_ptr<view3d> &) const override { return false; }
    void highlight(std::multimap<long, glshape> &, long, const color_4<unsigned char> &, int,
                   CShapeParams &) const override
    {
    }

    const std::list<std::vector<point_3<double>>> &parts() const noexcept { return m_parts; }
    const std::list<latlonalt_line_bounds> &lines() const noexcept { return m_lines; }
    // Drawn in three dimensions (some Z of a drawable part is not 0) at the last build.
    bool has_heights() const noexcept { return m_has_heights; }

private:
    std::list<std::vector<point_3<double>>> m_parts;
    std::list<latlonalt_line_bounds> m_lines;
    bool m_has_heights = false;
};

class CPolygon : public Object
{
public:
    static constexpr const wchar_t *XmlTagName = L"Polygon";
    const wchar_t *TagName() const override { return XmlTagName; }
    bool load(std::FILE *stream, int64_t available) override;
    void create_shape(CShapeParams &params) override;
    void update_bounds(latlon_range &range) const override;
    bool hittest(const gls_hittest_info &info, const intrusive_ptr<view3d> &view) const override;
    void highlight(std::multimap<long, glshape> &highlights, long index, const color_4<unsigned char> &colour,
                   int width, CShapeParams &params) const override;

    const std::list<std::vector<point_2<double>>> &polygons() const noexcept { return m_rings; }
    const latlon_line_bounds &outer() const noexcept { return m_outer; }
    const std::list<latlon_line_bounds> &holes() const noexcept { return m_holes; }
    bool filled() const noexcept { return m_filled; }

private:
    std::list<std::vector<point_2<double>>> m_rings;
    latlon_line_bounds m_outer;
    std::list<latlon_line_bounds> m_holes;
    bool m_filled = true;
};

class CPolygonZ : public Object
{
public:
    static constexpr const wchar_t *XmlTagName = L"PolygonZ";
    const wchar_t *TagName() const override { return XmlTagName; }
    bool load(std::FILE *stream, int64_t available) override;
    void create_shape(CShapeParams &params) override;
    void update_bounds(latlon_range &range) const override;
    // Objects with heights are never picked nor highlighted.
    bool hittest(const gls_hittest_info &, const intrusive_ptr<view3d> &) const override { return false; }
    void highlight(std::multimap<long, glshape> &, long, const color_4<unsigned char> &, int,
                   CShapeParams &) const override
    {
    }

    const std::list<std::vector<point_3<double>>> &polygons() const noexcept { return m_rings; }
    const latlonalt_line_bounds &outer() const noexcept { return m_outer; }
    const std::list<latlonalt_line_bounds> &holes() const noexcept { return m_holes; }

private:
    std::list<std::vector<point_3<double>>> m_rings;
    latlonalt_line_bounds m_outer;
    std::list<latlonalt_line_bounds> m_holes;
};

// The index of the ring drawn as the outer one: the largest |area| among rings of at least 4
// points, the earlier on ties; -1 when no ring has 4 points.
template <class Point> int outer_ring_index(const std::list<std::vector<Point>> &rings);

// The drawing state of one build or one highlight. The sinks are the Shape's (none while
// highlighting).
class CShapeParams
{
public:
    vector_shape_sink *shape = nullptr;
    point_marker_sink *points = nullptr;
    polylines3d_sink *lines3d = nullptr;
    const FieldStyles *value_styles = nullptr;
    ValueStyle default_style;
    int32_t attribute_offset = -1;
    CCSToGRSConverter converter;
    intrusive_ptr<view3d> view;
    int32_t fit_mode = 1;

    // The style of the object's record text: the value style of its text in the particular
    // attribute, else the default.
    const ValueStyle &find_style(const Object &object) const;
};

// The value shown for the "attributes" property of a Shape.
class CORVAShapePropertyAttributes : public CORVAPropertyValueT<Shape *>
{
public:
    explicit CORVAShapePropertyAttributes(Shape *shape) : CORVAPropertyValueT(shape) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    // The button shows the attribute table.
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;
};

// The attribute table's read-only grid in the matrix input dialog: one row per object, one column
// per field, a close button and an export button that writes the table as CSV.
class CdBASEInfo : public CORVAGenericMatrixInputInfo
{
public:
    explicit CdBASEInfo(Shape *shape) : m_shape(shape) {}

    CString caption() override;
    bool width_fit() const override { return true; }
    bool no_ok_button() const override { return true; }
    bool cancel_button_caption_is_close() const override { return true; }
    CString cancel_button_caption() override;
    bool has_custom_button() const override { return true; }
    CString custom_button_caption() override;
    void setup(CORVAMatrixCtrl &matrix) override;
    bool on_ok(CORVAMatrixCtrl &) override { return true; }
    // The export: a save dialog proposing the shapefile's name with ".csv", then the CSV file.
    void on_custom_button() override;

private:
    Shape *m_shape;
};

// One styled value of the particular attribute, shown under the shapefile's tree item.
class CORVAShapeLegendImpl : public CORVAShapeItemImpl
{
public:
    static constexpr const wchar_t *XmlTagName = L"legend";
    CORVAShapeLegendImpl(const wchar_t *value, Shape *shape, platform::COLORREF colour, GeometryType type,
                         const void *ident);
    const wchar_t *TagName() const override { return XmlTagName; }
    bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const override;
    bool GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const override;
    bool IsVisible() const override { return m_visible; }
    // Shows or hides the value's items in the Shape's shapes and marks its objects, so a rebuild
    // keeps them hidden.
    void set_visible(bool visible);

    Shape *shape() const noexcept { return m_shape; }
    const void *ident() const noexcept { return m_ident; }
    platform::COLORREF colour() const noexcept { return m_colour; }

private:
    Shape *m_shape;
    platform::COLORREF m_colour;
    GeometryType m_type;
    const void *m_ident;
    bool m_visible = true;
};

class Shape : public CORVAShapeItemImpl
{
public:
    static constexpr const wchar_t *XmlTagName = L"Shape";

    Shape();
    // Writes the projection and style file when switched on and modified.
    ~Shape() override;
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    const wchar_t *TagName() const override { return XmlTagName; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override;
    bool OnPropIsEnabled(CORVAPropertyExchange &px) override;
    bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const override;
    bool GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const override;
    bool IsVisible() const override { return m_visible; }

    // Reads the file set of the main file; on failure the reason is in get_error_message and the
    // Shape holds no objects and no file name.
    bool load(const pathname &path, CORVAFrameProgress *progress);
    bool set_cs(const CoordinateSystem &system);
    const CoordinateSystem &get_cs() const noexcept { return m_cs; }
    // Writes the ".prj" (replacing it in one step); false for no file name or a file over HTTP.
    bool save_projection_file() const;
    // Writes what is switched on and modified; false when any write fails (logged) and for no
    // file name or a file over HTTP. A ".prj" that was there when the set was read is the user's
    // and is left as it is: only save_projection_file replaces it.
    bool save_attributes() const;
    int find_field_desc(const char *name) const;

    // The attribute table as CSV in the table's code page (UTF-8 without a mark for a UTF-8
    // table): the field names, then one line per object; a line feed inside a value stays one. Written beside
    // the target and moved over it, so a failure leaves the target as it was; false with the writer's message
    // in message.
    bool export_csv(const pathname &target, CStringW *message = nullptr) const;
    // Shows the attribute table's grid (CdBASEInfo) when the Shape has objects and fields.
    void dBASEDialog();
    // The grid's alignment of a field type: 4 for "F" and "N", 3 for "L", 2 otherwise.
    static int table_alignment(char type) noexcept;

    // --- Styles (style file) --------------------------------------------------------------------
    void set_line_style(const shape_line_style &style);
    void set_fill_style(const shape_fill_style &style);
    void set_point_color(const color_4<unsigned char> &colour);
    void set_point_frame_color(const color_4<unsigned char> &colour);
    void set_point_marker_type(point_marker_type type);
    void set_point_marker_size(int32_t size);
    const shape_line_style &line_style() const noexcept { return *m_line_style; }
    const shape_fill_style &fill_style() const noexcept { return *m_fill_style; }
    const color_4<unsigned char> &point_color() const noexcept { return *m_point_color; }
    const color_4<unsigned char> &point_frame_color() const noexcept { return m_point_frame_color; }
    point_marker_type get_point_marker_type() const noexcept { return m_point_marker_type; }
    int32_t get_point_marker_size() const noexcept { return m_point_marker_size; }
    int32_t fit_mode() const noexcept { return m_fit_mode; }
    const CStringW &particular_attribute_name() const noexcept { return m_particular_attribute_name; }
    const std::map<CStringW, FieldStyles> &value_styles() const noexcept { return m_value_styles; }
    void OnPropAfterEdit(CORVAPropertyExchange &px) override;

    // Rebuilds the legend items from the value styles of the particular attribute.
    void init_legend();
    const std::list<intrusive_ptr<CORVAShapeLegendImpl>> &legend_items() const noexcept { return m_legends; }

    // --- Drawing ----------------------------------------------------------------------------------
    void create_shape(const intrusive_ptr<view3d> &view);
    void set_visible(bool visible);
    void set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible);
    void update_visible(bool visible, const void *ident);
    void detach();
    bool lookat(const intrusive_ptr<view3d> &view, bool animation) const;
    // The range lookat moves to; false when nothing is drawn.
    bool look_range(latlon_range &range) const;
    // The index of the first visible object under the pick, or -1.
    long hittest(const intrusive_ptr<view3d> &view, const gls_hittest_info &info) const;
    bool highlight(const intrusive_ptr<view3d> &view, long index, bool on,
                   const color_4<unsigned char> &colour, int width);
    void clear_highlight() { m_highlights.clear(); }
    bool is_highlighted(long index) const { return m_highlights.count(index) != 0; }
    size_t highlight_count(long index) const { return m_highlights.count(index); }
    // Inserts, as the last child of parent, the item of the file and under it one item per legend
    // item, and expands it; returns the new item. The items' data are the objects, which the
    // caller keeps alive while the tree shows them; the Shape must be held through intrusive_ptr,
    // since it holds itself during the insertion.
    CORVATreeItem refresh_tree(const CORVATreeItem &parent) const;
    void set_tree_ctrl(CORVATreeCtrl &tree) noexcept { m_tree = &tree; }

    // Where the Shape draws: the real shapes unless a test gives sinks of its own.
    vector_shape_sink &get_shape() noexcept { return *m_shape; }
    point_marker_sink &get_points() noexcept { return *m_points; }
    polylines3d_sink &get_lines3d() noexcept { return *m_lines3d; }
    void set_shape_sinks(std::unique_ptr<vector_shape_sink> shape, std::unique_ptr<point_marker_sink> points,
                         std::unique_ptr<polylines3d_sink> lines3d);

    // --- Accessors ----------------------------------------------------------------------------------
    const std::vector<intrusive_ptr<Object>> &objects() const noexcept { return m_objects; }
    size_t record_count() const noexcept { return m_objects.size(); }
    const std::vector<FieldDesc> &fields() const noexcept { return m_fields; }
    size_t field_count() const noexcept { return m_fields.size(); }
    const pathname &filename() const noexcept { return *m_filename; }
    const CStringW &get_error_message() const noexcept { return m_error_message; }
    void set_error_message(const CStringW &text) { m_error_message = text; }
    uint32_t type_bits() const noexcept { return m_type_bits; }
    // The code page of the attribute table: the one its ".cpg" names, else 0 (the ANSI code page).
    uint32_t code_page() const noexcept { return m_code_page; }
    // The records read but not shown, by their numbers (1-based, in file order), with the reason;
    // empty when every record became an object.
    struct skipped_records
    {
        CStringW reason; // the shape type's name, or why the record was not read
        std::vector<long> records;
    };
    const std::vector<skipped_records> &skipped() const noexcept { return m_skipped; }
    // One text telling the user which records were not shown; empty when none were skipped.
    CStringW skipped_message() const;
    // True when a ".prj" was beside the main file when it was read.
    bool has_projection_file() const noexcept { return m_projection_file_present; }
    int32_t source_scheme() const noexcept { return m_source_scheme; }
    void set_save_projection(bool on) noexcept { m_save_projection = on; }
    bool get_save_projection() const noexcept { return m_save_projection; }
    void set_save_attributes(bool on) noexcept { m_save_attributes = on; }
    bool get_save_attributes() const noexcept { return m_save_attributes; }
    bool is_projection_modified() const noexcept { return m_projection_modified; }
    bool is_attributes_modified() const noexcept { return m_attributes_modified; }

private:
    void clear();
    bool load_attributes(const pathname &path);
    void load_attributes(const pathname &path, const wchar_t *section, int i, ValueStyle &style) const;
    bool save_attributes(const pathname &path) const;
    void update_point_style();
    void attributes_modified();
    void init(CShapeParams &params) const;
    void set_shape_visible(bool visible);
    void set_message(uint32_t id, const pathname &path);

    std::vector<intrusive_ptr<Object>> m_objects;
    std::vector<FieldDesc> m_fields;
    std::unique_ptr<vector_shape_sink> m_shape = std::make_unique<compound_shape_sink>();
    std::unique_ptr<point_marker_sink> m_points = std::make_unique<compound_points_shape_sink>();
    std::unique_ptr<polylines3d_sink> m_lines3d = std::make_unique<polylines3d_shape_sink>();
    std::multimap<long, glshape> m_highlights;
    CORVAPropertyPathname m_filename;
    CORVATreeCtrl *m_tree = nullptr;
    CORVAShapePropertyAttributes m_attributes;
    std::list<intrusive_ptr<CORVAShapeLegendImpl>> m_legends;
    CORVAShapePropertyLineStyle m_line_style;
    CORVAShapePropertyFillColor m_fill_style;
    CORVAShapePropertyColor m_point_color;
    color_4<unsigned char> m_point_frame_color{0, 0, 0, 255};
    point_marker_type m_point_marker_type = point_marker_circle;
    int32_t m_point_marker_size = 8;
    CStringW m_particular_attribute_name;
    std::map<CStringW, FieldStyles> m_value_styles;
    CStringW m_error_message;
    CoordinateSystem m_cs;
    uint32_t m_type_bits = 0;
    uint32_t m_code_page = 0;
    std::vector<skipped_records> m_skipped;
    bool m_projection_file_present = false;
    bool m_visible = true;
    mutable bool m_projection_modified = false;
    mutable bool m_attributes_modified = false;
    bool m_save_projection = false;
    bool m_save_attributes = false;
    int32_t m_source_scheme = 0;
    int32_t m_fit_mode = 1;
};
} // namespace ORVA::SHP
