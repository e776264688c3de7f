// The plug-in's one exported symbol. Everything else of the plug-in is set up by the module's own
// create events; the binary resources register themselves when the library loads.
#include "std_module.h"

#include <new>

extern "C" __attribute__((visibility("default"))) ORVA::CORVAModule *ORVAInitModule(ORVA::CORVAModuleMgr *mgr)
{
    if (mgr == nullptr)
        return nullptr;
    return new (std::nothrow) CStdModule(*mgr);
}
