// The module manager with recording modules on a headless window table: plug-in loading from the
// program folder only, command ids and texts, timers on the virtual clock, the module-message
// queue, registered messages, the command grammar and the orders of creation and deletion.
#include <orva/ui/module_mgr.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// The log lives outside the modules because their destructors write to it too, and it must still
// be readable once they are gone. Tests that compare it start by clearing it.
std::vector<std::wstring> g_calls;

// Records the calls that the manager makes, and answers as told.
class recording_module : public CORVAModule
{
public:
    recording_module(const wchar_t *name, CORVAModuleMgr &mgr, std::vector<ORVACommandNameDef> table = {})
        : CORVAModule(name, mgr, nullptr), m_table(std::move(table))
    {
        // The table is handed out as a bare pointer without a length, so this all-null entry is
        // what ends a walk over it. Without it, registering the commands would run past the end of
        // the vector.
        m_table.push_back({nullptr, nullptr, nullptr});
    }
    // The base class part still exists while this body runs, so `name()` can be used here.
    ~recording_module() override { g_calls.push_back(L"delete " + std::wstring(name())); }

    void record(const wchar_t *what) { g_calls.push_back(std::wstring(name()) + L" " + what); }
    void OnLoadModule() override
    {
        record(L"OnLoadModule");
        CORVAModule::OnLoadModule();
    }
    bool OnPreCreate() override { return record(L"OnPreCreate"), true; }
    // The comma runs the record first and then returns the base result. Recording on entry keeps
    // the log in the order of the manager's calls, whatever the base does afterwards.
    bool OnCreate() override { return record(L"OnCreate"), CORVAModule::OnCreate(); }
    bool OnInitToolBarImages() override { return record(L"OnInitToolBarImages"), true; }
    bool OnPostCreate(int pass) override { return record(pass == 0 ? L"OnPostCreate0" : L"OnPostCreate1"), true; }
    void OnPreDestroy() override { record(L"OnPreDestroy"); }
    bool OnDestroy() override { return record(L"OnDestroy"), CORVAModule::OnDestroy(); }
    void OnExitInstance() override { record(L"OnExitInstance"); }
    void OnBeforeDelete() override { record(L"OnBeforeDelete"); }
    bool OnTimer(unsigned id) override
    {
        timers.push_back(id);
        return true;
    }
    // A wparam of 1 posts one follow-up with the next number and a wparam of 0, so the chain ends
    // there: 30 leads to 31 and 31 leads to nothing. This lets a test see what happens to a
    // message posted during delivery.
    void OnModuleMessage(unsigned message, WPARAM wparam, LPARAM) override
    {
        messages.push_back(message);
        if (wparam == 1)
            PostModuleMessage(message + 1, 0, 0);
    }
    // Joins the parsed parts with bars, so [open("a","b")] is logged as open|a|b and a command
    // without arguments is just its name. The line is logged even when the answer is false, so a
    // refusal by the module differs from a command that was not parsed.
    bool OnDdeExecute(const CStringW &command, const std::vector<CStringW> &args) override
    {
        std::wstring line(command.GetString());
        for (const CStringW &arg : args)
            line += L"|" + std::wstring(arg.GetString());
        executed.push_back(line);
        return take_commands;
    }
    // With `refused` null, every entry passes. A name set there is matched exactly, including
    // case.
    bool FilterRegisteringCommand(const ORVACommandNameDef &entry) override
    {
        return refused == nullptr || std::wstring(entry.name) != refused;
    }
    int DoMessageBox(const wchar_t *, unsigned, unsigned, bool &handled) override
    {
        // `handled` is left alone when there is no answer. The caller therefore has to clear it
        // beforehand, or an old true would look like an answer.
        if (box_answer != 0)
            handled = true;
        return box_answer;
    }
    LRESULT OnRegisteredMessage(unsigned, WPARAM, LPARAM, bool &handled) override
    {
        // 7 is returned even when the message is declined, so a manager that passed on the result
        // without looking at `handled` would give 7 where the test expects 0.
        handled = answer_registered;
        return 7;
    }
    // The pointer stays valid for the module's lifetime, since the vector is not changed after the
    // constructor.
    const ORVACommandNameDef *GetCommandNameDef() override { return m_table.data(); }
    resource_mgr *get_resource_mgr() override { return nullptr; }

    std::vector<unsigned> timers;
    std::vector<unsigned> messages;
    std::vector<std::wstring> executed;
    bool take_commands = true;
    const wchar_t *refused = nullptr;
    int box_answer = 0;
    bool answer_registered = false;

private:
    std::vector<ORVACommandNameDef> m_table;
};

// The frame stand-in: hands timers and the module-message wake-up to the manager.
class frame_window : public CWnd
{
public:
    explicit frame_window(CORVAModuleMgr &mgr) : m_mgr(mgr) {}
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_TIMER)
            return m_mgr.OnTimer(static_cast<unsigned>(wparam)), 0;
        if (message == WM_ORVA_MODULE_MESSAGE)
        {
            // Counting the wake-ups separately from the delivered messages shows whether several
            // posts shared a single one.
            ++wakeups;
            return m_mgr.OnModuleMessage(), 0;
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
    int wakeups = 0;

private:
    CORVAModuleMgr &m_mgr;
};

class ModuleMgrTest : public ::testing::Test
{
protected:
    // The order matters: the window table comes first, and the manager precedes the frame that
    // keeps a reference to it. Destruction runs the other way round.
    window_table table;
    CORVAModuleMgr mgr;
    frame_window frame{mgr};
    ModuleMgrTest()
    {
        g_calls.clear();
        // The window must exist before `initialize` receives the frame, because timers and
        // wake-ups are tied to its handle.
        EXPECT_TRUE(frame.CreateEx(0, nullptr, L"frame", platform::WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100),
                                   nullptr, 0));
        mgr.initialize(&frame, nullptr);
    }
    ~ModuleMgrTest() override
    {
        // The window goes first, while the manager that its window procedure calls into is still
        // in place. Then the manager lets its modules go, and last the temporary CWnd wrappers are
        // dropped.
        frame.DestroyWindow();
        mgr.cleanup();
        CWnd::DeleteTempMap();
    }
    recording_module *add(const wchar_t *name, std::vector<ORVACommandNameDef> table = {})
    {
        // The manager takes over the new module and deletes it later; the returned pointer is a
        // plain view that a test must not delete or use after `cleanup`.
        auto *module = new recording_module(name, mgr, std::move(table));
        mgr.add_module(module);
        return module;
    }
};

TEST_F(ModuleMgrTest, PluginsLoadOnlyFromTheProgramFolderByAbsolutePath)
{
    std::vector<std::wstring> notes;
    mgr.set_notify([&notes](const wchar_t *first, const wchar_t *second, bool is_module) {
        notes.push_back(std::wstring(first != nullptr ? first : L"-") + L"," + second + (is_module ? L",1" : L",0"));
    });
    // Bad names, a missing file, a library without the entry point and one whose entry makes
    // nothing are skipped; the good one loads and is announced.
    EXPECT_TRUE(mgr.load_modules({L"../x", L"a/b", L"a\\b", L"missing", L"noentry", L"null", L"test"}));
    ASSERT_EQ(mgr.modules().size(), 1u);
    EXPECT_EQ(mgr.modules().front()->name(), L"test");
    EXPECT_EQ(mgr.find_module(L"TEST"), mgr.modules().front());
    EXPECT_EQ(mgr.find_module(mgr.modules().front()->module_id()), mgr.modules().front());
    // The null first argument is written as "-", and the final 1 says that the note is about a
    // module. The skipped names leave no notes.
    EXPECT_EQ(notes, std::vector<std::wstring>{L"-,test,1"});

    // The same name with an empty program folder: the planted copy on the library search path
    // is never found.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(ORVA_SHELL_PLANTED) / "test64.plg"));
    const std::filesystem::path empty = std::filesystem::path(::testing::TempDir()) / "orva_shell_empty";
    std::filesystem::create_directories(empty);
    mgr.set_program_folder(pathname(CStringW(empty.wstring().c_str())));
    // The failed load also leaves the module loaded earlier in place, so the count stays at 1.
    EXPECT_EQ(mgr.load_module(L"test"), nullptr);
    EXPECT_EQ(mgr.modules().size(), 1u);
}

TEST_F(ModuleMgrTest, CommandIdsAreConsecutiveAndFoundByName)
{
    // Registration writes the ids through the pointers in the tables, so these variables have to
    // outlive it. Zero means not registered yet.
    unsigned a1 = 0, a2 = 0, c1 = 0, c2 = 0, c3 = 0, d1 = 0, d2 = 0, d3 = 0, control = 0;
    recording_module *a = add(L"Alpha", {{&a1, L"one", nullptr}, {&a2, L"two", L"second"}});
    add(L"Beta");
    recording_module *c = add(L"Gamma", {{&c1, L"x", nullptr}, {&c2, L"y", nullptr}, {&c3, L"x", nullptr}});
    // Ids are handed out in this pass, in the order the modules were added: Alpha gets 40000 and
    // 40001, Beta has no commands and uses none, and Gamma goes on from 40002 to 40004.
    mgr.post_load_modules();
    EXPECT_EQ(std::vector<unsigned>({a1, a2, c1, c2, c3}), std::vector<unsigned>({40000, 40001, 40002, 40003, 40004}));
    // The numbers just below the first id and just above the last one find nothing, which checks
    // both ends of the range.
    EXPECT_EQ(mgr.FindCommandInfo(39999), nullptr);
    EXPECT_EQ(mgr.FindCommandInfo(40005), nullptr);
    EXPECT_EQ(mgr.FindCommandInfo(40001)->text, L"second");
    EXPECT_EQ(mgr.FindCommandInfo(40001)->module, a);
    // A repeated name maps to its newest id; module names ignore case, command names do not.
    EXPECT_EQ(mgr.FindCommandInfo(L"gamma", L"x")->id, 40004u);
    EXPECT_EQ(mgr.FindCommandInfo(L"GAMMA", L"X"), nullptr);
    EXPECT_EQ(mgr.FindCommandInfo(L"", L"x"), nullptr);
    EXPECT_EQ(mgr.FindCommandInfo(c, L"y")->id, 40003u);

    // A filtered command gets -1 and takes no id.
    recording_module *d = add(L"Delta", {{&d1, L"p", nullptr}, {&d2, L"q", nullptr}, {&d3, L"r", nullptr}});
    d->refused = L"q";
    // Delta was added after the loading pass, so its commands are registered by hand. The
    // temporary vector lives until the end of the full statement, which is long enough for the
    // pointer from `data()`.
    mgr.RegisterCommandNames(d, std::vector<ORVACommandNameDef>{{&d1, L"p", nullptr}, {&d2, L"q", nullptr},
                                                                 {&d3, L"r", nullptr}, {nullptr, nullptr, nullptr}}
                                    .data());
    // The refused "q" leaves no gap: its neighbours get 40005 and 40006.
    EXPECT_EQ(d1, 40005u);
    EXPECT_EQ(d2, static_cast<unsigned>(-1));
    EXPECT_EQ(d3, 40006u);
    // -1 stands both for a known command without an image and for an id that no command has.
    EXPECT_EQ(mgr.OnQueryItemImageIndex(40000), -1);
    EXPECT_EQ(mgr.OnQueryItemImageIndex(12), -1);

    // The list of control ids also ends with a null. Controls and panes count in ranges of their
    // own, so the commands registered before don't move these numbers.
    unsigned *const ids[] = {&control, nullptr};
    mgr.RegisterControlIds(d, ids);
    EXPECT_EQ(control, 35001u);
    EXPECT_EQ(mgr.new_pane_id(), 201u);
    mgr.update_caption_text(40003, L"dynamic");
    EXPECT_EQ(mgr.FindCommandInfo(40003)->dynamic_caption, L"dynamic");
}

TEST_F(ModuleMgrTest, CommandTextsAndShortcutsComeFromTheResourceFile)
{
    unsigned save = 0, quit = 0;
    recording_module *m = add(L"files", {{&save, L"save", nullptr}, {&quit, L"quit", nullptr}});
    // `post_load_modules` is not called in this test, so the names are registered directly; the
    // texts can only be attached to commands that already have ids.
    mgr.RegisterCommandNames(m, std::vector<ORVACommandNameDef>{{&save, L"save", nullptr},
                                                                 {&quit, L"quit", nullptr},
                                                                 {nullptr, nullptr, nullptr}}
                                    .data());
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "orva_shell_commands.xml";
    // The unnamed stream is destroyed at the end of this statement, which closes and flushes the
    // file before `loadDocument` opens it.
    std::ofstream(file) << "<resources><commands>"
                           "<command id=' save ' caption=' Save ' guidanceText='Saves' extraGuidanceText='More'"
                           " tooltipText='Tip' shortcutKey='Ctrl+Shift+S'/>"
                           "<command id='quit' caption='Quit' shortcutKey='alt+x'/>"
                           "<command id='unknown' caption='Nothing'/>"
                           "</commands></resources>";
    xml::CConfiguration resources;
    ASSERT_TRUE(resources.loadDocument(pathname(CStringW(file.wstring().c_str())), nullptr, false, false,
                                       L"resources"));
    // No resource file is a plain false, and the commands stay as they are.
    EXPECT_FALSE(mgr.UpdateCommandText(m, nullptr));
    ASSERT_TRUE(mgr.UpdateCommandText(m, &resources));
    const ORVACommandInfo *info = mgr.FindCommandInfo(save);
    // The blanks around the id and the caption in the file are trimmed: " save " finds the command
    // and " Save " becomes "Save". The entry with an unknown id does no harm.
    EXPECT_EQ(info->caption, L"Save");
    EXPECT_EQ(info->guidance, L"Saves");
    EXPECT_EQ(info->extra_guidance, L"More");
    EXPECT_EQ(info->tooltip, L"Tip");
    EXPECT_EQ(mgr.FindCommandInfo(quit)->caption, L"Quit");
    // Two commands carry a shortcut text but a single accelerator results, from "Ctrl+Shift+S";
    // "alt+x" adds none, though its caption is still taken.
    ASSERT_EQ(mgr.Accels().size(), 1u);
    // 0x0D is 1 + 4 + 8, the Win32 flags for a virtual key, Shift and Control. 0x53 is the key
    // code of S.
    EXPECT_EQ(mgr.Accels()[0].fVirt, 0x0D);
    EXPECT_EQ(mgr.Accels()[0].key, 0x53);
    EXPECT_EQ(mgr.Accels()[0].cmd, save);
}

TEST_F(ModuleMgrTest, TimersTakeTheSmallestFreeIdAndBelongToTheirModule)
{
    recording_module *a = add(L"a");
    recording_module *b = add(L"b");
    // Ids start at 100 and are shared by the modules, so b gets 102 after a took two. Killing 101
    // opens a hole, and the next request fills it before any higher number is used.
    EXPECT_EQ(a->set_timer(50), 100u);
    EXPECT_EQ(a->set_timer(50), 101u);
    EXPECT_EQ(b->set_timer(50), 102u);
    EXPECT_TRUE(a->kill_timer(101));
    EXPECT_EQ(b->set_timer(50), 101u);
    // Another module's id is refused and its timer keeps firing.
    EXPECT_FALSE(a->kill_timer(102));
    EXPECT_FALSE(a->pause_timer(102));
    // With a period of 50, 120 units of virtual time hold two firings per timer, at 50 and at 100.
    // The ids of b are sorted first because the order between timers due at the same moment is not
    // what is tested.
    table.advance(120);
    EXPECT_EQ(a->timers, std::vector<unsigned>({100, 100}));
    std::sort(b->timers.begin(), b->timers.end());
    EXPECT_EQ(b->timers, std::vector<unsigned>({101, 101, 102, 102}));
    // Pausing stops the firing but keeps the registration, so `find_timer` still succeeds and the
    // id is not given away. In the next 50 units b hears from 101 alone, which takes its list from
    // four entries to five.
    EXPECT_TRUE(b->pause_timer(102));
    EXPECT_TRUE(mgr.find_timer(b, 102));
    table.advance(50);
    EXPECT_EQ(b->timers.size(), 5u);
    EXPECT_TRUE(b->restart_timer(102, 50));
    // An id that nobody registered is reported as not handled.
    EXPECT_FALSE(mgr.OnTimer(999));

    // Without the frame window every registration goes, and no timer call is made.
    frame.DestroyWindow();
    mgr.kill_all_timers(a);
    EXPECT_FALSE(mgr.find_timer(b, 101));
    // The numbering starts over at 100, which shows that no registration was left, not even those
    // of b.
    EXPECT_EQ(a->allocate_timer(), 100u);
}

TEST_F(ModuleMgrTest, ModuleMessagesFromAnotherThreadWakeTheFrameOnce)
{
    recording_module *m = add(L"m");
    EXPECT_FALSE(mgr.PostModuleMessage(nullptr, 1, 0, 0));
    // Joining before the queue runs means that both messages are waiting when the frame wakes up.
    // One wake-up then delivers the two in the order they were posted.
    std::thread([m] {
        m->PostModuleMessage(10, 0, 0);
        m->PostModuleMessage(20, 0, 0);
    }).join();
    table.run_waiting();
    EXPECT_EQ(frame.wakeups, 1);
    EXPECT_EQ(m->messages, std::vector<unsigned>({10, 20}));
    // A handler that posts again is served before the delivery ends.
    m->PostModuleMessage(30, 1, 0);
    platform::ui::MSG message{};
    // Exactly one window message is taken and dispatched. Since 31 arrives with it, the follow-up
    // was served in the same delivery and not by a later wake-up; `run_waiting` at the end clears
    // whatever is still queued.
    ASSERT_TRUE(table.peek(message, frame.m_hWnd, 0, 0, platform::PM_REMOVE));
    table.dispatch(message);
    EXPECT_EQ(m->messages, std::vector<unsigned>({10, 20, 30, 31}));
    table.run_waiting();
}

TEST_F(ModuleMgrTest, CommandGrammar)
{
    recording_module *m = add(L"m");
    const struct
    {
        const wchar_t *text;
        const wchar_t *executed; // null: refused before any module sees it
    } cases[] = {
        {L"[open(\"a\",\"b\")]", L"open|a|b"},
        {L"[open(\"a\", \"b\")]", nullptr},
        {L"[", nullptr},
        {L"open()", nullptr},
        {L"[open(\"a\"", nullptr},
        {L"[open(\"a\")", nullptr},
        {L"[open(\"a\")]x", nullptr},
        {L"[x]", L"x"},
        {L"[x()]", L"x"},
        {L"[]", L""},
    };
    for (const auto &c : cases)
    {
        m->executed.clear();
        const std::wstring text(c.text);
        EXPECT_EQ(mgr.DdeExecute(text.c_str(), text.size()), c.executed != nullptr) << text;
        EXPECT_EQ(m->executed, c.executed != nullptr ? std::vector<std::wstring>{c.executed}
                                                     : std::vector<std::wstring>{})
            << text;
    }
    // Trailing terminators are not part of the command; no taker gives false.
    EXPECT_TRUE(mgr.DdeExecute(L"[x]\0\0", 5));
    m->take_commands = false;
    EXPECT_FALSE(mgr.DdeExecute(L"[x]", 3));

    m->executed.clear();
    std::vector<CStringW> args{L"-ddeexec:[x]", L"-DDEEXEC:[y]", L"file"};
    // The matching argument is executed and removed from the list, the others stay in order; the
    // prefix is compared with case. The module still declines commands at this point, so true here
    // does not mean that a module accepted it.
    EXPECT_TRUE(mgr.ProcessCommandLine(args));
    EXPECT_EQ(m->executed, std::vector<std::wstring>{L"x"});
    EXPECT_EQ(args, std::vector<CStringW>({L"-DDEEXEC:[y]", L"file"}));
}

TEST_F(ModuleMgrTest, QueriesGoToTheFirstModuleThatAnswers)
{
    recording_module *a = add(L"a");
    recording_module *b = add(L"b");
    recording_module *c = add(L"c");
    // Starts as true so that the check for false proves the manager resets it when no module
    // answers.
    bool handled = true;
    EXPECT_EQ(mgr.DoMessageBox(L"t", 0, 0, handled), 0);
    EXPECT_FALSE(handled);
    b->box_answer = 6;
    c->box_answer = 7;
    // Both b and c would answer; b was added earlier and its 6 wins, so c's 7 is not seen.
    EXPECT_EQ(mgr.DoMessageBox(L"t", 0, 0, handled), 6);
    EXPECT_TRUE(handled);

    EXPECT_TRUE(mgr.register_message_notify(a, 0xC123));
    // A module can register once for a message, a second try is refused. Another module can still
    // register for the same one, as c does below.
    EXPECT_FALSE(mgr.register_message_notify(a, 0xC123));
    EXPECT_FALSE(mgr.register_message_notify(nullptr, 0xC123));
    EXPECT_TRUE(mgr.register_message_notify(c, 0xC123));
    // Both a and c are registered and decline, so the result is 0 and not the 7 they return. Once
    // c accepts, its 7 comes through although a was registered before it.
    EXPECT_EQ(mgr.WindowProc(0xC123, 0, 0, handled), 0);
    EXPECT_FALSE(handled);
    c->answer_registered = true;
    EXPECT_EQ(mgr.WindowProc(0xC123, 0, 0, handled), 7);
    EXPECT_TRUE(handled);
    EXPECT_EQ(mgr.WindowProc(0xC124, 0, 0, handled), 0);
}

TEST(ModuleLifecycle, PassesRunInOrderAndModulesGoLastToFirst)
{
    g_calls.clear();
    {
        CORVAModuleMgr mgr;
        auto *ui = new recording_module(L"uimgr", mgr);
        mgr.add_ui_manager(ui, nullptr);
        mgr.add_module(new recording_module(L"p", mgr));
        EXPECT_EQ(ui->module_id(), 1u);
        mgr.post_load_modules();
        EXPECT_TRUE(mgr.OnCreate());
        mgr.OnDestroy();
        mgr.OnExitInstance();
    }
    // A pass visits both modules before the next pass begins, so p can rely on uimgr having done
    // the same step. Deletion runs backwards, and `OnBeforeDelete` comes directly before the
    // module's own delete, not as a pass over both.
    const std::vector<std::wstring> expected{
        L"uimgr OnLoadModule",   L"p OnLoadModule",        L"uimgr OnPreCreate",   L"p OnPreCreate",
        L"uimgr OnCreate",       L"p OnCreate",            L"uimgr OnInitToolBarImages",
        L"p OnInitToolBarImages", L"uimgr OnPostCreate0",  L"p OnPostCreate0",     L"uimgr OnPostCreate1",
        L"p OnPostCreate1",      L"uimgr OnPreDestroy",    L"p OnPreDestroy",      L"uimgr OnDestroy",
        L"p OnDestroy",          L"uimgr OnExitInstance",  L"p OnExitInstance",    L"p OnBeforeDelete",
        L"delete p",             L"uimgr OnBeforeDelete",  L"delete uimgr"};
    EXPECT_EQ(g_calls, expected);
}

TEST(ModuleImages, OverlayIndexAndNoImageForCommandZero)
{
    // One number carries two indexes: 65541 is 1 times 65536 plus 5, so the overlay is 1 and the
    // image 5. Below 65536 the overlay is 0.
    EXPECT_EQ(CORVAModule::image_of(65536 + 5), 5);
    EXPECT_EQ(CORVAModule::overlay_of(65536 + 5), 1);
    EXPECT_EQ(CORVAModule::image_of(5), 5);
    EXPECT_EQ(CORVAModule::overlay_of(5), 0);
    CORVAModuleMgr mgr;
    // This module is not added to the manager, which would delete it; it is a local declared after
    // the manager and so goes first.
    recording_module m(L"m", mgr);
    EXPECT_EQ(m.OnQueryItemImageIndex(0), -1);
}
} // namespace
} // namespace ORVA
