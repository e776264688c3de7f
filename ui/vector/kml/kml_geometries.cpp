// The KML geometries: their elements, extent and location, and the items each adds to the
// document's compound shape (a point: an icon and a label; a line string or ring: a polyline; a
// polygon: a filled polygon with holes). Every item is keyed by the owning placemark.
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/kml/kml_shape_params.h>
#include <orva/ui/vector/vector_shape_sink.h>

#include <cmath>
#include <cstdlib>

namespace ORVA::KML
{
namespace
{
// The tree images of the geometries: entries of the tree's IconIndices after the four of the
// features.
constexpr int kPointImage = 5;
constexpr int kLineImage = 6;
constexpr int kPolygonImage = 7;
constexpr int kRingImage = 8;
constexpr int kMultiImage = 9;

// Packs red into the low byte, then green, then blue, as a Windows COLORREF has it, and drops the
// alpha. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or 0x0080FF.
uint32_t colorref(const kml_color &c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

// Widens bounds by other; an empty bounds (south above north) becomes other.
void widen(latlon_range &bounds, const latlon_range &other)
{
    // The comparison must stay strict: the box of a single point has south equal to north and
    // counts as filled, so a later geometry widens it instead of replacing it.
    if (bounds.south > bounds.north)
        bounds = other;
    else
        bounds |= other;
}

// Builds the line's own box first and merges it in one step, so that widen decides about an empty
// bounds once. A line without points leaves bounds as it was.
void widen_by_line(latlon_range &bounds, const latlonalt_line_t &line)
{
    if (line.empty())
        return;
    // Seeded from the first vertex, because a default box at some other place would be drawn into
    // the result.
    latlon_range own(line[0], line[0]);
    for (const latlonalt &p : line)
        own |= p;
    widen(bounds, own);
}

// A mode that is neither absolute nor relative to ground falls through to clamping, so an
// unrecognised value still yields a usable code.
int32_t point_altitude_code(int32_t mode)
{
    return mode == altitudeMode_absolute           ? gls_altitude_absolute
           : mode == altitudeMode_relativeToGround ? gls_altitude_relative
                                                   : gls_altitude_clamp;
}

// The tessellate flag matters just for lines clamped to the ground, where it selects draping. With
// an absolute or relative mode it is ignored and the line gets the same code as a point.
int32_t line_altitude_code(int32_t mode, bool tessellate)
{
    if (mode == altitudeMode_clampToGround)
        return tessellate ? gls_altitude_drape : gls_altitude_clamp;
    return point_altitude_code(mode);
}

shape_line_style line_style_of(const CShapeParams &params)
{
    return shape_line_style{params.line_pattern, params.line_width, params.line_color};
}

shape_fill_style fill_style_of(const CShapeParams &params)
{
    return shape_fill_style{params.fill_pattern[0], params.fill_pattern[1], params.poly_color};
}

// The label font index of a label scale.
font_type label_font(float scale)
{
    // The steps are upper limits tested in rising order, so their order matters. A scale of 1.0
    // fails 0.7 and 0.85, passes 1.25 and gives font 2; a scale of 1.5 gives font 4. Anything
    // above 2.2 gets font 8.
    if (scale <= 0.7f)
        return 0;
    if (scale <= 0.85f)
        return 1;
    if (scale <= 1.25f)
        return 2;
    if (scale <= 1.6f)
        return 4;
    if (scale <= 2.2f)
        return 6;
    return 8;
}

// True when the name was one of the elements lines share.
bool parse_line_element(const xml::node_ptr &node, const CStringW &name, bool &extrude, bool &tessellate,
                        int32_t &altitude_mode, latlonalt_line_t &coordinates)
{
    // A false result means that nothing was stored, and the callers then hand the node to
    // Object::parse_element. An element recognised here must therefore return true, or it would be
    // handled twice.
    const Object::text value(node);
    if (name == L"extrude")
        Object::parse_boolean(extrude, value);
    else if (name == L"tessellate")
        Object::parse_boolean(tessellate, value);
    else if (name == L"altitudeMode")
        Object::parse_altitude_mode(altitude_mode, value);
    else if (name == L"coordinates")
        Object::parse_coordinates(coordinates, value);
    else
        return false;
    return true;
}

// Writes the flags and the altitude mode just when they differ from false and clampToGround, so a
// geometry with default settings stays short in the file. The close flag is passed on to the
// coordinate writer; rings set it and line strings do not.
void save_line(const xml::document_ptr &doc, const xml::element_ptr &element, bool extrude, bool tessellate,
               int32_t altitude_mode, const latlonalt_line_t &coordinates, bool close)
{
    if (extrude)
        Object::append_integer(doc, element, L"extrude", 1);
    if (tessellate)
        Object::append_integer(doc, element, L"tessellate", 1);
    if (altitude_mode != altitudeMode_clampToGround)
        Object::append_altitude_mode(doc, element, altitude_mode);
    Object::append_coordinates(doc, element, coordinates, close, false);
}

// Copies the placemark's resolved style into the form the compound takes. The owner goes in as
// ident, the key by which an item is found again, so several geometries of one placemark share the
// same ident.
void add_line(const CShapeParams &params, const Feature *owner, const latlonalt_line_t &coordinates,
              bool closed, bool extrude, bool tessellate, int32_t altitude_mode)
{
    __gls_compound_line_style style{};
    style.line = line_style_of(params);
    style.fill = fill_style_of(params);
    style.altitude_mode = line_altitude_code(altitude_mode, tessellate);
    style.ident = owner;
    style.closed = closed;
    style.simplify = true;
    style.extrude = extrude;
    style.visible = params.visible;
    style.outline = params.outline;
    style.filled = params.fill;
    style.blend = false;
    style.terrain_for_missing_altitude = false;
    style.great_circle = 0;
    style.lod = params.lod;
    params.compound->add_polyline(coordinates, style);
}

// What a line string and a ring share: their tree colour is the line colour, and a line of
// fewer points than it needs adds no item.
template <class Line>
void draw_line(const Line &line, const CShapeParams &params, const Feature *owner, size_t fewest, bool closed)
{
    // Set before the early return, so the tree shows the right colour even when there is no
    // compound or the line is too short to draw. The line is const here, so the colour is state
    // that const methods may change.
    line.set_icon_color(colorref(params.line_color));
    if (line.coordinates.size() < fewest || params.compound == nullptr)
        return;
    add_line(params, owner, line.coordinates, closed, line.extrude, line.tessellate, line.altitude_mode);
}

template <class Line>
void save_line_element(const Line &line, const xml::document_ptr &doc, const xml::element_ptr &element,
                       bool close)
{
    save_line(doc, element, line.extrude, line.tessellate, line.altitude_mode, line.coordinates, close);
}
} // namespace

// --- Point -------------------------------------------------------------------------------------------

void Point::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    bool unused_tessellate = false;
    // A point takes no tessellate, so that name is tested first and goes to the base class without
    // reaching the shared parser. The local flag merely fills the parameter and is not written to.
    if (name == L"tessellate" ||
        !parse_line_element(node, name, extrude, unused_tessellate, altitude_mode, coordinates))
        Object::parse_element(node, name);
}

void Point::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                          CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    if (extrude)
        append_integer(doc, element, L"extrude", 1);
    if (altitude_mode != altitudeMode_clampToGround)
        append_altitude_mode(doc, element, altitude_mode);
    append_coordinates(doc, element, coordinates, false, true);
}

// Looks at the first coordinate alone, as get_location and create_shape do; further coordinates in
// the element have no effect on the extent.
void Point::get_bounds(latlon_range &bounds) const
{
    if (!coordinates.empty())
        widen(bounds, latlon_range(coordinates[0], coordinates[0]));
}

bool Point::get_location(latlonalt &location) const
{
    if (coordinates.empty())
        return false;
    location = coordinates[0];
    // The stored altitude is relative to whatever altitude_mode says, so it is converted here and
    // the caller receives an absolute height. With no coordinates the function returns false and
    // leaves location untouched.
    location.altitude = absolute_height(coordinates[0], altitude_mode);
    return true;
}

int Point::icon_image(const IconIndices &indices) const
{
    return indices.entry(kPointImage);
}

// Adds up to two items under the same owner: the icon, then the label placed to its right. The
// icon step comes first because it settles label_x and icon_drawn, which the label step reads.
void Point::create_shape(const CShapeParams &params, const Feature *owner, const CStringW &label) const
{
    if (params.compound == nullptr)
        return;
    vector_shape_sink &compound = *params.compound;
    // When just this target is being redrawn, its old icon and label are removed first. This
    // happens before the check for empty coordinates, so a point that has lost its position also
    // disappears from the shape.
    if (params.target_only)
    {
        compound.remove_icon(owner);
        compound.remove_text(owner);
    }
    set_icon_color(colorref(params.label_color));
    if (coordinates.empty())
        return;
    const latlonalt &at = coordinates[0];
    const int32_t altitude = point_altitude_code(altitude_mode);
    int label_x = 0;
    bool icon_drawn = false;
    if (params.icon_scale > 0 && params.image_source != nullptr)
    {
        // An icon scale of zero or below, or a missing image source, skips the icon altogether;
        // the label can still be drawn, at offset 0.
        image_buffer image = params.image_source->get_image(params.href, true);
        if (image.empty() && !params.href.IsEmpty())
        {
            // The named image could not be had, so the image for an empty href is tried. If that
            // is empty too, params stays as it was and no icon is drawn. An href that was empty
            // from the start is not tried a second time.
            image = params.image_source->get_image(CStringW(), true);
            if (!image.empty())
            {
                // The default icon stands in for the rest of this placemark's geometries too.
                CShapeParams &changed = const_cast<CShapeParams &>(params);
                // The change is made through the caller's object, so that object must not itself
                // be declared const. Members of a MultiGeometry drawn later receive the same
                // params and see the new values. Hotspot, colour and scale are read further down,
                // after this reset, so they match the default image.
                changed.href.Empty();
                IconStyle::init_hotspot(CStringW(), changed.hotspot);
                changed.icon_color = kOpaqueWhite;
                changed.icon_scale = 1.0;
            }
        }
        const int w = image.empty() ? 0 : image.bi()->biWidth;
        // The height in a Windows bitmap header is negative for top-down images, hence the
        // absolute value.
        const int h = image.empty() ? 0 : std::abs(image.bi()->biHeight);
        if (w > 0 && h != 0)
        {
            // The hotspot is turned into fractions of the image's width and height, whatever units
            // it was given in, so both the icon offset and the label offset can be computed from
            // it.
            const double fx = IconStyle::calc_hotspot(params.hotspot.x, params.hotspot.xunits, w);
            const double fy = IconStyle::calc_hotspot(params.hotspot.y, params.hotspot.yunits, h);
            __gls_compound_icon_style style{};
            style.line = line_style_of(params);
            style.altitude_mode = altitude;
            style.color = params.icon_color;
            // Fits the image into a box of 32 by 32 while keeping its proportions, then applies
            // the style's scale. A 64 by 32 image at scale 1.0 gives min(0.5, 1.0) = 0.5, so it is
            // drawn 32 by 16.
            const float scale = static_cast<float>(std::min(32.0 / w, 32.0 / h) * params.icon_scale);
            style.scale_x = scale;
            style.scale_y = scale;
            style.ident = owner;
            style.lod = params.lod;
            style.extrude = extrude;
            style.visible = params.visible;
            // An icon without an owner cannot be hit; the null test must come before the call.
            style.hittable = owner != nullptr && owner->is_sensitive();
            style.skip_occlusion_probe = true;
            style.scale_with_exaggeration = false;
            // The offset moves the image so that its hotspot lies on the coordinate. It is counted
            // in pixels of the unscaled image: 64 by 32 with both fractions at 0.5 gives -32 and
            // -16.
            compound.add_icon(at, point2i{-static_cast<int>(w * fx), -static_cast<int>(h * fy)}, image,
                              style);
            // Starts the label two pixels beyond the right side of the 32 pixel box, measured from
            // the hotspot. At scale 1.0 a fraction of 0.5 gives 32 * 0.5 + 2 = 18, and a fraction
            // of 0 gives 34.
            label_x = static_cast<int>(std::fabs(params.icon_scale) * 32 * (1 - fx) + 2);
            icon_drawn = true;
        }
    }
    if (!label.IsEmpty() && params.label_scale > 0)
    {
        __gls_compound_text_style style{};
        style.line = line_style_of(params);
        style.altitude_mode = altitude;
        style.color = params.label_color;
        // The black halo takes the label's alpha, so a half transparent label does not get a solid
        // outline; the frame has alpha 0 and does not show.
        style.halo_color = kml_color{0, 0, 0, params.label_color.a};
        style.frame_color = kml_color{0, 0, 0, 0};
        style.font = label_font(params.label_scale);
        style.ident = owner;
        style.vertical = false;
        // The icon already carries the extrusion when there is one, so the label extrudes just
        // when it stands alone. Otherwise the point would be extruded twice.
        style.extrude = icon_drawn ? false : extrude;
        style.visible = params.visible;
        style.depth_mode = 2;
        style.lod = params.lod;
        style.halign = 3;
        style.valign = 3;
        compound.add_text(at, point2i{label_x, 0}, label.GetString(), style);
    }
}

// Moves the point without rebuilding the shape: the stored geometry is replaced first, then the
// compound's item is moved by its owner. The old altitude and mode are lost, as the new position
// is a latitude and longitude on the ground. The mode stored and the code passed to the compound
// must agree, or the next create_shape would place the point differently.
void Point::set_location(vector_shape_sink &compound, const Feature *owner, const void *,
                         const latlon &position)
{
    coordinates.clear();
    coordinates.push_back(latlonalt(position, 0));
    altitude_mode = altitudeMode_clampToGround;
    compound.move_point_location(owner, coordinates[0], gls_altitude_clamp);
}

// --- LineString and LinearRing -----------------------------------------------------------------------------

void LineString::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (!parse_line_element(node, name, extrude, tessellate, altitude_mode, coordinates))
        Object::parse_element(node, name);
}

void LineString::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    save_line_element(*this, doc, element, false);
}

void LineString::get_bounds(latlon_range &bounds) const
{
    widen_by_line(bounds, coordinates);
}

int LineString::icon_image(const IconIndices &indices) const
{
    return indices.entry(kLineImage);
}

void LineString::create_shape(const CShapeParams &params, const Feature *owner, const CStringW &) const
{
    // Two points are the least that make a line, and the ends are left unjoined.
    draw_line(*this, params, owner, 2, false);
}

void LinearRing::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (!parse_line_element(node, name, extrude, tessellate, altitude_mode, coordinates))
        Object::parse_element(node, name);
}

void LinearRing::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    // Asks the coordinate writer to close the ring, which is the one difference from saving a line
    // string.
    save_line_element(*this, doc, element, true);
}

void LinearRing::get_bounds(latlon_range &bounds) const
{
    widen_by_line(bounds, coordinates);
}

int LinearRing::icon_image(const IconIndices &indices) const
{
    return indices.entry(kRingImage);
}

void LinearRing::create_shape(const CShapeParams &params, const Feature *owner, const CStringW &) const
{
    // A ring needs three points and is drawn as a closed polyline without holes; filled areas with
    // holes come from Polygon instead.
    draw_line(*this, params, owner, 3, true);
}

// --- Polygon
// --------------------------------------------------------------------------------------------------

void Polygon::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    if (outer_boundary)
        outer_boundary->count_objects(count);
    for (const intrusive_ptr<LinearRing> &ring : inner_boundaries)
        if (ring)
            ring->count_objects(count);
}

void Polygon::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // Both boundary elements are wrappers around LinearRing children, so they share one loop. A
    // later outer ring replaces an earlier one, while inner rings accumulate in document order.
    const bool outer = name == L"outerBoundaryIs";
    if (outer || name == L"innerBoundaryIs")
    {
        for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
        {
            // Text such as white space between tags also appears as child nodes, so anything that
            // is not a LinearRing element is passed over.
            if (child->nodeType() != xml::node_type::NODE_ELEMENT ||
                element_name(child) != LinearRing::XmlTagName())
                continue;
            intrusive_ptr<LinearRing> ring(new LinearRing);
            ring->parse(child);
            if (outer)
                outer_boundary = ring;
            else
                inner_boundaries.push_back(ring);
        }
        // A boundary element ends here even if it held no ring, so it does not reach the base
        // class.
        return;
    }
    latlonalt_line_t unused;
    // A polygon's points live in its rings. The name coordinates is therefore kept from the shared
    // parser, and the unused line stays empty.
    if (name == L"coordinates" || !parse_line_element(node, name, extrude, tessellate, altitude_mode, unused))
        Object::parse_element(node, name);
}

void Polygon::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                            CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    // Writes the polygon's own flags and altitude mode ahead of the boundaries; the empty line
    // stands for the coordinates that a polygon does not hold itself.
    save_line(doc, element, extrude, tessellate, altitude_mode, latlonalt_line_t(), false);
    if (outer_boundary)
    {
        const xml::element_ptr boundary = doc->createElement(L"outerBoundaryIs");
        element->appendChild(boundary);
        outer_boundary->save(doc, boundary, progress);
    }
    // One innerBoundaryIs per hole, as the KML schema has it: readers that take one ring from each
    // (GDAL's among them) would otherwise keep only one hole of several.
    for (const intrusive_ptr<LinearRing> &ring : inner_boundaries)
    {
        if (!ring)
            continue;
        const xml::element_ptr boundary = doc->createElement(L"innerBoundaryIs");
        element->appendChild(boundary);
        ring->save(doc, boundary, progress);
    }
}

void Polygon::get_bounds(latlon_range &bounds) const
{
    if (outer_boundary)
        outer_boundary->get_bounds(bounds);
    for (const intrusive_ptr<LinearRing> &ring : inner_boundaries)
        if (ring)
            ring->get_bounds(bounds);
}

int Polygon::icon_image(const IconIndices &indices) const
{
    return indices.entry(kPolygonImage);
}

void Polygon::create_shape(const CShapeParams &params, const Feature *owner, const CStringW &) const
{
    // The tree shows the line colour just for a polygon that is outlined and not filled. With fill
    // on, or with both off, it shows the fill colour.
    set_icon_color(colorref(params.fill || !params.outline ? params.poly_color : params.line_color));
    // Nothing is added without an outer ring of at least three points, or when neither outline nor
    // fill is wanted. The null test on outer_boundary must stay first, as the next test reads
    // through it.
    if (!outer_boundary || outer_boundary->coordinates.size() < 3 || !(params.outline || params.fill) ||
        params.compound == nullptr)
        return;
    __gls_compound_fill_style style{};
    style.line = line_style_of(params);
    style.fill = fill_style_of(params);
    // The polygon's own altitude mode, tessellate and extrude apply to the whole shape; those
    // parsed into its rings are not consulted here.
    style.altitude_mode = line_altitude_code(altitude_mode, tessellate);
    style.ident = owner;
    style.simplify = true;
    style.extrude = extrude;
    style.visible = params.visible;
    style.outline = params.outline;
    style.filled = params.fill;
    style.blend = false;
    style.lod = params.lod;
    std::list<latlonalt_line_t> holes;
    // A hole of fewer than three points encloses no area and is left out, but the polygon is still
    // drawn with the remaining holes.
    for (const intrusive_ptr<LinearRing> &ring : inner_boundaries)
        if (ring && ring->coordinates.size() >= 3)
            holes.push_back(ring->coordinates);
    params.compound->add_polygon(outer_boundary->coordinates, holes, style);
}

// --- MultiGeometry
// ---------------------------------------------------------------------------------------------

bool MultiGeometry::add_object(const intrusive_ptr<Geometry> &geometry)
{
    if (!geometry)
        return false;
    geometries.push_back(geometry);
    // Records the member's type number as a bit: type 2 sets bit value 4. icon_image relies on
    // this mask, so members should be added through this function and not pushed straight into the
    // list.
    type_mask |= 1 << geometry->type();
    return true;
}

void MultiGeometry::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member)
            member->count_objects(count);
}

void MultiGeometry::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // The name is first offered as a geometry; a null result means it is something else, and the
    // base class takes it.
    if (intrusive_ptr<Geometry> geometry = parse_geometry(node, name))
        add_object(geometry);
    else
        Object::parse_element(node, name);
}

void MultiGeometry::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                                  CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member)
            member->save(doc, element, progress);
}

void MultiGeometry::get_bounds(latlon_range &bounds) const
{
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member)
            member->get_bounds(bounds);
}

bool MultiGeometry::get_location(latlonalt &location) const
{
    bool found = false;
    // The loop does not stop at the first hit. Each member with a location overwrites the previous
    // one, so the last such member decides, and members without one leave the result alone.
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member && member->get_location(location))
            found = true;
    return found;
}

int MultiGeometry::icon_image(const IconIndices &indices) const
{
    if (geometries.empty() || !geometries.front())
        return indices.entry(kMultiImage);
    // The test passes as soon as one member has type number 0, 1, 2, 3 or 5, and the first
    // member's image then stands for the whole group. An empty group, or one with a null first
    // member, has already received the general image.
    if ((type_mask & (1 | 2 | 4 | 8 | 32)) != 0)
        return geometries.front()->icon_image(indices);
    return indices.entry(kMultiImage);
}

void MultiGeometry::create_shape(const CShapeParams &params, const Feature *owner,
                                 const CStringW &label) const
{
    // The members share one owner and one label, so each point among them adds its own copy of the
    // label. Drawing in list order matters, because a point may change params for those after it.
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member)
            member->create_shape(params, owner, label);
    // Must follow the loop: drawing the first member is what sets the icon colour that is copied
    // here.
    if (!geometries.empty() && geometries.front())
        set_icon_color(geometries.front()->icon_color());
}
} // namespace ORVA::KML
