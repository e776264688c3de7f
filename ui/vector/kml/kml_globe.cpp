// A KML document on the globe and in the object tree: the document-level walks that build its
// compound shape, ask for a geometry's icon style, build its tree items, switch features on and
// off (radio folders keep one child), pick features under the mouse and move the view.
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/kml/kml_shape_params.h>

#include <orva/ui/menu.h>
#include <orva/ui/wnd.h>

#include <platform/win32_codes.h>

#include <vector>

namespace ORVA::KML
{
namespace
{
// Walks the document from its root m_feature, and the walks that need a root fall back to a null,
// empty or false result when there is none. Drawing and the icon query share one route: a
// CShapeParams is filled, the root's update_style collects the styles in it, and create_shape then
// works with that same object. Drawing goes into the shared m_shape, which the visibility, radio
// and point-moving methods change afterwards and the hit test reads. The identifiers a hit test
// yields are turned back into features by select_feature.
void start_compound(vector_shape_sink &shape)
{
    shape.create(gls_render_order_default, 1.0);
}
} // namespace

vector_shape_sink &Kml::create_shape(const intrusive_ptr<view3d> &view)
{
    start_compound(*m_shape);
    return build_shapes(view, nullptr);
}

vector_shape_sink &Kml::create_shape(const intrusive_ptr<view3d> &view, const Geometry *geometry)
{
    // The compound is started only if none exists yet, so building a single geometry works on the
    // shape already there.
    if (!m_shape->created())
        start_compound(*m_shape);
    return build_shapes(view, geometry);
}

vector_shape_sink &Kml::build_shapes(const intrusive_ptr<view3d> &view, const Geometry *target)
{
    if (m_feature)
    {
        // The images of this pass; an archive it opens closes again at the end.
        CImageSource images(m_filename, m_image_cache, m_icon_arrivals);
        CShapeParams params;
        params.compound = m_shape.get();
        params.image_source = &images;
        params.view = view;
        params.target = target;
        params.target_only = target != nullptr;
        // Styles come first, because create_shape receives the same params and draws with what
        // update_style left in them.
        m_feature->update_style(params);
        m_feature->create_shape(params);
    }
    // Runs without a root too, so the caller gets a finished shape even for an empty document.
    m_shape->finish(view, true);
    return *m_shape;
}

void Kml::get_icon_attributes(const Geometry *geometry, KmlIconAttributes &attributes) const
{
    // The caller's values are overwritten before any test, so a missing root, a null geometry or
    // one the walk does not find leaves opaque white, scales of 1 and no icon name.
    attributes.label_color = 0xFFFFFFFFu;
    attributes.icon_color = 0xFFFFFFFFu;
    attributes.label_scale = 1.0;
    attributes.icon_scale = 1.0;
    attributes.heading = 0;
    attributes.href.Empty();
    if (!m_feature || geometry == nullptr)
        return;
    icon_attribute_request request;
    request.geometry = geometry;
    request.attributes = attributes;
    CShapeParams params;
    params.target = geometry;
    // No compound, image source or view is set for this pass; the answer comes back through
    // request.
    params.request = &request;
    m_feature->update_style(params);
    m_feature->create_shape(params);
    if (request.found)
        attributes = request.attributes;
}

CORVATreeItem Kml::refresh_tree(const CORVATreeItem &parent)
{
    if (!m_feature)
        return CORVATreeItem();
    CTreeCtrl *tree = parent.Tree();
    if (tree != nullptr)
        tree->SendMessage(platform::WM_SETREDRAW, 0, 0);
    CListStyles styles;
    m_feature->update_style(styles);
    const CORVATreeItem item = m_feature->insert_tree(nullptr, parent, styles, this);
    m_feature->update_radio(*m_shape, nullptr);
    if (tree != nullptr)
        tree->SendMessage(platform::WM_SETREDRAW, 1, 0);
    return item;
}

void Kml::set_visible(bool visible)
{
    if (!m_feature)
        return;
    m_feature->set_visible(*m_shape, visible);
    // Switching off cannot leave two radio children on, so the groups are settled only after
    // switching on.
    if (visible)
        m_feature->update_radio(*m_shape, m_feature.get());
}

namespace
{
// Whether any container of the tree has two or more radio children.
bool has_radio_group(const Feature &feature)
{
    const auto *container = dynamic_cast<const Container *>(&feature);
    if (container == nullptr)
        return false;
    int radios = 0;
    for (const intrusive_ptr<Feature> &child : container->features)
        if (child && child->IsRadio())
            ++radios;
    // Only direct children of one container are counted together: two folders holding one radio
    // child each form no group.
    if (radios >= 2)
        return true;
    for (const intrusive_ptr<Feature> &child : container->features)
        if (child && has_radio_group(*child))
            return true;
    return false;
}
} // namespace

bool Kml::set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible)
{
    auto *feature = dynamic_cast<Feature *>(item.get());
    // The cast yields null for a null item and for items that are no feature. A feature of another
    // document fails is_descendant, which also returns false without a root, so m_feature is set
    // from here on.
    if (feature == nullptr || !is_descendant(feature))
        return false;
    feature->set_visible(*m_shape, visible);
    if (!visible)
        return false;
    // The feature just switched on is passed along, and the result tells the caller that other
    // features may have changed with it.
    m_feature->update_radio(*m_shape, feature);
    return has_radio_group(*m_feature);
}

bool Kml::is_descendant(const Feature *feature) const
{
    return m_feature && m_feature->is_descendant(feature);
}

bool Kml::hittest(const gls_hittest_info &info, vector_shape_sink::ident_set &hits) const
{
    return m_shape->hittest(info, hits);
}

Feature *Kml::select_feature(CWnd *view, const point2i &point, const vector_shape_sink::ident_set &hits) const
{
    if (!m_feature || hits.empty())
        return nullptr;
    struct candidate
    {
        Feature *feature;
        CStringW name;
    };
    std::vector<candidate> candidates;
    for (const void *ident : hits)
    {
        CStringW name;
        if (!m_feature->find_name(ident, name))
            continue;
        // The identifier is a Placemark address stored as void, so it must become a Placemark
        // pointer before it is converted to its base. The find_name test above has to come first,
        // as it drops identifiers the tree does not know.
        candidates.push_back({static_cast<Feature *>(const_cast<Placemark *>(static_cast<const Placemark *>(ident))),
                              name.IsEmpty() ? CStringW(L"noname") : name});
    }
    if (candidates.empty())
        return nullptr;
    if (candidates.size() == 1)
        return candidates.front().feature;
    if (view == nullptr)
        return nullptr;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return nullptr;
    // Command ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen: the third
    // candidate gets id 3 and is read back as candidates[2].
    for (size_t i = 0; i < candidates.size(); ++i)
        menu.AppendMenu(platform::MF_STRING, i + 1, candidates[i].name.GetString());
    platform::POINT screen{point.x, point.y};
    view->ClientToScreen(&screen);
    const int chosen = menu.TrackPopupMenu(platform::TPM_RETURNCMD | platform::TPM_NONOTIFY, screen.x, screen.y,
                                           view->GetSafeHwnd());
    menu.DestroyMenu();
    if (chosen < 1 || static_cast<size_t>(chosen) > candidates.size())
        return nullptr;
    return candidates[static_cast<size_t>(chosen) - 1].feature;
}

void Kml::set_point_location(Feature *feature, Point *point, const latlon &position)
{
    if (point != nullptr)
        point->set_location(*m_shape, feature, nullptr, position);
}

bool Kml::WalkGeometries(geometry_walk walk) const
{
    return m_feature && m_feature->WalkGeometries(walk);
}

CStringW Kml::root_name() const
{
    if (!m_feature)
        return CStringW();
    if (!m_feature->name.IsEmpty())
        return m_feature->name;
    return CStringW(m_filename.filename().c_str());
}

bool Kml::lookat(const intrusive_ptr<view3d> &view, bool animate) const
{
    return m_feature && m_feature->lookat(view, animate);
}
} // namespace ORVA::KML
