// The project document with a test project class: saving to a project file and its data folder,
// loading back, saving over a project with backups that go away, the question about left-over
// backups, the rollback when one of the save's moves fails, a data object that cannot be written,
// load failures, the name and file-name rules, and importing another project with its data.
#include "project_fixture.h"
#include "test_project.h"

#include <orva/format.h>

#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <map>

namespace ORVA::project_test
{
namespace
{
// The length is given because the text holds a zero byte: 5 + 1 + 5 = 11. Built from the literal
// alone, the string would end after "alpha", and the tests could not show that data files keep
// binary content.
const std::string kAlpha("alpha\0bytes", 11);

// Every file below the folder with its bytes, by path relative to it.
std::map<std::string, std::string> snapshot(const std::filesystem::path &folder)
{
    // Folders are entered with a trailing slash and no content, so an empty folder that appears or
    // vanishes also makes two snapshots differ. The map sorts by name, which makes the order of
    // the directory walk irrelevant.
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory())
            files[name + "/"] = "";
        else
        {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

std::wstring text_of(const wchar_t *key, std::initializer_list<const wchar_t *> args)
{
    // Builds the expected message from the same resource text that the program uses, so the tests
    // depend on the key and the arguments and not on the wording.
    const CStringW pattern = view_resource_mgr().getString(key);
    return FormatString(pattern.GetString(), args.begin(), static_cast<unsigned>(args.size())).GetString();
}

std::string narrow(const pathname &path)
{
    std::wstring text(path.c_str());
    for (wchar_t &c : text)
        if (c == L'\\')
            c = L'/';
    // Cuts each wide character down to one byte, which is right for ASCII paths; the slashes are
    // turned so that the result compares with standard library paths.
    return std::string(text.begin(), text.end());
}

class ProjectDocument : public ::testing::Test
{
protected:
    // The texts are needed by the message boxes and by `text_of`, so they are loaded before a test
    // starts.
    void SetUp() override { load_view_texts(); }
    // A saved project: two layers (one hidden, one invalid), two tables with data, one without.
    std::unique_ptr<test_project> make_project()
    {
        auto project = std::make_unique<test_project>(module, L"Flood study");
        project->add_layer(L"Rivers");
        project->add_layer(L"Roads")->SetVisible(false);
        project->add_layer(L"Towns")->SetValid(false, false);
        const std::string a = kAlpha, b(300, 'b');
        // The order counts, since the tests fetch tables by index: 0 is Gauges, 1 is Wells and 2
        // is Empty. The 300 bytes of Wells differ in length from the short Gauges, so mixed-up
        // data would show.
        project->add_table(L"Gauges", &a);
        project->add_table(L"Wells", &b);
        project->add_table(L"Empty");
        return project;
    }
    // The folder name is the project's file name with ".data" added, so this helper and
    // `data_files` apply to projects saved as x.prj.
    std::string data_folder() const { return (folder.path() / "x.prj.data").string(); }
    std::vector<std::string> data_files() const
    {
        std::vector<std::string> names;
        // Iterating over a folder that does not exist throws, so a missing data folder is reported
        // as an empty list.
        if (std::filesystem::exists(data_folder()))
            for (const auto &entry : std::filesystem::directory_iterator(data_folder()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks for the backup prefix and for temporary names directly in the scratch folder, without
    // going into the data folders. A true after a successful save means that the save did not tidy
    // up.
    bool leftovers() const
    {
        for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("~TMP.", 0) == 0 || name.rfind("TMP", 0) == 0 || entry.path().extension() == ".tmp")
                return true;
        }
        return false;
    }

    capture_boxes boxes;
    scratch_folder folder;
    CORVAModuleMgr mgr;
    // The module keeps to the manager declared before it and is owned by the fixture, so it is not
    // added to the manager.
    CORVAModule module{L"test", mgr, nullptr};
};

TEST_F(ProjectDocument, SavesAndLoadsBackTheSameItemsAndData)
{
    auto project = make_project();
    const pathname file = folder.file("x.prj");
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    EXPECT_TRUE(captured_boxes().empty());
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(std::filesystem::exists(folder.at("x.prj")));
    const std::vector<std::string> files = data_files();
    // Three tables but two files: the table without data writes none.
    ASSERT_EQ(files.size(), 2u) << "one file per data object";
    for (const std::string &name : files)
    {
        // 36 is the length of a GUID written with its dashes, so the names come from ids and not
        // from the tables, whose names may clash or hold characters a file name can't.
        EXPECT_EQ(name.size(), 36u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef-"), std::string::npos) << name;
    }
    EXPECT_FALSE(leftovers());
    // An outside parser judges the file, because the project's own loader could accept its own
    // mistakes. The tool has to be installed: a command that can't be run gives a non-zero result
    // and fails the test.
    const std::string check = "xmllint --noout '" + folder.at("x.prj").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    const std::string xml = folder.read("x.prj");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("<testProject name=\"Flood study\">"), std::string::npos) << xml;

    test_project loaded(module, L"");
    // Starts as true so that the false afterwards is known to come from the load.
    bool keep = true;
    ASSERT_TRUE(loaded.LoadProjectFile(file, keep));
    EXPECT_FALSE(keep);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.Name(), CStringW(L"Flood study"));
    ASSERT_EQ(loaded.layers.size(), 3u);
    ASSERT_EQ(loaded.tables.size(), 3u);
    const wchar_t *layer_names[] = {L"Rivers", L"Roads", L"Towns"};
    for (size_t i = 0; i < 3; ++i)
    {
        auto *layer = loaded.item<test_layer>(loaded.layers, i);
        EXPECT_EQ(layer->Name(), CStringW(layer_names[i]));
        // The indexes follow `make_project`: 1 is Roads, saved hidden, and 2 is Towns, saved as
        // invalid. Both flags have to survive the file.
        EXPECT_EQ(layer->IsVisible(), i != 1);
        EXPECT_EQ(layer->IsValid(), i != 2);
        EXPECT_EQ(layer->Project(), &loaded);
    }
    auto *gauges = loaded.item<test_table>(loaded.tables, 0);
    ASSERT_NE(gauges->data(), nullptr);
    EXPECT_EQ(gauges->data()->bytes, kAlpha);
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 1)->data()->bytes, std::string(300, 'b'));
    // No data comes back as null, not as an object with zero bytes.
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 2)->data(), nullptr);
    EXPECT_EQ(narrow(loaded.FileName()), folder.at("x.prj").string());
    EXPECT_EQ(narrow(loaded.DataFolder()->path()), folder.at("x.prj.data").string() + "/");

    // Loaded twice in a row from the same file: still not modified.
    test_project again(module, L"");
    ASSERT_TRUE(again.LoadProjectFile(file, keep));
    EXPECT_FALSE(again.IsModified());
    // A hook that changes the file name makes the loaded project modified.
    test_project renamed(module, L"");
    renamed.rename_on_load = folder.file("y.prj");
    ASSERT_TRUE(renamed.LoadProjectFile(file, keep));
    EXPECT_TRUE(renamed.IsModified());
    EXPECT_EQ(narrow(renamed.FileName()), folder.at("y.prj").string());
}

TEST_F(ProjectDocument, SavingOverAProjectLeavesNoBackupsAndALeftOverOneIsAskedAbout)
{
    auto project = make_project();
    const pathname file = folder.file("x.prj");
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    project->add_layer(L"Lakes");
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    EXPECT_FALSE(leftovers());
    EXPECT_TRUE(captured_boxes().empty());
    EXPECT_NE(folder.read("x.prj").find("Lakes"), std::string::npos);
    // Were the old folder kept or merged, there would be more than two files after the second
    // save.
    EXPECT_EQ(data_files().size(), 2u) << "the old data files went with the old folder";

    // A backup left by an interrupted save: the question, and No leaves every byte as it was.
    folder.write("~TMP.x.prj", "<testProject name=\"older\"/>");
    // A backup is a pair, a file and a data folder under the same prefix, so the leftover is built
    // from both.
    std::filesystem::create_directories(folder.at("~TMP.x.prj.data"));
    folder.write("~TMP.x.prj.data/keep", "old data");
    const auto before = snapshot(folder.path());
    project->add_layer(L"Hills");
    // The answer has to be set before the save, because the question is asked and answered inside
    // the call.
    next_box_answer() = platform::IDNO;
    EXPECT_FALSE(project->SaveProjectFile(file, L""));
    ASSERT_EQ(captured_boxes().size(), 1u);
    EXPECT_EQ(captured_boxes()[0].text, text_of(L"backupFilesExists", {project->FileName().c_str()}));
    EXPECT_EQ(captured_boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    // The question comes before anything on disk is touched; the snapshot covers the project, its
    // data and the old backup alike.
    EXPECT_EQ(snapshot(folder.path()), before);
    EXPECT_TRUE(project->IsModified());

    // Yes deletes them during the save.
    next_box_answer() = platform::IDYES;
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    EXPECT_FALSE(leftovers());
}

// The n-th move of a save fails; the rest succeed.
int g_failing_move = 0;
// The counter goes up for failed moves too, so exactly one number matches. Moves made afterwards
// to undo the save have higher numbers and succeed, which is what lets the rollback be tested.
int g_moves = 0;
bool failing_move(const pathname &from, const pathname &to)
{
    return ++g_moves != g_failing_move && from.rename_file(to, false);
}

TEST_F(ProjectDocument, AFailedMoveRollsTheOldProjectBack)
{
    const struct
    {
        int move;
        const wchar_t *key;
        bool data_folder;
    } cases[] = {{1, L"createBackupFileFailed", false},
                 {2, L"createBackupDataFolderFailed", true},
                 {3, L"createFileFailed", false},
                 {4, L"createDataFolderFailed", true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.move);
        // Starts over with an empty folder so that nothing from the previous case can hide a
        // faulty rollback.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        auto project = make_project();
        const pathname file = folder.file("x.prj");
        ASSERT_TRUE(project->SaveProjectFile(file, L""));
        const auto before = snapshot(folder.path());
        project->add_layer(L"Lakes");
        captured_boxes().clear();
        g_failing_move = c.move;
        // Reset after the first save, so that the count covers the second one alone; the first has
        // no project to back up.
        g_moves = 0;
        const auto previous = detail::set_project_move_function(&failing_move);
        const bool saved = project->SaveProjectFile(file, L"");
        // The normal move function is put back right after the save and before the assertions,
        // since a failed ASSERT leaves the test and later tests would otherwise run with the
        // failing one.
        detail::set_project_move_function(previous);
        EXPECT_FALSE(saved);
        ASSERT_FALSE(captured_boxes().empty());
        const pathname named = c.data_folder ? pathname(project->DataFolder()->path()) : project->FileName();
        EXPECT_EQ(captured_boxes()[0].text, text_of(c.key, {named.c_str()}));
        // A second box would report that undoing the moves had failed.
        EXPECT_EQ(captured_boxes().size(), 1u) << "the rollback itself succeeded";
        EXPECT_EQ(snapshot(folder.path()), before) << "the old file and data folder, and nothing else";
        EXPECT_TRUE(project->IsModified());
    }
}

TEST_F(ProjectDocument, ADataObjectThatCannotBeWrittenFailsTheSave)
{
    auto project = make_project();
    const pathname file = folder.file("x.prj");
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    const auto before = snapshot(folder.path());
    auto *wells = project->item<test_table>(project->tables, 1);
    intrusive_ptr<blob_data> blob = wells->data();
    ASSERT_NE(blob, nullptr);
    // The bytes are changed directly, which tells nobody; the data object and the project are
    // marked as modified by hand so that the save has a reason to write them.
    blob->bytes = "changed";
    blob->SetModified(true);
    project->SetModified(true);
    blob->fail_writes = true;
    captured_boxes().clear();
    EXPECT_FALSE(project->SaveProjectFile(file, L""));
    ASSERT_EQ(captured_boxes().size(), 1u);
    EXPECT_EQ(captured_boxes()[0].text, text_of(L"saveProjectFailed", {file.c_str(), L""}));
    EXPECT_EQ(snapshot(folder.path()), before) << "no data file is lost";
    EXPECT_TRUE(project->IsModified());
    // The same project is saved again after the failure, which shows that the failed try left it
    // usable and the change still pending. The load below confirms that the new bytes reached the
    // disk.
    blob->fail_writes = false;
    ASSERT_TRUE(project->SaveProjectFile(file, L""));
    EXPECT_FALSE(project->IsModified());
    blob = nullptr;
    test_project loaded(module, L"");
    bool keep = false;
    ASSERT_TRUE(loaded.LoadProjectFile(file, keep));
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 1)->data()->bytes, "changed");
}

TEST_F(ProjectDocument, LoadFailuresNameThePathAndTheReason)
{
    // The error sits at the second "<" on the third line: three blanks, the first "<" in column 4,
    // the second in column 5. That is the position expected below.
    folder.write("bad3.prj", "<?xml version=\"1.0\"?>\n<testProject>\n   <<layer/>\n</testProject>\n");
    // A socket cannot be opened as a file: the failure has no position.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", folder.at("empty.prj").c_str());
    // Binding creates the entry in the file system, so the full path has to fit into `sun_path`.
    // The descriptor is closed after the loop.
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Differs from the expected root element in the case of one letter, so it is well-formed XML
    // that must still be refused.
    folder.write("case.prj", "<TestProject name=\"x\"/>");
    const struct
    {
        const char *file;
        std::wstring reason;
    } cases[] = {
        {"missing.prj", view_resource_mgr().getString(L"fileNotFoundNoFileNames").GetString()},
        {"bad3.prj", L"line"},
        {"empty.prj", L"plain"},
        {"case.prj", view_resource_mgr().getString(L"unexpectedRootElement").GetString()},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.file);
        captured_boxes().clear();
        test_project project(module, L"Kept");
        project.add_layer(L"Rivers");
        // Adding the layer marks the project as modified; clearing that makes it visible if a
        // failed load changes the state.
        project.SetModified(false);
        bool keep = true;
        const pathname path = folder.file(c.file);
        EXPECT_FALSE(project.LoadProjectFile(path, keep));
        EXPECT_FALSE(keep);
        ASSERT_EQ(captured_boxes().size(), 1u);
        const std::wstring &shown = captured_boxes()[0].text;
        // Formatted with an empty reason, the message ends where the reason would begin, so the
        // rest of the shown text is the reason itself.
        const std::wstring head = text_of(L"loadProjectFailed", {path.c_str(), L""});
        EXPECT_EQ(shown.rfind(head, 0), 0u) << "the path first";
        const std::wstring reason = shown.substr(head.size());
        if (c.reason == L"line")
        {
            EXPECT_NE(reason.find(L"Line 3, column 5"), std::wstring::npos) << reason;
        }
        else if (c.reason == L"plain")
        {
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(reason.find(L"Line "), std::wstring::npos) << reason;
        }
        else
            EXPECT_EQ(reason, c.reason);
        // A failed load has to leave the open project as it was: name, layer, unmodified state,
        // and no file name taken from the path that failed.
        EXPECT_EQ(project.Name(), CStringW(L"Kept"));
        EXPECT_EQ(project.layers.size(), 1u);
        EXPECT_FALSE(project.IsModified());
        EXPECT_TRUE(project.FileName().empty());
    }
    close(sock);
}

TEST_F(ProjectDocument, FileNamesAndProjectNames)
{
    test_project project(module, L"a.b");
    // The folder as given, the file name normalised.
    const std::string given = folder.path().string() + "/sub/../x.prj";
    project.SaveProjectFile(pathname(std::wstring(given.begin(), given.end()).c_str()), L"");
    // The folder keeps the "sub/.." that the caller gave, while the file name has it resolved, so
    // the two must not be compared as plain text.
    EXPECT_EQ(narrow(project.ProjectFolder()), folder.path().string() + "/sub/../");
    EXPECT_EQ(narrow(project.FileName()), folder.at("x.prj").string());
    pathname data;
    // The extension is kept and ".data" comes after it, with a closing separator: C:\p\x.prj gives
    // C:\p\x.prj.data\.
    CORVAProjectImpl::DataFolderFromFileName(data, pathname(L"C:\\p\\x.prj"));
    EXPECT_EQ(data, pathname(L"C:\\p\\x.prj.data\\"));

    const struct
    {
        const wchar_t *name;
        // Dots and outer blanks are allowed as long as something else is there; a name of dots
        // alone, one with a slash and an empty one are refused.
        bool valid;
    } names[] = {{L"a.b.", true}, {L" study ", true}, {L"...", false}, {L"a/b", false}, {L"", false}};
    for (const auto &n : names)
    {
        // The proposed name travels in the exchange object, so it is judged before it becomes the
        // project's name.
        CORVAPropertyExchangeEdit px(&project.NameValue(), nullptr, n.name);
        EXPECT_EQ(project.OnPropValidate(px), n.valid) << std::wstring(n.name);
    }
    // The work data folder: none without a prefix, made once with one.
    CORVAProjectImpl &base = project;
    EXPECT_NE(base.WorkDataFolder(), nullptr);
    // Takes the path while the folder object exists, because the check after `CloseProject` still
    // needs it.
    const pathname work = project.WorkDataFolder()->path();
    EXPECT_TRUE(work.exists());
    project.CloseProject();
    EXPECT_FALSE(work.exists()) << "closing deletes the work data folder";

    CORVAProjectSequence sequence;
    // The first name has no number and the second gets (2), the same style as for clashing items
    // in an import.
    EXPECT_EQ(sequence.GenerateName(), CStringW(L"New project"));
    EXPECT_EQ(sequence.GenerateName(), CStringW(L"New project(2)"));
}

TEST_F(ProjectDocument, ImportedItemsGetUniqueNamesAndTheirOwnDataFiles)
{
    auto source = make_project();
    ASSERT_TRUE(source->SaveProjectFile(folder.file("source.prj"), L""));
    auto target = std::make_unique<test_project>(module, L"Target");
    // Rivers and Gauges exist in both projects on purpose; Gauges also has different bytes here,
    // so an import that reused or overwrote the data would be noticed.
    target->add_layer(L"Rivers");
    const std::string own = "target bytes";
    target->add_table(L"Gauges", &own);
    ASSERT_TRUE(target->SaveProjectFile(folder.file("x.prj"), L""));

    intrusive_ptr<CORVAProjectImpl> from(new test_project(module, L"", 1));
    bool keep = false;
    ASSERT_TRUE(from->LoadProjectFile(folder.file("source.prj"), keep));
    // Built with 1 as its last argument, the project counts as an import source. It goes through
    // the normal load before its items are handed over.
    EXPECT_TRUE(from->IsImportSource());
    const bool imported = target->ImportProject(from);
    // Turns a message box into a test failure with its text, so that a failed import explains
    // itself before the assertion below ends the test.
    for (const auto &box : captured_boxes())
        ADD_FAILURE() << std::string(box.text.begin(), box.text.end());
    ASSERT_TRUE(imported);
    EXPECT_TRUE(target->IsModified());
    // The import mode has to be switched off again by the end of the call; the later save runs on
    // the same data manager.
    EXPECT_FALSE(target->IsImporting());
    EXPECT_EQ(target->DataMgr().mode(), 0);
    EXPECT_EQ(target->Name(), CStringW(L"Target")) << "the project keeps its own attributes";
    std::vector<std::wstring> layer_names, table_names;
    for (const auto &d : target->layers)
        layer_names.emplace_back(d.item->Name().GetString());
    for (const auto &d : target->tables)
        table_names.emplace_back(d.item->Name().GetString());
    // The target's own items stay in front with their names. Of the imported ones, a clashing name
    // gets (2) and the others are unchanged.
    EXPECT_EQ(layer_names, (std::vector<std::wstring>{L"Rivers", L"Rivers(2)", L"Roads", L"Towns"}));
    EXPECT_EQ(table_names, (std::vector<std::wstring>{L"Gauges", L"Gauges(2)", L"Wells", L"Empty"}));
    for (const auto &d : target->layers)
        EXPECT_FALSE(d.item->HasMiscFlag(kProjectItemImportState));

    ASSERT_TRUE(target->SaveProjectFile(folder.file("x.prj"), L""));
    from = nullptr;
    // With the source project released and its data deleted, the bytes read below can come only
    // from the target's own files. There are three: its own Gauges, the imported Gauges(2) and
    // Wells; Empty has none.
    std::filesystem::remove_all(folder.at("source.prj.data"));
    EXPECT_EQ(data_files().size(), 3u);
    test_project loaded(module, L"");
    ASSERT_TRUE(loaded.LoadProjectFile(folder.file("x.prj"), keep));
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 0)->data()->bytes, own);
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 1)->data()->bytes, kAlpha);
    EXPECT_EQ(loaded.item<test_table>(loaded.tables, 2)->data()->bytes, std::string(300, 'b'));
}
} // namespace
} // namespace ORVA::project_test
