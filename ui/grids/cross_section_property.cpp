// The settings of a terrain cross-section pane in its property grid, each edit applied to the pane
// at once inside one redraw of its chart.
#include <orva/ui/cross_section_pane.h>

#include <orva/ui/view_resources.h>

#include "graph_objects_support.h"

#include <vector>

namespace ORVA
{
namespace
{
// Holds the pane's settings and publishes them to the property grid through a map of named rows.
// The pane reads its initial values by those names, while later edits arrive in OnPropAfterEdit,
// which pushes the changed value into the pane's axes, fill or graph, or posts a message to sample
// again. A derived item can add graphs of its own with append_graph and fill them from
// OnSamplePoint.
constexpr uint32_t kPropDataPitch = 209;
constexpr uint32_t kPropDistanceRange = 210;
constexpr uint32_t kPropElevationRange = 211;
constexpr uint32_t kPropUseGradation = 212;
constexpr uint32_t kPropFillColor = 213;
constexpr uint32_t kPropLineStyle = 148;
// Style rows: a drop button and the sample drawn in the cell.
constexpr uint32_t kStyleRowFlags = 0x84;

// "label10000m" to "label1m", "labelAll" and "labelFitToData", and the two gradation texts with
// false first.
const int kPitchLabels[] = {196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, -1};
// Shared by both range settings, though the pane reads the values differently: elevation 0 keeps
// sea level in view, and distance 1 makes the axis scroll.
const int kRangeLabels[] = {194, 195, -1};
const int kGradationLabels[] = {208, 207};

// Chooses by the array's address, not its contents; a pointer other than the first two gives the
// gradation table. The tables are static because the property map keeps their addresses.
const ORVAPropertyLabelTable &cross_section_labels(const int *ids)
{
    static const ORVAPropertyLabelTable pitch{0, &view_resource_mgr(), kPitchLabels};
    static const ORVAPropertyLabelTable range{0, &view_resource_mgr(), kRangeLabels};
    static const ORVAPropertyLabelTable gradation{0, &view_resource_mgr(), kGradationLabels};
    return ids == kPitchLabels ? pitch : ids == kRangeLabels ? range : gradation;
}

// The map carries its extra data as an integer, so the table's address is passed in that form.
int64_t cross_section_table(const int *ids)
{
    return reinterpret_cast<int64_t>(&cross_section_labels(ids));
}
} // namespace

CORVACrossSectionPropertyImpl::CORVACrossSectionPropertyImpl()
    : m_fillColor(shape_colour{19, 236, 19, 255}), m_lineStyle(shape_line_style{0, 1, {0, 0, 0, 255}})
{
}

CORVACrossSectionPropertyImpl::~CORVACrossSectionPropertyImpl() = default;

const ORVA_PROPERTY_MAP &CORVACrossSectionPropertyImpl::GetPropertyMap() const
{
    // Offsets are the same in every item of the class, so the first item's map serves them all.
    static const ORVA_PROPERTY_MAP map = [this] {
        // Static like the map itself, as the rows are still read after this function has returned.
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        const resource_mgr *res = &view_resource_mgr();
        auto add = [&](const CORVAPropertyValue &value, const wchar_t *name, uint32_t caption, uint32_t flags,
                       int64_t data) { _AddPropertyMapEntry(this, entries, value, name, caption, flags, data, res); };
        // The names must match the texts the pane looks up. A row renamed on one side only is not
        // found there, and the pane then uses its default without reporting anything.
        add(m_dataPitch, L"dataPitch", kPropDataPitch, 0, cross_section_table(kPitchLabels));
        add(m_distanceRange, L"distanceRange", kPropDistanceRange, 0, cross_section_table(kRangeLabels));
        add(m_elevationRange, L"elevationRange", kPropElevationRange, 0, cross_section_table(kRangeLabels));
        add(m_useGradation, L"useGradation", kPropUseGradation, 0, cross_section_table(kGradationLabels));
        add(m_fillColor, L"fillColor", kPropFillColor, kStyleRowFlags, 0);
        add(m_lineStyle, L"lineStyle", kPropLineStyle, kStyleRowFlags, 0);
        ORVA_PROPERTY_MAP built{nullptr};
        _FinishPropertyMapEntry(built, entries);
        return built;
    }();
    return map;
}

// Null while the item has no pane or belongs to a pane of another class; the callers below check
// for it.
CORVACrossSectionPane *CORVACrossSectionPropertyImpl::pane() const noexcept
{
    return dynamic_cast<CORVACrossSectionPane *>(CORVAGenericGraphPropertyImpl::pane());
}

// A hook for derived items. The pane calls it for each sample as it is taken and again from
// update_other_graph.
void CORVACrossSectionPropertyImpl::OnSamplePoint(double, double, const latlon &) {}

// Entered in the pane's list so that display() and update_other_graph() empty the graph before the
// samples are delivered again. Without a pane the result is a default-constructed graph.
gobject_graph CORVACrossSectionPropertyImpl::append_graph()
{
    CORVACrossSectionPane *owner = pane();
    if (owner == nullptr)
        return gobject_graph();
    gobject_graph graph = owner->GraphCtrl().create_graph(owner->x_axis(), owner->y_axis());
    owner->other_graphs().push_back(graph);
    return graph;
}

gobject_fill CORVACrossSectionPropertyImpl::append_fill(gobject_graph &upper, gobject_graph &lower)
{
    CORVACrossSectionPane *owner = pane();
    return owner != nullptr ? owner->GraphCtrl().create_fill(upper, lower) : gobject_fill();
}

// The branches form one chain, so a call applies the first row that px reports. Nothing happens
// without a pane.
void CORVACrossSectionPropertyImpl::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    CORVACrossSectionPane *owner = pane();
    if (owner == nullptr)
        return;
    graph_detail::chart_update_scope batch(owner->GraphCtrl());
    // Posted, so the sampling and its progress window run after this edit and its redraw scope
    // have ended.
    if (px(m_dataPitch))
        owner->PostMessage(CORVACrossSectionPane::kDisplayMessage, static_cast<WPARAM>(*m_dataPitch), 0);
    else if (px(m_useGradation))
        owner->ground_fill().set_geographical_gradation(*m_useGradation);
    else if (px(m_fillColor))
    {
        // A colour of its own replaces the elevation tint.
        owner->ground_fill().set_fill_style(shape_fill_style{0, 0, *m_fillColor});
        owner->ground_fill().set_line_style(shape_line_style{0, 0, *m_fillColor});
        *m_useGradation = false;
        owner->ground_fill().set_geographical_gradation(false);
        // The gradation was switched off here and not by the user's edit, so its row has to be
        // refreshed to show it.
        if (owner->PropertyCtrl().m_hWnd != nullptr)
            owner->PropertyCtrl().refresh_item(this, &m_useGradation);
    }
    else if (px(m_lineStyle))
        owner->elevation_graph().set_line_style(*m_lineStyle);
    else if (px(m_elevationRange))
        owner->update_elevation_axis(this);
    else if (px(m_distanceRange))
        owner->setup_x_axis(*m_distanceRange);
}
} // namespace ORVA
