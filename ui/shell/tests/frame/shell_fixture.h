// What the frame, menu, pane and toolbar tests share: a module with commands and a resource file,
// recording what the frame calls, and documents written from text.
#pragma once

#include <orva/resource_mgr.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/toolbars.h>

#include <platform/ui/dc.h>

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace ORVA::shell_tests
{
// One list for the whole process, shared by all modules. Entries read "<module> <event>", as in "x
// OnCreate", in the order of the calls. Code here only appends, so a test that wants a fresh list
// clears it itself.
inline std::vector<std::wstring> &calls()
{
    static std::vector<std::wstring> list;
    return list;
}

// Tests run as parallel processes: each process writes into a folder of its own, removed when the
// process ends, and each file name carries the test.
inline const std::filesystem::path &test_file_folder()
{
    // Made on the first use, and destroyed with the other static objects when the process ends.
    struct folder
    {
        std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) / ("orva-shell-test-" + std::to_string(::getpid()));
        folder() { std::filesystem::create_directories(path); }
        ~folder()
        {
            // The overload with an error code does not throw for a file system error; an exception
            // leaving a destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const folder own;
    return own.path;
}

// In a test named Opens, "a.xml" becomes "Opens_a.xml"; outside a test the prefix is "none_". A
// second write of the same name in the same test replaces the first. The temporary stream closes
// at the end of its statement, so the file is complete when the path is returned.
inline std::filesystem::path write_file(const std::string &name, const std::string &text)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string prefix = std::string(info != nullptr ? info->name() : "none") + "_";
    const std::filesystem::path path = test_file_folder() / (prefix + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The text takes the way through a real file because loadDocument reads from a path. The result is
// the document's own answer.
inline bool load(xml::CConfiguration &document, const std::string &name, const std::string &text,
                 const wchar_t *root)
{
    const std::filesystem::path path = write_file(name, text);
    return document.loadDocument(pathname(CStringW(path.wstring().c_str())), nullptr, false, false, root);
}

// C++ has no arrays of length zero, so one row of zero and null stands for an empty table. Both
// objects are static, since data points into none and callers get a reference.
inline const resource_initialize_data &empty_resource_data()
{
    static const resource_id_name_pair none[] = {{0, nullptr}};
    static const resource_initialize_data data{none, 1, 1, none, 1, none, 1};
    return data;
}

// The defaults let a plain command be written as its name alone, {L"open"}. The strings are held
// as pointers, so they have to outlive the module, as literals do.
struct command_spec
{
    const wchar_t *name;
    const wchar_t *control_class = nullptr;
    int image = 0; // toolbar image index, -1 for none
};

// A module with a command table, a resource file of its own and answers set by the test.
class test_module : public CORVAModule
{
public:
    test_module(const wchar_t *name, CORVAModuleMgr &mgr, std::vector<command_spec> commands,
                const std::string &resources = "<resources/>")
        : CORVAModule(name, mgr, nullptr), m_specs(std::move(commands)),
          m_resources(std::make_unique<resource_mgr>(L"test.res.xml", empty_resource_data()))
    {
        // The ids get their full size before their addresses go into the table. Resizing the
        // vector later would leave those pointers dangling.
        ids.resize(m_specs.size());
        for (size_t i = 0; i < m_specs.size(); ++i)
            m_table.push_back({&ids[i], m_specs[i].name, m_specs[i].control_class});
        // The row of nulls marks the end of the table, which is handed out as a bare pointer
        // without a length.
        m_table.push_back({nullptr, nullptr, nullptr});
        // The object's address is part of the file name, so two modules in one test do not
        // overwrite each other's resources.
        load(*m_resources, std::string("res_") + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".xml",
             resources, L"resources");
    }

    // Gives 0 for a name the module does not have, and also for a known one until its id has been
    // written through the pointer in the table.
    unsigned id(const wchar_t *name) const
    {
        for (size_t i = 0; i < m_specs.size(); ++i)
            if (std::wstring(m_specs[i].name) == name)
                return ids[i];
        return 0;
    }
    void record(const wchar_t *what) { calls().push_back(std::wstring(name()) + L" " + what); }

    // The comma records the call first and then yields the answer, so a refused call is in the
    // list as well.
    bool OnPreCreate() override { return record(L"OnPreCreate"), !refuse_pre_create; }
    bool OnCreate() override
    {
        record(L"OnCreate");
        // Calling an empty std::function throws, so the hook is tested first.
        if (on_create)
            on_create();
        return true;
    }
    bool OnInitToolBarImages() override
    {
        record(L"OnInitToolBarImages");
        register_images();
        return true;
    }
    // Coloured 16 x 15 squares, one a command with an image, in the toolbars' shared collection.
    void register_images()
    {
        // The image list is filled once; a further call changes nothing.
        if (!m_images.IsEmpty())
            return;
        constexpr int count = 6;
        platform::ui::CDC dc;
        dc.CreateCompatibleDC(nullptr);
        platform::ui::CBitmap strip;
        platform::ui::dib_layout layout;
        layout.width = 16 * count;
        layout.height = 15;
        void *memory = nullptr;
        if (!strip.CreateDIB(layout, nullptr, &memory))
            return;
        dc.SelectObject(&strip);
        const platform::ui::COLORREF colours[count] = {
            platform::ui::RGB(200, 60, 40),  platform::ui::RGB(40, 140, 60),
            platform::ui::RGB(40, 90, 200),  platform::ui::RGB(220, 170, 30),
            platform::ui::RGB(140, 60, 170), platform::ui::RGB(30, 160, 170)};
        // The background is the colour named as transparent in Add below. Each square is 12 x 11
        // in a 16 x 15 cell, which leaves a clear margin of 2 pixels on every side.
        dc.FillSolidRect(0, 0, 16 * count, 15, platform::ui::RGB(255, 0, 255));
        for (int i = 0; i < count; ++i)
            dc.FillSolidRect(16 * i + 2, 2, 12, 11, colours[i]);
        // The squares must be in the bitmap's memory before the image list takes them over.
        platform::ui::GdiFlush();
        m_images.Create(16, 15, platform::ui::ILC_MASK, count, 0);
        m_images.Add(&strip, platform::ui::RGB(255, 0, 255));
        // The picture follows the command's position, modulo 6, so the seventh command would start
        // again at the first colour. The image field only decides whether there is one, and
        // commands with a control class are left out.
        for (size_t i = 0; i < m_specs.size(); ++i)
            if (m_specs[i].image >= 0 && m_specs[i].control_class == nullptr)
                CORVAToolBarImages::instance().set_image(ids[i], &m_images, static_cast<int>(i) % count);
    }
    // The shared collection was given the address of m_images, so it has to forget it before that
    // member is destroyed, which happens after this body.
    ~test_module() override { CORVAToolBarImages::instance().forget(&m_images); }
    bool OnPostCreate(int pass) override
    {
        record(pass == 0 ? L"OnPostCreate0" : L"OnPostCreate1");
        if (pass == 0 && on_post_create0)
            on_post_create0();
        return true;
    }
    // Takes the first dropped file when asked to, as a module that opens it would.
    bool OnDropFiles(std::vector<CStringW> &paths) override
    {
        // Copied before anything is taken out, so the test sees the full list as it arrived.
        dropped = paths;
        if (take_first_drop && !paths.empty())
            paths.erase(paths.begin());
        return true;
    }
    std::vector<CStringW> dropped;
    bool take_first_drop = false;
    bool ProcessCommandLine(std::vector<CStringW> &args) override
    {
        // Arguments are joined with spaces: "a" and "b" from module x are recorded as "x
        // ProcessCommandLine a b".
        std::wstring line = L"ProcessCommandLine";
        for (const CStringW &arg : args)
            line += L" " + std::wstring(arg.GetString());
        record(line.c_str());
        return !refuse_command_line;
    }
    void OnPreCommand() override { record(L"OnPreCommand"); }
    bool OnQueryTerminate() override { return record(L"OnQueryTerminate"), !refuse_terminate; }
    bool OnDestroy() override { return record(L"OnDestroy"), true; }
    void OnIdleUpdateCmdUI() override { record(L"OnIdleUpdateCmdUI"); }
    // An inhibited of 0 means none, so command 0 is never reported as inhibited.
    bool IsCommandInhibited(unsigned command) override { return command != 0 && command == inhibited; }
    int OnQueryItemImageIndex(unsigned command) override
    {
        for (size_t i = 0; i < m_specs.size(); ++i)
            if (ids[i] == command)
                return m_specs[i].image;
        return -1;
    }
    // The same text answers for any command; an empty one means the module has no message.
    bool GetMessageString(unsigned, CStringW &text) override
    {
        text = message_text;
        return !message_text.IsEmpty();
    }
    bool OnTimer(unsigned id) override
    {
        record((L"OnTimer " + std::to_wstring(id)).c_str());
        return true;
    }
    bool OnCmdMsg(unsigned nID, int nCode, void *extra, AFX_CMDHANDLERINFO *info) override
    {
        // Commands it handles have a command handler and no update handler; a notification to
        // one is recorded and answered with notify_answer.
        if (nID == handled_command && handled_command != 0 && (nCode >> 16) == platform::WM_NOTIFY &&
            extra != nullptr)
        {
            // The high word of nCode carried the message, and extra points to the notification
            // with the place for its result.
            const auto *notify = static_cast<AFX_NOTIFY *>(extra);
            record((L"notify " + std::to_wstring(nID)).c_str());
            if (notify->pResult != nullptr)
                *notify->pResult = notify_answer;
            return true;
        }
        // Update requests are left out here and go on to the base class, which finds no update
        // handler for the command.
        if (nID == handled_command && handled_command != 0 && nCode != CN_UPDATE_COMMAND_UI)
        {
            // With info set, the caller only asks whether a handler exists: the answer is true,
            // but nothing ran, so nothing is recorded.
            if (nCode == CN_COMMAND && info == nullptr)
                record((L"command " + std::to_wstring(nID)).c_str());
            return true;
        }
        return CORVAModule::OnCmdMsg(nID, nCode, extra, info);
    }
    // The pointer stays valid because the table is not changed after the constructor.
    const ORVACommandNameDef *GetCommandNameDef() override { return m_table.data(); }
    resource_mgr *get_resource_mgr() override { return m_resources.get(); }

    std::vector<unsigned> ids;
    bool refuse_pre_create = false;
    bool refuse_command_line = false;
    bool refuse_terminate = false;
    unsigned inhibited = 0;
    // 0 means the module handles no command itself, and everything goes to the base class.
    unsigned handled_command = 0;
    LRESULT notify_answer = 0;
    CStringW message_text;
    std::function<void()> on_post_create0;
    std::function<void()> on_create;

private:
    std::vector<command_spec> m_specs;
    std::vector<ORVACommandNameDef> m_table;
    std::unique_ptr<resource_mgr> m_resources;
    CImageList m_images;
};

// The command names of the fixture's module "x".
inline std::vector<command_spec> x_commands()
{
    // The later entries are the special cases: two control classes, a command without an image and
    // a class name that the test expects not to exist. "noimage" passes nullptr only to reach the
    // image field.
    return {{L"open"},
            {L"save"},
            {L"print"},
            {L"grid"},
            {L"exit"},
            {L"deep"},
            {L"zscale", L"CORVAZScaleCmdItem"},
            {L"probe", L"CTestCmdItem"},
            {L"noimage", nullptr, -1},
            {L"missing", L"CNoSuchCmdItem"}};
}

// Not every command of x_commands is described: "probe", "noimage" and "missing" have no entry,
// and "print" has an empty caption. The escaped ampersand in "grid" is read by the XML parser as a
// plain one.
inline const char *x_resources()
{
    return "<resources><commands>"
           "<command id='open' caption='Open...'/><command id='save' caption='Save'/>"
           "<command id='print' caption=''/><command id='grid' caption='Grid &amp; Lines'/>"
           "<command id='exit' caption='Exit' guidanceText='Ends the program'/>"
           "<command id='deep' caption='Deep'/><command id='zscale' caption='Z scale'/>"
           "</commands>"
           "<menuCaptions><string id='view'>View of x</string></menuCaptions>"
           "<toolBarCaptions><string id='main'>Main of x</string></toolBarCaptions>"
           "</resources>";
}
} // namespace ORVA::shell_tests
