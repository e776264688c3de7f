// What the legend tests share: legends made of colour patterns, a notify object that records
// what it is told, a scripted setting dialog installed for one test, and the library's texts.
#pragma once

#include <orva/geodata/legend_value.h>
#include <orva/path_conf.h>
#include <orva/ui/legend_connector.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/view_resources.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ORVA::legend_tests
{
using pattern_ptr = intrusive_ptr<CLegendPatternImpl>;

// The library's English texts, loaded once.
inline void load_legend_texts()
{
    static const bool loaded = [] {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

// A colour pattern of integer values 0, 10, 20, ... with the colours given, one item each.
inline pattern_ptr colour_pattern(const wchar_t *name, const std::vector<CLegendPatternImpl::color_type> &colours,
                                  bool interpolation = false, ORVALegendBoundary boundary = lb_equal)
{
    pattern_ptr pattern(new CLegendPatternImpl());
    pattern->set_type(lt_color);
    pattern->set_value_type(lvt_int32);
    pattern->set_boundary(boundary);
    pattern->set_name(name);
    pattern->set_interpolation(interpolation);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const std::wstring value = std::to_wstring(10 * i);
        const std::wstring text = std::wstring(name) + L" " + value;
        pattern->append(value.c_str(), text.c_str(), colours[i], lvc_value);
    }
    return pattern;
}

inline CLegendValue legend_of(std::vector<pattern_ptr> patterns, size_t active = 0)
{
    CLegendValue legend;
    legend.patterns() = std::move(patterns);
    legend.set_active(active);
    return legend;
}

// Red, green and blue of a COLORREF.
inline CLegendPatternImpl::color_type rgba(unsigned char r, unsigned char g, unsigned char b)
{
    return CLegendPatternImpl::color_type{r, g, b, 255};
}

// Records every call as "<tag> <operation>"; the answer to OnInitLegendSetting is the test's.
class recording_notify : public IORVAPropertyLegendNotify
{
public:
    recording_notify(std::vector<std::wstring> &log, const wchar_t *tag) : m_log(log), m_tag(tag) {}
    void OnLegendChanged(CORVAPropertyLegendValue &value) override { record(L"changed", value); }
    bool OnInitLegendSetting(CORVAPropertyLegendValue &value, CORVALegendSettingDialog &dialog) override
    {
        record(L"init", value);
        last_dialog = &dialog;
        return init_answer;
    }
    void OnLegendSettingChanged(CORVAPropertyLegendValue &value) override { record(L"setting changed", value); }
    void OnLegendClicked(CORVAPropertyLegendValue &value) override { record(L"clicked", value); }

    bool init_answer = true;
    CORVALegendSettingDialog *last_dialog = nullptr;
    std::vector<CORVAPropertyLegendValue *> values;

private:
    void record(const wchar_t *what, CORVAPropertyLegendValue &value)
    {
        m_log.push_back(m_tag + L" " + what);
        values.push_back(&value);
    }
    std::vector<std::wstring> &m_log;
    std::wstring m_tag;
};

using connector_ptr = intrusive_ptr<CORVALegendConnectorImpl>;

// Colours from blue to red over count items.
inline std::vector<CLegendPatternImpl::color_type> ramp(int count)
{
    std::vector<CLegendPatternImpl::color_type> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(rgba(static_cast<unsigned char>(255 * i / std::max(1, count - 1)), 90,
                               static_cast<unsigned char>(255 - 255 * i / std::max(1, count - 1))));
    return colours;
}

// A layer of the test: its legend value, its notify object and its sink.
struct layer
{
    layer(std::vector<std::wstring> &log, const wchar_t *tag, const wchar_t *name, CLegendValue legend)
        : notify(log, tag), value(std::move(legend)),
          sink(new CORVALegendConnectorSinkImpl(&notify, name, &value))
    {
    }
    connector_ptr connector() const { return sink->connector(); }

    recording_notify notify;
    CORVAPropertyLegendValue value;
    std::unique_ptr<CORVALegendConnectorSinkImpl> sink;
};

// The setting dialog as a script: records the value it was built on and whether it was shown,
// then answers OK with the edit applied to the legend, or Cancel.
struct scripted_dialog
{
    int built = 0;
    int shown = 0;
    CORVAPropertyLegendValue *value = nullptr;
    bool ok = true;
    std::function<void(CLegendValue &)> edit;
    std::function<void()> while_shown;
};

inline scripted_dialog *&current_dialog()
{
    static scripted_dialog *dialog = nullptr;
    return dialog;
}

inline bool run_scripted_dialog(CORVAPropertyLegendValue &value,
                                const std::function<bool(CORVALegendSettingDialog &)> &init)
{
    scripted_dialog &script = *current_dialog();
    ++script.built;
    script.value = &value;
    // The connector only passes the dialog on to its owner, which compares its address.
    if (!init(*reinterpret_cast<CORVALegendSettingDialog *>(&script)))
        return false;
    ++script.shown;
    if (script.while_shown)
        script.while_shown();
    if (!script.ok)
        return false;
    if (script.edit)
        script.edit(*value);
    return true;
}

// Installs the script for the scope.
class scoped_dialog
{
public:
    explicit scoped_dialog(scripted_dialog &script)
    {
        current_dialog() = &script;
        m_previous = set_legend_setting_dialog_function(&run_scripted_dialog);
    }
    ~scoped_dialog()
    {
        set_legend_setting_dialog_function(m_previous);
        current_dialog() = nullptr;
    }
    scoped_dialog(const scoped_dialog &) = delete;
    scoped_dialog &operator=(const scoped_dialog &) = delete;

private:
    legend_setting_dialog_function m_previous;
};
} // namespace ORVA::legend_tests
