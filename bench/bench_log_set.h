// A simulation log set in a private folder under /tmp for benchmarks that write records: made
// anew (outside the timing) once it holds a given number of records, so the files stay small,
// and removed with its folder at the end.
#pragma once

#include <pvx/qrvs_log.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace bench
{
class bench_log_set
{
public:
    explicit bench_log_set(size_t records_per_set) : m_records_per_set(records_per_set), m_written(records_per_set)
    {
        char pattern[] = "/tmp/orva_bench_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_folder = pattern;
    }
    ~bench_log_set()
    {
        writer.Close();
        for (const char *suffix : {".zvqidx", ".zvqdat", ".zvqext"})
            unlink((base() + suffix).c_str());
        if (!m_folder.empty())
            rmdir(m_folder.c_str());
    }
    bench_log_set(const bench_log_set &) = delete;
    bench_log_set &operator=(const bench_log_set &) = delete;

    bool ok() const { return !m_folder.empty(); }

    // Before each record: a new set when the current one is full; false when it cannot be made.
    bool next_record(benchmark::State &state)
    {
        if (m_written++ < m_records_per_set)
            return true;
        state.PauseTiming();
        const std::string name = base();
        uint8_t description[kQrvsRunDescriptionSize] = {};
        int error = 0;
        const bool created =
            writer.Create(ORVA::pathname(std::wstring(name.begin(), name.end()).c_str()), description, false, error);
        m_written = 1;
        state.ResumeTiming();
        return created;
    }

    CQrvsLogWriter writer;
    // The set's path without suffix.
    std::string base() const { return m_folder + "/run"; }

private:

    std::string m_folder;
    size_t m_records_per_set;
    size_t m_written;
};
} // namespace bench
