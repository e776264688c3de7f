// The menu configuration ("Rivora-menu.xml"), installed data a user may edit by hand: the input is
// the document, read as the frame reads it. Its menu bar, popup menus and toolbars are built over
// a module with a few commands (one with a hosted control); no menu and no toolbar list may start
// with a separator (strong separators are kept where they stand, so they may end a menu or follow
// another one).
#include "support.h"

#include <orva/syslog.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/toolbars.h>

#include <platform/ui/menus.h>
#include <platform/ui/window_table.h>

#include <cstdlib>

namespace
{
class fuzz_module : public ORVA::CORVAModule
{
public:
    explicit fuzz_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"x", mgr, nullptr) {}
    const ORVA::ORVACommandNameDef *GetCommandNameDef() override { return m_table; }
    ORVA::resource_mgr *get_resource_mgr() override { return nullptr; }
    int OnQueryItemImageIndex(unsigned command) override { return command % 2 == 0 ? 0 : -1; }

private:
    unsigned m_ids[4] = {};
    ORVA::ORVACommandNameDef m_table[5] = {{&m_ids[0], L"open", nullptr},
                                          {&m_ids[1], L"save", nullptr},
                                          {&m_ids[2], L"zscale", L"CORVAZScaleCmdItem"},
                                          {&m_ids[3], L"print", nullptr},
                                          {nullptr, nullptr, nullptr}};
};

// No separator first, at every level; no level deeper than the loader's limit.
void check_menu(platform::HMENU menu, int depth)
{
    if (menu == nullptr)
        return;
    if (depth > 6)
        std::abort();
    const int count = platform::ui::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        const unsigned state = platform::ui::GetMenuState(menu, static_cast<unsigned>(i), platform::MF_BYPOSITION);
        const bool separator = platform::ui::GetSubMenu(menu, i) == nullptr && (state & platform::MF_SEPARATOR) != 0;
        if (separator && i == 0)
            std::abort();
        check_menu(platform::ui::GetSubMenu(menu, i), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] { return ORVA::ORVAGetSysLog().set_priority(ORVA::syslog_priority(0)); }();
    (void)quiet;
    const std::wstring folder = orva_fuzz::scratch_named("Rivora-menu.xml", data, size);
    ORVA::xml::CConfiguration document;
    if (!document.loadDocument(ORVA::pathname((folder + L"Rivora-menu.xml").c_str()), nullptr, false, false,
                               L"configuration"))
        return 0;
    platform::ui::window_table table;
    ORVA::CORVAModuleMgr mgr;
    auto *module = new fuzz_module(mgr);
    mgr.add_module(module);
    module->OnLoadModule();
    const ORVA::xml::CConfiguration no_global;
    ORVA::xml::CConfigMenuLoader loader(mgr, document, no_global, module);

    ORVA::CMenu menu;
    if (loader.LoadMenuBar(menu, L"menuBar"))
        check_menu(menu, 0);
    menu.DestroyMenu();
    if (loader.LoadPopupMenu(menu, L"popupMenus", L"context"))
        check_menu(menu, 0);
    menu.DestroyMenu();

    const ORVA::xml::node_list_ptr bars = document.selectNodes(L"toolBars", L"toolBar");
    for (int32_t i = 0; i < ORVA::xml::safeGetLength(bars) && i < 16; ++i)
    {
        std::vector<ORVA::CORVACustomToolBarItem> items;
        (void)loader.LoadCaption(bars->item(i)->attributes(), L"toolBarCaptions");
        if (loader.LoadToolBar(bars->item(i), items) && items.front().command == nullptr)
            std::abort();
        for (ORVA::CORVACustomToolBarItem &item : items)
        {
            check_menu(item.menu.hMenu(), 0);
            delete item.control;
        }
    }
    return 0;
}
