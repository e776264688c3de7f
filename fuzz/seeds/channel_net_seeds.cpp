// Writes the channel-network seed and regression inputs with the engine tests' own encoder:
// channel_net_seeds <fuzz folder>.
#include "channel_net_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace chnet_test;

namespace
{
void write(const std::filesystem::path &file, const std::vector<uint8_t> &bytes)
{
    // Folders come first because fopen creates the file but not its parents.
    std::filesystem::create_directories(file.parent_path());
    FILE *f = std::fopen(file.c_str(), "wb");
    // The tests run left to right, so a failed open never reaches fwrite. The result of fclose
    // counts too, since buffered bytes may be written out only then.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    {
        std::perror(file.c_str());
        std::exit(1);
    }
}

NetRec network(int mode)
{
    NetRec net;
    net.mode = mode;
    net.drains.resize(1);
    net.drains[0].id = 0;
    net.drains[0].i = 2;
    net.drains[0].j = 9;
    net.drains[0].channels = {0};
    net.drains[0].representative = 0;
    ChannelRec main = StraightChannel(0, 6, 2, 3, 1.0f, 0.01f);
    main.mode = mode;
    // The channel's lower end is tied to the one drain: downId repeats its id 0, downI and downJ
    // its i and j (2 and 9), so change them together.
    main.downId = 0;
    main.downSeq = -1;
    main.downI = 2;
    main.downJ = 9;
    if (mode == 2)
    {
        // Mode 2 fills four more arrays, with six zeros each to match the 6 given to
        // StraightChannel.
        main.vm.assign(6, 0.0f);
        main.vmdm.assign(6, 0.0f);
        main.va.assign(6, 0.0f);
        main.alphaT.assign(6, 0.0f);
    }
    net.channels = {main};
    net.slots = 2;
    net.catchments = {CellCatchment(0, 1, 3, 0, 0, 1, 0.5f)};
    return net;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: channel_net_seeds <fuzz folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    Encoder encoder;
    write(root / "corpus/channel_net/mode1.bin", encoder.Encode(network(1)).bytes);
    write(root / "corpus/channel_net/mode2.bin", encoder.Encode(network(2)).bytes);
    // Cached step ranges of 2.6e20 s and 6e-39 s once made one endless step or a step that crept.
    const struct
    {
        const char *name;
        float largest, smallest;
    } ranges[] = {{"range-huge.bin", 2.6e20f, 0.1f}, {"range-tiny.bin", 6e-39f, 6e-39f},
                  {"range-smallest-above-largest.bin", 1.0f, 2.0f}};
    for (const auto &r : ranges)
    {
        // Starts from a fresh mode 1 network and changes just the two step limits, so no row
        // carries over into the next. The last row has a reversed range, largest 1 and smallest 2.
        NetRec net = network(1);
        net.largest = r.largest;
        net.smallest = r.smallest;
        write(root / "regressions/channel_net" / r.name, encoder.Encode(net).bytes);
    }
    return 0;
}
