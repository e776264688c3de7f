// The staged tree must look like an installed program folder: programs find "..\conf\" and
// "..\lang\<code>\" relative to the folder of their executable.
#include <orva_test_paths.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(StageLayout, ConfigurationAndLanguageFoldersSitBesideTheProgramFolder)
{
    const fs::path stage = orva_test::build_path("ORVA_STAGE_DIR");
    const fs::path bin = stage / "bin";
    ASSERT_TRUE(fs::is_directory(bin)) << bin;
    for (const char *rel : {"../conf", "../lang/JPN", "../lang/ENG"})
    {
        const fs::path p = (bin / rel).lexically_normal();
        EXPECT_TRUE(fs::is_directory(p)) << p;
    }
}
