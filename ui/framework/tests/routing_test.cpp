// Command routing through message maps, command-update records and run-time classes.
#include <orva/ui/cmd_target.h>
#include <orva/ui/menu.h>

#include <orva/geodata/window_port.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// Checks how commands, notifications and update requests travel along a chain of targets, and how
// messages and classes are looked up at run time. Each routing target tries its own message map
// and then passes the call to `next`, so the position in the chain decides who answers. Handlers
// append to this shared log, which has to be empty before a call whose effect is compared. The
// later tests use separate classes and leave the chain aside.
std::vector<std::string> g_routing_calls;

// A target that hands what it does not handle to the next one, as frames hand commands to views.
class routing_target : public CCmdTarget
{
public:
    CCmdTarget *next = nullptr;
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override
    {
        // The base call searches the maps of the object's class and its bases. Only when none has
        // an entry does the command move on, which gives earlier targets precedence.
        if (CCmdTarget::OnCmdMsg(id, code, extra, info))
            return true;
        // `extra` and `info` travel unchanged, so the target that finally matches fills them in. A
        // null `next` ends the chain with false; a chain that loops would recurse without end for
        // an unhandled id.
        return next != nullptr && next->OnCmdMsg(id, code, extra, info);
    }
};

class first_target : public routing_target
{
public:
    void OnFirst() { g_routing_calls.push_back("first"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(first_target, routing_target)
ON_COMMAND(100, OnFirst)
END_MESSAGE_MAP()

class second_target : public routing_target
{
public:
    void OnSecond() { g_routing_calls.push_back("second"); }
    void OnUpdateSecond(CCmdUI *ui) { ui->Enable(false); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(second_target, routing_target)
ON_COMMAND(200, OnSecond)
ON_UPDATE_COMMAND_UI(200, OnUpdateSecond)
END_MESSAGE_MAP()

class third_target : public routing_target
{
public:
    void OnRange(unsigned id) { g_routing_calls.push_back("third " + std::to_string(id)); }
    void OnUpdateRange(CCmdUI *ui)
    {
        // One handler serves the whole range and tells the items apart by id: 305 gets check 1,
        // while 301 gets 0. The text is set for both.
        ui->SetCheck(ui->m_nID == 305 ? 1 : 0);
        ui->SetText(L"range");
    }
    DECLARE_MESSAGE_MAP()
};
// Both ends of the range belong to it, so 300 and 309 are handled and 299 and 310 are not.
BEGIN_MESSAGE_MAP(third_target, routing_target)
ON_COMMAND_RANGE(300, 309, OnRange)
ON_UPDATE_COMMAND_UI_RANGE(300, 309, OnUpdateRange)
END_MESSAGE_MAP()

// The last target also answers 100, which the first one must take before it.
class fourth_target : public routing_target
{
public:
    void OnFourth() { g_routing_calls.push_back("fourth"); }
    void OnShadowed() { g_routing_calls.push_back("fourth 100"); }
    void OnUpdateFourth(CCmdUI *ui) { ui->SetRadio(true); }
    void OnNotifyClick(platform::ui::NMHDR *header, LRESULT *result)
    {
        // The logged id comes from the header and the 7 goes out through `result`, so a test can
        // see that both pointers arrived intact.
        g_routing_calls.push_back("notify " + std::to_string(header->idFrom));
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(fourth_target, routing_target)
ON_COMMAND(400, OnFourth)
ON_COMMAND(100, OnShadowed)
ON_UPDATE_COMMAND_UI(400, OnUpdateFourth)
ON_NOTIFY(static_cast<unsigned>(-2), 400, OnNotifyClick)
END_MESSAGE_MAP()

// A derived class's own map comes first, then its base's.
class derived_first_target : public first_target
{
public:
    void OnDerived() { g_routing_calls.push_back("derived"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(derived_first_target, first_target)
ON_COMMAND(101, OnDerived)
END_MESSAGE_MAP()

struct four_targets
{
    // The derived class stands at the head so that one chain covers both its own entry, 101, and
    // the inherited one, 100.
    derived_first_target first;
    second_target second;
    third_target third;
    fourth_target fourth;
    four_targets()
    {
        // The links point at members of this same object. A copy would still route into the
        // original, so the struct should stay where it was built.
        first.next = &second;
        second.next = &third;
        third.next = &fourth;
        g_routing_calls.clear();
    }
};

TEST(CommandRouting, ReachesTheFirstTargetWhoseMapHasTheCommand)
{
    four_targets targets;
    // The ids include both ends of the range and their neighbours outside it. Id 100 has handlers
    // in the first and the last target, and the expected log shows that just the first one runs.
    const struct
    {
        unsigned id;
        bool handled;
        const char *call;
    } cases[] = {{100, true, "first"},     {101, true, "derived"},   {200, true, "second"},
                 {300, true, "third 300"}, {309, true, "third 309"}, {400, true, "fourth"},
                 {310, false, nullptr},    {299, false, nullptr}};
    for (const auto &c : cases)
    {
        // Clearing on every pass keeps the comparison to the calls of one command.
        g_routing_calls.clear();
        EXPECT_EQ(targets.first.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.id;
        if (c.call != nullptr)
            EXPECT_EQ(g_routing_calls, std::vector<std::string>{c.call}) << c.id;
        else
            EXPECT_TRUE(g_routing_calls.empty()) << c.id;
    }
}

TEST(CommandRouting, HandlerQueryReportsTheTargetWithoutCalling)
{
    four_targets targets;
    // A non-null info turns the call into a query: the matching target is recorded and its handler
    // is not run. The test asks for 305, which only the third target's range covers.
    AFX_CMDHANDLERINFO info{nullptr, {.v_v = nullptr}};
    EXPECT_TRUE(targets.first.OnCmdMsg(305, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &targets.third);
    EXPECT_TRUE(g_routing_calls.empty());
}

TEST(CommandRouting, NotificationsCarryTheirHeaderAndResult)
{
    four_targets targets;
    platform::ui::NMHDR header{nullptr, 400, static_cast<unsigned>(-2)};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    // The message number sits in the high word and the notification code in the low word. 0xFFFE
    // is -2 cut to 16 bits, the code given in the map entry of the fourth target.
    const int code = static_cast<int>((platform::WM_NOTIFY << 16) | 0xFFFE);
    EXPECT_TRUE(targets.first.OnCmdMsg(400, code, &notify, nullptr));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(g_routing_calls, std::vector<std::string>{"notify 400"});
    // The same code as a plain command reaches no notification handler.
    EXPECT_FALSE(targets.first.OnCmdMsg(401, code, &notify, nullptr));
}

TEST(CommandUpdate, EachElementRecordsWhatItsUpdateHandlerSaid)
{
    four_targets targets;
    CCmdUI disabled, checked, unchecked, radio, plain, orphan;
    disabled.m_nID = 200;
    checked.m_nID = 305;
    unchecked.m_nID = 301;
    radio.m_nID = 400;
    plain.m_nID = 100; // a command handler but no update handler
    orphan.m_nID = 999;
    // The true argument asks for the default enabling of elements whose command has no update
    // handler. `plain` and `orphan` depend on it and end up enabled and disabled respectively.
    for (CCmdUI *ui : {&disabled, &checked, &unchecked, &radio, &plain, &orphan})
        ui->DoUpdate(&targets.first, true);

    EXPECT_TRUE(disabled.m_state.enable_set);
    EXPECT_FALSE(disabled.m_state.enabled);
    EXPECT_TRUE(checked.m_state.check_set);
    EXPECT_EQ(checked.m_state.check, 1);
    EXPECT_EQ(unchecked.m_state.check, 0);
    EXPECT_STREQ(checked.m_state.text.GetString(), L"range");
    EXPECT_TRUE(radio.m_state.radio_set);
    EXPECT_TRUE(radio.m_state.radio);
    // The handler for 400 sets the radio mark and nothing else, and the enable state has to remain
    // unset in that case.
    EXPECT_FALSE(radio.m_state.enable_set);
    // Without an update handler the element is enabled when its command has a handler.
    EXPECT_TRUE(plain.m_state.enable_set);
    EXPECT_TRUE(plain.m_state.enabled);
    EXPECT_TRUE(orphan.m_state.enable_set);
    EXPECT_FALSE(orphan.m_state.enabled);
    // Updating calls no command handler.
    EXPECT_TRUE(g_routing_calls.empty());
}

TEST(CommandUpdate, MenuItemsTakeTheStatesOfTheirUpdateHandlers)
{
    four_targets targets;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The ids cover a disabling handler, a checking one, a radio one and a command that no target
    // knows. 999 is therefore expected to turn grey.
    for (unsigned id : {200u, 305u, 400u, 999u})
        menu.AppendMenu(platform::MF_STRING, id, L"item");
    // A separator has no command to route, so the update has to get past it without disturbing the
    // others.
    menu.AppendMenu(platform::MF_SEPARATOR);
    menu.UpdateMenuItems(&targets.first, true);
    auto state = [&](unsigned id) { return menu.GetMenuState(id, platform::MF_BYCOMMAND); };
    EXPECT_NE(state(200) & platform::MF_GRAYED, 0u);
    EXPECT_NE(state(305) & platform::MF_CHECKED, 0u);
    EXPECT_EQ(state(305) & platform::MF_GRAYED, 0u);
    EXPECT_NE(state(400) & platform::MF_CHECKED, 0u); // the radio mark
    EXPECT_NE(state(999) & platform::MF_GRAYED, 0u);
    CStringW text;
    // The item was appended as "item"; reading "range" back shows that the handler's text reached
    // the menu itself.
    menu.GetMenuString(305, text, platform::MF_BYCOMMAND);
    EXPECT_STREQ(text.GetString(), L"range");
    EXPECT_TRUE(g_routing_calls.empty());
    menu.DestroyMenu();
}

// The map entry refers to this variable rather than to a number, so the value may be filled in at
// run time, after the map exists. It has to be set before the lookup.
unsigned g_routing_registered = 0;

class registered_target : public CCmdTarget
{
public:
    LRESULT OnTerminate(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(registered_target, CCmdTarget)
ON_REGISTERED_MESSAGE(g_routing_registered, OnTerminate)
ON_MESSAGE(platform::WM_TIMER, OnTerminate)
END_MESSAGE_MAP()

TEST(MessageMaps, RegisteredMessagesAreFoundByTheNumberTheirVariableHolds)
{
    g_routing_registered = RegisterWindowMessageW(L"ORVA::TerminateController");
    // Registration returns 0 on failure, and a lookup for 0 would prove nothing, so the test stops
    // here.
    ASSERT_NE(g_routing_registered, 0u);
    registered_target target;
    // The cast changes only the static type. `GetMessageMap` is virtual, so the map searched is
    // still that of `registered_target`.
    const AFX_MSGMAP_ENTRY *entry = CCmdTarget::FindMessageEntry(
        static_cast<const CCmdTarget &>(target).GetMessageMap(), g_routing_registered, 0, 0);
    ASSERT_NE(entry, nullptr);
    // The union member has to match the handler's signature, here WPARAM and LPARAM in and LRESULT
    // out. Calling through it with 2 and 3 gives 5, which shows that the entry leads to
    // `OnTerminate`.
    EXPECT_EQ((target.*entry->pfn.l_wl)(2, 3), 5);
    EXPECT_NE(CCmdTarget::FindMessageEntry(static_cast<const CCmdTarget &>(target).GetMessageMap(),
                                           platform::WM_TIMER, 0, 0),
              nullptr);
    // The next number up has no entry, so a registered entry has to match its exact number and not
    // just any registered message.
    EXPECT_EQ(CCmdTarget::FindMessageEntry(static_cast<const CCmdTarget &>(target).GetMessageMap(),
                                           g_routing_registered + 1, 0, 0),
              nullptr);
}

class creatable_object : public CObject
{
    DECLARE_DYNCREATE(creatable_object)
public:
    // Reading 42 from an object made by name shows that its constructor ran.
    int value = 42;
};
IMPLEMENT_DYNCREATE(creatable_object, CObject)

class plain_dynamic : public creatable_object
{
    DECLARE_DYNAMIC(plain_dynamic)
};
IMPLEMENT_DYNAMIC(plain_dynamic, creatable_object)

TEST(RuntimeClasses, CreatableClassesAreMadeByNameAndKnowTheirBases)
{
    CObject *made = CRuntimeClass::CreateObject(L"creatable_object");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(creatable_object)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(plain_dynamic)));
    EXPECT_EQ(static_cast<creatable_object *>(made)->value, 42);
    // `CreateObject` returns a new heap object that the caller owns.
    delete made;

    plain_dynamic plain;
    EXPECT_TRUE(plain.IsKindOf(RUNTIME_CLASS(creatable_object)));
    EXPECT_STREQ(plain.GetRuntimeClass()->m_lpszClassName, L"plain_dynamic");
    // Only creatable classes join the registry.
    EXPECT_EQ(CRuntimeClass::FromName(L"plain_dynamic"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject(L"no_such_class"), nullptr);
    // Being creatable is not inherited: `plain_dynamic` has a creatable base but declares only
    // run-time type information, so its own class object makes nothing either.
    EXPECT_EQ(RUNTIME_CLASS(plain_dynamic)->CreateObject(), nullptr);
}
} // namespace
} // namespace ORVA
