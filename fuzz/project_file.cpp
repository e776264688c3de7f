// Project files of project-based plug-ins: the file, with a data file beside it, loaded into a
// project with layers and tables, each table's data read, then saved through the whole commit
// (temporary names, backups and their removal) and loaded again.
#include "support.h"
#include "test_project.h"

#include <orva/frame.h>

#include <filesystem>
#include <fstream>

namespace
{
int answer_no(const wchar_t *, unsigned)
{
    return platform::IDNO;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ORVA;
    using namespace ORVA::project_test;
    static const bool quiet = [] {
        set_message_box_handler(&answer_no);
        return true;
    }();
    (void)quiet;
    const std::wstring folder = orva_fuzz::scratch_named("x.prj", data, size);
    const std::wstring file = folder + L"x.prj";
    // A data file whose name a table may give; its bytes are the input's too. The saved copy
    // starts afresh each time, so every save goes through the whole commit.
    const std::filesystem::path base(std::string(folder.begin(), folder.end()));
    std::filesystem::create_directories(base / "x.prj.data");
    std::ofstream(base / "x.prj.data" / "00000000-0000-0000-0000-000000000001", std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    for (const char *old : {"saved.prj", "saved.prj.data", "~TMP.saved.prj", "~TMP.saved.prj.data"})
        std::filesystem::remove_all(base / old);
    static CORVAModuleMgr mgr;
    static CORVAModule module(L"fuzz", mgr, nullptr);
    test_project project(module, L"");
    bool keep = false;
    if (!project.LoadProjectFile(pathname(file.c_str()), keep))
        return 0;
    for (auto &entry : project.tables)
        (void)static_cast<test_table *>(entry.item.get())->data();
    const std::wstring saved = folder + L"saved.prj";
    if (!project.SaveProjectFile(pathname(saved.c_str()), L""))
        return 0;
    test_project again(module, L"");
    (void)again.LoadProjectFile(pathname(saved.c_str()), keep);
    (void)project.SaveProjectFile(pathname(saved.c_str()), L"");
    return 0;
}
