// The test plug-in of the desktop's start-up tests (e2e64.plg): one module "e2e" that writes the
// shell's calls to standard output as "module=<call>" lines, in the order they come. With
// E2E_REFUSE_COMMAND_LINE set it rejects the command line, which fails the frame's loading.
#include <orva/ui/module.h>

#include <platform/utf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void e2e_line(const std::string &call)
{
    std::printf("module=%s\n", call.c_str());
    std::fflush(stdout);
}

class e2e_module : public ORVA::CORVAModule
{
public:
    explicit e2e_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"e2e", mgr, nullptr) {}
    ~e2e_module() override { e2e_line("deleted"); }

    void OnLoadModule() override
    {
        e2e_line("OnLoadModule");
        CORVAModule::OnLoadModule();
    }
    bool OnCreate() override
    {
        e2e_line("OnCreate");
        return CORVAModule::OnCreate();
    }
    bool ProcessCommandLine(std::vector<ORVA::CStringW> & /*args*/) override
    {
        const bool refuse = std::getenv("E2E_REFUSE_COMMAND_LINE") != nullptr;
        e2e_line(refuse ? "ProcessCommandLine|refused" : "ProcessCommandLine");
        return !refuse;
    }
    void OnPreDestroy() override { e2e_line("OnPreDestroy"); }
    bool OnDestroy() override
    {
        e2e_line("OnDestroy");
        return CORVAModule::OnDestroy();
    }
    void OnExitInstance() override
    {
        e2e_line("OnExitInstance");
        CORVAModule::OnExitInstance();
    }
    int DoMessageBox(const wchar_t *text, unsigned /*type*/, unsigned /*help*/, bool &handled) override
    {
        e2e_line("DoMessageBox|" + platform::to_utf8(text != nullptr ? text : L""));
        handled = true;
        return 1;
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) ORVA::CORVAModule *ORVAInitModule(ORVA::CORVAModuleMgr *mgr)
{
    return new e2e_module(*mgr);
}
