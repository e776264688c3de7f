// Editing the loaded KML documents from the object tree: the add-mark and move-mark tools, new
// folders, attributes, balloons and deletion.
#include "std_command_ids.h"
#include "std_kml_dialogs.h"
#include "std_module.h"
#include "std_object_tree.h"
#include "std_settings.h"

#include <orva/frame.h>
#include <orva/scene/view3d.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/point_controllers.h>
#include <orva/ui/view.h>
#include <orva/ui/view_resources.h>

using namespace ORVA;

namespace
{
constexpr unsigned kStrQueryDelete = 92;
constexpr unsigned kStrThisKmlObject = 93;
constexpr unsigned kStrNewMark = 106;
constexpr unsigned kStrNewFolder = 107;
constexpr const wchar_t *kEmbeddedNamespace = L"urn:rivora:kml:embedded";

shape_marker_style std_mark_marker()
{
    shape_marker_style style;
    style.fill = color_4<float>{1, 1, 1, 1};
    style.outline = color_4<float>{1, 0.5f, 0, 1};
    style.type = 6;
    style.size = 8;
    return style;
}

// The tools of the marks share one layout: the point controller's record, the feature they work
// on and the manager that started them.
class CKmlMarkHandler : public CORVAHandler
{
public:
    CKmlMarkHandler(CStdShapeMgr &owner, const intrusive_ptr<KML::Feature> &target_)
        : CORVAHandler(owner.module()), info(owner.module(), std_mark_marker(), true, false, nullptr, false),
          target(target_), m_owner(owner)
    {
    }
    ~CKmlMarkHandler() override { target = nullptr; }

    CORVAPointController::Info info;
    intrusive_ptr<KML::Feature> target;

protected:
    // The picked position, or false when the pick was cancelled.
    bool pick(unsigned command)
    {
        const scoped_resource_module resources(std_module_handle());
        if (const ORVACommandInfo *command_info = module().mgr().FindCommandInfo(command))
            handler::set_guidance(command_info->guidance);
        CORVAPointController controller(info);
        return start(controller);
    }
    CStdShapeMgr &m_owner;
};

class CKmlAddMarkHandler : public CKmlMarkHandler
{
public:
    using CKmlMarkHandler::CKmlMarkHandler;

protected:
    void handler_main() override
    {
        if (!pick(StdCmd::kmlAddMark))
            return;
        if (auto *container = dynamic_cast<KML::Container *>(target.get()))
            m_owner.AddMark(container, info.location);
    }
};

class CKmlMoveMarkHandler : public CKmlMarkHandler
{
public:
    using CKmlMarkHandler::CKmlMarkHandler;

protected:
    void handler_main() override
    {
        if (!pick(StdCmd::kmlMoveMark))
            return;
        auto *placemark = dynamic_cast<KML::Placemark *>(target.get());
        const intrusive_ptr<KML::Kml> kml = m_owner.FindKmlOf(placemark);
        auto *point = placemark != nullptr ? dynamic_cast<KML::Point *>(placemark->geometry.get()) : nullptr;
        if (kml == nullptr || point == nullptr)
            return;
        kml->set_point_location(placemark, point, info.location);
        // The pin is drawn again where it now stands: moving the compound's items alone leaves
        // them in the places they were drawn in.
        kml->create_shape(m_owner.module().active_view3d(), point);
        kml->modify(true);
    }
};

template <class Handler> intrusive_ptr<KML::Feature> std_active_target(const CStdModule &module)
{
    CORVAHandlerMgr *handlers = module.handler_mgr();
    auto *running = handlers != nullptr ? dynamic_cast<Handler *>(handlers->active_handler()) : nullptr;
    return running != nullptr ? running->target : nullptr;
}

KML::Point *std_point_of(const KML::Feature *feature)
{
    const auto *placemark = dynamic_cast<const KML::Placemark *>(feature);
    return placemark != nullptr ? dynamic_cast<KML::Point *>(placemark->geometry.get()) : nullptr;
}

// KML colours are bytes red, green, blue, alpha; the icon attributes carry 0xAABBGGRR.
KML::kml_color std_kml_color(uint32_t value)
{
    const auto alpha = static_cast<unsigned char>(value >> 24);
    return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
            static_cast<unsigned char>((value >> 16) & 0xFF),
            alpha != 0 ? alpha : static_cast<unsigned char>(255)};
}

pathname std_icon_folder(const CStdModule &module)
{
    return module.settings ? module.settings->kml_icon_folder : pathname();
}
} // namespace

intrusive_ptr<KML::Feature> CStdShapeMgr::ActiveAddMarkTarget() const
{
    return std_active_target<CKmlAddMarkHandler>(m_module);
}

intrusive_ptr<KML::Feature> CStdShapeMgr::ActiveMoveMarkTarget() const
{
    return std_active_target<CKmlMoveMarkHandler>(m_module);
}

bool CStdShapeMgr::StopMarkHandlerFor(const KML::Feature *feature)
{
    intrusive_ptr<KML::Feature> target = ActiveAddMarkTarget();
    if (target == nullptr)
        target = ActiveMoveMarkTarget();
    if (target == nullptr)
        return true;
    if (feature == nullptr || feature == target.get() || feature->is_descendant(target.get()))
    {
        CORVAHandlerMgr *handlers = m_module.handler_mgr();
        return handlers == nullptr || handlers->terminate_handler();
    }
    return true;
}

CStringW CStdShapeMgr::UniqueChildName(const KML::Container *container, const wchar_t *key) const
{
    const CStringW base = std_resource_mgr().getString(key);
    CStringW name = base;
    for (unsigned n = 2; container != nullptr && container->find_feature(name) != nullptr; ++n)
        name.Format(L"%s(%u)", base.GetString(), n);
    return name;
}

void CStdShapeMgr::ApplyMarkStyle(KML::Placemark *placemark, const CKmlAttributeDialog &dialog)
{
    if (placemark == nullptr)
        return;
    KML::Style *style = nullptr;
    for (const auto &selector : placemark->style_selectors)
        if (auto *candidate = dynamic_cast<KML::Style *>(selector.get()))
            style = candidate;
    if (style == nullptr)
    {
        intrusive_ptr<KML::Style> made(new KML::Style);
        placemark->style_selectors.push_back(made);
        style = made.get();
    }
    if (style->icon_style == nullptr)
        style->icon_style = new KML::IconStyle;
    KML::IconStyle &icon = *style->icon_style;
    icon.color_value = dialog.icon_color;
    icon.scale = static_cast<float>(dialog.icon_scale);
    icon.heading = 0;
    icon.href = dialog.icon_href;
    icon.hotspot = dialog.hotspot;
    icon.hotspot_given = true;
    if (style->label_style == nullptr)
        style->label_style = new KML::LabelStyle;
    style->label_style->color_value = dialog.label_color;
    style->label_style->scale = static_cast<float>(dialog.label_scale);
    if (style->balloon_style == nullptr)
        style->balloon_style = new KML::BalloonStyle;
}

void CStdShapeMgr::SetEmbeddedPaths(KML::Feature *feature, const std::vector<CStringW> &paths)
{
    if (feature == nullptr)
        return;
    const CStringW tag(KML::CustomData::m_embeded_tag);
    for (auto it = feature->extended_data.begin(); it != feature->extended_data.end();)
    {
        (*it)->custom_data.remove_if([&](const intrusive_ptr<KML::CustomData> &data)
                                     { return data->tag == tag; });
        if ((*it)->data.empty() && (*it)->schema_data.empty() && (*it)->custom_data.empty())
            it = feature->extended_data.erase(it);
        else
            ++it;
    }
    if (paths.empty())
        return;
    intrusive_ptr<KML::ExtendedData> extended(new KML::ExtendedData);
    extended->attributes.emplace_back(L"xmlns:Rivora-Embeded", kEmbeddedNamespace);
    for (const CStringW &path : paths)
    {
        intrusive_ptr<KML::CustomData> data(new KML::CustomData(tag.GetString()));
        data->text = path;
        extended->custom_data.push_back(data);
    }
    feature->extended_data.push_back(extended);
}

bool CStdShapeMgr::AddMark(KML::Container *container, const latlon &position)
{
    const KmlPtr kml = FindKmlOf(container);
    if (kml == nullptr)
        return false;
    CKmlAttributeDialog dialog(kml, std_icon_folder(m_module));
    dialog.name = UniqueChildName(container, L"newMark");
    dialog.hotspot = KML::vec2{0.390625, 0.03125, KML::units_fraction, KML::units_fraction};
    dialog.icon_editable = true;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    intrusive_ptr<KML::Placemark> placemark(new KML::Placemark);
    placemark->name = dialog.name;
    placemark->description = dialog.description;
    SetEmbeddedPaths(placemark.get(), dialog.files);
    intrusive_ptr<KML::Point> point(new KML::Point);
    point->coordinates.push_back(latlonalt(position.latitude, position.longitude, 0));
    placemark->geometry = point;
    container->features.push_back(placemark);
    container->open = true;
    ApplyMarkStyle(placemark.get(), dialog);
    if (m_pane.kml_root)
        if (CORVATreeItem item = kml->refresh_tree(m_pane.kml_root))
        {
            tree().UpdateState(item);
            if (CORVATreeItem added = m_pane.kml_root.FindItem(placemark.get()))
                tree().SelectItem(added.m_hTreeItem);
        }
    kml->modify(true);
    kml->create_shape(m_module.active_view3d(), point.get());
    return true;
}

// --- The commands --------------------------------------------------------------------------------------

void CStdShapeMgr::OnKmlAddMark()
{
    auto *container = dynamic_cast<KML::Container *>(SelectedObject());
    CORVAHandlerMgr *handlers = m_module.handler_mgr();
    if (container == nullptr || handlers == nullptr)
        return;
    if (ActiveAddMarkTarget().get() == container)
    {
        handlers->terminate_handler();
        return;
    }
    handlers->start(new CKmlAddMarkHandler(*this, intrusive_ptr<KML::Feature>(container)));
}

void CStdShapeMgr::OnUpdateKmlAddMark(CCmdUI *ui)
{
    auto *container = dynamic_cast<KML::Container *>(SelectedObject());
    ui->Enable(container != nullptr);
    ui->SetCheck(container != nullptr && ActiveAddMarkTarget().get() == container ? 1 : 0);
}

void CStdShapeMgr::OnKmlMoveMark()
{
    auto *placemark = dynamic_cast<KML::Placemark *>(SelectedObject());
    KML::Point *point = std_point_of(placemark);
    CORVAHandlerMgr *handlers = m_module.handler_mgr();
    if (point == nullptr || point->coordinates.empty() || handlers == nullptr)
        return;
    if (ActiveMoveMarkTarget().get() == placemark)
    {
        handlers->terminate_handler();
        return;
    }
    handlers->start(new CKmlMoveMarkHandler(*this, intrusive_ptr<KML::Feature>(placemark)));
}

void CStdShapeMgr::OnUpdateKmlMoveMark(CCmdUI *ui)
{
    auto *placemark = dynamic_cast<KML::Placemark *>(SelectedObject());
    ui->Enable(std_point_of(placemark) != nullptr);
    ui->SetCheck(placemark != nullptr && ActiveMoveMarkTarget().get() == placemark ? 1 : 0);
}

void CStdShapeMgr::OnUpdateKmlContainer(CCmdUI *ui)
{
    ui->Enable(dynamic_cast<KML::Container *>(SelectedObject()) != nullptr);
}

void CStdShapeMgr::OnKmlNewFolder()
{
    auto *container = dynamic_cast<KML::Container *>(SelectedObject());
    const KmlPtr kml = FindKmlOf(container);
    if (kml == nullptr)
        return;
    tree().Expand(tree().GetSelectedItem().m_hTreeItem, platform::TVE_EXPAND);
    intrusive_ptr<KML::Folder> folder(new KML::Folder);
    folder->name = UniqueChildName(container, L"newFolder");
    folder->open = true;
    container->features.push_back(folder);
    kml->modify(true);
    if (CORVATreeItem item = kml->refresh_tree(m_pane.kml_root))
    {
        tree().UpdateState(item);
        tree().Expand(m_pane.kml_root.m_hTreeItem, platform::TVE_EXPAND);
        if (CORVATreeItem added = m_pane.kml_root.FindItem(folder.get()))
            tree().SelectItem(added.m_hTreeItem);
    }
}

void CStdShapeMgr::OnKmlEditAttribute()
{
    KML::Feature *feature = selected_feature();
    const KmlPtr kml = FindKmlOf(feature);
    if (kml == nullptr)
        return;
    const CORVATreeItem item = tree().GetSelectedItem();
    CKmlAttributeDialog dialog(kml, std_icon_folder(m_module));
    dialog.name = feature->name;
    if (feature->name.IsEmpty() && kml->feature().get() == feature)
        dialog.name = CStringW(kml->filename().filename().c_str());
    dialog.description = feature->description;
    dialog.icon_editable = false;
    const CStringW tag(KML::CustomData::m_embeded_tag);
    for (const auto &extended : feature->extended_data)
        for (const auto &data : extended->custom_data)
            if (data->tag == tag && !data->text.IsEmpty())
                dialog.files.push_back(data->text);
    KML::Point *point = std_point_of(feature);
    if (point != nullptr)
    {
        dialog.icon_editable = true;
        KML::KmlIconAttributes attributes;
        kml->get_icon_attributes(point, attributes);
        dialog.icon_color = std_kml_color(attributes.icon_color);
        dialog.icon_scale = attributes.icon_scale;
        dialog.label_color = std_kml_color(attributes.label_color);
        dialog.label_scale = attributes.label_scale;
        dialog.icon_href = attributes.href;
        dialog.hotspot = attributes.hotspot;
    }
    if (dialog.DoModal() != platform::IDOK)
        return;
    kml->modify(true);
    feature->description = dialog.description;
    SetEmbeddedPaths(feature, dialog.files);
    if (dialog.name != feature->name)
    {
        feature->name = dialog.name;
        feature->Rename(dialog.name.GetString());
        if (item)
            tree().SetItemText(item.m_hTreeItem, dialog.name.GetString());
    }
    if (point != nullptr)
    {
        ApplyMarkStyle(static_cast<KML::Placemark *>(feature), dialog);
        kml->create_shape(m_module.active_view3d(), point);
    }
}

void CStdShapeMgr::OnKmlShowAttribute()
{
    KML::Feature *feature = selected_feature();
    const KmlPtr kml = FindKmlOf(feature);
    view3d *view = m_module.active_view3d().get();
    if (kml == nullptr)
        return;
    point2i at{0, 0};
    bool found = false;
    bool front = false;
    latlonalt location;
    if (view != nullptr && feature->get_location(location) &&
        view->project_latlon(location, &at, -2, &front) && front)
        found = true;
    if (!found && view != nullptr)
    {
        latlon_range bounds;
        bounds.invalidate();
        feature->get_bounds(bounds);
        if (bounds.is_valid())
        {
            const latlon centre((bounds.south + bounds.north) / 2, (bounds.west + bounds.east) / 2);
            found = view->project_point(centre, &at, -2, &front) && front;
        }
    }
    CWnd *window = m_module.active_view();
    bool inside = false;
    if (found && window != nullptr && window->IsWindow())
    {
        CRect client;
        window->GetClientRect(&client);
        inside = client.PtInRect(CPoint(at.x, at.y));
    }
    kml->show_balloon(window, at, inside, feature, this);
}

void CStdShapeMgr::OnUpdateKmlShowAttribute(CCmdUI *ui)
{
    const KML::Feature *feature = selected_feature();
    ui->Enable(feature != nullptr && feature->is_sensitive());
}

void CStdShapeMgr::OnKmlDelete()
{
    KML::Feature *feature = selected_feature();
    const KmlPtr kml = FindKmlOf(feature);
    if (kml == nullptr)
        return;
    const intrusive_ptr<KML::Feature> keep(feature);
    const bool is_root = kml->feature().get() == feature;
    CStringW name = is_root ? kml->root_name() : feature->name;
    if (name.IsEmpty())
        name = std_resource_mgr().getString(kStrThisKmlObject);
    if (ORVAMessageBox(std_format_key(kStrQueryDelete, name.GetString()).GetString(),
                       platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    if (!StopMarkHandlerFor(feature))
        return;
    const CORVATreeItem item = m_pane.kml_root.FindItem(feature);
    if (is_root)
    {
        if (!QuerySaveKml(kml))
            return;
        if (item)
            tree().DeleteItem(item.m_hTreeItem);
        kml->hide_balloon();
        kml_list.remove(kml);
    }
    else
    {
        auto *parent = item ? dynamic_cast<KML::Container *>(item.GetParent().GetRawItemPtr()) : nullptr;
        if (parent == nullptr)
            return;
        parent->features.remove(keep);
        tree().DeleteItem(item.m_hTreeItem);
        kml->modify(true);
        kml->create_shape(m_module.active_view3d());
        kml->refresh_tree(m_pane.kml_root);
    }
    tree().UpdateState(m_pane.kml_root);
    SetModified(true);
}
