// River state files: a stored state loaded into a configured river (a sloping channel of eight
// cells with an inflow and an estuary), then one minute of simulation from it.
#include "support.h"

#include "river_struct_fixtures.h"

using namespace RiverOne::test;

namespace
{
// The river every input is loaded into; also the seed writer's (seeds/river_state_seeds.cpp).
void build(RiverModel &m)
{
    BuildChannel(m, 8, 100.0, 0.001f, 10.0f, 2.0f, 0.01f);
    Inflow(m, 0, 6.0f);
    const float sea[2] = {0.0f, 10.5f - 0.001f * 100.0f * 7};
    SkRiver_AddBCondEstuary(m.river, 7, sea, 1);
    SkRiver_Configurate(m.river);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RiverModel m;
    build(m);
    LoadRiver(m.river, std::vector<std::uint8_t>(data, data + size));
    (void)SkCtrl_AdvanceTime(m.ctrl, 60.0);
    return 0;
}

#ifdef ORVA_FUZZ_RIVER_STATE_SEEDS
// Writes the seed (a state after a minute of flow) and the stored steps that once crept or
// spanned the whole run: river_state_seeds <fuzz folder>.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    RiverModel m;
    build(m);
    for (int c = 0; c < 8; ++c)
        m.SetDepth(c, 0.5f);
    (void)SkCtrl_AdvanceTime(m.ctrl, 60.0);
    const std::vector<std::uint8_t> state = SaveRiver(m.river);
    const auto put = [&](const std::string &relative, const std::vector<std::uint8_t> &bytes) {
        const std::filesystem::path file = std::filesystem::path(argv[1]) / relative;
        std::filesystem::create_directories(file.parent_path());
        FILE *f = std::fopen(file.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            std::exit(1);
    };
    put("corpus/river_state/after-a-minute.bin", state);
    constexpr std::size_t kHead = 1 + 8 + 4;
    constexpr std::size_t kUnitRecord = 1 + 4 + 8 * 512 + 128;
    const struct
    {
        const char *name;
        float step;
    } steps[] = {{"step-huge.bin", 1e12f}, {"step-tiny.bin", 3.6e-43f}, {"step-negative.bin", -1.0f}};
    for (const auto &s : steps)
    {
        std::vector<std::uint8_t> bytes = state;
        std::memcpy(&bytes[1 + 8], &s.step, sizeof(float));
        for (std::size_t u = 0; kHead + u * kUnitRecord + 5 <= bytes.size() && u < m.Sim().GetUnitNum(); ++u)
            std::memcpy(&bytes[kHead + u * kUnitRecord + 1], &s.step, sizeof(float));
        put(std::string("regressions/river_state/") + s.name, bytes);
    }
    return 0;
}
#endif
