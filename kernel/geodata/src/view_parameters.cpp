// Saved views in XML.
#include <orva/geodata/view_parameters.h>

#include <orva/xml_common_io.h>
#include <orva/xml_node_io.h>

#include "xml_trimmed_text.h"

namespace ORVA
{
namespace
{
using geodata_xml::get_trimmed;

constexpr double radians_per_degree = 0.017453292519943295;
constexpr double degrees_per_radian = 57.29577951308232;

bool get_angle(const CXmlAttributeReader &reader, const wchar_t *name, double &radians)
{
    double degrees;
    if (!reader.getDouble(name, degrees))
        return false;
    radians = degrees * radians_per_degree;
    return true;
}
} // namespace

CORVAViewParameter::CORVAViewParameter() = default;

CORVAViewParameter::CORVAViewParameter(const camera_parameter3d &camera, const wchar_t *texture_category,
                                       const wchar_t *vector_category, int32_t dem_level)
    : m_camera(camera), m_texture_category(texture_category), m_vector_category(vector_category),
      m_dem_level(dem_level), m_valid(true)
{
}

bool CORVAViewParameter::load_view(const CXmlAttributeReader &r)
{
    return r.getLatLonAlt(L"location", m_camera.location) && get_angle(r, L"tilt", m_camera.tilt) &&
           get_angle(r, L"heading", m_camera.heading) && r.getDouble(L"fovy", m_camera.fovy) &&
           get_trimmed(r, L"textureCategory", m_texture_category) &&
           get_trimmed(r, L"vectorCategory", m_vector_category) && r.getInt(L"demLevel", m_dem_level);
}

bool CORVAViewParameter::Load(const CXmlAttributeReader &reader)
{
    m_valid = load_view(reader);
    if (m_extra_info) {
        reader.getFloat(L"surfaceAlpha", m_surface_alpha);
        reader.getInt(L"zScale", m_z_scale);
    }
    return m_valid;
}

bool CORVAViewParameter::Load(const xml::node_ptr &node) { return Load(CXmlAttributeReader(node)); }

bool CORVAViewParameter::Save(const CXmlAttributeWriter &w) const
{
    if (!m_valid)
        return false;
    w.putLatLonAlt(L"location", m_camera.location);
    w.putDouble(L"tilt", m_camera.tilt * degrees_per_radian);
    w.putDouble(L"heading", m_camera.heading * degrees_per_radian);
    w.putDouble(L"fovy", m_camera.fovy);
    w._PutValue(L"textureCategory", m_texture_category);
    w._PutValue(L"vectorCategory", m_vector_category);
    w.putInt(L"demLevel", m_dem_level);
    if (m_extra_info) {
        w.putFloat(L"surfaceAlpha", m_surface_alpha);
        w.putInt(L"zScale", m_z_scale);
    }
    return true;
}

bool CORVAViewParameter::Save(xml::document_ptr &doc, const xml::node_ptr &node) const
{
    if (!m_valid)
        return false;
    return Save(CXmlAttributeWriter(doc, node));
}

void CORVAViewParameters::Invalidate() noexcept
{
    for (CORVAViewParameter &e : m_entries)
        e.Invalidate();
}

void CORVAViewParameters::EnableIoExtraInfo(bool enable) noexcept
{
    for (CORVAViewParameter &e : m_entries)
        e.EnableIoExtraInfo(enable);
}

bool CORVAViewParameters::Save(xml::document_ptr &doc, const xml::node_ptr &node) const
{
    const CXmlNodeWriter list(doc, node);
    for (const CORVAViewParameter &e : m_entries)
        if (e)
            e.Save(doc, list.appendNode(L"viewParameter"));
    CXmlAttributeWriter(doc, node).putInt(L"paneStyle", m_pane_style);
    return true;
}

bool CORVAViewParameters::Load(const xml::node_ptr &node)
{
    Invalidate();
    const xml::node_list_ptr items = xml::queryNodes(node, L"viewParameter");
    const int32_t count = xml::safeGetLength(items);
    for (int32_t i = 0; i < count && i < entry_count; ++i)
        m_entries[i].Load(items->item(i));
    if (!CXmlAttributeReader(node).getInt(L"paneStyle", m_pane_style))
        m_pane_style = 0;
    return true;
}
} // namespace ORVA
