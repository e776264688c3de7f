// The virtual operations of the tool classes in their slots, as the plug-in is built against
// them: classes that override every operation and record its name are driven by one message (or
// call) of each kind, and the slot positions are read from the member pointers.
#include "view_fixture.h"

#include <orva/ui/edit_polyline_controller.h>
#include <orva/ui/edit_line_segs_controller.h>
#include <orva/ui/edit_rectangle_controller.h>
#include <orva/ui/line_seg_controller.h>
#include <orva/ui/measure_controller.h>
#include <orva/ui/parts_edit_controller.h>
#include <orva/ui/point_controllers.h>
#include <orva/ui/select_controllers.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ORVA;
using tool_test::view_fixture;

namespace
{
// Checks the order of virtual functions in the tool classes in two ways. Recording subclasses
// append a name to one shared list when an override runs, and SlotOrder::drive clears that list,
// performs one action and compares the names it left. slot_of reads table indices straight from
// member pointers, which ties the named order to fixed numbers. The driven tests start a handler
// whose body keeps a controller alive inside start, so an action that ends the controller has to
// come after those that still use it. The last two tests need no window and check indices alone.
std::vector<std::string> g_slots;
// The messages that reached a recording wndproc.
std::vector<unsigned> g_messages;

void note(const char *name)
{
    g_slots.push_back(name);
}

// The virtual-table index of a member pointer under the Itanium C++ ABI, which stores a virtual
// function as one plus its byte offset in the table.
template <class F> std::ptrdiff_t slot_of(F f)
{
    // A member pointer is two words under this ABI: ptr identifies the function and adj adjusts
    // the object pointer. The index needs ptr alone.
    struct
    {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    // Stops the build where member pointers have another size, since the copy below would then
    // read or leave out the wrong bytes.
    static_assert(sizeof(F) == sizeof(raw));
    std::memcpy(&raw, &f, sizeof raw);
    // A non-virtual function is held as its plain address, which is expected to be even, so the
    // low bit tells the two kinds apart. A failure here does not stop the test, and the number
    // returned after it means nothing.
    EXPECT_EQ(raw.ptr % 2, 1u) << "not a virtual function";
    // With 8-byte pointers slot 3 is stored as 3 * 8 + 1 = 25, and (25 - 1) / 8 gives 3 again.
    return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void *));
}

// The message operations that controllers and hooks share, each recording its name.
template <class Base> class slot_messages : public Base
{
public:
    using Base::Base;
    // Records first and then lets Base route the message, so "wndproc" stands before the name of
    // the operation that the message reaches. Without the call to Base the message would not get
    // to the operations below.
    LRESULT wndproc(unsigned m, WPARAM w, LPARAM l, bool &handled) override
    {
        note("wndproc");
        g_messages.push_back(m);
        return Base::wndproc(m, w, l, handled);
    }
    // The derived recording classes add no destructor of their own, so one "destructor" in a
    // record is one destroyed object.
    ~slot_messages() override { note("destructor"); }
    // The comma runs the void note first and makes false the result. False means not handled, so
    // the message goes on to the default handling, which shows in the expected record of
    // OnRButtonUp.
    bool OnTimer(UINT_PTR) override { return note("OnTimer"), false; }
    bool OnKeyDown(unsigned, unsigned, unsigned) override { return note("OnKeyDown"), false; }
    bool OnKeyUp(unsigned, unsigned, unsigned) override { return note("OnKeyUp"), false; }
    bool OnChar(unsigned, unsigned, unsigned) override { return note("OnChar"), false; }
    bool OnLButtonDown(unsigned, point2i) override { return note("OnLButtonDown"), false; }
    bool OnLButtonUp(unsigned, point2i) override { return note("OnLButtonUp"), false; }
    bool OnLButtonDblClk(unsigned, point2i) override { return note("OnLButtonDblClk"), false; }
    bool OnRButtonDown(unsigned, point2i) override { return note("OnRButtonDown"), false; }
    bool OnRButtonUp(unsigned, point2i) override { return note("OnRButtonUp"), false; }
    bool OnRButtonDblClk(unsigned, point2i) override { return note("OnRButtonDblClk"), false; }
    bool OnMouseMove(unsigned, point2i) override { return note("OnMouseMove"), false; }
    bool OnMouseWheel(unsigned, short, point2i) override { return note("OnMouseWheel"), false; }
    bool OnCancelMode() override { return note("OnCancelMode"), false; }
    bool OnSetCursor(HWND, unsigned, unsigned) override { return note("OnSetCursor"), false; }
    void OnUpdateEffect(point2i) override { note("OnUpdateEffect"); }
};

// Adds the operations that a controller has beyond those of a hook. The overrides that call
// CORVAController keep the real control flow, so a record also shows what the base calls in turn;
// the others stop at their note.
class slot_controller : public slot_messages<CORVAController>
{
public:
    using slot_messages::slot_messages;
    // Esc and Enter end the step; Ctrl+Z and Ctrl+Y reach the base's undo and redo.
    bool OnKeyDown(unsigned k, unsigned r, unsigned f) override
    {
        note("OnKeyDown");
        if (k == platform::VK_ESCAPE)
            return terminate(true, false);
        if (k == platform::VK_RETURN)
            return terminate(false, false);
        // For 'A' without Ctrl the base adds no name, so that record stays at "wndproc",
        // "OnKeyDown".
        return CORVAController::OnKeyDown(k, r, f);
    }
    bool terminate(bool cancel, bool force) override
    {
        note("terminate");
        return CORVAController::terminate(cancel, force);
    }
    void update_effect() override
    {
        note("update_effect");
        CORVAController::update_effect();
    }
    bool OnUndo() override { return note("OnUndo"), true; }
    bool OnRedo() override { return note("OnRedo"), true; }
    // False here does not keep Ctrl+Z from OnUndo: the expected record for that key has no
    // "CanUndo" in it.
    bool CanUndo() const override { return note("CanUndo"), false; }
    bool CanRedo() const override { return note("CanRedo"), false; }
    bool query_cancel_controller() const override
    {
        note("query_cancel_controller");
        // The base puts the question to the handler, so one call leaves the name twice when the
        // handler is a slot_handler.
        return CORVAController::query_cancel_controller();
    }
    void OnStart() override
    {
        note("OnStart");
        CORVAController::OnStart();
    }
    void OnPostStart() override { note("OnPostStart"); }
    void OnTerminate() override
    {
        note("OnTerminate");
        CORVAController::OnTerminate();
    }
};

// Has just enable beyond the shared operations, which puts enable at slot 18, where a controller
// has terminate.
class slot_hook : public slot_messages<CORVAControllerHook>
{
public:
    using slot_messages::slot_messages;
    void enable(bool on) override
    {
        note("enable");
        CORVAControllerHook::enable(on);
    }
};

// Runs the function it is given as its handler_main. The function's locals, a controller and
// perhaps a hook, live until start returns inside it, so a test can hold pointers to them while
// the controller runs. The tests create the handler with new and hand it to mgr.start; it is
// destroyed once its body has ended, which the records show as their last "destructor".
class slot_handler : public CORVAHandler
{
public:
    slot_handler(CORVAModule &module, std::function<void(slot_handler &)> body)
        : CORVAHandler(module), m_body(std::move(body))
    {
    }
    // Does not call CORVAHandler, so the "terminate" action leaves the handler alive for the
    // actions after it.
    bool terminate() override { return note("terminate"), false; }
    // With asking false the answer is true whatever may_end holds; with asking true may_end
    // decides.
    bool can_terminate(bool asking) const override { return note("can_terminate"), !asking || may_end; }
    // False refuses a cancel, so Esc in the controller test leaves the step running for the
    // actions that follow.
    bool query_cancel_controller() const override { return note("query_cancel_controller"), false; }
    ~slot_handler() override { note("destructor"); }
    using CORVAHandler::start;
    bool may_end = true;

protected:
    void handler_main() override
    {
        note("handler_main");
        m_body(*this);
    }

private:
    std::function<void(slot_handler &)> m_body;
};

class slot_mgr : public CORVAHandlerMgr
{
public:
    ~slot_mgr() override { note("destructor"); }
    LRESULT wndproc(unsigned m, WPARAM w, LPARAM l, bool &handled) override
    {
        note("wndproc");
        return CORVAHandlerMgr::wndproc(m, w, l, handled);
    }
    void update_effect() override
    {
        note("update_effect");
        CORVAHandlerMgr::update_effect();
    }
    void update_guidance() override
    {
        note("update_guidance");
        CORVAHandlerMgr::update_guidance();
    }
    void show_information(const controller *source, const CStringW &text) override
    {
        // The two overloads record different texts, as the bare function name would not tell which
        // of the two slots was reached.
        note("show_information (controller)");
        CORVAHandlerMgr::show_information(source, text);
    }
    void show_information(const handler *source, const CStringW &text) override
    {
        note("show_information (handler)");
        CORVAHandlerMgr::show_information(source, text);
    }
    void hide_information() override
    {
        note("hide_information");
        CORVAHandlerMgr::hide_information();
    }
};

using platform::MAKELPARAM;
using platform::MAKEWPARAM;

// mgr is a plain CORVAHandlerMgr here, so its own operations leave no names and the records hold
// just those of the controller, hook and handler. ManagerSlots uses the recording manager instead.
class SlotOrder : public view_fixture<CORVAHandlerMgr>
{
protected:
    // The view has the focus already, so the start message brings no focus messages along.
    SlotOrder() { table.set_focus(window); }

    // One action with the exact names it must leave, in order. slot is the operation under test
    // and need not come first or last in recorded: for the controller's "terminate" it is the
    // third of five.
    struct stimulus
    {
        const char *slot;
        std::function<void()> act;
        std::vector<std::string> recorded;
    };

    // Runs each stimulus on its own record and checks what it reached; the slots, in the order
    // given, must be the class's table.
    void drive(const std::vector<stimulus> &stimuli, const std::vector<std::string> &table_order)
    {
        std::vector<std::string> slots;
        for (const stimulus &s : stimuli)
        {
            // Cleared right before the action, so names left by starting the handler or by an
            // earlier action do not count.
            g_slots.clear();
            s.act();
            // The whole list is compared, so an extra call fails just as a missing one does. A
            // failure does not stop the remaining actions.
            EXPECT_EQ(g_slots, s.recorded) << s.slot;
            slots.push_back(s.slot);
        }
        // Checks the order in which the stimuli were written down, not the table itself; the
        // slot_of checks in the tests supply the real numbers.
        EXPECT_EQ(slots, table_order);
    }

    // One of each message the view passes on, with the names it reaches after the routing.
    std::vector<stimulus> messages(const std::vector<std::string> &prefix)
    {
        // Puts the prefix in front: with prefix {"wndproc"}, with({"OnTimer"}) gives "wndproc",
        // "OnTimer". Capturing by reference is enough because it is called before messages
        // returns.
        const auto with = [&](std::initializer_list<std::string> names) {
            std::vector<std::string> all = prefix;
            all.insert(all.end(), names);
            return all;
        };
        // The position packs x = 20 into the low word and y = 30 into the high word, 30 * 65536 +
        // 20 = 1966100.
        const LPARAM at = MAKELPARAM(20, 30);
        // The actions run after messages has returned, so they take at by copy with [=, this]; a
        // reference to it would dangle.
        return {
            {"OnTimer", [=, this] { send(platform::WM_TIMER, 7); }, with({"OnTimer"})},
            {"OnKeyDown", [=, this] { send(platform::WM_KEYDOWN, 'A', 1); }, with({"OnKeyDown"})},
            {"OnKeyUp", [=, this] { send(platform::WM_KEYUP, 'A', 1); }, with({"OnKeyUp"})},
            {"OnChar", [=, this] { send(platform::WM_CHAR, 'a', 1); }, with({"OnChar"})},
            {"OnLButtonDown", [=, this] { send(platform::WM_LBUTTONDOWN, 1, at); }, with({"OnLButtonDown"})},
            {"OnLButtonUp", [=, this] { send(platform::WM_LBUTTONUP, 0, at); }, with({"OnLButtonUp"})},
            {"OnLButtonDblClk", [=, this] { send(platform::WM_LBUTTONDBLCLK, 1, at); }, with({"OnLButtonDblClk"})},
            {"OnRButtonDown", [=, this] { send(platform::WM_RBUTTONDOWN, 2, at); }, with({"OnRButtonDown"})},
            // A right-button release left to the default handling comes back as WM_CONTEXTMENU.
            {"OnRButtonUp", [=, this] { send(platform::WM_RBUTTONUP, 0, at); }, [&] {
                 // With prefix {"wndproc"} the record becomes "wndproc", "OnRButtonUp", "wndproc".
                 // The message that comes back passes through wndproc but has no operation of its
                 // own to record.
                 std::vector<std::string> names = with({"OnRButtonUp"});
                 names.insert(names.end(), prefix.begin(), prefix.end());
                 return names;
             }()},
            {"OnRButtonDblClk", [=, this] { send(platform::WM_RBUTTONDBLCLK, 2, at); }, with({"OnRButtonDblClk"})},
            {"OnMouseMove", [=, this] { send(platform::WM_MOUSEMOVE, 0, at); }, with({"OnMouseMove"})},
            {"OnMouseWheel", [=, this] { send(platform::WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at); },
             with({"OnMouseWheel"})},
            {"OnCancelMode", [=, this] { send(platform::WM_CANCELMODE); }, with({"OnCancelMode"})},
            {"OnSetCursor",
             [=, this] {
                 // wParam is the window under the cursor; the low word 1 stands for its client
                 // area and the high word is the mouse message that led to the request.
                 send(platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(1, platform::WM_MOUSEMOVE));
             },
             with({"OnSetCursor"})},
        };
    }
};

// These fifteen names take slots 3 to 17 in controllers and hooks alike. OnUpdateEffect is not
// reached by a message, so messages leaves it out and both tests add an action for it right behind
// that list.
const std::vector<std::string> kMessageSlots = {
    "OnTimer",       "OnKeyDown",       "OnKeyUp",     "OnChar",       "OnLButtonDown", "OnLButtonUp",
    "OnLButtonDblClk", "OnRButtonDown", "OnRButtonUp", "OnRButtonDblClk", "OnMouseMove", "OnMouseWheel",
    "OnCancelMode",  "OnSetCursor",     "OnUpdateEffect"};

// Takes a by value and extends that copy, so kMessageSlots can be passed without being changed.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SlotOrder, ControllerOperationsInTheirTableOrder)
{
    // Set inside the body and read after mgr.start has returned. That works because mgr.start
    // comes back while the body still waits in self.start(step), which keeps the local step alive.
    slot_controller *running = nullptr;
    auto *tool = new slot_handler(module, [&](slot_handler &self) {
        slot_controller step(module);
        running = &step;
        self.start(step);
    });
    ASSERT_TRUE(mgr.start(tool));
    ASSERT_NE(running, nullptr);
    controller &step = *running;

    // The "destructor" action builds a second controller without starting it, so leaving the scope
    // records one name and the running step is not touched.
    std::vector<stimulus> stimuli = {
        {"wndproc", [this] { send(platform::WM_NULL); }, {"wndproc"}},
        {"destructor", [this] { slot_controller other(module); }, {"destructor"}},
    };
    for (stimulus &s : messages({"wndproc"}))
        stimuli.push_back(s);
    // The Ctrl key is taken from the key state, not from the message, so it is set around the
    // send. It is released again so that the later Enter arrives as a plain key.
    const auto ctrl_key = [this](unsigned vk) {
        table.set_key_state(platform::VK_CONTROL, true);
        send(platform::WM_KEYDOWN, vk, 1);
        table.set_key_state(platform::VK_CONTROL, false);
    };
    // The last action must stay last: Enter ends the step, and step may not be used after it. Its
    // record has no "query_cancel_controller", since terminate(false, false) is not a cancel, and
    // its two "destructor" entries are the step and then the handler. Esc does ask, first the step
    // and through it the handler, and is refused.
    const std::vector<stimulus> rest = {
        {"OnUpdateEffect", [&] { step.OnUpdateEffect(point2i{1, 2}); }, {"OnUpdateEffect"}},
        {"terminate", [this] { key(platform::VK_ESCAPE); },
         {"wndproc", "OnKeyDown", "terminate", "query_cancel_controller", "query_cancel_controller"}},
        {"update_effect", [this] { mgr.update_effect(); }, {"update_effect", "OnUpdateEffect"}},
        {"OnUndo", [&] { ctrl_key('Z'); }, {"wndproc", "OnKeyDown", "OnUndo"}},
        {"OnRedo", [&] { ctrl_key('Y'); }, {"wndproc", "OnKeyDown", "OnRedo"}},
        {"CanUndo", [&] { step.CanUndo(); }, {"CanUndo"}},
        {"CanRedo", [&] { step.CanRedo(); }, {"CanRedo"}},
        {"query_cancel_controller", [&] { step.query_cancel_controller(); },
         {"query_cancel_controller", "query_cancel_controller"}},
        {"OnStart", [&] { step.OnStart(); }, {"OnStart"}},
        {"OnPostStart", [this] { send(g_msgPostStartController); }, {"wndproc", "OnPostStart"}},
        {"OnTerminate", [this] { key(platform::VK_RETURN); },
         {"wndproc", "OnKeyDown", "terminate", "OnTerminate", "destructor", "destructor"}},
    };
    stimuli.insert(stimuli.end(), rest.begin(), rest.end());
    drive(stimuli, concat({"wndproc", "destructor"},
                          concat(kMessageSlots, {"terminate", "update_effect", "OnUndo", "OnRedo", "CanUndo",
                                                 "CanRedo", "query_cancel_controller", "OnStart", "OnPostStart",
                                                 "OnTerminate"})));
    EXPECT_EQ(mgr.active_handler(), nullptr);

    // The slots themselves: the destructor takes two entries after wndproc.
    EXPECT_EQ(slot_of(&CORVAController::wndproc), 0);
    // The list of names has one entry for the destructor where the table has two, so from here on
    // a slot is one more than the zero-based position in the list: OnTimer is at position 2 and
    // slot 3.
    EXPECT_EQ(slot_of(&CORVAController::OnTimer), 3);
    EXPECT_EQ(slot_of(&CORVAController::OnKeyDown), 4);
    EXPECT_EQ(slot_of(&CORVAController::OnMouseWheel), 14);
    EXPECT_EQ(slot_of(&CORVAController::OnSetCursor), 16);
    EXPECT_EQ(slot_of(&CORVAController::OnUpdateEffect), 17);
    EXPECT_EQ(slot_of(&CORVAController::terminate), 18);
    EXPECT_EQ(slot_of(&CORVAController::update_effect), 19);
    EXPECT_EQ(slot_of(&CORVAController::OnUndo), 20);
    EXPECT_EQ(slot_of(&CORVAController::CanRedo), 23);
    EXPECT_EQ(slot_of(&CORVAController::query_cancel_controller), 24);
    EXPECT_EQ(slot_of(&CORVAController::OnStart), 25);
    EXPECT_EQ(slot_of(&CORVAController::OnPostStart), 26);
    // The last base slot. A tool's first new operation is expected at 28, so one more virtual
    // function in the base would also move the numbers in the tests of the tools below.
    EXPECT_EQ(slot_of(&CORVAController::OnTerminate), 27);
}

TEST_F(SlotOrder, HookOperationsInTheirTableOrder)
{
    slot_hook *running = nullptr;
    ASSERT_TRUE(mgr.start(new slot_handler(module, [&](slot_handler &self) {
        CORVAController step(module);
        // Declared after step and so destroyed before it: the hook goes while the controller it
        // was given still exists. step is a plain CORVAController and records nothing, so the
        // names are the hook's or the handler's.
        slot_hook hook(module, &step, true);
        running = &hook;
        self.start(step);
    })));
    ASSERT_NE(running, nullptr);
    controller_hook &hook = *running;
    // Serves the temporary hook of the "destructor" action, so that hook is not put on the running
    // step.
    CORVAController idle(module);

    std::vector<stimulus> stimuli = {
        {"wndproc", [this] { send(platform::WM_NULL); }, {"wndproc"}},
        {"destructor", [&] { slot_hook other(module, &idle, true); }, {"destructor"}},
    };
    for (stimulus &s : messages({"wndproc"}))
        stimuli.push_back(s);
    // The controller's own part in this call leaves no name, so one "OnUpdateEffect" is the
    // hook's.
    stimuli.push_back({"OnUpdateEffect", [this] { mgr.update_effect(); }, {"OnUpdateEffect"}});
    stimuli.push_back({"enable", [&] { hook.enable(true); }, {"enable"}});
    drive(stimuli, concat({"wndproc", "destructor"}, concat(kMessageSlots, {"enable"})));

    // The registered messages are the controller's before any hook sees them.
    g_messages.clear();
    // Delivers what is still queued, with g_messages just emptied, so the loop below covers those
    // messages too. The names are cleared after it, which leaves g_slots to the terminate message
    // alone.
    deliver_posted();
    g_slots.clear();
    send(g_msgTerminateController);
    // The hook and then the handler. A "wndproc" in front would mean that the hook had seen the
    // terminate message.
    EXPECT_EQ(g_slots, (std::vector<std::string>{"destructor", "destructor"}));
    EXPECT_EQ(mgr.active_handler(), nullptr);
    for (unsigned m : g_messages)
    {
        EXPECT_NE(m, g_msgPostStartController);
        EXPECT_NE(m, g_msgTerminateController);
    }

    EXPECT_EQ(slot_of(&CORVAControllerHook::wndproc), 0);
    EXPECT_EQ(slot_of(&CORVAControllerHook::OnTimer), 3);
    EXPECT_EQ(slot_of(&CORVAControllerHook::OnUpdateEffect), 17);
    EXPECT_EQ(slot_of(&CORVAControllerHook::enable), 18);
}

TEST_F(SlotOrder, HandlerOperationsInTheirTableOrder)
{
    slot_handler *first = nullptr;
    ASSERT_TRUE(mgr.start(first = new slot_handler(module, [&](slot_handler &self) {
        CORVAController step(module);
        self.start(step);
    })));
    // Valid up to the "destructor" action in the list below, which ends the step and with it this
    // handler.
    handler &tool = *first;
    // The order matters at the end. "handler_main" comes when the first handler is already gone,
    // so no question to it enters the record. The new handler's body is empty, so its main returns
    // at once and it is destroyed within the same mgr.start, giving "handler_main", "destructor".
    drive({
              {"terminate", [&] { tool.terminate(); }, {"terminate"}},
              {"can_terminate", [this] { mgr.is_handler_terminatable(); }, {"can_terminate"}},
              {"query_cancel_controller", [this] { mgr.active_controller()->query_cancel_controller(); },
               {"query_cancel_controller"}},
              {"destructor", [this] { mgr.active_controller()->terminate(false, false); }, {"destructor"}},
              {"handler_main", [this] { mgr.start(new slot_handler(module, [](slot_handler &) {})); },
               {"handler_main", "destructor"}},
          },
          {"terminate", "can_terminate", "query_cancel_controller", "destructor", "handler_main"});

    EXPECT_EQ(slot_of(&CORVAHandler::terminate), 0);
    EXPECT_EQ(slot_of(&CORVAHandler::can_terminate), 1);
    EXPECT_EQ(slot_of(&CORVAHandler::query_cancel_controller), 2);
}

class ManagerSlots : public view_fixture<slot_mgr>
{
};

TEST_F(ManagerSlots, ManagerOperationsInTheirTableOrder)
{
    // A reference to the base class, so the direct calls below go through the base's table and
    // still arrive in slot_mgr.
    handler_manager &manager = mgr;
    CORVAController *running = nullptr;
    slot_handler *tool = nullptr;
    ASSERT_TRUE(mgr.start(tool = new slot_handler(module, [&](slot_handler &self) {
        CORVAController step(module);
        running = &step;
        self.start(step);
    })));
    g_slots.clear();
    // The guidance and information actions start at the handler or the controller, not at the
    // manager, which shows that their requests end up in the manager's operations.
    const std::vector<std::pair<const char *, std::function<void()>>> stimuli = {
        {"destructor", [] { slot_mgr other; }},
        {"wndproc", [&] { bool handled = false; manager.wndproc(platform::WM_NULL, 0, 0, handled); }},
        {"update_effect", [&] { manager.update_effect(); }},
        {"update_guidance", [&] { tool->set_guidance(CStringW(L"guidance")); }},
        {"show_information (controller)", [&] { running->show_information(CStringW(L"c")); }},
        {"show_information (handler)", [&] { tool->show_information(CStringW(L"h")); }},
        {"hide_information", [&] { tool->hide_information(); }},
    };
    std::vector<std::string> reached, order;
    for (const auto &s : stimuli)
    {
        g_slots.clear();
        s.second();
        // An assertion that ends the test, because front on an empty list is undefined.
        ASSERT_FALSE(g_slots.empty()) << s.first;
        // The first name is the operation that the action reached. Names after it come from what
        // that operation calls in turn and are not compared here, unlike in SlotOrder::drive.
        reached.push_back(g_slots.front());
        order.push_back(s.first);
    }
    EXPECT_EQ(reached, order);
    EXPECT_EQ(order, (std::vector<std::string>{"destructor", "wndproc", "update_effect", "update_guidance",
                                               "show_information (controller)", "show_information (handler)",
                                               "hide_information"}));
    // Ends the step, so the body returns and the handler is finished before the fixture is torn
    // down. running and tool may not be used after this.
    running->terminate(false, false);

    // In the handler manager's own table (destructor at 0 and 1).
    using show_by_controller = void (handler_manager::*)(const controller *, const CStringW &);
    using show_by_handler = void (handler_manager::*)(const handler *, const CStringW &);
    EXPECT_EQ(slot_of(&handler_manager::wndproc), 2);
    EXPECT_EQ(slot_of(&handler_manager::update_effect), 3);
    EXPECT_EQ(slot_of(&handler_manager::update_guidance), 4);
    // The cast picks one overload; the bare name is ambiguous and slot_of could not deduce its
    // type.
    EXPECT_EQ(slot_of(static_cast<show_by_controller>(&handler_manager::show_information)), 5);
    EXPECT_EQ(slot_of(static_cast<show_by_handler>(&handler_manager::show_information)), 6);
    EXPECT_EQ(slot_of(&handler_manager::hide_information), 7);
}
} // namespace

// The edit tools, their records and stores append their operations behind their bases'.
TEST(EditToolSlots, OperationsFollowTheBasesInTheirOrder)
{
    using R = CORVAEditRectangleController;
    // OnStart keeps the number it has in CORVAController, 25, while the operations new in this
    // tool begin at 28.
    EXPECT_EQ(slot_of(&R::OnStart), 25);
    EXPECT_EQ(slot_of(&R::UpdateGuidance), 28);
    EXPECT_EQ(slot_of(&R::NormalizePoint), 29);
    EXPECT_EQ(slot_of(&R::FixupRect), 30);

    using P = CORVAEditPolyLineController;
    EXPECT_EQ(slot_of(&P::CanRedo), 23);
    EXPECT_EQ(slot_of(&P::UpdateShape), 28);
    EXPECT_EQ(slot_of(&P::UpdateGuidance), 29);
    EXPECT_EQ(slot_of(&P::CanTerminate), 30);
    EXPECT_EQ(slot_of(&P::OnUpdatePoint), 31);
    // Info has a table of its own that starts at 0, apart from the tool's.
    EXPECT_EQ(slot_of(&P::Info::CanTerminate), 0);
    EXPECT_EQ(slot_of(&P::Info::OnKeyDown), 1);

    using D = P::DataInfo;
    // Goes on behind Info's entries 0 and 1. The numbers checked are a selection: Insert at 6 and
    // Move at 8 leave 7 unnamed, yet a function added or removed in between would still shift Move
    // and fail here.
    EXPECT_EQ(slot_of(&D::Count), 2);
    EXPECT_EQ(slot_of(static_cast<latlon &(D::*)(size_t)>(&D::operator[])), 3);
    EXPECT_EQ(slot_of(static_cast<const latlon &(D::*)(size_t) const>(&D::operator[])), 4);
    EXPECT_EQ(slot_of(&D::Points), 5);
    EXPECT_EQ(slot_of(&D::Insert), 6);
    EXPECT_EQ(slot_of(&D::Move), 8);
    EXPECT_EQ(slot_of(&D::Distance), 12);
    EXPECT_EQ(slot_of(&D::Apply), 13);
    EXPECT_EQ(slot_of(&D::OnPointClicked), 17);
    EXPECT_EQ(slot_of(&P::IUndoable::OnUndo), 2);
    EXPECT_EQ(slot_of(&P::IUndoable::CanRedo), 5);

    using A = P::LatLonAltDataInfo;
    // The first slots past OnPointClicked at 17. These overloads take a latlonalt and have entries
    // of their own, apart from the Insert at 6 and the Move at 8.
    EXPECT_EQ(slot_of(static_cast<void (A::*)(size_t, const latlonalt &)>(&A::Insert)), 18);
    EXPECT_EQ(slot_of(static_cast<void (A::*)(size_t, const latlonalt &)>(&A::Move)), 19);
    using G = P::GlsLatLonAltDataInfo;
    EXPECT_EQ(slot_of(static_cast<void (G::*)(size_t, const gls_latlon_alt &)>(&G::Move)), 19);
    using UL = P::UndoableLatLonDataInfo;
    // The overloads with an undo session are new entries as well. They begin at 18 for plain
    // positions but at 20 for positions with altitude, behind the 18 and 19 checked in
    // LatLonAltDataInfo.
    EXPECT_EQ(slot_of(static_cast<void (UL::*)(CORVAUndoSession &, size_t, const latlon &)>(&UL::Insert)), 18);
    EXPECT_EQ(slot_of(static_cast<void (UL::*)(CORVAUndoSession &, size_t)>(&UL::Delete)), 19);
    EXPECT_EQ(slot_of(static_cast<void (UL::*)(CORVAUndoSession &, size_t, const latlon &)>(&UL::Move)), 20);
    using UA = P::UndoableLatLonAltDataInfo;
    EXPECT_EQ(slot_of(static_cast<void (UA::*)(CORVAUndoSession &, size_t, const latlonalt &)>(&UA::Insert)), 20);
    EXPECT_EQ(slot_of(static_cast<void (UA::*)(CORVAUndoSession &, size_t, const latlon &)>(&UA::Insert)), 21);
    EXPECT_EQ(slot_of(static_cast<void (UA::*)(CORVAUndoSession &, size_t)>(&UA::Delete)), 22);
    EXPECT_EQ(slot_of(static_cast<void (UA::*)(CORVAUndoSession &, size_t, const latlon &)>(&UA::Move)), 24);
    using UG = P::UndoableGlsLatLonAltDataInfo;
    EXPECT_EQ(slot_of(static_cast<void (UG::*)(CORVAUndoSession &, size_t, const latlon &)>(&UG::Move)), 24);
}

TEST(MapToolSlots, EachToolsOperationsFollowTheTwentySevenBaseSlots)
{
    using M = CORVAMeasureController;
    // Rows for the tools count on from 28, one past OnTerminate at 27, while the info rows belong
    // to separate tables and start low. Equal names need not share a slot: is_valid_location is 29
    // in the point tool, behind update_guidance, but 28 in the points tool.
    const struct
    {
        const char *name;
        std::ptrdiff_t slot, expected;
    } slots[] = {
        {"point update_guidance", slot_of(&CORVAPointController::update_guidance), 28},
        {"point is_valid_location", slot_of(&CORVAPointController::is_valid_location), 29},
        {"points is_valid_location", slot_of(&CORVAPointsController::is_valid_location), 28},
        {"points add_location", slot_of(&CORVAPointsController::add_location), 29},
        {"measure update_guidance", slot_of(&M::update_guidance), 28},
        {"measure add", slot_of(&M::add), 29},
        {"measure add_core", slot_of(&M::add_core), 30},
        {"measure remove", slot_of(&M::remove), 31},
        {"measure term", slot_of(&M::term), 32},
        {"measure on_term_finalize", slot_of(&M::on_term_finalize), 33},
        {"measure check_polygon", slot_of(static_cast<bool (M::*)()>(&M::check_polygon)), 34},
        {"measure check_polygon (position)", slot_of(static_cast<bool (M::*)(const latlon &)>(&M::check_polygon)), 35},
        {"measure check_polygon_core",
         slot_of(static_cast<bool (M::*)(const latlon_line_t &)>(&M::check_polygon_core)), 36},
        {"measure check_polygon_core (position)",
         slot_of(static_cast<bool (M::*)(const latlon_line_t &, const latlon &)>(&M::check_polygon_core)), 37},
        {"measure fixup_rect", slot_of(&M::fixup_rect), 38},
        {"measure after_move", slot_of(&M::after_move), 39},
        {"measure can_terminate", slot_of(&M::can_terminate), 40},
        {"measure normalize_point", slot_of(&M::normalize_point), 41},
        {"measure info update_line (position)",
         slot_of(static_cast<void (M::Info::*)(const intrusive_ptr<view3d> &, const latlon &)>(&M::Info::update_line)),
         0},
        {"measure info OnClearPoints", slot_of(&M::Info::OnClearPoints), 7},
        {"select object UpdateGuidance", slot_of(&CORVASelectObjectController::UpdateGuidance), 28},
        {"select info HitTest", slot_of(&CORVASelectObjectController::SelectInfo::HitTest), 2},
        {"select info GetGuidanceText", slot_of(&CORVASelectObjectController::SelectInfo::GetGuidanceText), 8},
        {"line segment can_terminate", slot_of(&CORVALineSegController::can_terminate), 28},
        {"line segment info UpdateLine", slot_of(&CORVALineSegController::Info::UpdateLine), 0},
        {"segments info UpdateShape", slot_of(&CORVAEditLineSegsController::Info::UpdateShape), 0},
        {"segments info GetNormalLineStyle", slot_of(&CORVAEditLineSegsController::Info::GetNormalLineStyle), 5},
    };
    // The loop goes on after a mismatch, so one run names all the rows that moved.
    for (const auto &s : slots)
        EXPECT_EQ(s.slot, s.expected) << s.name;
}
