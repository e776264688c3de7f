// Menus and toolbar item lists from XML. The menu bar, the toolbars and the context menus are
// described in the menu configuration ("Rivora-menu.xml") and the modules' resource files, and
// name their commands by module and command name; the loader turns them into menus (entries that
// exist and can be shown, separators only between entries, the caption from five sources, the
// access key marked) and into the item lists the toolbars are built from.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>
#include <orva/ui/menu.h>
#include <orva/xml_configuration.h>

#include <unordered_map>
#include <vector>

namespace ORVA
{
class CORVAModule;
class CORVAModuleMgr;
class CORVACustomCmdItem;
struct ORVACommandInfo;

// The one owner of a menu handle that toolbar drop-downs share; the menu is destroyed with the
// last reference.
class CORVAMenuImpl : public reference_counter_impl<CORVAMenuImpl>
{
public:
    explicit CORVAMenuImpl(platform::HMENU menu) noexcept : m_menu(menu) {}
    virtual ~CORVAMenuImpl();
    CORVAMenuImpl(const CORVAMenuImpl &) = delete;
    CORVAMenuImpl &operator=(const CORVAMenuImpl &) = delete;
    platform::HMENU handle() const noexcept { return m_menu; }

private:
    platform::HMENU m_menu;
};

class CORVAMenu
{
public:
    CORVAMenu() noexcept = default;
    explicit CORVAMenu(platform::HMENU menu) { *this = menu; }
    CORVAMenu(const CORVAMenu &) = default;
    CORVAMenu(CORVAMenu &&) noexcept = default;
    CORVAMenu &operator=(const CORVAMenu &) = default;
    CORVAMenu &operator=(CORVAMenu &&) noexcept = default;
    CORVAMenu &operator=(platform::HMENU menu);
    platform::HMENU hMenu() const noexcept { return m_impl ? m_impl->handle() : nullptr; }

private:
    intrusive_ptr<CORVAMenuImpl> m_impl;
};

// One entry of a toolbar item list: a command (with its drop-down menu or its hosted control) or
// a separator of a width.
struct CORVACustomToolBarItem
{
    CORVACustomToolBarItem(const ORVACommandInfo *command_, CORVAMenu menu_, CORVACustomCmdItem *control_)
        : command(command_), menu(std::move(menu_)), control(control_)
    {
    }
    explicit CORVACustomToolBarItem(int width_) noexcept : width(width_) {}

    const ORVACommandInfo *command = nullptr;
    CORVAMenu menu;
    CORVACustomCmdItem *control = nullptr; // not owned: passes to the toolbar button
    int width = 0;
};

namespace xml
{
class CConfigMenuLoader
{
public:
    CConfigMenuLoader(CORVAModuleMgr &mgr, const CConfiguration &document, const CConfiguration &global_resources,
                      const CORVAModule *default_module);

    // The element directly under the root as a menu bar.
    bool LoadMenuBar(CMenu &menu, const wchar_t *element) const;
    // The "popup" with the id in the section as a popup menu.
    bool LoadPopupMenu(CMenu &menu, const wchar_t *section, const wchar_t *id) const;
    // Appends the items of one "toolBar" element; true when the list is not empty afterwards.
    bool LoadToolBar(const node_ptr &toolbar, std::vector<CORVACustomToolBarItem> &items) const;
    // The caption of a "popup" or "toolBar" element from its attributes.
    CStringW LoadCaption(const named_node_map_ptr &attributes, const wchar_t *section) const;
    // The caption with every "&" doubled and the access key of the mnemonic marked.
    static CStringW InitMnemonic(CStringW caption, CStringW mnemonic);

    // Builds a menu from the children of parent (also for the frame's menu bar).
    bool LoadMenu(const node_ptr &parent, CMenu &menu, bool popup, int depth, int maximum_depth) const;

private:
    const CORVAModule *resolve_module(const named_node_map_ptr &attributes) const;
    const ORVACommandInfo *resolve_command(const named_node_map_ptr &attributes) const;

    CORVAModuleMgr &m_mgr;
    const CConfiguration &m_document;
    const CConfiguration &m_global;
    const CORVAModule *m_default_module;
};
} // namespace xml

// A text dump of a menu for tests and logs: one line an entry, two spaces of indent a level, the
// id and the text of an item ("-" for a separator, "> text" for a sub-menu).
CStringW dump_menu(platform::HMENU menu);
} // namespace ORVA
