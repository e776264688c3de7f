// Saved views: the root element read as a view layout ("viewParameter" children and
// "paneStyle"), and as one pane's record with and without the extra information.
#include "support.h"

#include <orva/geodata/view_parameters.h>
#include <platform/xml_dom.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    if (!doc->load(data, size))
        return 0;
    const ORVA::xml::node_ptr root(doc->documentElement());
    if (!root)
        return 0;
    try
    {
        ORVA::CORVAViewParameters layout;
        layout.EnableIoExtraInfo(true);
        (void)layout.Load(root);
        ORVA::CORVAViewParameter one;
        (void)one.Load(root);
        one.EnableIoExtraInfo(true);
        (void)one.Load(root);
    }
    catch (const ORVA::xml::dom_error &)
    {
        // The DOM's own failures are raised by design; only crashes and hangs are findings.
    }
    return 0;
}
