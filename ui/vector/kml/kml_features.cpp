// The KML features: what a feature, container, document and placemark read and write, how the
// drawing state travels down the tree, how features enter the object tree and switch on and off
// (radio folders keep one child), their extent and the view move to it.
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/kml/kml_shape_params.h>
#include <orva/ui/vector/vector_shape_sink.h>

#include <orva/scene/view3d.h>
#include <orva/ui/shape_item_tree.h>

namespace ORVA::KML
{
namespace
{
template <class T> void read_into(kml_list<Feature> &features, const xml::node_ptr &node)
{
    intrusive_ptr<T> feature(new T);
    feature->parse(node);
    features.push_back(feature);
}

// The 15 arc-seconds that a single point is widened by on each side before the view fits it.
constexpr double kPointMargin = 7.27220521664304e-5;
} // namespace

// --- Feature ---------------------------------------------------------------------------------------

void Feature::count_objects(uint64_t &count) const
{
    Object::count_objects(count);
    if (abstract_view)
        abstract_view->count_objects(count);
    for (const intrusive_ptr<StyleSelector> &selector : style_selectors)
        if (selector)
            selector->count_objects(count);
    if (region)
        region->count_objects(count);
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
        if (data)
            data->count_objects(count);
}

// Simple values and the region are overwritten when an element appears twice, so the last one
// counts. Camera and LookAt share one slot: whichever comes later is kept. Style selectors and
// extended data collect in lists.
void Feature::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == L"name")
        this->name = text(node).string();
    else if (name == L"visibility")
        parse_boolean(visibility, text(node));
    else if (name == L"open")
        parse_boolean(open, text(node));
    else if (name == L"address")
        address = text(node).string();
    else if (name == L"Snippet")
    {
        snippet = text(node).string();
        if (const xml::named_node_map_ptr attributes = node->attributes())
            if (const xml::attribute_ptr lines = attributes->getNamedItem(L"maxLines"))
                parse_integer(snippet_max_lines, lines->nodeValue().value_or(std::wstring()).c_str());
    }
    else if (name == L"description")
        description = text(node).string();
    else if (name == Camera::XmlTagName())
    {
        abstract_view = new Camera;
        abstract_view->parse(node);
    }
    else if (name == LookAt::XmlTagName())
    {
        abstract_view = new LookAt;
        abstract_view->parse(node);
    }
    else if (name == L"styleUrl")
        style_url = text(node).string();
    else if (name == Style::XmlTagName() || name == StyleMap::XmlTagName())
    {
        intrusive_ptr<StyleSelector> selector;
        if (name == Style::XmlTagName())
            selector = new Style;
        else
            selector = new StyleMap;
        selector->parse(node);
        style_selectors.push_back(selector);
    }
    else if (name == Region::XmlTagName())
    {
        region = new Region;
        region->parse(node);
    }
    else if (name == ExtendedData::XmlTagName())
    {
        intrusive_ptr<ExtendedData> data(new ExtendedData);
        data->parse(node);
        extended_data.push_back(data);
    }
    else
        Object::parse_element(node, name);
}

// Defaults are left out: visibility is written only when off, open only when on and maxLines only
// when it differs from 2. The order of the calls sets the order of the elements, which KML defines
// as a sequence.
void Feature::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                            CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    append_text(doc, element, L"name", name.GetString());
    if (!visibility)
        append_integer(doc, element, L"visibility", 0);
    if (open)
        append_integer(doc, element, L"open", 1);
    append_text(doc, element, L"address", address.GetString());
    if (!snippet.IsEmpty() || snippet_max_lines != 2)
    {
        // An empty snippet is an empty element, not one holding an empty text.
        const xml::element_ptr child = snippet.IsEmpty()
                                           ? doc->createElement(L"Snippet")
                                           : append_element(doc, element, L"Snippet", snippet.GetString());
        if (snippet.IsEmpty())
            element->appendChild(child);
        if (snippet_max_lines != 2)
        {
            char lines[16];
            std::snprintf(lines, sizeof lines, "%d", snippet_max_lines);
            child->attributes()->setNamedItem(create_attribute(doc, L"maxLines", lines));
        }
    }
    append_text(doc, element, L"description", description.GetString());
    if (abstract_view)
        abstract_view->save(doc, element, progress);
    append_text(doc, element, L"styleUrl", style_url.GetString());
    for (const intrusive_ptr<StyleSelector> &selector : style_selectors)
        if (selector)
            selector->save(doc, element, progress);
    if (region)
        region->save(doc, element, progress);
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
        if (data)
            data->save(doc, element, progress);
}

// The referenced style goes first and the feature's own selectors after it, so that the selectors
// can override what the reference set.
void Feature::update_style(CListStyles &styles) const
{
    styles.apply_style_url(style_url);
    for (const intrusive_ptr<StyleSelector> &selector : style_selectors)
        if (selector)
            selector->update_style(styles);
}

void Feature::update_style(CShapeParams &params) const
{
    // The feature's own flag replaces the one inherited from the parent rather than being combined
    // with it. A visible placemark in a hidden folder thus still passes true for itself.
    if (params.view)
        params.visible = visibility;
    params.apply_style_url(style_url);
    for (const intrusive_ptr<StyleSelector> &selector : style_selectors)
        if (selector)
            selector->update_style(params);
    // Kept for is_sensitive, which gets no drawing state of its own. The const_cast is needed
    // because the drawing walk is const.
    if (params.view)
        const_cast<Feature *>(this)->balloon_style = params.balloon_style;
}

void Feature::update_LOD(CShapeParams &params) const
{
    if (region)
        region->update_LOD(params);
}

// The feature's own Camera or LookAt has first call. Without one, or when it answers false, the
// view is fitted to the bounds instead. A null view gives false on that second path.
bool Feature::lookat(const intrusive_ptr<view3d> &view, bool animate) const
{
    if (abstract_view && abstract_view->lookat(view, animate))
        return true;
    // Starts inverted, which stands for empty: if no geometry widens it, south stays above north
    // and there is nothing to move to.
    latlon_range range(0, 0, -1, -1);
    get_bounds(range);
    if (range.south > range.north)
        return false;
    // A single point has no extent to fit, so it grows to 30 arc-seconds from edge to edge. A
    // range that is flat in one direction only is left as it is.
    if (range.south == range.north && range.west == range.east)
        range.inflate(kPointMargin, kPointMargin);
    return view && view->look_at_range(range, 1.0, animate, true, -2);
}

// Plain and schema data count by the mere presence of an entry. Of the custom elements only the
// embedded path does, and only with text in it.
bool Feature::has_balloon_extended_data() const
{
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
    {
        if (!data)
            continue;
        if (!data->data.empty() || !data->schema_data.empty())
            return true;
        for (const intrusive_ptr<CustomData> &custom : data->custom_data)
            if (custom && custom->tag == CustomData::m_embeded_tag && !custom->text.IsEmpty())
                return true;
    }
    return false;
}

// balloon_style is filled in by update_style when there is a view, so the answer can change once
// the feature has been through a drawing walk.
bool Feature::is_sensitive() const
{
    return !description.IsEmpty() || has_balloon_extended_data() ||
           (balloon_style && !balloon_style->text.IsEmpty());
}

CORVATreeItem Feature::insert_tree(CORVATreeItemCache *cache, const CORVATreeItem &parent,
                                   const CListStyles &styles, Kml *document) const
{
    const_cast<Feature *>(this)->radio = styles.item_type == listItemType_radioFolder;
    if (!parent.IsItem())
        return CORVATreeItem();
    CTreeCtrl *tree = parent.Tree();
    // The item data is the address of the CORVAShapeItemImpl part, which may differ from the
    // Feature address. Search and insertion use this same number; a different cast in one of them
    // would make a refresh add the items again.
    const uintptr_t data = reinterpret_cast<uintptr_t>(static_cast<const CORVAShapeItemImpl *>(this));
    // A refresh finds the items made before; their texts stay. The parent's cache answers without
    // a walk over its children for every feature.
    if (cache != nullptr)
    {
        if (const CORVATreeItem found = cache->Find(data); found.IsItem())
            return found;
    }
    else
        for (HTREEITEM child = tree->GetChildItem(parent); child != nullptr;
             child = tree->GetNextSiblingItem(child))
            if (tree->GetItemData(child) == data)
                return CORVATreeItem(child, tree);
    // Only an unnamed feature that is handed the document shows the file name.
    // Container::insert_tree passes null for its children, so unnamed ones below it get an empty
    // text.
    CStringW text = name;
    if (text.IsEmpty() && document != nullptr)
        text = document->filename().filename().c_str();
    const CTreeItem item = parent.InsertItem(text.GetString(), data);
    tree->Invalidate();
    return CORVATreeItem(item.m_hTreeItem, item.m_pTree);
}

void Feature::set_visible(vector_shape_sink &, bool visible)
{
    visibility = visible;
}

// --- Container -------------------------------------------------------------------------------------

void Container::count_objects(uint64_t &count) const
{
    Feature::count_objects(count);
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature)
            feature->count_objects(count);
}

void Container::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == Placemark::XmlTagName())
        read_into<Placemark>(features, node);
    else if (name == Document::XmlTagName())
        read_into<Document>(features, node);
    else if (name == Folder::XmlTagName())
        read_into<Folder>(features, node);
    else
        Feature::parse_element(node, name);
}

void Container::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    Feature::save_elements(doc, element, progress);
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature)
            feature->save(doc, element, progress);
}

// Expects the container's own style to be in params already: the caller runs update_style before
// create_shape, as this loop does for the children.
void Container::create_shape(const CShapeParams &params) const
{
    CShapeParams own = params;
    update_LOD(own);
    for (const intrusive_ptr<Feature> &feature : features)
    {
        if (own.done())
            return;
        if (!feature)
            continue;
        // A fresh copy for each child keeps its style from reaching the next sibling, while the
        // container's region, applied once above, holds for all of them.
        CShapeParams child = own;
        feature->update_style(child);
        feature->create_shape(child);
    }
}

void Container::get_bounds(latlon_range &bounds) const
{
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature)
            feature->get_bounds(bounds);
}

bool Container::get_location(latlonalt &location) const
{
    bool found = false;
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature && feature->get_location(location))
            found = true;
    return found;
}

// item_type governs this item, own_item_type the items below it. When own_item_type is
// listItemType_radioFolder, the children start with that as item_type, and Feature::insert_tree
// marks them as radio features unless their own style changes it.
CORVATreeItem Container::insert_tree(CORVATreeItemCache *cache, const CORVATreeItem &parent,
                                     const CListStyles &styles, Kml *document) const
{
    const CORVATreeItem item = Feature::insert_tree(cache, parent, styles, document);
    if (styles.item_type != listItemType_checkHideChildren && item.IsItem())
    {
        CORVATreeItemCache children(item);
        for (const intrusive_ptr<Feature> &feature : features)
        {
            if (!feature)
                continue;
            CListStyles child;
            child.style_map = styles.style_map;
            // Reset for each child, so that a list type reaches one level down and no further.
            child.own_item_type = listItemType_check;
            child.item_type = styles.own_item_type;
            feature->update_style(child);
            feature->insert_tree(&children, item, child, nullptr);
        }
    }
    // Comes after the children are inserted, since a tree control has nothing to expand in an item
    // without children.
    if (open && item.IsItem())
        item.Expand();
    return item;
}

// Switches the whole subtree, radio children included; update_radio has to follow where only one
// of them may stay on.
void Container::set_visible(vector_shape_sink &compound, bool visible)
{
    Feature::set_visible(compound, visible);
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature)
            feature->set_visible(compound, visible);
}

// Settles nested containers first, then this level. Of the radio children the one containing
// switched_on is kept, or the last visible one when there is none. With A, B and C visible and
// switched_on inside B, A and C go off; with switched_on null, C stays and A and B go off. If none
// is visible, all stay off.
bool Container::update_radio(vector_shape_sink &compound, const Feature *switched_on)
{
    bool changed = false;
    Feature *chosen = nullptr;
    Feature *last_visible = nullptr;
    int radios = 0;
    for (const intrusive_ptr<Feature> &feature : features)
    {
        if (!feature)
            continue;
        // The call stands left of the "or" so that it runs for every child; the other way round,
        // the first true would skip the rest.
        changed = feature->update_radio(compound, switched_on) || changed;
        if (!feature->IsRadio())
            continue;
        if (switched_on != nullptr && chosen == nullptr && feature->is_descendant(switched_on))
            chosen = feature.get();
        if (feature->IsVisible())
            last_visible = feature.get();
        ++radios;
    }
    if (radios < 2)
        return changed;
    Feature *kept = chosen != nullptr ? chosen : last_visible;
    // The kept child's visibility is left alone, so a caller that wants it on has to switch it on
    // beforehand.
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature && feature->IsRadio() && feature.get() != kept)
            feature->set_visible(compound, false);
    // True for any group of two or more, even when no child changed its state.
    return true;
}

bool Container::find_name(const void *ident, CStringW &name_out) const
{
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature && feature->find_name(ident, name_out))
            return true;
    return false;
}

intrusive_ptr<Feature> Container::find_feature(const CStringW &wanted) const
{
    for (const intrusive_ptr<Feature> &feature : features)
        if (feature && feature->name == wanted)
            return feature;
    return intrusive_ptr<Feature>();
}

// --- Document --------------------------------------------------------------------------------------

void Document::count_objects(uint64_t &count) const
{
    Container::count_objects(count);
    for (const intrusive_ptr<Schema> &schema : schemas)
        if (schema)
            schema->count_objects(count);
}

void Document::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    if (name == Schema::XmlTagName())
    {
        intrusive_ptr<Schema> schema(new Schema);
        schema->parse(node);
        schemas.push_back(schema);
    }
    else
        Container::parse_element(node, name);
}

void Document::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                             CORVAFrameProgress *progress) const
{
    Container::save_elements(doc, element, progress);
    for (const intrusive_ptr<Schema> &schema : schemas)
        if (schema)
            schema->save(doc, element, progress);
}

intrusive_ptr<Schema> Document::find_schema(const CStringW &wanted) const
{
    for (const intrusive_ptr<Schema> &schema : schemas)
        if (schema && schema->id == wanted)
            return schema;
    return intrusive_ptr<Schema>();
}

// --- Placemark ---------------------------------------------------------------------------------------

void Placemark::count_objects(uint64_t &count) const
{
    Feature::count_objects(count);
    if (geometry)
        geometry->count_objects(count);
}

void Placemark::parse_element(const xml::node_ptr &node, const CStringW &name)
{
    // parse_geometry gives null for a name that is no geometry, and the element then goes to
    // Feature. A second geometry replaces the first.
    if (intrusive_ptr<Geometry> read = parse_geometry(node, name))
        geometry = read;
    else
        Feature::parse_element(node, name);
}

void Placemark::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                              CORVAFrameProgress *progress) const
{
    Feature::save_elements(doc, element, progress);
    if (geometry)
        geometry->save(doc, element, progress);
}

// Serves three kinds of call. Without a target it draws into compound. With a target and a
// compound it draws only if the placemark holds that geometry. With a target but no compound it
// draws nothing and fills the request with the style in force.
void Placemark::create_shape(const CShapeParams &params) const
{
    if (!geometry || params.done())
        return;
    if (params.target != nullptr)
    {
        // Compares with the placemark's top geometry, so a member inside a MultiGeometry does not
        // match.
        if (params.target != geometry.get())
            return;
        if (params.compound == nullptr)
        {
            // The style in force for the geometry asked for; the walk ends here.
            if (icon_attribute_request *request = params.request)
            {
                KmlIconAttributes &out = request->attributes;
                // Red goes into the lowest byte and alpha into the highest: r 0x11, g 0x22, b
                // 0x33, a 0x44 gives 0x44332211. The casts come before the shifts, so a high alpha
                // does not overflow a signed int.
                const auto colorref = [](const kml_color &c)
                { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; };
                out.label_color = colorref(params.label_color);
                out.label_scale = params.label_scale;
                out.icon_color = colorref(params.icon_color);
                out.icon_scale = params.icon_scale;
                out.heading = params.heading;
                out.href = params.href;
                out.hotspot = params.hotspot;
                request->found = true;
            }
            return;
        }
    }
    else if (params.compound == nullptr)
        return;
    CShapeParams own = params;
    update_LOD(own);
    geometry->create_shape(own, this, name);
}

void Placemark::set_visible(vector_shape_sink &compound, bool visible)
{
    if (visibility == visible)
        return;
    visibility = visible;
    // Before the shapes exist only the flag is stored; update_style carries it into the drawing
    // state when they are made.
    if (geometry && compound.created())
        compound.set_item_visible(this, visible);
}

bool Placemark::find_name(const void *ident, CStringW &name_out) const
{
    // The comparison is by address, so ident has to be the Placemark pointer itself and not one to
    // another base class, whose address may differ.
    if (ident != static_cast<const void *>(this))
        return false;
    name_out = name;
    return true;
}

// Without a geometry both outputs stay untouched. For a MultiGeometry the type is that of its
// first member.
bool Placemark::GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const
{
    if (!geometry)
        return false;
    type = geometry->type();
    colour = geometry->icon_color();
    return true;
}
} // namespace ORVA::KML
