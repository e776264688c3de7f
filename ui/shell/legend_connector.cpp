// Legend connectors and their sinks: the active pattern, the caption, clicks and the setting
// dialog of a legend shown in the multi-legend control.
#include <orva/ui/legend_connector.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/view_resources.h>

namespace ORVA
{
namespace
{
// Hook that opens the legend setting dialog, shared by all connectors. While it is null,
// CORVALegendConnectorImpl::setting returns without doing anything.
legend_setting_dialog_function g_legend_setting_dialog = nullptr;
} // namespace

// Swaps the hook and hands back the previous one, so a caller can put it back later. Passing null
// turns the dialog off.
legend_setting_dialog_function set_legend_setting_dialog_function(legend_setting_dialog_function function) noexcept
{
    const legend_setting_dialog_function previous = g_legend_setting_dialog;
    g_legend_setting_dialog = function;
    return previous;
}

legend_setting_dialog_function get_legend_setting_dialog_function() noexcept
{
    return g_legend_setting_dialog;
}

CORVALegendConnectorImpl::CORVALegendConnectorImpl(IORVAPropertyLegendNotify *notify, const CStringW &name,
                                                   CORVAPropertyLegendValue *value)
    : m_value(value), m_name(name), m_notify(notify)
{
}

CORVALegendConnectorImpl::~CORVALegendConnectorImpl() = default;

void CORVALegendConnectorImpl::notify_change_active()
{
    if (m_notify != nullptr)
        m_notify->OnLegendChanged(*m_value);
}

void CORVALegendConnectorImpl::set_active(size_t index)
{
    // Choosing the pattern that is already active is a no-op: no redraw and no notification. An
    // owner that sets the same index again from its own change handler therefore causes no loop.
    if (m_value == nullptr || (*m_value)->get_active() == index)
        return;
    (*m_value)->set_active(index);
    // A connector may exist without a control. The value is already updated by then, so the redraw
    // and the owner both see the new index.
    if (m_control != nullptr)
        m_control->refresh_item(this);
    notify_change_active();
}

void CORVALegendConnectorImpl::set_name(const CStringW &name)
{
    m_name = name;
    if (m_control != nullptr)
        m_control->refresh_item(this);
}

void CORVALegendConnectorImpl::clicked()
{
    if (m_notify != nullptr)
        m_notify->OnLegendClicked(*m_value);
}

// Runs the dialog on this connector's value, then tells its owner, then copies the result to the
// group, and last redraws its own entry. A refused or cancelled dialog ends the call before any of
// these steps.
void CORVALegendConnectorImpl::setting(const connector_list *group)
{
    if (m_setting_disabled || m_value == nullptr)
        return;
    // The hook is read once, so the pointer tested for null is the one called below, even if the
    // hook is replaced meanwhile.
    const legend_setting_dialog_function dialog = g_legend_setting_dialog;
    if (dialog == nullptr)
        return;
    // Holders may let go of this connector while the owner is told of the edit.
    const intrusive_ptr<CORVALegendConnectorImpl> self(this);
    bool accepted = false;
    {
        // The view module's resources are current only inside this block. They are released before
        // the owner is told, so its handlers run with the caller's resource module.
        scoped_resource_module resources(view_module_handle());
        // Lets the owner adjust the dialog or refuse it before it is used; without an owner the
        // answer is always true.
        accepted = dialog(*m_value, [this](CORVALegendSettingDialog &prepared) {
            return m_notify == nullptr || m_notify->OnInitLegendSetting(*m_value, prepared);
        });
    }
    if (!accepted)
        return;
    if (m_notify != nullptr)
        m_notify->OnLegendSettingChanged(*m_value);
    if (group != nullptr)
    {
        // A copy: telling the others may change the control's entries and with them the list.
        const connector_list others = *group;
        for (const intrusive_ptr<CORVALegendConnectorImpl> &other : others)
        {
            // Skips empty entries, this connector and those without a value. For a group of A, B
            // and C edited through A, B and C receive a copy and one notification each, while A
            // was already told above.
            if (!other || other.get() == this || other->m_value == nullptr)
                continue;
            (*m_value)->copy_to(**other->m_value);
            // A member without a notify object still gets the copy; there is nobody to tell.
            if (other->m_notify != nullptr)
                other->m_notify->OnLegendSettingChanged(*other->m_value);
        }
    }
    if (m_control != nullptr)
        m_control->refresh_item(this);
}

CORVALegendConnectorSinkImpl::CORVALegendConnectorSinkImpl(IORVAPropertyLegendNotify *notify, const CStringW &name,
                                                           CORVAPropertyLegendValue *value)
    : m_connector(new CORVALegendConnectorImpl(notify, name, value))
{
}

CORVALegendConnectorSinkImpl::~CORVALegendConnectorSinkImpl()
{
    // The control may hold its own reference to the connector, so dropping m_connector alone would
    // not take the entry out of the control. It has to be removed explicitly.
    if (m_connector && m_connector->control() != nullptr)
        m_connector->control()->remove_legend(m_connector);
}

void CORVALegendConnectorSinkImpl::setting()
{
    // No group is passed, so an edit started from a sink changes its own legend alone.
    m_connector->setting(nullptr);
}

void CORVALegendConnectorSinkImpl::disable_setting()
{
    m_connector->disable_setting();
}

void CORVALegendConnectorSinkImpl::set_active(size_t index)
{
    m_connector->set_active(index);
}

void CORVALegendConnectorSinkImpl::set_name(const CStringW &name)
{
    m_connector->set_name(name);
}
} // namespace ORVA
