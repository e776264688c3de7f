// Saved property items: an element of a project, KML or settings file read into an item that
// holds one value of every basic, geometric, compound and style class, then written back and
// read again (a grid of more than 1,048,576 cells is only read).
#include "support.h"

#include <orva/ui/property_compound.h>
#include <orva/ui/shape_style_values.h>

#include <cstdint>

namespace
{
class fuzz_property_item : public ORVA::CORVAPropertyItemImpl
{
public:
    const wchar_t *TagName() const override { return L"item"; }
    const ORVA::ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA::ORVA_PROPERTY_MAP map;
        static std::vector<ORVA::ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        fuzz_property_item proto;
        _AddPropertyMapEntry(&proto, entries, proto.m_name, L"name", 0, 0, 0, nullptr);
        _AddGroupMapEntry(&proto, entries, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.i, L"i", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.u, L"u", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.f, L"f", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.d, L"d", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.s, L"s", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.b, L"b", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.nb, L"nb", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.when, L"when", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.ll, L"ll", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.box, L"box", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.position, L"pos", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.dims, L"dims", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.line, L"line", 1, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.alt_line, L"altLine", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.solid_line, L"solidLine", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.grid, L"grid", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.strings, L"strings", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.points, L"points", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.view, L"view", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.colour, L"colour", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.fill, L"fill", 0, 0, 0, nullptr);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    ORVA::CORVAPropertyInt i;
    ORVA::CORVAPropertyUint u;
    ORVA::CORVAPropertyFloat f;
    ORVA::CORVAPropertyDouble d;
    ORVA::CORVAPropertyString s;
    ORVA::CORVAPropertyBool b;
    ORVA::CORVAPropertyNullableBool nb;
    ORVA::CORVAPropertyDateTime when;
    ORVA::CORVAPropertyLatLon ll;
    ORVA::CORVAPropertyLatLonRange box;
    ORVA::CORVAPropertyLatLonPosition position;
    ORVA::CORVAPropertyRowColDimension dims;
    ORVA::CORVAPropertyLatLonLine line;
    ORVA::CORVAPropertyLatLonAltLine alt_line;
    ORVA::CORVAPropertyGlsLatLonAltLine solid_line;
    ORVA::CORVAPropertyFloatArray2 grid;
    ORVA::CORVAPropertyTypedStringList strings;
    ORVA::CORVAPropertyPoints2f points;
    ORVA::CORVAPropertyViewParameters view;
    ORVA::CORVAShapePropertyColor colour;
    ORVA::CORVAShapePropertyFillStyle fill;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xml::document_ptr doc = ORVA::xml::createDocument(nullptr);
    if (!doc->load(data, size))
        return 0;
    ORVA::xml::element_ptr element = doc->documentElement();
    if (!element)
        return 0;
    fuzz_property_item item;
    (void)item.Load(element);
    item.Canonicalize();
    // A grid's counts may ask for up to 2 GB of zeros from a few bytes, as saved grids may; its
    // load is checked above, but writing out and reading back millions of cells takes
    // longer than the fuzzer waits for one input, for nothing new, so such grids stop here.
    constexpr uint64_t kRoundTripCells = uint64_t(1) << 20;
    if (static_cast<uint64_t>((*item.grid).rows) * (*item.grid).cols > kRoundTripCells)
        return 0;
    ORVA::xml::document_ptr out = ORVA::xml::createDocument(L"UTF-8");
    ORVA::xml::element_ptr root = out->createElement(L"items");
    ORVA::xml::appendRootElement(out, root);
    ORVA::xml::element_ptr saved = item.Save(out, root);
    fuzz_property_item again;
    (void)again.Load(saved);
    return 0;
}
