// The demo's calculation run again and again: pvxsolve's application object on the staged valley
// sample with the demo's command line, on several processor counts, while another process keeps
// every processor busy. The free processors are fixed for each run (a quiet machine gives the
// plane as many members as the worker rule allows, a loaded one fewer), and every run's log set
// must equal the first one byte for byte outside its wall-clock fields.
#include <pvx/pvxsolve_app.h>

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <platform/parallel.h>
#include <platform/worker_team.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t Int64At(const std::string &bytes, std::size_t at)
{
    std::int64_t value = 0;
    if (at + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The log set of one run with its wall-clock fields zeroed: each file's creation time (bytes 8 to
// 15) and each record header's elapsed time (bytes 8 to 15 of the record, whose offsets are the
// 64-bit integers after the 16-byte header of the index).
struct LogSet
{
    std::string index, data, extra;
};

void ZeroAt(std::string &bytes, std::size_t at)
{
    if (at + 8 <= bytes.size())
        std::memset(bytes.data() + at, 0, 8);
}

LogSet ReadLogSet(const fs::path &base)
{
    LogSet set{ReadBytes(base.string() + ".zvqidx"), ReadBytes(base.string() + ".zvqdat"),
               ReadBytes(base.string() + ".zvqext")};
    for (std::size_t at = 16; at + 8 <= set.index.size(); at += 8)
    {
        const std::int64_t record = Int64At(set.index, at);
        if (record >= 0)
            ZeroAt(set.data, static_cast<std::size_t>(record) + 8);
    }
    for (std::string *file : {&set.index, &set.data, &set.extra})
        ZeroAt(*file, 8);
    return set;
}

// The first byte where two files differ, or -1.
long long FirstDifference(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
            return static_cast<long long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

bool LoadStagedMessages()
{
    static const bool loaded = []
    {
        const ORVA::pathname conf(REPEAT_STAGE_CONF L"/");
        const ORVA::pathname lang(REPEAT_STAGE_LANG L"/ENG/");
        if (!ORVA::CPathConf::InitLangSpecificConfigPath(conf, lang))
            return false;
        ORVA::xml::LoadErrorInfo info;
        return ORVA::resource_mgr::initialize_instances(&info);
    }();
    return loaded;
}

// The demo's pvxsolve command line into `logs`.
bool RunDemoCalculation(const fs::path &logs)
{
    const std::wstring sample = REPEAT_VALLEY_SAMPLE;
    const std::wstring dataset = sample + L"/dataset.def";
    const std::wstring project = sample + L"/valley.xml";
    const std::wstring out = logs.wstring();
    const std::vector<const wchar_t *> argv = {
        L"pvxsolve", L"-d",  dataset.c_str(), L"-o", L"valley", L"-O", out.c_str(),     L"-t",  L"7200",
        L"-I",       L"300", L"-m",           L"25", L"-r",     L"25", project.c_str(), nullptr};
    CPvxsolveApp app;
    return app.Run(int(argv.size()) - 1, argv.data()) && app.GetExitCode() == 0;
}

// Another process that keeps every processor of the machine busy while it lives.
class ProcessorLoad
{
public:
    ProcessorLoad()
    {
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // At the lowest priority: the load takes what the machine leaves idle, as the other
            // programs of a shared machine do, without starving them.
            (void)::nice(19);
            const unsigned n = std::max(1u, std::thread::hardware_concurrency());
            std::vector<std::thread> spinners;
            for (unsigned t = 1; t < n; ++t)
                spinners.emplace_back([] { Spin(); });
            Spin();
        }
    }
    ~ProcessorLoad()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ProcessorLoad(const ProcessorLoad &) = delete;
    ProcessorLoad &operator=(const ProcessorLoad &) = delete;

private:
    [[noreturn]] static void Spin()
    {
        volatile std::uint64_t x = 0;
        for (;;)
            x = x + 1;
    }
    pid_t m_pid = -1;
};

// The free processors that the probe gives the runs: a count, or kVarying for a count that
// changes from one measurement to the next (the plane's member count then changes between
// sub-steps, as it does on a machine whose other work comes and goes).
constexpr std::size_t kVarying = SIZE_MAX;
std::size_t g_freeProcessors = 0;
std::size_t g_probes = 0;

std::size_t FixedFreeProcessors()
{
    if (g_freeProcessors != kVarying)
        return g_freeProcessors;
    // 1, 3, 2, 4, 1, ...: every count from one to four, each followed by another.
    static constexpr std::size_t kCounts[] = {1, 3, 2, 4};
    return kCounts[g_probes++ / 7 % std::size(kCounts)];
}

// Replaces the measure of free processors while it lives (0: the system's counters).
struct FreeProcessors
{
    explicit FreeProcessors(std::size_t free)
    {
        g_freeProcessors = free;
        g_probes = 0;
        platform::WorkerTeam::set_free_processor_probe(free == 0 ? nullptr : &FixedFreeProcessors);
    }
    ~FreeProcessors() { platform::WorkerTeam::set_free_processor_probe(nullptr); }
    FreeProcessors(const FreeProcessors &) = delete;
    FreeProcessors &operator=(const FreeProcessors &) = delete;
};

TEST(RepeatRunTest, DemoLogSetsAreEqualOnEveryRunAndProcessorCount)
{
    ASSERT_TRUE(LoadStagedMessages());
    char pattern[] = "/tmp/orva_repeat_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path scratch = pattern;
    const ProcessorLoad load;

    // Processors the run may use and the processors the probe calls free: all of them (a quiet
    // machine), one, a changing count, and what the system says; on 1, 2, 4, 8 and every
    // processor there is.
    struct Case
    {
        int workers;
        std::size_t free;
    };
    const std::size_t all = platform::WorkerTeam::available_members();
    std::vector<Case> cases = {{1, 1}, {4, 4}, {4, 4}, {4, 4}, {2, 2}, {4, 1}, {4, kVarying}, {4, 0}};
    if (all > 8)
        cases.push_back({8, 8});
    if (all > 4)
        cases.push_back({int(all), all});
    std::optional<LogSet> first;
    int run = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE("run " + std::to_string(run) + ": " + std::to_string(c.workers) + " processors, " +
                     (c.free == kVarying ? std::string("changing") : std::to_string(c.free)) + " free");
        const platform::ScopedThreadLimit limit(c.workers);
        const FreeProcessors free(c.free);
        const fs::path logs = scratch / ("run" + std::to_string(run++));
        ASSERT_TRUE(RunDemoCalculation(logs));
        LogSet set = ReadLogSet(logs / "valley");
        ASSERT_FALSE(set.data.empty());
        if (!first)
        {
            first = std::move(set);
            continue;
        }
        EXPECT_EQ(FirstDifference(first->index, set.index), -1) << "in the .zvqidx file";
        EXPECT_EQ(FirstDifference(first->data, set.data), -1) << "in the .zvqdat file";
        EXPECT_EQ(FirstDifference(first->extra, set.extra), -1) << "in the .zvqext file";
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}
} // namespace
