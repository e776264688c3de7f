// The base of every module of the desktop: the built-in UI manager, the project module and the
// object that each plug-in library returns from its entry point. The module manager owns the
// modules and calls them for every event of the main frame through the virtual operations below;
// plug-ins derive from this class across the library boundary, so the order of the virtual
// operations is part of the plug-in interface and must not change.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>
#include <orva/ui/cmd_target.h>
#include <orva/ui/controls.h>
#include <orva/ui/window_utils.h>
#include <orva/xml_configuration.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVAModuleMgr;
class CORVAFrameWnd;
class CORVAHandlerMgr;
class CORVAUIManager;
class CORVAView;
class CORVAPropertySheet;
class CControlBar;
class view3d;
class resource_mgr;
class image_buffer;

// One entry of a module's command table; a table ends with an entry whose id pointer is null.
struct ORVACommandNameDef
{
    unsigned *id;        // receives the command id (-1 when the module filtered the command out)
    const wchar_t *name; // the command's name, the "id" of the module's resource file
    const wchar_t *text; // copied into the command record
};

class CORVAModule : public CCmdTarget
{
public:
    // One command image; a table ends with an entry whose image index is negative.
    struct CommandImageDef
    {
        unsigned command; // 0 skips the entry
        int image;        // from 65536 on: the low 16 bits are the image, image / 65536 the overlay
        int toolbar_image;
    };
    // Where the module's default image list comes from.
    struct CDefaultImageData
    {
        struct entry
        {
            int target;
            int source;
        };
        platform::HINSTANCE instance = nullptr;
        int bitmap = -1;
        int count = 0;
        const entry *entries = nullptr;
    };

    CORVAModule(const wchar_t *name, CORVAModuleMgr &mgr, platform::HINSTANCE resource_handle);
    ~CORVAModule() override;
    CORVAModule(const CORVAModule &) = delete;
    CORVAModule &operator=(const CORVAModule &) = delete;

    virtual void OnLoadModule();
    virtual bool OnPreCreate() { return true; }
    virtual bool OnCreate();
    virtual bool OnInitToolBarImages();
    virtual bool OnPostCreate(int /*pass*/) { return true; }
    virtual bool ProcessCommandLine(std::vector<CStringW> & /*args*/) { return true; }
    // The list is shared by the modules in load order: a module removes the files it takes.
    virtual bool OnDropFiles(std::vector<CStringW> & /*paths*/) { return true; }
    virtual bool OnViewContextMenu(unsigned /*pane*/, CPoint /*point*/) { return false; }
    virtual void OnPreDestroy() {}
    virtual bool OnDestroy();
    virtual void OnExitInstance();
    virtual void OnBeforeDelete() {}
    virtual bool OnTimer(unsigned /*id*/) { return false; }
    virtual void OnInitMenuPopup(CMenu * /*menu*/, unsigned /*index*/, bool /*system*/) {}
    virtual void OnPreCommand() {}
    virtual void OnIdleUpdateCmdUI() {}
    virtual bool OnQueryTerminate() { return true; }
    virtual int OnQueryItemImageIndex(unsigned command);
    virtual void OnSysColorChange() { OnInitToolBarImages(); }
    virtual void OnEnable(bool /*enable*/) {}
    virtual void OnZScaleChanged(unsigned /*pane*/, double /*value*/) {}
    virtual void OnModuleMessage(unsigned /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {}
    virtual bool OnDdeExecute(const CStringW & /*name*/, const std::vector<CStringW> & /*args*/) { return false; }
    virtual LRESULT OnRegisteredMessage(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled);
    virtual bool GetMessageString(unsigned /*command*/, CStringW & /*text*/) { return false; }
    virtual bool FilterRegisteringCommand(const ORVACommandNameDef & /*entry*/) { return true; }
    virtual CDefaultImageData GetDefaultImageData() { return {}; }
    virtual bool IsCommandInhibited(unsigned /*command*/) { return false; }
    virtual resource_mgr *get_resource_mgr();
    virtual CTreeItem OnAddConfigPages(CORVAPropertySheet * /*sheet*/, const CTreeItem & /*parent*/) { return {}; }
    virtual bool get_splash_image(image_buffer & /*image*/) { return false; }
    virtual void OnViewSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {}
    virtual void OnGetMinMaxInfo(platform::ui::MINMAXINFO * /*info*/) {}
    virtual bool allow_toolbar(CControlBar * /*bar*/, const wchar_t * /*name*/) { return true; }
    virtual void OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/, bool & /*handled*/) {}
    virtual void OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/, bool & /*handled*/) {}
    virtual void OnSysKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/, bool & /*handled*/) {}
    virtual void OnSysKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/, bool & /*handled*/) {}
    virtual int DoMessageBox(const wchar_t * /*text*/, unsigned /*type*/, unsigned /*help*/, bool & /*handled*/)
    {
        return 0;
    }
    virtual void OnFrameWindowPosChanged(platform::ui::WINDOWPOS * /*pos*/) {}

protected:
    virtual const ORVACommandNameDef *GetCommandNameDef();
    virtual unsigned *const *GetControlIds();
    virtual CommandImageDef *GetCommandImageDef();
    virtual CommandImageDef *GetPopupImageDef();

public:
    const CStringW &name() const noexcept { return m_name; }
    CORVAModuleMgr &mgr() const noexcept { return m_mgr; }
    CORVAFrameWnd *frame() const noexcept;
    CORVAHandlerMgr *handler_mgr() const noexcept;
    CORVAUIManager *ui_mgr() const noexcept;
    unsigned new_pane_id() const noexcept;
    unsigned new_control_id() const noexcept;
    platform::HINSTANCE resource_handle() const noexcept { return m_resource_handle; }
    unsigned allocate_timer();
    unsigned set_timer(unsigned interval);
    bool kill_timer(unsigned id);
    bool pause_timer(unsigned id);
    bool restart_timer(unsigned id, unsigned interval);
    CORVAView *active_view() const noexcept;
    const intrusive_ptr<view3d> &active_view3d() const noexcept;
    void set_active_view(CORVAView *view, const intrusive_ptr<view3d> &view3d);
    CImageList &default_image_list() noexcept { return m_default_image_list; }
    xml::CConfiguration &moduleConfig() noexcept { return m_moduleConfig; }
    xml::CConfiguration &defaultModuleConfig() noexcept { return m_defaultModuleConfig; }
    bool PostModuleMessage(unsigned message, WPARAM wparam, LPARAM lparam);
    unsigned module_id() const noexcept { return m_module_id; }
    void AddShortcutKey(uint8_t flags, uint16_t key, uint16_t command);

    // The "popup" with the id under "popupMenus" of the resource file (none when null), else of
    // the application's menu configuration, as a popup menu of this module's commands.
    bool LoadPopupMenu(CMenu &menu, const resource_mgr *resources, const wchar_t *id);
    // A loaded menu at the screen point, its choice going to the main frame; the popup takes the
    // menu's handle (destroyed after it with auto_destroy). False for an empty menu or without
    // a frame.
    bool ShowPopupMenu(CMenu &menu, int x, int y, bool auto_destroy);
    // The popup loaded by LoadPopupMenu, at the point or at the last message's pointer place.
    bool ShowPopupMenu(const resource_mgr *resources, const wchar_t *id, int x, int y, bool auto_destroy);
    bool ShowPopupMenu(const resource_mgr *resources, const wchar_t *id, bool auto_destroy);

    // The image and overlay of a command image index (from 65536 on the overlay is index / 65536).
    static int image_of(int index) noexcept { return index >= 65536 ? index & 0xFFFF : index; }
    static int overlay_of(int index) noexcept { return index >= 65536 ? index / 65536 : 0; }

private:
    CStringW m_name;
    CORVAModuleMgr &m_mgr;
    platform::HINSTANCE m_resource_handle;
    CImageList m_default_image_list;
    unsigned m_module_id;
    xml::CConfiguration m_moduleConfig;
    xml::CConfiguration m_defaultModuleConfig;
};

// The entry point of a plug-in library, with C linkage: a new module object made on the manager.
extern "C" using ORVAInitModuleProc = CORVAModule *(CORVAModuleMgr *mgr);
} // namespace ORVA
