// Running one map tool under the handler manager of a test view: a handler whose body starts the
// test's controller and records how it ended, and a fixture with the flat ground of the recording
// view and the mouse and key messages of a user.
#pragma once

#include "view_fixture.h"

#include <orva/ui/cursors.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/view_resources.h>

#include <platform/string_resources.h>
#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <optional>
#include <utility>

namespace tool_test
{
// Starts the controller and waits for it; the result is start's answer.
class run_handler : public CORVAHandler
{
public:
    run_handler(CORVAModule &module, controller &step, std::optional<bool> &result, bool &may_cancel)
        : CORVAHandler(module), m_step(step), m_result(result), m_may_cancel(may_cancel)
    {
    }
    bool query_cancel_controller() const override { return m_may_cancel; }

protected:
    void handler_main() override { m_result = start(m_step); }

private:
    controller &m_step;
    std::optional<bool> &m_result;
    bool &m_may_cancel;
};

class tool_fixture : public view_fixture<CORVAHandlerMgr>
{
protected:
    // Window point (x, y) lies at latitude kLat0 - y * kScale, longitude kLon0 + x * kScale; the
    // tools' hit tolerance is 2 * 8 pixels.
    static constexpr double kLat0 = 0.5;
    static constexpr double kLon0 = 1.0;
    static constexpr double kScale = 1e-5;

    tool_fixture()
    {
        // The guidance texts stand as their keys, so a test reads which one a tool chose.
        static const platform::string_resource texts[] = {{289, L"designateLocation"},
                                                          {290, L"designateLocationOrEnter"},
                                                          {291, L"enterToConfirmOrDelete"},
                                                          {292, L"enterToConfirm"}};
        platform::add_string_resources(platform::module_of(&texts), texts, 4);
        m_texts_module = platform::module_of(&texts);
        view->ground.enabled = true;
        view->ground.origin = latlonalt(kLat0, kLon0, 0);
        view->ground.radians_per_pixel = kScale;
    }

    ~tool_fixture() override { platform::remove_string_resources(m_texts_module); }

    static latlon at(int x, int y) { return latlon(kLat0 - y * kScale, kLon0 + x * kScale); }

    // Runs the controller until it waits for input.
    void run(controller &step)
    {
        result.reset();
        ASSERT_TRUE(mgr.start(new run_handler(module, step, result, may_cancel)));
        ASSERT_EQ(mgr.active_controller(), &step);
    }

    void mouse(unsigned message, int x, int y, unsigned flags = 0)
    {
        send(message, flags, platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    }
    void press(int x, int y, unsigned flags = 0) { mouse(platform::WM_LBUTTONDOWN, x, y, flags | platform::MK_LBUTTON); }
    void move(int x, int y, unsigned flags = platform::MK_LBUTTON) { mouse(platform::WM_MOUSEMOVE, x, y, flags); }
    void release(int x, int y, unsigned flags = 0) { mouse(platform::WM_LBUTTONUP, x, y, flags); }
    void drag(int x0, int y0, int x1, int y1)
    {
        press(x0, y0);
        move(x1, y1);
        release(x1, y1);
    }
    void ctrl_key(unsigned vk)
    {
        table.set_key_state(platform::VK_CONTROL, true);
        key(vk);
        table.set_key_state(platform::VK_CONTROL, false);
    }
    // The cursor id the tool sets over a window point; the finger cursor (116), which no tool
    // here uses, when it set none.
    int cursor_at(int x, int y)
    {
        platform::ui::set_module_cursor(LoadFingerCursor());
        table.set_cursor_pos(platform::POINT{x, y});
        send(platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
             platform::MAKELPARAM(platform::HTCLIENT, platform::WM_MOUSEMOVE));
        return table.module_cursor().second;
    }
    size_t beeps() const { return table.beeps().size(); }
    std::wstring guidance() const { return panel(0).value_or(L""); }

    std::optional<bool> result;
    bool may_cancel = true;

private:
    platform::HINSTANCE m_texts_module = nullptr;
};
} // namespace tool_test
