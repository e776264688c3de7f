// Dialog templates and their rewriting from a module's resource XML, which is installed data a
// user may edit by hand: the input's first byte times 4 bytes (at most what follows) are the
// "dialogs" section of the resource file, the rest the stored template bytes of dialog 0x7D0.
// The template is read, rewritten from the XML, and both the stored and the rewritten bytes are
// made into windows; a rewritten copy must read back, with the stored template's item count.
#include "support.h"

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/syslog.h>
#include <orva/ui/dialog_template.h>

#include <platform/ui/dialog_box.h>
#include <platform/ui/window_table.h>

#include <cstdlib>
#include <string>

namespace
{
const ORVA::resource_id_name_pair kDialogs[] = {{0x7D0, L"testDialog"}, {0, nullptr}};
const ORVA::resource_id_name_pair kControls[] = {{3016, L"edtJprZone"}, {3040, L"icoWait"}, {0, nullptr}};
const ORVA::resource_initialize_data kModule = {nullptr, 0, 0, kDialogs, 2, kControls, 3};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const bool quiet = [] { return ORVA::ORVAGetSysLog().set_priority(ORVA::syslog_priority(0)); }();
    (void)quiet;
    const orva_fuzz::two_parts parts = orva_fuzz::split_at_first_byte(data, size, 4);
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><dialogs>" +
                            std::string(reinterpret_cast<const char *>(parts.first), parts.first_size) +
                            "</dialogs></resources>\n";
    const std::wstring folder =
        orva_fuzz::scratch_named("fz.res.xml", reinterpret_cast<const uint8_t *>(xml.data()), xml.size());
    static const bool configured = [&]
    { return ORVA::CPathConf::InitLangSpecificConfigPath(folder.c_str(), folder.c_str()); }();
    (void)configured;
    ORVA::resource_mgr res(L"fz.res.xml", kModule);
    (void)res.initialize(nullptr);

    platform::ui::dialog_template stored;
    const bool readable = platform::ui::parse_dialog_template(parts.second, parts.second_size, stored);

    ORVA::CORVADialogTemplate copy;
    if (copy.Load(res, nullptr, 0x7D0, parts.second, parts.second_size))
    {
        platform::ui::dialog_template rewritten;
        if (!platform::ui::parse_dialog_template(copy.Data(), copy.Size(), rewritten) ||
            (readable && rewritten.items.size() != stored.items.size()))
            std::abort();
    }

    platform::ui::window_table table;
    if (platform::HWND dialog = platform::ui::create_dialog_indirect(table, parts.second, parts.second_size, {}))
        table.destroy_window(dialog);
    if (copy)
        if (platform::HWND dialog = platform::ui::create_dialog_indirect(table, copy.Data(), copy.Size(), {}))
            table.destroy_window(dialog);
    return 0;
}
