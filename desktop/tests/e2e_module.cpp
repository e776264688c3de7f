// The test plug-in of the desktop's start-up tests (e2e64.plg): one module "e2e" that writes the
// shell's calls to standard output as "module=<call>" lines, in the order they come. With
// E2E_REFUSE_COMMAND_LINE set it rejects the command line, which fails the frame's loading. Over
// the command socket it takes e2e("ping") and e2e("close"), which closes the main frame; it has
// one command, "e2eAbout", for the menu bar, and writes one value into its module settings.
#include <orva/resource_mgr.h>
#include <orva/ui/app.h>
#include <orva/ui/module.h>
#include <orva/ui/wnd.h>

#include <platform/win32_codes.h>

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

const ORVA::resource_id_name_pair kE2eNoIds[] = {{0, nullptr}};
const ORVA::resource_initialize_data kE2eTexts = {kE2eNoIds, 1, 1, kE2eNoIds, 1, kE2eNoIds, 1};
// The module's texts, "e2e.res.xml" of the language folder (the command's caption).
ORVA::resource_mgr g_e2e_resources(L"e2e.res.xml", kE2eTexts);

unsigned g_e2e_about = 0;
const ORVA::ORVACommandNameDef kE2eCommands[] = {{&g_e2e_about, L"e2eAbout", nullptr},
                                                 {nullptr, nullptr, nullptr}};

class e2e_module : public ORVA::CORVAModule
{
public:
    explicit e2e_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"e2e", mgr, nullptr) {}
    // Modules go last to first: the UI manager, the first module, is still there.
    ~e2e_module() override
    {
        e2e_line(std::string("deleted|uimgr=") + (mgr().find_module(L"uimgr") ? "alive" : "gone"));
    }

    void OnLoadModule() override
    {
        e2e_line("OnLoadModule");
        CORVAModule::OnLoadModule();
    }
    const ORVA::ORVACommandNameDef *GetCommandNameDef() override { return kE2eCommands; }
    ORVA::resource_mgr *get_resource_mgr() override { return &g_e2e_resources; }
    bool OnDdeExecute(const ORVA::CStringW &name, const std::vector<ORVA::CStringW> &args) override
    {
        if (name != L"e2e" || args.size() != 1)
            return false;
        e2e_line("OnDdeExecute|" + platform::to_utf8(args[0].GetString()));
        if (args[0] == L"close")
        {
            ORVA::CWnd *frame = ORVA::AfxGetMainWnd();
            if (frame == nullptr)
                return false;
            frame->PostMessage(platform::WM_CLOSE);
        }
        return args[0] == L"ping" || args[0] == L"close";
    }
    bool OnCreate() override
    {
        e2e_line("OnCreate");
        moduleConfig().putString(L"e2e", L"written", L"by the test module");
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
