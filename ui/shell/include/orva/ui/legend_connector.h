// Legend connectors: how a module that colours its data by a legend shows the legend in the
// multi-legend pane and learns of the user's edits. The module owns the legend property value and
// a notify object, makes a sink per shown legend, and keeps the sink while the legend is shown;
// the sink owns the connector, which the multi-legend control holds while it shows the legend.
// Destroying the sink takes the connector out of its control.
//
// The legend setting dialog is built by one function that the dialog installs when the library
// starts (set_legend_setting_dialog_function); without one, opening the settings does nothing.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace ORVA
{
class CORVAPropertyLegendValue;
class CORVAMultiLegendCtrl;
class CORVALegendSettingDialog;

// What the owner of a legend is told and asked.
class IORVAPropertyLegendNotify
{
public:
    // The active pattern changed (through a connector, a sink or the multi-legend control).
    virtual void OnLegendChanged(CORVAPropertyLegendValue &value) = 0;
    // The setting dialog is built and not yet shown: the owner may set its field names, styles
    // and operations; false cancels, the dialog is then not shown.
    virtual bool OnInitLegendSetting(CORVAPropertyLegendValue &value, CORVALegendSettingDialog &dialog) = 0;
    // The edited legend was stored in the value (after OK, or copied from another of a group).
    virtual void OnLegendSettingChanged(CORVAPropertyLegendValue &value) = 0;
    // The legend's classes were clicked.
    virtual void OnLegendClicked(CORVAPropertyLegendValue &value) = 0;

protected:
    ~IORVAPropertyLegendNotify() = default;
};

// Builds the setting dialog on the value without a parent (all styles, no field names, operation
// bits 0x137F), calls init with it before it is shown (false: not shown, false returned), runs it
// modally and returns true when it was closed with OK, the edited legend then stored in value.
using legend_setting_dialog_function =
    bool (*)(CORVAPropertyLegendValue &value, const std::function<bool(CORVALegendSettingDialog &)> &init);
// Installs the function (null removes it) and returns the one installed before.
legend_setting_dialog_function set_legend_setting_dialog_function(legend_setting_dialog_function function) noexcept;
legend_setting_dialog_function get_legend_setting_dialog_function() noexcept;

class CORVALegendConnectorImpl : public reference_counter_impl<CORVALegendConnectorImpl>
{
public:
    using connector_list = std::vector<intrusive_ptr<CORVALegendConnectorImpl>>;

    // The value and the notify object (which may be null) must outlive the connector's use.
    CORVALegendConnectorImpl(IORVAPropertyLegendNotify *notify, const CStringW &name,
                             CORVAPropertyLegendValue *value);
    CORVALegendConnectorImpl(const CORVALegendConnectorImpl &) = delete;
    CORVALegendConnectorImpl &operator=(const CORVALegendConnectorImpl &) = delete;
    virtual ~CORVALegendConnectorImpl();

    void set_control(CORVAMultiLegendCtrl *control) noexcept { m_control = control; }
    void reset_control() noexcept { m_control = nullptr; }
    void disable_setting() noexcept { m_setting_disabled = true; }
    bool is_disable_setting() const noexcept { return m_setting_disabled; }
    void no_pattern_button(bool none) noexcept { m_no_pattern_button = none; }
    bool has_pattern_button() const noexcept { return !m_no_pattern_button; }

    // OnLegendChanged, when there is a notify object.
    void notify_change_active();
    // Makes the pattern active; the current index changes and tells nothing.
    void set_active(size_t index);
    // The caption; the control shows it at once.
    void set_name(const CStringW &name);
    // OnLegendClicked, when there is a notify object.
    void clicked();
    // Opens the setting dialog. With a group (the connectors shown together with this one), the
    // edited legend is copied into every other connector's value after OK, each told of it.
    void setting(const connector_list *group);

    CORVAPropertyLegendValue *legend_value() const noexcept { return m_value; }
    const CStringW &name() const noexcept { return m_name; }
    CORVAMultiLegendCtrl *control() const noexcept { return m_control; }
    IORVAPropertyLegendNotify *notify() const noexcept { return m_notify; }

private:
    CORVAPropertyLegendValue *m_value;
    CStringW m_name;
    CORVAMultiLegendCtrl *m_control = nullptr;
    IORVAPropertyLegendNotify *m_notify;
    bool m_setting_disabled = false;
    bool m_no_pattern_button = false;
};

class CORVALegendConnectorSinkImpl : public reference_counter_impl<CORVALegendConnectorSinkImpl>
{
public:
    CORVALegendConnectorSinkImpl(IORVAPropertyLegendNotify *notify, const CStringW &name,
                                 CORVAPropertyLegendValue *value);
    CORVALegendConnectorSinkImpl(const CORVALegendConnectorSinkImpl &) = delete;
    CORVALegendConnectorSinkImpl &operator=(const CORVALegendConnectorSinkImpl &) = delete;
    // Takes the connector out of the control that shows it.
    virtual ~CORVALegendConnectorSinkImpl();

    intrusive_ptr<CORVALegendConnectorImpl> connector() const { return m_connector; }
    void setting();
    void disable_setting();
    void set_active(size_t index);
    void set_name(const CStringW &name);

private:
    intrusive_ptr<CORVALegendConnectorImpl> m_connector;
};
} // namespace ORVA
