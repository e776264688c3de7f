// A private installation for the tests that start a program as users do: a folder of its own with
// bin/, conf/, lang/<code>/, the user's home, data and configuration folders and a runtime folder,
// removed when the object goes. A run starts a program of bin/ with none of the test's environment
// but the library path, those folders, a UTF-8 locale and the sanitizers' options, and gives back
// its lines of standard output in order.
#pragma once

#include <orva_test_paths.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orva_test
{
// The folder of the running test program, with a separator at the end.
inline std::string test_program_folder()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string file(self, n > 0 ? static_cast<size_t>(n) : 0);
    return file.substr(0, file.rfind('/') + 1);
}

inline void write_text_file(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string read_text_file(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class private_installation
{
public:
    explicit private_installation(std::filesystem::path root) : m_root(std::move(root))
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "bin");
    }
    ~private_installation()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    private_installation(const private_installation &) = delete;
    private_installation &operator=(const private_installation &) = delete;

    const std::filesystem::path &root() const noexcept { return m_root; }

    // A program or plug-in built beside the test program, copied into bin/ under the name.
    void add_built(const std::string &built, const std::string &as) const
    {
        std::filesystem::copy_file(test_program_folder() + built, m_root / "bin" / as,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Texts of the source tree's language folder of the code, copied into lang/<code>/.
    void add_texts(const std::string &code, std::initializer_list<const char *> files) const
    {
        const std::filesystem::path from = std::filesystem::path(build_path("ORVA_DATA_LANG_DIR")) / code;
        std::filesystem::create_directories(m_root / "lang" / code);
        for (const char *file : files)
            std::filesystem::copy_file(from / file, m_root / "lang" / code / file,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The variables of a run, as "NAME=value" entries.
    std::vector<std::string> environment() const
    {
        for (const char *folder : {"home/data", "home/config", "run"})
            std::filesystem::create_directories(m_root / folder);
        // The command socket of the desktop lives in the runtime folder, which only its user reads.
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
        std::vector<std::string> variables = {"LD_LIBRARY_PATH=" + build_path("ORVA_LIB_DIR"),
                                              "HOME=" + (m_root / "home").string(),
                                              "XDG_DATA_HOME=" + (m_root / "home/data").string(),
                                              "XDG_CONFIG_HOME=" + (m_root / "home/config").string(),
                                              "XDG_RUNTIME_DIR=" + (m_root / "run").string(),
                                              "LANG=C.UTF-8"};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                variables.push_back(std::string(name) + "=" + value);
        return variables;
    }

    // Runs bin/<program> with the arguments (shell words) and the extra "NAME=value" words; the
    // lines it writes, then "status=<exit code>" (-1 when it did not end by exiting).
    std::vector<std::string> run(const std::string &program, const std::string &arguments = "",
                                 const std::string &assignments = "") const
    {
        std::string command = "env -i";
        for (const std::string &variable : environment())
            command += " '" + variable + "'";
        command += " " + assignments + " '" + (m_root / "bin" / program).string() + "' " + arguments + " 2>/dev/null";
        std::vector<std::string> lines;
        FILE *out = ::popen(command.c_str(), "r");
        if (out == nullptr)
            return lines;
        char text[8192];
        while (std::fgets(text, sizeof text, out) != nullptr)
        {
            std::string one(text);
            if (!one.empty() && one.back() == '\n')
                one.pop_back();
            lines.push_back(one);
        }
        const int status = ::pclose(out);
        lines.push_back("status=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        return lines;
    }

private:
    std::filesystem::path m_root;
};
} // namespace orva_test
