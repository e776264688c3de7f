// fuzz_replay <target> <file or folder>...: feeds every file to the target's entry point, as the
// fuzzer would, so the seed corpus and every input that once failed are run by each test pass
// without the fuzzer. A crash or sanitizer report fails the run; so does an input that takes
// longer than ORVA_FUZZ_INPUT_SECONDS (5 by default), since slow inputs were hangs before.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define ORVA_FUZZ_TARGET(name) extern "C" int orva_fuzz_##name(const uint8_t *data, size_t size);
#include "fuzz_targets.inc"
#undef ORVA_FUZZ_TARGET

namespace
{
struct target
{
    const char *name;
    int (*run)(const uint8_t *, size_t);
};

const target targets[] = {
#define ORVA_FUZZ_TARGET(name) {#name, &orva_fuzz_##name},
#include "fuzz_targets.inc"
#undef ORVA_FUZZ_TARGET
};

bool read_whole(const std::filesystem::path &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
        for (const target &t : targets)
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const target *chosen = nullptr;
    for (const target &t : targets)
        if (std::strcmp(t.name, argv[1]) == 0)
            chosen = &t;
    if (chosen == nullptr)
    {
        std::fprintf(stderr, "fuzz_replay: no target named \"%s\"\n", argv[1]);
        return 2;
    }
    double limit = 5.0;
    if (const char *s = std::getenv("ORVA_FUZZ_INPUT_SECONDS"); s && *s)
        limit = std::atof(s);

    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i)
    {
        const std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec))
        {
            for (const auto &e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                    files.push_back(e.path());
        }
        else if (std::filesystem::is_regular_file(p, ec))
            files.push_back(p);
        // A folder that does not exist yet (no regression found so far) holds no inputs.
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
    {
        std::fprintf(stderr, "fuzz_replay: %s: no inputs found\n", chosen->name);
        return 1;
    }

    int slow = 0;
    for (const auto &f : files)
    {
        std::vector<uint8_t> bytes;
        if (!read_whole(f, bytes))
        {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", f.c_str());
            return 1;
        }
        // The fuzzer hands over a buffer of exactly the input's size; so does the replay, so an
        // over-read is seen by the address sanitizer here as well.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const auto start = std::chrono::steady_clock::now();
        chosen->run(exact.get(), bytes.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > limit)
        {
            std::fprintf(stderr, "fuzz_replay: %s: %s took %.1f s (limit %.1f s)\n", chosen->name, f.c_str(),
                         seconds, limit);
            ++slow;
        }
    }
    std::printf("fuzz_replay: %s: %zu inputs replayed\n", chosen->name, files.size());
    return slow == 0 ? 0 : 1;
}
