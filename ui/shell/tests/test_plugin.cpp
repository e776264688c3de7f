// A tiny plug-in: its entry point makes one module named "test"; built also without the entry
// point and with an entry point that makes nothing.
#include <orva/ui/module.h>

namespace
{
class test_plugin_module : public ORVA::CORVAModule
{
public:
    explicit test_plugin_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"test", mgr, nullptr) {}
};
} // namespace

#if !defined(ORVA_TEST_PLUGIN_NO_ENTRY)
extern "C" __attribute__((visibility("default"))) ORVA::CORVAModule *ORVAInitModule(ORVA::CORVAModuleMgr *mgr)
{
#if defined(ORVA_TEST_PLUGIN_NULL)
    (void)mgr;
    return nullptr;
#else
    return new test_plugin_module(*mgr);
#endif
}
#endif
