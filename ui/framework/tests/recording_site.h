// A property grid site for tests: one active row over a fixed text area of a plain window, hooks
// that append their names to a list, and editors that are the core's edit, picker and a selector.
#pragma once

#include <orva/ui/property_grid_site.h>

#include <platform/ui/window_table.h>

#include <string>
#include <vector>

namespace ui_test
{
// Stands in for a property grid so that values can be edited and drawn without one. The hooks and
// the release and deactivation calls append a name to `calls`, so a test can compare the order of
// events, while the getters return public fields that a test sets beforehand. Editors are created
// as children of the one window made in the constructor, and the caller hands the current one back
// through `set_item_param`.
class recording_site final : public ORVA::IORVAPropertyGridSite
{
public:
    recording_site()
    {
        grid_window.CreateEx(0, platform::ui::STATIC_CLASS, L"grid", platform::WS_POPUP | platform::WS_VISIBLE,
                        platform::RECT{0, 0, 320, 120}, nullptr, 0);
    }
    ~recording_site()
    {
        // An editor still held in `param` belongs to the site and goes first, because it is a
        // child of the window destroyed next.
        delete param;
        grid_window.DestroyWindow();
    }

    void before_edit(ORVA::CORVAPropertyExchange &) override { calls.emplace_back("before_edit"); }
    bool validate(ORVA::CORVAPropertyExchange &) override
    {
        calls.emplace_back("validate");
        return agree;
    }
    void before_apply(ORVA::CORVAPropertyExchange &) override { calls.emplace_back("before_apply"); }
    void after_edit(ORVA::CORVAPropertyExchange &) override { calls.emplace_back("after_edit"); }
    void button_clicked(ORVA::CORVAPropertyExchange &) override { calls.emplace_back("clicked"); }

    uint32_t get_item_style() const override { return style; }
    int64_t get_item_data() const override { return data; }
    ORVA::CWnd *get_item_param() const override { return param; }
    void set_item_param(ORVA::CWnd *editor) override { param = editor; }
    ORVA::CRect get_item_rect() const override { return area; }
    ORVA::CRect get_item_edit_rect() const override { return area; }
    ORVA::CRect get_item_button_rect() const override
    {
        // The button takes the last 16 pixels of the row, matching `button_width`: with the
        // default area it spans x 184 to 200.
        return ORVA::CRect(area.right - 16, area.top, area.right, area.bottom);
    }
    void deactivate_item(bool cancel) override
    {
        // The name is logged before the active value is told, so hooks that the value triggers
        // appear after it. Without an active value the call is only logged.
        calls.emplace_back(cancel ? "deactivate_cancel" : "deactivate");
        if (active != nullptr)
            active->OnDeactivate(*this, cancel);
    }
    platform::HFONT font() const override { return nullptr; }
    int text_height() const override { return 16; }
    int dpi() const override { return dots_per_inch; }
    int button_width() const override { return 16; }
    ORVA::CORVAPropertyItemImpl *shown_item() const override { return nullptr; }
    ORVA::CWnd *window() const override { return const_cast<ORVA::CWnd *>(&window_); }
    ORVA::CWnd *modal_parent() const override { return const_cast<ORVA::CWnd *>(&window_); }

    ORVA::CORVAPropertyEditCtrl *create_edit(ORVA::CORVAPropertyValue &value, const ORVA::CRect &rect) override
    {
        auto *edit = new ORVA::CORVAPropertyEditCtrl(this, &value);
        // A failed creation frees the object here and returns null, so the caller owns an editor
        // only when it gets a pointer. The other two factories follow the same rule.
        if (!edit->Create(rect, &window_, 1))
        {
            delete edit;
            return nullptr;
        }
        return edit;
    }
    ORVA::CORVAPropertyComboBox *create_selector(ORVA::CORVAPropertyComboValue &value,
                                                 const ORVA::CRect &rect) override
    {
        auto *selector = new ORVA::CORVAPropertyComboBox(this, &value);
        if (!selector->Create(rect, &window_, 1))
        {
            delete selector;
            return nullptr;
        }
        return selector;
    }
    ORVA::CORVAPropertyDateTimeCtrl *create_date_time(ORVA::CORVAPropertyDateTime &value, const ORVA::CRect &rect,
                                                      int format) override
    {
        auto *picker = new ORVA::CORVAPropertyDateTimeCtrl(this, &value);
        if (!picker->Create(rect, &window_, 1, format))
        {
            delete picker;
            return nullptr;
        }
        return picker;
    }
    void release_editor(ORVA::CWnd *editor) override
    {
        // `param` keeps its old pointer here. The caller has to reset it through `set_item_param`,
        // since the destructor deletes whatever it still holds.
        calls.emplace_back("released");
        delete editor;
    }

    std::vector<std::string> calls;
    bool agree = true;
    uint32_t style = 0;
    int64_t data = 0;
    int dots_per_inch = 96;
    ORVA::CRect area{10, 2, 200, 22};
    ORVA::CWnd *param = nullptr;
    ORVA::CORVAPropertyValue *active = nullptr;

private:
    ORVA::CWnd window_;

public:
    ORVA::CWnd &grid_window = window_;
};
} // namespace ui_test
