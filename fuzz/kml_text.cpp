// KML documents from anywhere: the bytes loaded as a ".kml" file (with the encoding retries) and
// saved again, and every schema, extended-data element and coordinates text in them read into
// the element classes and written back.
#include "support.h"

#include <orva/ui/kml/kml_document.h>

namespace
{
using namespace ORVA;
using namespace ORVA::KML;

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
        (void)kml.save(pathname((path + L".out.kml").c_str()), nullptr, nullptr);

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
