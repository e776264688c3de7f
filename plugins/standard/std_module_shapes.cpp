// The standard module's side of the object tree manager: the manager's registration with the UI
// manager, the object pane, the command routing that offers commands to the manager first, the
// dropped files, the termination question and the "StdNotify" message.
#include "std_module.h"

#include "std_object_tree.h"
#include "std_settings.h"

#include <orva/geodata/window_port.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/window_dc.h>

namespace
{
constexpr unsigned kStrObjectPane = 86;
// CBRS_LEFT with WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN and CBRS_FLOAT_MULTI.
constexpr uint32_t kObjectPaneStyle = 0x1400u | 0x56000040u;
constexpr uint32_t kObjectPaneTabbedStyle = 32;
constexpr uint32_t kObjectPanePaneStyle = 15;
constexpr int kObjectPaneIcon = 27;
} // namespace

bool CStdModule::shape_manager_enabled() const
{
    // Without the settings (before the create event) the default of the settings holds.
    return shape_manager != nullptr && (!settings || settings->enable_shape_manager);
}

void CStdModule::register_shape_manager()
{
    shape_manager = std::make_unique<CStdShapeMgr>(*this);
    if (ORVA::CORVAUIManager *ui = ui_mgr())
    {
        ui->set_shape_manager(shape_manager.get());
        ui->add_kml_traversable(shape_manager.get());
    }
}

void CStdModule::unregister_shape_manager()
{
    if (ORVA::CORVAUIManager *ui = ui_mgr(); ui != nullptr && shape_manager != nullptr)
    {
        if (ui->shape_manager() == shape_manager.get())
            ui->set_shape_manager(nullptr);
        ui->remove_kml_traversable(shape_manager.get());
    }
    shape_manager.reset();
}

bool CStdModule::create_object_pane()
{
    ORVA::CORVAFrameWnd *main = frame();
    if (main == nullptr)
        return false;
    const ORVA::CStringW caption = std_resource_mgr().getString(kStrObjectPane);
    int dpi = 96;
    {
        ORVA::CClientDC dc(main);
        if (dc.GetSafeHdc() != nullptr)
            dpi = dc.GetDeviceCaps(platform::ui::LOGPIXELSY);
    }
    const ORVA::CRect rect(0, 0, (300 * dpi + 48) / 96, (400 * dpi + 48) / 96);
    CObjectPane &pane = shape_manager->pane();
    if (!pane.Create(caption.GetString(), rect, static_cast<int>(object_tree_ctrl_id), kObjectPaneStyle, 0, true,
                     kObjectPaneTabbedStyle, kObjectPanePaneStyle))
        return false;
    pane.SetIcon(default_image_list(), kObjectPaneIcon);
    pane.EnableDocking(ORVA::CBRS_ALIGN_ANY);
    main->LayoutPane(&pane);
    shape_manager->notify_msg = ORVA::RegisterWindowMessageW(L"StdNotify");
    mgr().register_message_notify(this, shape_manager->notify_msg);
    return true;
}

bool CStdModule::OnCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info)
{
    // The object tree manager first, then the effect pane's transport page, then the module's map.
    if (shape_manager_enabled() && shape_manager->OnCmdMsg(id, code, extra, info))
        return true;
    if (EffectPaneCmdMsg(id, code, extra, info))
        return true;
    return CORVAModule::OnCmdMsg(id, code, extra, info);
}

bool CStdModule::OnDropFiles(std::vector<ORVA::CStringW> &paths)
{
    if (!shape_manager_enabled())
        return true;
    return shape_manager->DropFiles(paths);
}

bool CStdModule::OnQueryTerminate()
{
    if (!shape_manager_enabled())
        return true;
    return shape_manager->QueryClose();
}

ORVA::LRESULT CStdModule::OnRegisteredMessage(unsigned message, ORVA::WPARAM wparam, ORVA::LPARAM lparam,
                                              bool &handled)
{
    handled = false;
    if (shape_manager_enabled() && shape_manager->notify_msg != 0 && message == shape_manager->notify_msg)
    {
        handled = true;
        if (wparam == 0)
            shape_manager->OpenPendingLinkedFiles();
        else if (wparam == CStdShapeMgr::kIconsArrived)
            shape_manager->DrawArrivedIcons();
        return 0;
    }
    return CORVAModule::OnRegisteredMessage(message, wparam, lparam, handled);
}
