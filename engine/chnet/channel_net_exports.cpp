// The flat interface of the channel-network runoff simulator, its records and its stream.
#include "SkEngine.h"

#include "channel_net_sim.h"
#include "engine_stream.h"
#include "handles.h"
#include "sim_ctrl.h"

#include <exception>
#include <limits>

using ChannelNet::CCatchment;
using ChannelNet::CChannel;
using ChannelNet::CChannelNetSim;
using ChannelNet::CDrain;

namespace
{
CChannelNetSim *Sim(SkChannelNetSimHandle h)
{
    return FromHandle<CChannelNetSim>(h);
}
const CChannel *Channel(SkChannelNetChannelHandle h)
{
    return FromHandle<const CChannel>(h);
}
const CCatchment *Catchment(SkChannelNetCatchmentHandle h)
{
    return FromHandle<const CCatchment>(h);
}
const CDrain *Drain(SkChannelNetDrainHandle h)
{
    return FromHandle<const CDrain>(h);
}
// Catchment slots are counted in 64 bits while the interface returns 32, so a larger count stops
// at the top instead of wrapping negative: 3,000,000,000 comes back as 2147483647.
int32_t ListLength(int64_t n)
{
    return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(n);
}
// Getters of per-cell arrays start at the first active cell.
int32_t First(const CChannel *ch)
{
    // first stays negative until FixRange has run, and start is then the lowest filled index,
    // because cells are added from the end downward. With capacity 10 and three cells added, start
    // is 7, so a getter's pointer begins at entry 7 in either state.
    return ch->first < 0 ? ch->start : ch->first;
}
SkChannelNetSimHandle Load(SkEngineStreamHandle stream)
{
    if (!stream)
        return nullptr;
    try
    {
        // release() gives up the smart pointer, so the caller owns the loaded simulator through
        // the returned handle until it passes it to SkChannelNetSim_Register.
        return ToHandle<SkChannelNetSimHandle>(
            CChannelNetSim::LoadEnv(*FromHandle<SkEngineStream>(stream)).release());
    }
    catch (const std::exception &)
    {
        // Out of memory for a network too large to hold: the caller treats null as no cache.
        return nullptr;
    }
}
} // namespace

// Ownership moves from the caller to the control here, so a handle must not be registered a second
// time: two unique_ptrs would then delete the same object.
SK_API int32_t SkChannelNetSim_Register(SkCtrlHandle ctrl, SkChannelNetSimHandle sim)
{
    // The raw pointer is taken first because the unique_ptr gives up the object in the next call,
    // yet the index is known only after that call returns.
    CChannelNetSim *s = Sim(sim);
    const int index = FromHandle<CSimCtrl>(ctrl)->RegisterSim(std::unique_ptr<CBaseSim>(s));
    s->SetIndex(index);
    return index;
}

SK_API void SkChannelNetSim_SetCallbackUserData(SkChannelNetSimHandle sim, void *user)
{
    Sim(sim)->SetCallbackUserData(user);
}

SK_API void SkChannelNetSim_SetCallbackGetPrecip(SkChannelNetSimHandle sim,
                                                 SkChannelNetPrecipCallback callback)
{
    Sim(sim)->SetCallbackGetPrecip(callback);
}

SK_API void SkChannelNetSim_SetCallbackIsUpdatedPrecip(SkChannelNetSimHandle sim,
                                                       SkChannelNetIsUpdatedPrecipCallback callback)
{
    Sim(sim)->SetCallbackIsUpdatedPrecip(callback);
}

// The larger bound comes first, so a call written in the usual minimum, maximum order would swap
// the two.
SK_API void SkChannelNetSim_SetDtRange(SkChannelNetSimHandle sim, float largest, float smallest)
{
    Sim(sim)->SetDtRange(largest, smallest);
}

SK_API void SkChannelNetSim_SetEquationMode(SkChannelNetSimHandle sim, int32_t mode)
{
    Sim(sim)->SetEquationMode(mode);
}

SK_API void SkChannelNetSim_SetEntireChannelParametersTachikawa2004(SkChannelNetSimHandle sim, float n,
                                                                    float dm, float da, float ka, float beta)
{
    Sim(sim)->SetTachikawa2004(n, dm, da, ka, beta);
}

SK_API void SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain(SkChannelNetSimHandle sim,
                                                                          int32_t first_drain,
                                                                          int32_t last_drain, float n,
                                                                          float dm, float da, float ka,
                                                                          float beta)
{
    Sim(sim)->SetTachikawa2004FromDrains(first_drain, last_drain, n, dm, da, ka, beta);
}

SK_API void SkChannelNetSim_Configurate(SkChannelNetSimHandle sim)
{
    Sim(sim)->Configurate();
}

SK_API void SkChannelNetSim_Reconfigurate(SkChannelNetSimHandle sim, void *user,
                                          SkChannelNetPrecipIdCallback precip_id)
{
    Sim(sim)->Reconfigurate(user, precip_id);
}

SK_API void SkChannelNetSim_Initialize(SkChannelNetSimHandle sim, float q0)
{
    Sim(sim)->Initialize(q0);
}

SK_API void SkChannelNetSim_SetSumpWater(SkChannelNetSimHandle sim, int32_t first_drain, int32_t last_drain,
                                         float q0)
{
    Sim(sim)->SetSumpWater(first_drain, last_drain, q0);
}

SK_API void SkChannelNetSim_SetEffPrecipRate(SkChannelNetSimHandle sim, int32_t first_drain,
                                             int32_t last_drain, float rate)
{
    Sim(sim)->SetEffPrecipRate(first_drain, last_drain, rate);
}

SK_API int32_t SkChannelNetSim_GetChannelNum(SkChannelNetSimHandle sim)
{
    return ListLength(static_cast<int64_t>(Sim(sim)->Lists().channels.size()));
}

// k is a position in the channel list and also the channel's id, since the builder numbers
// channels by position. ChannelAt gives null for k outside the list.
SK_API SkChannelNetChannelHandle SkChannelNetSim_FetchChannel(SkChannelNetSimHandle sim, int32_t k)
{
    return ToHandle<SkChannelNetChannelHandle>(Sim(sim)->Lists().ChannelAt(k));
}

// Counts slots, reserved but empty ones included, not the catchments present. With catchments 0
// and 3 in five slots it returns 5, and FindCatchment gives null for 1, 2 and 4, so a loop over
// the slots has to test each result.
SK_API int32_t SkCatchmentNetSim_GetCatchmentNum(SkChannelNetSimHandle sim)
{
    return ListLength(Sim(sim)->Lists().catchmentSlots);
}

SK_API SkChannelNetCatchmentHandle SkChannelNetSim_FetchCatchment(SkChannelNetSimHandle sim, int32_t k)
{
    return ToHandle<SkChannelNetCatchmentHandle>(Sim(sim)->Lists().FindCatchment(k));
}

SK_API int32_t SkChannelNetSim_GetDrainNum(SkChannelNetSimHandle sim)
{
    return ListLength(static_cast<int64_t>(Sim(sim)->Lists().drains.size()));
}

SK_API SkChannelNetDrainHandle SkChannelNetSim_FetchDrain(SkChannelNetSimHandle sim, int32_t k)
{
    return ToHandle<SkChannelNetDrainHandle>(Sim(sim)->Lists().DrainAt(k));
}

SK_API void SkChannelNetSim_SaveEnv(SkChannelNetSimHandle sim, SkEngineStreamHandle stream)
{
    // The stream becomes a reference here, so it must not be null; Load, by contrast, tests for
    // null itself.
    Sim(sim)->SaveEnv(*FromHandle<SkEngineStream>(stream));
}

SK_API SkChannelNetSimHandle SkChannelNetSim_LoadEnv(SkEngineStreamHandle stream)
{
    return Load(stream);
}

// Does the same as SkChannelNetSim_SaveEnv with the two handles in the opposite order.
SK_API void SkEngineFormmatter_Save(SkEngineStreamHandle stream, SkChannelNetSimHandle sim)
{
    Sim(sim)->SaveEnv(*FromHandle<SkEngineStream>(stream));
}

SK_API SkChannelNetSimHandle SkEngineFormmatter_Load(SkEngineStreamHandle stream, SkChannelNetSimHandle *sim)
{
    SkChannelNetSimHandle loaded = Load(stream);
    // The out parameter is optional and receives the same handle that is returned, so the two name
    // one object with one owner. A failed load writes null over whatever *sim held.
    if (sim)
        *sim = loaded;
    return loaded;
}

// ---- Channel ---------------------------------------------------------------------------------

SK_API int32_t SkChannelNetChannel_GetChannelCellNum(SkChannelNetChannelHandle channel)
{
    // Both ends are inclusive: first 7 and last 9 give three cells. A finished channel without
    // cells has first one above last and gives 0.
    return Channel(channel)->last - Channel(channel)->first + 1;
}
SK_API const int32_t *SkChannelNetChannel_GetI(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->ci.data() + First(Channel(channel));
}
SK_API const int32_t *SkChannelNetChannel_GetJ(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->cj.data() + First(Channel(channel));
}
// Commit swaps h with hNew, and a pointer follows its buffer through the swap. After a committed
// pass an old pointer shows the other buffer, so fetch depth, discharge and celerity again instead
// of keeping the pointers.
SK_API const float *SkChannelNetChannel_GetDep(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->h.data() + First(Channel(channel));
}
SK_API const float *SkChannelNetChannel_GetMa(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->q.data() + First(Channel(channel));
}
SK_API const float *SkChannelNetChannel_GetUa(SkChannelNetChannelHandle channel)
{
    // c is the wave celerity, not the mean flow speed: in the Manning branch of RunKernel it is
    // 5/3 of q / h.
    return Channel(channel)->c.data() + First(Channel(channel));
}
SK_API int32_t SkChannelNetChannel_GetDownChannelId(SkChannelNetChannelHandle channel)
{
    // Read this together with the down seq: a seq of -1 makes it a drain id, 0 or more a channel
    // id.
    return Channel(channel)->downId;
}
SK_API int32_t SkChannelNetChannel_GetDownChannelSeq(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->downSeq;
}
SK_API int32_t SkChannelNetChannel_GetDownChannelI(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->downI;
}
SK_API int32_t SkChannelNetChannel_GetDownChannelJ(SkChannelNetChannelHandle channel)
{
    return Channel(channel)->downJ;
}

// ---- Catchment -------------------------------------------------------------------------------

SK_API int32_t SkChannelNetCatchment_GetCellNum(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->count;
}
SK_API const int32_t *SkChannelNetCatchment_GetI(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->ci.data();
}
SK_API const int32_t *SkChannelNetCatchment_GetJ(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->cj.data();
}
SK_API const int32_t *SkChannelNetCatchment_GetDownI(SkChannelNetCatchmentHandle catchment)
{
    // Entry k belongs to the neighbour that cell k drains to, or to cell k itself when none of its
    // flow flags is set.
    return Catchment(catchment)->downCi.data();
}
SK_API const int32_t *SkChannelNetCatchment_GetDownJ(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->downCj.data();
}
SK_API int32_t SkChannelNetCatchment_GetDownChannelId(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->downId;
}
SK_API int32_t SkChannelNetCatchment_GetDownChannelSeq(SkChannelNetCatchmentHandle catchment)
{
    return Catchment(catchment)->downSeq;
}

// ---- Drain -----------------------------------------------------------------------------------

SK_API int32_t SkChannelNetDrain_GetI(SkChannelNetDrainHandle drain)
{
    return Drain(drain)->i;
}
SK_API int32_t SkChannelNetDrain_GetJ(SkChannelNetDrainHandle drain)
{
    return Drain(drain)->j;
}
SK_API float SkChannelNetDrain_GetOutletQa(SkChannelNetDrainHandle drain)
{
    return Drain(drain)->outletQa;
}
