// The map tool framework on a window of the user-interface core and the recording 3-D view: every
// message reaches the handler manager through the view window's procedure, as the renderer passes
// them on, and what the tools ask of the view is read from the view's record.
#include "view_fixture.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/syslog.h>

#include <platform/fiber.h>
#include <platform/string_resources.h>
#include <platform/ui/window_table.h>
#include <platform/utf.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ORVA;
using tool_test::test_module;
using tool_test::view_fixture;

namespace
{
// What the tests' tools did, in order.
std::vector<std::string> g_log;
// Rises in each script_handler constructor and falls in its destructor. The tests never delete a
// handler themselves, so the count shows whether the manager did.
int g_live_handlers = 0;

// A handler whose body is a test's function.
class script_handler : public CORVAHandler
{
public:
    using body = std::function<void(script_handler &)>;
    script_handler(CORVAModule &module, std::string name, body main)
        : CORVAHandler(module), m_name(std::move(name)), m_main(std::move(main))
    {
        ++g_live_handlers;
    }
    // The "~name" line dates the deletion in g_log, which lets a test check that a handler
    // outlived its steps and hooks.
    ~script_handler() override
    {
        --g_live_handlers;
        g_log.push_back("~" + m_name);
    }

    // A request (asking true) can be refused through may_end; with asking false the answer is true
    // whatever may_end holds, so such an end cannot be refused.
    bool can_terminate(bool asking) const override { return asking ? may_end : true; }
    // The question is logged even when the answer is a refusal, so g_log shows that the handler
    // was consulted as well as what came of it.
    bool query_cancel_controller() const override
    {
        g_log.push_back(m_name + " asked to cancel");
        return may_cancel;
    }
    using CORVAHandler::start;

    // Public so that a test can flip the answers while the handler is already waiting in a step.
    bool may_end = true;
    bool may_cancel = true;

protected:
    // "returns" is logged only when the body runs to its end. After an interrupted step the
    // expected logs lack that line, although the body's locals are still destroyed.
    void handler_main() override
    {
        g_log.push_back(m_name + " runs");
        m_main(*this);
        g_log.push_back(m_name + " returns");
    }

private:
    std::string m_name;
    body m_main;
};

// A handler that takes command 1001 while it runs.
class command_handler : public script_handler
{
public:
    using script_handler::script_handler;
    // Shares id 1001 with the host's map, so the log line tells which of the two received the
    // command.
    void OnToolCommand() { g_log.push_back("tool command"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(command_handler, CCmdTarget)
ON_COMMAND(1001, OnToolCommand)
END_MESSAGE_MAP()

// The manager of the view host, with commands of its own.
class host_handler_mgr : public CORVAHandlerMgr
{
public:
    // 1001 is also taken by command_handler and 1002 is not: the first shows who has precedence,
    // the second that an id unknown to the tool still reaches the host.
    void OnHostCommand() { g_log.push_back("host command"); }
    void OnHostCommand2() { g_log.push_back("host command 2"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(host_handler_mgr, CCmdTarget)
ON_COMMAND(1001, OnHostCommand)
ON_COMMAND(1002, OnHostCommand2)
END_MESSAGE_MAP()

// A tool step as the library's tools end: Enter confirms, Esc cancels; a left press takes the
// capture.
class key_controller : public CORVAController
{
public:
    key_controller(CORVAModule &module, std::string name) : CORVAController(module), m_name(std::move(name)) {}
    ~key_controller() override { g_log.push_back("~" + m_name); }

    // Enter passes on what terminate answers. Esc discards it and returns true, so the key counts
    // as handled even when the handler refuses the cancel and the step goes on.
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        if (key == platform::VK_RETURN)
            return terminate(false, false);
        if (key == platform::VK_ESCAPE)
        {
            terminate(true, false);
            return true;
        }
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
    // The answer is that of set_capture, so a press is reported as handled only if the view
    // granted the capture.
    bool OnLButtonDown(unsigned, point2i) override { return set_capture(); }
    // The base runs first, then the log line, then on_start, so a test's function acts on a step
    // that has already been started.
    void OnStart() override
    {
        CORVAController::OnStart();
        g_log.push_back(m_name + " OnStart");
        if (on_start)
            on_start(*this);
    }
    void OnPostStart() override { g_log.push_back(m_name + " OnPostStart"); }
    // Logged before the base class does its part, so the line stands ahead of everything the
    // ending sets off, such as the handler's body going on.
    void OnTerminate() override
    {
        g_log.push_back(m_name + " OnTerminate" + (is_interrupted() ? " interrupted" : ""));
        CORVAController::OnTerminate();
    }

    // What the step does once it runs under the manager.
    std::function<void(key_controller &)> on_start;

private:
    std::string m_name;
};

// A hook that logs its destruction and either registered message if one reaches it. The tests
// expect no such message line, because the controller answers those messages first.
class logged_hook : public CORVAControllerHook
{
public:
    logged_hook(CORVAModule &module, CORVAController *controller, std::string name)
        : CORVAControllerHook(module, controller, true), m_name(std::move(name))
    {
    }
    ~logged_hook() override { g_log.push_back("~" + m_name); }
    LRESULT wndproc(unsigned message, WPARAM wparam, LPARAM lparam, bool &handled) override
    {
        if (message == g_msgTerminateController || message == g_msgPostStartController)
            g_log.push_back(m_name + " saw a registered message");
        // The message goes on to the base whether it was logged or not, so the logging does not
        // change how the hook behaves.
        return CORVAControllerHook::wndproc(message, wparam, lparam, handled);
    }

private:
    std::string m_name;
};

class HandlerFramework : public view_fixture<host_handler_mgr>
{
protected:
    // g_log is global and outlives a test, so each test starts by emptying it.
    HandlerFramework() { g_log.clear(); }

    // The caller hands the raw pointer to a manager's start, which takes ownership even when it
    // refuses to run the handler: the refused "third" handler below is deleted unstarted.
    script_handler *handler(std::string name, script_handler::body body)
    {
        return new script_handler(module, std::move(name), std::move(body));
    }
};

TEST_F(HandlerFramework, GuidanceJoinsHandlerAndControllerTextsInPanelZero)
{
    // An empty optional stands for a hidden panel, which differs from a panel showing an empty
    // text.
    struct
    {
        const wchar_t *handler_text;
        const wchar_t *controller_text;
        std::optional<std::wstring> shown;
    } cases[] = {
        {L"Pick a point", L"", L"Pick a point"},
        {L"", L"Click the map", L"Click the map"},
        {L"Pick a point", L"Click the map", L"Pick a point\nClick the map"},
        {L"", L"", std::nullopt},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.shown ? platform::to_utf8(*c.shown) : "hidden"));
        view->clear_calls();
        // start comes back as soon as the body waits inside self.start(step), so the test goes on
        // while the handler is suspended there. The key message further down resumes the body,
        // which then runs to its end before key returns.
        ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
            self.set_guidance(CStringW(c.handler_text));
            key_controller step(module, "step");
            step.set_guidance(CStringW(c.controller_text));
            self.start(step);
        })));
        EXPECT_EQ(panel(0), c.shown);
        const auto last = view->texts({"set_guide_text_n", "hide_guide_text"});
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(last.empty());
        // The text is compared as UTF-8, but the length is that of the wide string. For the joined
        // case it is 12 + 1 + 13 = 26, the newline included.
        EXPECT_EQ(last.back(), c.shown ? "set_guide_text_n(0, \"" + platform::to_utf8(*c.shown) + "\", " +
                                             std::to_string(c.shown->size()) + ")"
                                       : std::string("hide_guide_text(0)"));
        key(platform::VK_RETURN);
        EXPECT_EQ(panel(0), std::nullopt) << "the ended tool leaves no guidance";
        EXPECT_EQ(mgr.active_handler(), nullptr);
    }
}

TEST_F(HandlerFramework, AManagerWithoutViewAsksTheViewNothing)
{
    host_handler_mgr bare;
    view->clear_calls();
    // This body starts no step, so it has run to its end by the time start returns.
    ASSERT_TRUE(bare.start(new script_handler(module, "tool", [&](script_handler &self) {
        self.set_guidance(CStringW(L"Pick a point"));
        self.show_information(CStringW(L"info"));
        self.hide_information();
    })));
    // The streamed front() is evaluated only when the expectation fails, and then the list has an
    // element.
    EXPECT_TRUE(view->calls.empty()) << view->calls.front().text();
    EXPECT_EQ(bare.view(), nullptr);

    // With no view of the module the capture operations answer false.
    modules.set_active_view(nullptr, nullptr);
    // This step is not started under a manager, so the capture calls have nothing but the module
    // to find a view through.
    key_controller step(module, "step");
    EXPECT_FALSE(step.set_capture());
    EXPECT_FALSE(step.is_captured());
    EXPECT_FALSE(step.has_capture());
    EXPECT_FALSE(step.release_capture());
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(HandlerFramework, InformationTextsLiveInPanelOneAsLongAsTheirOwner)
{
    // Turns the optional panel text into a plain string, so that a hidden panel can be logged and
    // compared like a shown one.
    const auto shown = [&] { return panel(1) ? platform::to_utf8(*panel(1)) : std::string("hidden"); };
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller first(module, "first");
        first.on_start = [](key_controller &step) { step.show_information(CStringW(L"controller info")); };
        self.start(first);
        // The first step is still in scope here, so its text went when the step ended and not when
        // the object was destroyed.
        g_log.push_back("after the first step: " + shown());
        self.show_information(CStringW(L"handler info"));
        key_controller second(module, "second");
        self.start(second);
        g_log.push_back("after the second step: " + shown());
        key_controller third(module, "third");
        self.start(third);
    })));
    EXPECT_EQ(shown(), "controller info");
    key(platform::VK_RETURN);
    // One Enter ends the first step and lets the body run on into the second, so the last line is
    // the second start and the line before it is what the body logged between the two steps.
    EXPECT_EQ(g_log.back(), "second OnStart");
    EXPECT_EQ(g_log[g_log.size() - 2], "after the first step: hidden") << "a controller's text ends with it";
    EXPECT_EQ(shown(), "handler info");
    key(platform::VK_RETURN);
    EXPECT_EQ(g_log[g_log.size() - 2], "after the second step: handler info") << "a handler's text outlives its steps";
    // The manager can take down a text that the handler put up, while that handler is still
    // running.
    mgr.hide_information();
    EXPECT_EQ(shown(), "hidden");
    EXPECT_EQ(view->texts({"hide_guide_text"}).back(), "hide_guide_text(1)");
    key(platform::VK_RETURN);
    EXPECT_EQ(mgr.active_handler(), nullptr);
    EXPECT_EQ(view->count("hide_status_text"), 0u) << "the view's own status text is another panel";

    // A handler's text goes when the handler ends.
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        self.show_information(CStringW(L"until the end"));
        key_controller step(module, "step");
        self.start(step);
    })));
    EXPECT_EQ(shown(), "until the end");
    key(platform::VK_RETURN);
    EXPECT_EQ(mgr.active_handler(), nullptr);
    EXPECT_EQ(shown(), "hidden");
}

TEST_F(HandlerFramework, CommandsGoToTheRunningHandlerFirst)
{
    g_log.clear();
    EXPECT_TRUE(mgr.OnCmdMsg(1001, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, std::vector<std::string>{"host command"});
    ASSERT_TRUE(mgr.start(new command_handler(module, "tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
    })));
    // Drops the lines from starting the tool, so the comparison below holds commands alone.
    g_log.clear();
    EXPECT_TRUE(mgr.OnCmdMsg(1001, CN_COMMAND, nullptr, nullptr));
    // The tool's map has no 1002, so the command falls through to the manager's own map. 1003 is
    // in neither map and comes back false.
    EXPECT_TRUE(mgr.OnCmdMsg(1002, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(mgr.OnCmdMsg(1003, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"tool command", "host command 2"}));
    key(platform::VK_RETURN);
    g_log.clear();
    EXPECT_TRUE(mgr.OnCmdMsg(1001, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, std::vector<std::string>{"host command"});
}

TEST_F(HandlerFramework, EscapeWithTheCaptureAsksTheHandlerWithoutTheMouse)
{
    // The pointer is kept to change may_cancel later. It is valid only while the tool runs, since
    // the manager deletes the handler at its end.
    script_handler *tool = handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        g_log.push_back(self.start(step) ? "completed" : "cancelled");
    });
    tool->may_cancel = false;
    ASSERT_TRUE(mgr.start(tool));
    // The press makes the step take the capture; the clear_calls below then removes that
    // begin_capture from the record.
    send(platform::WM_LBUTTONDOWN, 0, platform::MAKELPARAM(5, 5));
    auto *step = static_cast<CORVAController *>(mgr.active_controller());
    ASSERT_TRUE(step->is_captured());
    view->clear_calls();

    key(platform::VK_ESCAPE);
    const auto capture_calls = [&] { return view->texts({"begin_capture", "end_capture", "has_capture"}); };
    // The capture is let go before the handler is asked and taken again after its refusal, so the
    // handler could use the mouse while it decides.
    EXPECT_EQ(capture_calls(), (std::vector<std::string>{"end_capture()", "begin_capture()"}));
    EXPECT_EQ(mgr.active_controller(), step) << "the refusal keeps the tool running";
    EXPECT_TRUE(step->is_captured());
    EXPECT_TRUE(view->captured);

    // When the capture could not be let go, it is not taken again.
    view->captured = false;
    // The view has already lost the capture, so end_capture fails. The step then drops its own
    // flag and does not call begin_capture after the refusal.
    view->clear_calls();
    key(platform::VK_ESCAPE);
    EXPECT_EQ(capture_calls(), std::vector<std::string>{"end_capture()"});
    EXPECT_FALSE(step->is_captured());
    // Takes the capture again, so that the agreed cancel below also starts from a captured step.
    send(platform::WM_LBUTTONDOWN, 0, platform::MAKELPARAM(5, 5));

    tool->may_cancel = true;
    view->clear_calls();
    g_log.clear();
    key(platform::VK_ESCAPE);
    // The second begin_capture appears although the handler agreed: the capture is restored after
    // the question, whatever the answer, and released by the ending itself.
    EXPECT_EQ(capture_calls(), (std::vector<std::string>{"end_capture()", "begin_capture()", "end_capture()"}))
        << "asked without the mouse, then OnTerminate lets it go once";
    EXPECT_FALSE(view->captured);
    EXPECT_EQ(mgr.active_handler(), nullptr);
    // A cancel makes start return false and the body goes on, hence "cancelled" and "tool
    // returns". An interrupted step shows neither.
    EXPECT_EQ(g_log, (std::vector<std::string>{"tool asked to cancel", "step OnTerminate", "cancelled", "~step",
                                               "tool returns", "~tool"}));
}

TEST_F(HandlerFramework, HookAndControllerShareOneCapture)
{
    key_controller step(module, "step");
    // Declared after the step, so it is destroyed before the controller it refers to.
    logged_hook hook(module, &step, "hook");
    EXPECT_EQ(&hook.ctrlr(), &step);
    EXPECT_EQ(&hook.module(), &module);
    EXPECT_EQ(hook.active_view3d(), view);

    view->clear_calls();
    EXPECT_FALSE(step.release_capture());
    EXPECT_FALSE(step.has_capture());
    EXPECT_FALSE(hook.release_capture());
    EXPECT_FALSE(hook.has_capture());
    EXPECT_TRUE(view->calls.empty()) << "a capture never taken is not asked about";

    // Taken through the hook, the capture sets the step's flag, and releasing it through the step
    // clears it for the hook as well.
    EXPECT_TRUE(hook.set_capture());
    EXPECT_TRUE(step.is_captured());
    EXPECT_TRUE(step.has_capture());
    EXPECT_TRUE(step.release_capture());
    EXPECT_FALSE(hook.has_capture());
    // is_captured reads the flag without a call to the view, and hook.has_capture after the
    // release asks nothing either, so has_capture appears once.
    EXPECT_EQ(view->names(), (std::vector<std::string>{"begin_capture", "has_capture", "end_capture"}));

    view->capture_allowed = false;
    EXPECT_FALSE(step.set_capture());
    EXPECT_FALSE(step.is_captured());

    // A copy keeps the module and the flag.
    view->capture_allowed = true;
    step.set_capture();
    const key_controller copy(step);
    EXPECT_TRUE(copy.is_captured());
    EXPECT_EQ(&copy.module(), &module);
}

TEST_F(HandlerFramework, ViewGeometryIsThatOfTheActivePane)
{
    key_controller step(module, "step");
    // Pane 2 gets an offset rectangle, so an answer in coordinates starting at zero, or from
    // another pane, would show.
    view->set_pane_rect(2, platform::RECT{10, 20, 110, 220});
    view->active_pane = 2;
    rect2i r{};
    ASSERT_TRUE(step.get_view_rect(r));
    // The step passes -2 instead of the index 2, and the view answers with the rectangle of its
    // active pane.
    EXPECT_EQ(view->texts({"get_pane_rect"}).back(), "get_pane_rect(ptr, -2)");
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({10, 20, 110, 220}));

    // Clamping goes up to and including the right and bottom edges, while pt_in_view excludes
    // them. So {5000, -3} becomes {110, 20}, and {110, 100} stays as it is yet counts as outside.
    struct
    {
        point2i in;
        point2i clamped;
        bool inside;
    } cases[] = {
        {{5000, 5000}, {110, 220}, false}, {{-5000, -5000}, {10, 20}, false}, {{5000, -3}, {110, 20}, false},
        {{10, 20}, {10, 20}, true},        {{109, 219}, {109, 219}, true},    {{110, 100}, {110, 100}, false},
    };
    for (const auto &c : cases)
    {
        // clamp_to_view changes its argument in place, so a copy is clamped and c.in stays intact
        // for pt_in_view.
        point2i p = c.in;
        ASSERT_TRUE(step.clamp_to_view(p));
        EXPECT_EQ(p.x, c.clamped.x);
        EXPECT_EQ(p.y, c.clamped.y);
        EXPECT_EQ(step.pt_in_view(c.in), c.inside) << c.in.x << "," << c.in.y;
    }
    point2i corner{5000, 5000};
    step.clamp_to_view(corner);
    EXPECT_FALSE(step.pt_in_view(corner)) << "the clamped corner lies on the excluded edges";

    logged_hook hook(module, &step, "hook");
    EXPECT_TRUE(hook.pt_in_view(point2i{50, 50}));
    EXPECT_TRUE(hook.get_view_rect(r));

    // Left and right are both 10, so the width is zero and there is no point to clamp to.
    view->set_pane_rect(2, platform::RECT{10, 20, 10, 220});
    point2i p{0, 0};
    EXPECT_FALSE(step.clamp_to_view(p)) << "an empty pane";

    // With no active pane there is no rectangle, and the calls that depend on it fail too, through
    // the step and the hook alike.
    view->active_pane = -1;
    EXPECT_FALSE(step.get_view_rect(r));
    EXPECT_FALSE(step.pt_in_view(point2i{50, 50}));
    EXPECT_FALSE(step.clamp_to_view(p));
    EXPECT_FALSE(hook.get_view_rect(r));
}

TEST_F(HandlerFramework, CallOnSetCursorAsksTheViewWindowAsAMouseMoveWould)
{
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
    })));
    // Drops what starting the tool may have recorded, so the single entry expected below comes
    // from the call under test.
    setcursor.clear();
    static_cast<CORVAController *>(mgr.active_controller())->CallOnSetCursor();
    ASSERT_EQ(setcursor.size(), 1u);
    EXPECT_EQ(setcursor[0].wparam, reinterpret_cast<WPARAM>(window));
    EXPECT_EQ(setcursor[0].lparam, static_cast<LPARAM>(0x02000001));
    key(platform::VK_RETURN);
}

TEST_F(HandlerFramework, ASecondHandlerEndsTheWaitingFirstBeforeItRuns)
{
    ASSERT_TRUE(mgr.start(handler("first", [&](script_handler &self) {
        key_controller step(module, "step");
        logged_hook hook(module, &step, "hook");
        self.start(step);
        // Must not show up in the log: once the step is interrupted, the statements after start
        // are not reached.
        g_log.push_back("first goes on");
    })));
    g_log.clear();
    ASSERT_TRUE(mgr.start(handler("second", [&](script_handler &self) {
        key_controller step(module, "step2");
        self.start(step);
    })));
    // The first tool is gone completely before the second runs: the step ends, the body's locals
    // go in reverse order of declaration, then the handler itself.
    EXPECT_EQ(g_log, (std::vector<std::string>{"step OnTerminate interrupted", "~hook", "~step", "~first",
                                               "second runs", "step2 OnStart"}));
    auto *step = static_cast<CORVAController *>(mgr.active_controller());
    ASSERT_NE(step, nullptr);

    // The second refuses to give way: a third is deleted unstarted.
    static_cast<script_handler *>(mgr.active_handler())->may_end = false;
    g_log.clear();
    EXPECT_FALSE(mgr.start(handler("third", [&](script_handler &) {})));
    EXPECT_EQ(g_log, std::vector<std::string>{"~third"});
    EXPECT_EQ(mgr.active_controller(), step);
    // may_end is still false, but it answers requests from outside; a step that completes by
    // itself ends its tool as usual.
    key(platform::VK_RETURN);
    EXPECT_EQ(mgr.active_handler(), nullptr);
}

TEST_F(HandlerFramework, TerminateOnAnEndedControllerDoesNothing)
{
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
        // The second terminate answers true without another OnTerminate, and its cancel argument
        // does not change the recorded outcome, which stays "completed".
        g_log.push_back(step.terminate(true, true) ? "again: true" : "again: false");
        g_log.push_back(step.is_canceled() ? "canceled" : "completed");
    })));
    g_log.clear();
    key(platform::VK_RETURN);
    EXPECT_EQ(g_log, (std::vector<std::string>{"step OnTerminate", "again: true", "completed", "~step",
                                               "tool returns", "~tool"}));
}

TEST_F(HandlerFramework, RegisteredMessagesEndAndStartTools)
{
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        logged_hook hook(module, &step, "hook");
        self.start(step);
        g_log.push_back("not reached");
    })));
    auto *step = static_cast<CORVAController *>(mgr.active_controller());
    ASSERT_NE(step, nullptr);
    g_log.clear();
    // Set to false so that the check after delivery proves that handling the posted start message
    // gives the window the focus.
    focused = false;
    deliver_posted();
    EXPECT_TRUE(focused);
    EXPECT_EQ(g_log, (std::vector<std::string>{"step OnPostStart"}));
    EXPECT_EQ(table.pending_messages(), 0u);

    // The controller answers before any hook sees the message.
    g_log.clear();
    bool handled = false;
    // Called on the manager directly, which makes the handled flag visible; the second half sends
    // the message through the window instead.
    EXPECT_EQ(mgr.wndproc(g_msgTerminateController, 0, 0, handled), 1);
    EXPECT_TRUE(handled);
    // No "hook saw a registered message" line, so the hook was passed over. "tool returns" is
    // missing too, as the body was interrupted.
    EXPECT_EQ(g_log, (std::vector<std::string>{"step OnTerminate interrupted", "~hook", "~step", "~tool"}));
    EXPECT_EQ(mgr.active_handler(), nullptr);

    // Sent to the view window while a tool runs, it ends the tool at once.
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
        g_log.push_back("not reached");
    })));
    g_log.clear();
    // RegisterWindowMessageW gives the same id for the same string, so a sender needs just the
    // name and not the library's variable.
    const unsigned terminate = RegisterWindowMessageW(L"ORVA::TerminateController");
    EXPECT_EQ(send(terminate), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"step OnTerminate interrupted", "~step", "~tool"}));
    EXPECT_EQ(mgr.active_handler(), nullptr);
    // The second tool ended before its posted start message was taken from the queue; delivering
    // it now must do no harm with no tool running.
    deliver_posted();
}

TEST_F(HandlerFramework, IdOverloadsFormatTheTranslatedText)
{
    // Static, so that its address lies in this module's own data, from which module_of finds the
    // module.
    static const platform::string_resource texts[] = {
        {61001, L"%d points"}, {61002, L"%d of %d"}, {61003, L"%s: %.1f m"}, {61004, L"100%"}};
    const platform::HINSTANCE here = platform::module_of(&texts);
    platform::add_string_resources(here, texts, 4);

    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    syslog &log = ORVAGetSysLog();
    // The log is shared by the whole process, so its priority is kept here and put back at the
    // end.
    const syslog_priority priority = log.get_priority();
    log.set_priority(syslog_plain);
    ASSERT_TRUE(log.init_path(pathname(files_test::wide(scratch.path()).c_str()), syslog::option_quiet, L"tools",
                              L".log"));
    // Opens the file anew at each call and so reads what has been written up to then.
    const auto log_lines = [&] {
        std::ifstream in(scratch.path() + "/tools.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };

    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        self.set_guidance(61001, 5);
        g_log.push_back(platform::to_utf8(std::wstring(self.guidance_text().GetString())));
        self.set_guidance(61099);
        g_log.push_back("[" + platform::to_utf8(std::wstring(self.guidance_text().GetString())) + "]");
        // One argument for two placeholders: the first becomes 5 and the second stays as written,
        // which gives "5 of %d" and one log line.
        self.set_guidance(61002, 5);
        key_controller step(module, "step");
        // 12.25 is exact in binary, so "%.1f" faces a tie and rounds to the even digit: 12.2, not
        // 12.3.
        step.on_start = [](key_controller &self) { self.show_information(61003, CStringW(L"Height"), 12.25); };
        // The lone percent sign is no valid format, so the text is shown unformatted and the
        // refusal is logged.
        step.set_guidance(61004);
        self.start(step);
    })));
    // Index 0 holds "tool runs", so the body's own lines start at 1.
    EXPECT_EQ(g_log[1], "5 points");
    EXPECT_EQ(g_log[2], "[]") << "a missing id gives an empty text";
    EXPECT_EQ(panel(0), std::wstring(L"5 of %d\n100%"));
    EXPECT_EQ(panel(1), std::wstring(L"Height: 12.2 m"));
    key(platform::VK_RETURN);

    // Two lines in all, so the unknown id 61099 gave an empty text without logging anything.
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u) << "one message for the missing argument, one for the refused format";
    EXPECT_NE(lines[0].find("61002"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("%d of %d"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("61004"), std::string::npos) << lines[1];
    log.set_priority(priority);
    // Points the log at another file name, so later messages do not go to tools.log.
    log.init_path(pathname(files_test::wide(scratch.path()).c_str()), syslog::option_quiet, L"after", L".log");
    platform::remove_string_resources(here);
}

TEST_F(HandlerFramework, AThousandHandlersLeaveNoLeakAndNoStack)
{
    // Linux lists one memory mapping per line in /proc/self/maps, so the line count is the number
    // of mappings.
    const auto mappings = [] {
        std::ifstream maps("/proc/self/maps");
        std::size_t n = 0;
        for (std::string line; std::getline(maps, line);)
            ++n;
        return n;
    };
    // One handler runs before the baseline is taken, so that whatever is set up on first use is
    // not counted as a leak.
    ASSERT_TRUE(mgr.start(handler("warm", [](script_handler &) {})));
    const std::size_t before = mappings();
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
            self.set_guidance(CStringW(L"step"));
            key_controller step(module, "step");
            logged_hook hook(module, &step, "hook");
            step.show_information(CStringW(L"info"));
            self.start(step);
        })));
        // Alternates the two ways out of the body, running on after Enter and being interrupted,
        // since each must free the stack and the locals.
        if (i % 2 == 0)
            key(platform::VK_RETURN);
        else
            send(g_msgTerminateController);
        // Without this the log would grow over a thousand rounds and its memory could blur the
        // count of mappings.
        g_log.clear();
    }
    deliver_posted();
    // Compares with zero and not with an earlier value, so handlers left over from previous tests
    // would fail it too.
    EXPECT_EQ(g_live_handlers, 0);
    EXPECT_EQ(mgr.active_handler(), nullptr);
    // Each stack is two mappings (guard and stack); a thousand left behind would show as 2000.
    EXPECT_LT(mappings(), before + 50);
}
} // namespace

namespace
{
std::vector<std::wstring> g_config_boxes;
// Takes the place of the message box: it keeps the text, a null one as empty, and answers IDOK at
// once so that the test does not wait for a user.
int record_config_box(const wchar_t *text, unsigned)
{
    g_config_boxes.emplace_back(text != nullptr ? text : L"");
    return platform::IDOK;
}
} // namespace

// The settings dialog runs only once the waiting tool has ended; a tool that refuses keeps the
// view and no dialog opens. Without pages the sheet only says so, which shows it ran.
TEST_F(HandlerFramework, TheSettingsDialogWaitsForTheActiveToolToEnd)
{
    modules.initialize(nullptr, &mgr);
    // The handler is set for the whole process, so the previous one is kept and put back at the
    // end.
    const message_box_handler previous = set_message_box_handler(record_config_box);
    g_config_boxes.clear();
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
    })));
    auto *tool = static_cast<script_handler *>(mgr.active_handler());
    tool->may_end = false;
    // The tool refuses the request, so the call returns with the tool still active and no box
    // recorded.
    modules.open_config_dialog();
    EXPECT_EQ(mgr.active_handler(), tool);
    EXPECT_TRUE(g_config_boxes.empty());

    tool->may_end = true;
    modules.open_config_dialog();
    EXPECT_EQ(mgr.active_handler(), nullptr);
    // Exactly one box: the refused attempt opened nothing, and the second ran the sheet once.
    EXPECT_EQ(g_config_boxes.size(), 1u);
    set_message_box_handler(previous);
    modules.cleanup();
}

// The frame's destruction ends the tool that waits in the view before the modules hear of it.
TEST_F(HandlerFramework, TheFramesDestructionEndsTheWaitingTool)
{
    modules.initialize(nullptr, &mgr);
    ASSERT_TRUE(mgr.start(handler("tool", [&](script_handler &self) {
        key_controller step(module, "step");
        self.start(step);
    })));
    // The tool would refuse a request to end; the frame's destruction must end it all the same.
    static_cast<script_handler *>(mgr.active_handler())->may_end = false;
    // Compared as a difference, so the check concerns this tool alone, whatever the count was
    // before.
    const int live = g_live_handlers;
    modules.OnDestroy();
    EXPECT_EQ(mgr.active_handler(), nullptr);
    EXPECT_EQ(g_live_handlers, live - 1);
    modules.cleanup();
}
