// What the project tests share: the library's English texts, a scratch folder per test, and the
// message boxes captured instead of shown.
#pragma once

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/pathname.h>
#include <orva/ui/view_resources.h>

#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ORVA::project_test
{
// ASSERT_TRUE needs a function returning void and on failure only leaves this one, so a caller
// goes on unless it checks for the fatal failure itself.
inline void load_view_texts()
{
    // Initialised once per process: later calls reuse the first result, a failure included.
    static const bool loaded = [] {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        // Widens byte by byte, which keeps a path intact only while it is plain ASCII.
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

// The message boxes of the code under test, with the answer each gets.
struct captured_box
{
    std::wstring text;
    unsigned type;
};
inline std::vector<captured_box> &captured_boxes()
{
    static std::vector<captured_box> boxes;
    return boxes;
}
inline int &next_box_answer()
{
    static int answer = 1;
    return answer;
}

class capture_boxes
{
public:
    capture_boxes()
    {
        captured_boxes().clear();
        next_box_answer() = 1;
        // The handler captures nothing and so reaches its state through the two functions above. A
        // null text is stored as an empty string.
        m_previous = set_message_box_handler([](const wchar_t *text, unsigned type) {
            captured_boxes().push_back({text != nullptr ? text : L"", type});
            return next_box_answer();
        });
    }
    // Nested captures must end in reverse order, or a handler that is already gone from use is put
    // back.
    ~capture_boxes() { set_message_box_handler(m_previous); }
    capture_boxes(const capture_boxes &) = delete;
    capture_boxes &operator=(const capture_boxes &) = delete;

private:
    message_box_handler m_previous;
};

// A fresh folder for the test, removed with it.
class scratch_folder
{
public:
    scratch_folder()
    {
        // The test info is null when no test is running, so build this inside a test or as a
        // fixture member.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::path(::testing::TempDir()) /
                 (std::string("orva_project_") + info->test_suite_name() + "_" + info->name());
        // Clears what a run that never reached the destructor left under the same name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~scratch_folder()
    {
        // The overload with an error code does not throw, as a destructor requires.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path &path() const noexcept { return m_path; }
    pathname file(const std::string &name) const
    {
        const std::string full = (m_path / name).string();
        return pathname(std::wstring(full.begin(), full.end()).c_str());
    }
    std::filesystem::path at(const std::string &name) const { return m_path / name; }
    void write(const std::string &name, const std::string &bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // once this returns. Binary mode keeps line ends as given.
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const
    {
        // A missing file reads as an empty string, not as an error.
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};
} // namespace ORVA::project_test
