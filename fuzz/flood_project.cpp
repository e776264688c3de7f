// Flood project files: the whole project read from a parsed document.
#include "support.h"

#include <platform/xml_dom.h>
#include <pvx/calc_settings.h>
#include <pvx/project.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    if (!doc->load(data, size))
        return 0;
    CPvxCalcSettings settings;
    CPvxProject project(&settings);
    (void)project.Load(doc);
    return 0;
}
