// XML documents: the DOM's load from bytes, then the configuration layer's load and a walk of
// what it accepted, as a settings file would be read.
#include "support.h"

#include <orva/xbuffer.h>
#include <orva/xml_configuration.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer buffer;
    buffer.append(data, size);
    ORVA::xml::CConfiguration config;
    ORVA::xml::LoadErrorInfo info;
    if (!config.loadDocument(buffer, &info, nullptr))
    {
        (void)info.getMessage();
        return 0;
    }
    ORVA::xml::node_list_ptr nodes = config.queryNodes(L"//*");
    (void)nodes;
    (void)config.selectNode(L"a", L"b");
    return 0;
}
