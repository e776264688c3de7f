// Channel-network caches: the stream reader of a cached network and, for one that loads, the
// set-up and a first advance, whose step comes from the cache's stored range.
#include "support.h"

#include <SkEngine.h>

#include <cstring>

namespace
{
struct input
{
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    static int64_t read(void *user, void *buffer, int64_t count)
    {
        auto *in = static_cast<input *>(user);
        const size_t left = in->size - in->pos;
        const size_t n = count < 0 ? 0 : (static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left);
        if (n > 0)
            std::memcpy(buffer, in->data + in->pos, n);
        in->pos += n;
        return static_cast<int64_t>(n);
    }
};

// Unsigned arithmetic: a cache may name any cell, and the id only has to be one of three.
int32_t cell_id(void *, int32_t i, int32_t j)
{
    return static_cast<int32_t>((static_cast<uint32_t>(i) + 2u * static_cast<uint32_t>(j)) % 3u);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input in{data, size};
    SkEngineStreamHandle stream = SkEngineStream_Connect(&in, &input::read, nullptr);
    SkChannelNetSimHandle sim = SkChannelNetSim_LoadEnv(stream);
    SkEngineStream_Disconnect(stream);
    if (sim == nullptr)
        return 0;
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkChannelNetSim_Register(ctrl, sim);
    SkChannelNetSim_Reconfigurate(sim, nullptr, &cell_id);
    SkChannelNetSim_Initialize(sim, 1.0f);
    (void)SkCtrl_AdvanceTime(ctrl, 1.0);
    SkCtrl_Destroy(ctrl);
    return 0;
}
