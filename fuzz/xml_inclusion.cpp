// "include" elements of settings documents: the root element expanded, with pointers into the same
// document and hrefs to files beside it (the input itself, saved as "settings.xml" in the scratch
// folder, is such a file), as the configuration layer expands them.
#include "support.h"

#include <orva/xml_inclusion.h>
#include <platform/xml_dom.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring folder = orva_fuzz::scratch_named("settings.xml", data, size);
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    if (!doc->load(data, size))
        return 0;
    try
    {
        ORVA::xml::CInclusion::CContext context;
        ORVA::xml::CInclusion level(context, doc, ORVA::pathname((folder + L"settings.xml").c_str()));
        (void)level.Process();
    }
    catch (const ORVA::xml::dom_error &)
    {
        // The DOM's own failures are raised by design; only crashes and hangs are findings.
    }
    return 0;
}
