// The base behaviour of the KML element classes: what a feature, container, placemark and
// geometry do before their element-specific reading, writing, styling and drawing are added.
#include <orva/ui/kml/kml_objects.h>

namespace ORVA::KML
{
// Feature::has_balloon_extended_data compares tags with this text exactly, case included. The
// colon in it is what makes ExtendedData::parse_element keep such an element as a CustomData.
const wchar_t *const CustomData::m_embeded_tag = L"Rivora-Embeded:path";

CustomData::CustomData(const wchar_t *tag_) : tag(tag_ != nullptr ? tag_ : L"") {}

// --- Features ---------------------------------------------------------------------------------

bool Feature::IconImageIndex(bool expanded, const IconIndices *indices, int &index) const
{
    const IconIndices none;
    const IconIndices &used = indices != nullptr ? *indices : none;
    index = expanded ? open_image(used) : close_image(used);
    // True also when the index is -1, which a placemark passes on from Geometry::icon_image.
    return true;
}

bool Feature::update_radio(vector_shape_sink &, const Feature *)
{
    return false;
}

// A feature counts as its own descendant, so Container::update_radio also finds the radio child
// that was itself switched on.
bool Feature::is_descendant(const Feature *feature) const
{
    return feature == this;
}

bool Feature::find_name(const void *, CStringW &) const
{
    return false;
}

bool Feature::WalkGeometries(const geometry_walk &) const
{
    return true;
}

bool Container::is_descendant(const Feature *feature) const
{
    if (feature == this)
        return true;
    for (const intrusive_ptr<Feature> &child : features)
        if (child && child->is_descendant(feature))
            return true;
    return false;
}

// A false from the walk ends it at every level: the container passes it up at once and later
// siblings are not visited. An empty container answers true.
bool Container::WalkGeometries(const geometry_walk &walk) const
{
    for (const intrusive_ptr<Feature> &child : features)
        if (child && !child->WalkGeometries(walk))
            return false;
    return true;
}

// Without a geometry the range stays as the caller set it, so Container::get_bounds can run one
// range through its children and Feature::lookat can tell that nothing widened it.
void Placemark::get_bounds(latlon_range &bounds) const
{
    if (geometry)
        geometry->get_bounds(bounds);
}

bool Placemark::get_location(latlonalt &location) const
{
    return geometry && geometry->get_location(location);
}

int Placemark::open_image(const IconIndices &indices) const
{
    return geometry ? geometry->icon_image(indices) : indices.entry(1);
}

int Placemark::close_image(const IconIndices &indices) const
{
    return geometry ? geometry->icon_image(indices) : indices.entry(2);
}

bool Placemark::WalkGeometries(const geometry_walk &walk) const
{
    return !geometry || geometry->WalkGeometries(const_cast<Placemark *>(this), walk);
}

// --- Geometries -------------------------------------------------------------------------------

void Geometry::get_bounds(latlon_range &) const {}

bool Geometry::get_location(latlonalt &) const
{
    return false;
}

void Geometry::create_shape(const CShapeParams &, const Feature *, const CStringW &) const {}

int Geometry::icon_image(const IconIndices &) const
{
    return -1;
}

bool Geometry::WalkGeometries(Placemark *placemark, const geometry_walk &walk) const
{
    return walk(placemark, const_cast<Geometry *>(this));
}

// The first member speaks for the collection, through nested collections too: a point followed by
// a line gives the point's type. An empty list or a null first member gives geometry_multi.
GeometryType MultiGeometry::type() const
{
    if (geometries.empty() || !geometries.front())
        return geometry_multi;
    return geometries.front()->type();
}

// The walk receives the members and not the collection itself, which sets this apart from
// Geometry::WalkGeometries.
bool MultiGeometry::WalkGeometries(Placemark *placemark, const geometry_walk &walk) const
{
    for (const intrusive_ptr<Geometry> &member : geometries)
        if (member && !member->WalkGeometries(placemark, walk))
            return false;
    return true;
}
} // namespace ORVA::KML
