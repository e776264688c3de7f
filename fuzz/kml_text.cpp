// KML documents from anywhere: the bytes loaded as a ".kml" file (with the encoding retries) and
// saved again, their feature tree counted, styled and drawn for a view into a sink that keeps
// nothing but checks the regions' levels of detail (a scale is computed or left unset), the
// icon style of every geometry asked for, the balloon of every feature written as a page (its
// inline balloon template in force), and every schema, extended-data element and coordinates
// text in them read into the element classes and written back.
#include "recording_view3d.h"
#include "support.h"

#include <orva/ui/kml/kml_document.h>

#include <cstdlib>

namespace
{
using namespace ORVA;
using namespace ORVA::KML;

// A region's scales are computed from its box (0 or more) or left unset (-1).
bool checked(const glLOD &lod)
{
    const glLOD_impl *impl = lod.impl();
    if (impl != nullptr && (impl->min_view_scale < -1 || impl->max_view_scale < -1))
        std::abort();
    return true;
}

// Takes every item and keeps none: the walks of the document run to the end.
class discard_sink final : public vector_shape_sink
{
public:
    bool create(glsRenderOrder, double) override { return made = true; }
    bool created() const override { return made; }
    bool add_icon(const latlonalt &, const point2i &, const image_buffer &,
                  const __gls_compound_icon_style &style) override
    {
        return checked(style.lod);
    }
    bool add_polyline(const latlonalt_line_t &, const __gls_compound_line_style &style) override
    {
        return checked(style.lod);
    }
    bool add_polygon(const latlonalt_line_t &, const std::list<latlonalt_line_t> &,
                     const __gls_compound_fill_style &style) override
    {
        return checked(style.lod);
    }
    bool add_polyline(const latlon_line_t &, const __gls_compound_line_style &style) override
    {
        return checked(style.lod);
    }
    bool add_polygon(const latlon_line_t &, const std::list<latlon_line_t> &,
                     const __gls_compound_fill_style &style) override
    {
        return checked(style.lod);
    }
    bool add_text(const latlonalt &, const point2i &, const wchar_t *, const __gls_compound_text_style &style) override
    {
        return checked(style.lod);
    }
    bool remove_icon(const void *) override { return true; }
    bool remove_text(const void *) override { return true; }
    bool move_point_location(const void *, const latlonalt &, gls_altitude_mode) override { return true; }
    bool set_item_visible(const void *, bool) override { return true; }
    bool set_linestyle(const void *, const shape_line_style &) override { return true; }
    bool set_fillstyle(const void *, const shape_fill_style &) override { return true; }
    bool set_visible(bool) override { return true; }
    bool hittest(const gls_hittest_info &, ident_set &) const override { return false; }
    bool finish(const intrusive_ptr<view3d> &, bool) override { return true; }
    bool detach() override { return true; }

private:
    bool made = false;
};

// Every feature's balloon page, with the first inline balloon style of the feature as its
// template.
void show_balloons(Kml &kml, Feature *feature, int depth)
{
    if (feature == nullptr || depth > 64)
        return;
    for (const intrusive_ptr<StyleSelector> &selector : feature->style_selectors)
        if (const auto *style = dynamic_cast<const Style *>(selector.get()); style && style->balloon_style)
        {
            feature->balloon_style = style->balloon_style;
            break;
        }
    (void)kml.show_balloon(nullptr, point2i{0, 0}, true, feature, nullptr);
    if (auto *container = dynamic_cast<Container *>(feature))
        for (const intrusive_ptr<Feature> &child : container->features)
            show_balloons(kml, child.get(), depth + 1);
}

void draw_and_walk(Kml &kml)
{
    uint64_t count = 0;
    kml.feature()->count_objects(count);
    kml.set_shape_sink(std::make_unique<discard_sink>());
    // Regions take their level of detail only for a view.
    kml.create_shape(intrusive_ptr<view3d>(new ui_test::recording_view3d));
    kml.WalkGeometries(
        [&](Placemark *, Geometry *geometry)
        {
            KmlIconAttributes attributes;
            kml.get_icon_attributes(geometry, attributes);
            return true;
        });
    kml.set_visible(false);
    kml.set_visible(true);
    (void)kml.lookat(intrusive_ptr<view3d>(), false);
    (void)kml.root_name();
    show_balloons(kml, kml.feature().get(), 0);
    kml.hide_balloon();
}

void read_and_write(const xml::node_ptr &node, const xml::document_ptr &out, const xml::element_ptr &root)
{
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
    {
        if (child->nodeType() != xml::node_type::NODE_ELEMENT)
            continue;
        const std::wstring name = child->nodeName();
        if (name == L"ExtendedData")
        {
            intrusive_ptr<ExtendedData> data(new ExtendedData);
            data->parse(child);
            (void)data->format_html(nullptr);
            data->save(out, root, nullptr);
        }
        else if (name == L"Schema")
        {
            intrusive_ptr<Schema> schema(new Schema);
            schema->parse(child);
            schema->save(out, root, nullptr);
        }
        else if (name == L"coordinates")
        {
            latlonalt_line_t line;
            (void)Object::parse_coordinates(line, Object::text(child));
            Object::append_coordinates(out, root, line, true, false);
        }
        read_and_write(child, out, root);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".kml");
    Kml kml;
    if (kml.load(pathname(path.c_str()), nullptr))
    {
        (void)kml.save(pathname((path + L".out.kml").c_str()), nullptr, nullptr);
        if (kml.feature())
            draw_and_walk(kml);
    }

    const xml::document_ptr doc = platform::xml::create_document();
    if (!doc->load(data, size))
        return 0;
    const xml::document_ptr out = platform::xml::create_document();
    const xml::element_ptr root = out->createElement(L"kml");
    out->appendChild(root);
    try
    {
        read_and_write(doc, out, root);
    }
    catch (const xml::dom_error &)
    {
        // Names and texts the writer refuses (control characters) end the round trip.
    }
    return 0;
}
