// A private folder under /tmp for benchmarks that write one file, removed with that file.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace bench
{
// Creates the folder with mkdtemp, which fills in the pattern's X's in place, and keeps its path.
// An empty path records failure: ok() reports it and the destructor then removes nothing. Test
// ok() before using file(), which would otherwise name a file in the root directory. Copying is
// deleted because two owners would remove the same folder.
class bench_folder
{
public:
    explicit bench_folder(const char *file_name) : m_name(file_name)
    {
        char pattern[] = "/tmp/orva_bench_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_path = pattern;
    }
    ~bench_folder()
    {
        if (!m_path.empty())
        {
            // The file goes first because rmdir removes only an empty folder.
            unlink(file().c_str());
            rmdir(m_path.c_str());
        }
    }
    bench_folder(const bench_folder &) = delete;
    bench_folder &operator=(const bench_folder &) = delete;

    bool ok() const { return !m_path.empty(); }
    std::string file() const { return m_path + "/" + m_name; }
    std::wstring wide_file() const
    {
        const std::string f = file();
        return std::wstring(f.begin(), f.end());
    }

private:
    std::string m_name;
    std::string m_path;
};
} // namespace bench
