// The main frame with the real map view host over a recording 3-D view: the host's factory makes
// the recording view, every message box is captured, and the host records its default handling.
#pragma once

#include "../frame/frame_fixture.h"

#include "recording_view3d.h"

#include <orva/frame.h>
#include <orva/ui/view.h>

namespace ORVA::shell_tests
{
// The view the next host makes, and how many the factory made.
struct view_factory_state
{
    intrusive_ptr<ui_test::recording_view3d> next;
    int made = 0;
};

inline view_factory_state &view_factory() noexcept
{
    static view_factory_state state;
    return state;
}

inline intrusive_ptr<view3d> make_recorded_view(handler_manager &handlers)
{
    ++view_factory().made;
    view_factory().next->handlers = &handlers;
    return view_factory().next;
}

// The host with its default handling recorded ("default <message>").
class recorded_host : public CORVAView
{
public:
    LRESULT DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_KEYDOWN || message == platform::WM_KEYUP || message == platform::WM_SYSKEYDOWN ||
            message == platform::WM_SYSKEYUP || message == platform::WM_ENTERMENULOOP ||
            message == platform::WM_EXITMENULOOP)
            calls().push_back(L"default " + std::to_wstring(message));
        return CORVAView::DefWindowProc(message, wparam, lparam);
    }
};

inline std::vector<std::wstring> &message_boxes()
{
    static std::vector<std::wstring> boxes;
    return boxes;
}

class ViewFrameTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        message_boxes().clear();
        m_previous_boxes = set_message_box_handler([](const wchar_t *text, unsigned) {
            message_boxes().push_back(text);
            return 1;
        });
        m_previous_factory = set_glview_factory(&make_recorded_view);
        view_factory().made = 0;
        recorded = new ui_test::recording_view3d();
        view_factory().next = recorded;
        recorded->default_answer = true;
        recorded->set_pane_rect(0, platform::RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        host = nullptr;
        view_factory().next = nullptr;
        recorded = nullptr;
        set_glview_factory(m_previous_factory);
        set_message_box_handler(m_previous_boxes);
    }
    // The frame with the real view host; false when the frame was not created.
    bool open_view()
    {
        host_factory = [this] {
            auto made = std::make_unique<recorded_host>();
            host = made.get();
            return made;
        };
        return open({}, true);
    }
    bool set_settings(const std::string &text)
    {
        return load(settings, "view-settings.xml", text, L"configuration");
    }

    intrusive_ptr<ui_test::recording_view3d> recorded;
    recorded_host *host = nullptr;

private:
    message_box_handler m_previous_boxes = nullptr;
    glview_factory m_previous_factory = nullptr;
};
} // namespace ORVA::shell_tests
