// Legend XML: a "legendPattern" element read alone (with the count of its item elements that the
// legend import compares with what was read), and a "legend" list of them under any root, as the
// legend files and the saved views hold them.
#include "support.h"

#include <orva/geodata/legend_value.h>
#include <platform/xml_dom.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    if (!doc->load(data, size))
        return 0;
    const ORVA::xml::element_ptr root = doc->documentElement();
    if (!root)
        return 0;
    try
    {
        ORVA::intrusive_ptr<ORVA::CLegendPatternImpl> pattern(new ORVA::CLegendPatternImpl);
        // The items the reader walks can never be fewer than those it keeps.
        if (pattern->load(root) && ORVA::CLegendPatternImpl::item_elements(root) < pattern->size())
            __builtin_trap();
        ORVA::CLegendValue value;
        (void)value.load(root, L"legend");
    }
    catch (const ORVA::xml::dom_error &)
    {
        // The DOM's own failures are raised by design; only crashes and hangs are findings.
    }
    return 0;
}
