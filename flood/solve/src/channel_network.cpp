// The channel network of watershed delineation: the terrain analysis and its cache, the network's
// configuration and three-layer parameters, the drains of the flood areas, where channels and
// catchments end, and the channel and catchment sections of the extension file.
#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/rasterise.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_cache.h>
#include <pvx/terrain_factory.h>

#include <orva/md5.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <utility>

using namespace pvx_bytes;

void CTerrainFactory::Create()
{
    if (terrain != nullptr)
        return;
    const double x = context.terrainCellX;
    const double y = context.terrainCellY;
    terrain = SkChannelNetTerrain_Create();
    SkChannelNetTerrain_SetResol(terrain, x);
    SkChannelNetTerrain_EnableAnisotropicCell(terrain, x != y ? 1 : 0, std::clamp(y / x, 0.1, 10.0));
    SkChannelNetTerrain_SetAnimationMode(terrain, 2);
    // The largest catchment in cells, held within int.
    const double cells = std::ceil(double(context.maxCatchmentSize) / (x * y));
    SkChannelNetTerrain_SetMaxCatchmentCellNum(terrain, cells >= double(INT_MAX) ? INT_MAX : int(cells));
    SkChannelNetTerrain_SetWatershedGlevError(terrain, 300.0f);
    SkChannelNetTerrain_SetDefaultEbot(terrain, 0.7f);
    SkChannelNetTerrain_SetDefaultEffPrecipRate(terrain, 1.0f);
    SkChannelNetTerrain_SetCallbackUserData(terrain, &context);
    SkChannelNetTerrain_SetCallbackGetGroundData(terrain, PvxTerrainGroundData);
    SkChannelNetTerrain_SetTruncateByDrainGlev(terrain, context.truncateByDrainGlev ? 1 : 0);
}

// --- Building the network -------------------------------------------------------------------------------

namespace
{
// The cached network when the file's key matches this run's; null otherwise (logged when the
// file could not be opened or its key differs).
SkChannelNetSimHandle LoadCachedNetwork(CPvxSimulation &context, const ORVA::pathname &path)
{
    ORVA::stdio_file_ex file;
    bool matched = false;
    if (file.open(path, L"rb", false, 128))
    {
        CCompareCache compare(file);
        matched = context.CacheKeyWithRivers(compare);
    }
    if (!matched)
    {
        PvxSysLog(ORVA::syslog_warning, L"Load %s failed: %s\n", path.c_str(),
                  PvxStreamErrorText(file).GetString());
        return nullptr;
    }
    SkChannelNetSimHandle network = nullptr;
    const SkEngineStreamHandle stream =
        SkEngineStream_Connect(static_cast<std::FILE *>(file), PvxFileStreamRead, nullptr);
    SkEngineFormmatter_Load(stream, &network);
    SkEngineStream_Disconnect(stream);
    return network;
}

// Writes the key and the network to a new file that replaces the cache file once it is complete;
// a file that cannot be written leaves the run without a cache.
void SaveCachedNetwork(CPvxSimulation &context, const ORVA::pathname &path)
{
    (void)PvxSaveCacheFile(
        path,
        [&](ORVA::stdio_file_ex &file)
        {
            CWriteCache sink(file);
            return context.CacheKeyWithRivers(sink);
        },
        [&](SkEngineStreamHandle stream) { SkEngineFormmatter_Save(stream, context.channelNet); });
}
} // namespace

bool CPvxSimulation::BuildChannelNetwork(CTerrainFactory &factory)
{
    // Without a river or flood area that asked for watershed delineation there is no network.
    if (factory.terrain == nullptr)
    {
        // Rain handed to a catchment model that nothing built would never fall: such a run
        // stops before it starts, naming the rain.
        for (IPvxPrecipHandler *handler : precipHandlers)
        {
            const auto *condition = dynamic_cast<const CPvxCondition *>(handler);
            PvxSysLog(ORVA::syslog_error,
                      L"Rain \"%s\" is given to watershed delineation, but no river or flood area takes its "
                      L"water: set its watershedDelineation to False, or add a river or flood area that "
                      L"asks for it.\n",
                      condition != nullptr ? condition->m_name.value.GetString() : L"");
            if (failedCondition == nullptr)
                failedCondition = condition;
            conditionRefused = true;
        }
        return !conditionRefused;
    }

    unsigned char digest[16];
    ORVA::MD5Final(digest, &factory.md5);
    wchar_t name[33];
    ORVA::MD5ToAscii(digest, name);
    ORVA::pathname path = terrainCacheFolder;
    path += name;
    path += L".xtrc";

    channelNet = LoadCachedNetwork(*this, path);
    if (channelNet != nullptr)
    {
        PvxSysLog(ORVA::syslog_info, L"Load %s\n", path.c_str());
        ConfigureChannelNetwork(true);
    }
    else
    {
        // The analysis draws its progress into the display set when there is one. The switches
        // take the drawing list's lock; the analysis' own draw calls take it from worker threads.
        drawList->SelectSet(true);
        const bool analysed = SkChannelNetTerrain_Configurate(factory.terrain, CancelByte());
        drawList->SelectSet(false);
        if (!analysed)
            return false;
        channelNet = SkChannelNetTerrain_CreateSim(factory.terrain);
        if (channelNet == nullptr)
            return false;
        ConfigureChannelNetwork(false);
        SaveCachedNetwork(*this, path);
    }

    SkChannelNetSim_Initialize(channelNet, 0);
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
    {
        river->ConnectDrains(*this);
        river->ConnectCatchments(*this);
    }

    // The drains onto the plane.
    const SkDPConnHandle connector = SkDPConn_Create(ctrl);
    SkDPConn_SetSims(connector, plane, channelNet);
    const auto connect = [&](int32_t drain, int32_t i, int32_t j)
    {
        SkDPConn_Connect(connector, drain, i, j);
        SkPlane_ActivateCell(plane, i, j, true);
    };
    for (const CPvxDrainLink &link : drains.links)
        connect(link.drain, link.i, link.j);
    for (const CPvxAreaDrain &drain : floodAreaDrains.drains)
        connect(drain.drain, drain.column, drain.row);
    SkDPConn_Configurate(connector);

    return WriteChannelSections() && WriteCatchmentSections();
}

int32_t CPvxSimulation::ConfigureChannelNetwork(bool fromCache)
{
    SkChannelNetSim_SetCallbackGetPrecip(channelNet, PvxCatchmentPrecip);
    SkChannelNetSim_SetCallbackIsUpdatedPrecip(channelNet, PvxIsUpdatedPrecip);
    SkChannelNetSim_SetCallbackUserData(channelNet, this);
    SkChannelNetSim_SetDtRange(channelNet, channelNetDtMax, channelNetDtMin);
    SkChannelNetSim_SetEquationMode(channelNet, useThreeLayerModel ? 2 : 1);
    if (useThreeLayerModel)
        ApplyThreeLayerParameters();
    if (fromCache)
        SkChannelNetSim_Reconfigurate(channelNet, this, PvxReconfigureCell);
    else
        SkChannelNetSim_Configurate(channelNet);
    return SkChannelNetSim_Register(ctrl, channelNet);
}

void CPvxSimulation::ApplyThreeLayerParameters()
{
    SkChannelNetSim_SetEntireChannelParametersTachikawa2004(channelNet, float(layer3Ebot), float(layer1Depth),
                                                            float(layer2Depth), float(layer2CoefPermeability),
                                                            float(coefPermeability21));
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
    {
        IWatershedDelineationSink *sink = river->DelineationSink();
        const std::vector<CPvxThreeLayerParams> *rows = sink != nullptr ? sink->ThreeLayerParams() : nullptr;
        if (rows == nullptr || rows->empty())
            continue;
        for (const CPvxRiverDrainPoint &point : river->drainPoints)
        {
            // The last row that starts at or before the drain; none before the first row.
            const auto next =
                std::find_if(rows->begin(), rows->end(),
                             [&](const CPvxThreeLayerParams &row) { return row.kp > point.distance; });
            if (next == rows->begin())
                continue;
            const CPvxThreeLayerParams &row = *std::prev(next);
            SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain(
                channelNet, point.drainIndex, point.drainIndex, float(row.layer3Ebot), float(row.layer1Depth),
                float(row.layer2Depth), float(row.layer2CoefPermeability), float(row.coefPermeability21));
        }
    }
}

// --- Flood-area drains
// --------------------------------------------------------------------------------------

void CPvxFloodAreaDrains::CreateDrains(CPvxAssemblyState &state)
{
    if (floodAreaPolygons.empty())
        return;
    CPvxSimulation &context = state.context;
    CPvxCellSet inside;
    for (const ORVA::latlon_line_t &polygon : floodAreaPolygons)
    {
        CPvxCellList cells;
        PolygonToCells(polygon, *context.projection, context.cellSizeX, context.cellSizeY, cells);
        inside.insert(cells.begin(), cells.end());
        PolygonToCells(polygon, *context.projection, context.terrainCellX, context.terrainCellY, cells);
        for (const CPvxCell &cell : cells)
            terrainCells.emplace(cell.i, cell.j);
    }
    for (IPvxPrecipHandler *handler : context.precipHandlers)
        handler->CellsWithin(context, inside);

    // The neighbours of the area cells that lie in no area.
    static constexpr int32_t kOffsets[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                               {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    CPvxCellSet ring;
    for (const CPvxCell &cell : inside)
        for (const auto &offset : kOffsets)
        {
            const CPvxCell neighbour{cell.i + offset[0], cell.j + offset[1]};
            if (inside.count(neighbour) == 0)
                ring.insert(neighbour);
        }

    state.factory.Create();
    for (const CPvxCell &cell : ring)
    {
        const int32_t drain = SkChannelNetSim_SetDrain(
            state.factory.terrain, (cell.i + 0.5) * context.cellSizeX, (cell.j + 0.5) * context.cellSizeY, 1);
        drains.push_back({drain, cell.i, cell.j});
    }
}

// --- Outlets and sections ----------------------------------------------------------------------------------

CPvxChannelOutlets BuildChannelOutlets(SkChannelNetSimHandle network)
{
    CPvxChannelOutlets outlets;
    const int32_t channelCount = std::max(SkChannelNetSim_GetChannelNum(network), 0);
    for (int32_t k = 0; k < channelCount; ++k)
    {
        const SkChannelNetChannelHandle channel = SkChannelNetSim_FetchChannel(network, k);
        if (channel == nullptr)
            outlets.channels.emplace_back(-1, -1);
        else
            outlets.channels.emplace_back(SkChannelNetChannel_GetDownChannelId(channel),
                                          SkChannelNetChannel_GetDownChannelSeq(channel) < 0 ? 1 : 0);
    }
    const int32_t catchmentCount = std::max(SkCatchmentNetSim_GetCatchmentNum(network), 0);
    for (int32_t k = 0; k < catchmentCount; ++k)
    {
        const SkChannelNetCatchmentHandle catchment = SkChannelNetSim_FetchCatchment(network, k);
        if (catchment == nullptr)
            outlets.catchments.emplace_back(-1, -1);
        else
            outlets.catchments.emplace_back(SkChannelNetCatchment_GetDownChannelId(catchment),
                                            SkChannelNetCatchment_GetDownChannelSeq(catchment) < 0 ? 1 : 0);
    }

    ResolveChannelOutlets(outlets);
    return outlets;
}

void ResolveChannelOutlets(CPvxChannelOutlets &outlets)
{
    // Follows each chain down to its end and gives every entry on it the end's (id, flag). An
    // entry being followed is marked -1, so a chain that runs into itself stops there; the walk
    // keeps its path instead of recursing, as chains can be long.
    const int64_t channelCount = int64_t(outlets.channels.size());
    std::vector<std::pair<int32_t, int32_t> *> path;
    const auto resolve = [&](std::pair<int32_t, int32_t> &start)
    {
        path.clear();
        std::pair<int32_t, int32_t> *entry = &start;
        while (entry->second == 0)
        {
            entry->second = -1;
            path.push_back(entry);
            if (entry->first < 0 || entry->first >= channelCount)
                break;
            entry = &outlets.channels[size_t(entry->first)];
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            if (*it != entry)
                **it = *entry;
    };
    for (auto &entry : outlets.channels)
        resolve(entry);
    for (auto &entry : outlets.catchments)
        resolve(entry);
}

bool CPvxSimulation::ChannelSectionLength(uint64_t channels, uint64_t cellSum, uint32_t &length)
{
    // A body past the 32-bit length field would misframe every later section.
    if (cellSum > (UINT64_MAX / 8) || channels > UINT64_MAX / 8)
        return false;
    const uint64_t bytes = (channels + 2 * cellSum) * 4;
    if (bytes > UINT32_MAX)
        return false;
    length = uint32_t(bytes);
    return true;
}

bool CPvxSimulation::WriteChannelSections()
{
    const int32_t count = channelNet != nullptr ? SkChannelNetSim_GetChannelNum(channelNet) : 0;
    if (count <= 0)
        return true;
    std::vector<SkChannelNetChannelHandle> channels(static_cast<size_t>(count));
    uint64_t cellSum = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        channels[size_t(k)] = SkChannelNetSim_FetchChannel(channelNet, k);
        const int32_t n =
            channels[size_t(k)] != nullptr ? SkChannelNetChannel_GetChannelCellNum(channels[size_t(k)]) : 0;
        cellSum += uint64_t(std::max(n, 0)) + 1;
    }
    uint32_t length = 0;
    // Too large for the section: the log goes on without it.
    if (!ChannelSectionLength(uint64_t(count), cellSum, length))
        return true;
    if (logWriter == nullptr)
        return false;
    std::vector<uint8_t> body(length);
    uint8_t *p = body.data();
    const auto put = [&](int32_t value)
    {
        PutI32(p, value);
        p += 4;
    };
    for (const SkChannelNetChannelHandle channel : channels)
    {
        const int32_t n =
            channel != nullptr ? std::max(SkChannelNetChannel_GetChannelCellNum(channel), 0) : 0;
        put(n + 1);
        const int32_t *is = n > 0 ? SkChannelNetChannel_GetI(channel) : nullptr;
        const int32_t *js = n > 0 ? SkChannelNetChannel_GetJ(channel) : nullptr;
        // The channel's cells, then the cell where it joins its downstream channel.
        for (int32_t c = 0; c < n; ++c)
            put(is[c]);
        put(channel != nullptr ? SkChannelNetChannel_GetDownChannelI(channel) : 0);
        for (int32_t c = 0; c < n; ++c)
            put(js[c]);
        put(channel != nullptr ? SkChannelNetChannel_GetDownChannelJ(channel) : 0);
    }
    return PvxWriteSectionHeader(*logWriter, 6, length) &&
           logWriter->WriteExtension(body.data(), body.size());
}

bool CPvxSimulation::WriteCatchmentSections()
{
    if (channelNet == nullptr)
        return true;
    if (logWriter == nullptr)
        return false;
    const CPvxChannelOutlets outlets = BuildChannelOutlets(channelNet);
    // The river each drain feeds; a later river takes a drain over from an earlier one.
    std::map<int32_t, int32_t> riverOfDrain;
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        if (river->DelineationSink() != nullptr)
            for (const CPvxRiverDrainPoint &point : river->drainPoints)
                riverOfDrain[point.drainIndex] = river->condition->m_riverId.value;

    std::vector<uint8_t> body;
    for (size_t k = 0; k < outlets.catchments.size(); ++k)
    {
        const SkChannelNetCatchmentHandle catchment = SkChannelNetSim_FetchCatchment(channelNet, int32_t(k));
        if (catchment == nullptr)
            continue;
        const int32_t n = std::max(SkChannelNetCatchment_GetCellNum(catchment), 0);
        const int32_t *is = SkChannelNetCatchment_GetI(catchment);
        const int32_t *js = SkChannelNetCatchment_GetJ(catchment);
        const int32_t *downIs = SkChannelNetCatchment_GetDownI(catchment);
        const int32_t *downJs = SkChannelNetCatchment_GetDownJ(catchment);
        const auto found = riverOfDrain.find(outlets.catchments[k].first);
        const int32_t riverId = found != riverOfDrain.end() ? found->second : -1;
        for (int32_t c = 0; c < n; ++c)
            for (const int32_t value : {is[c], js[c], downIs[c], downJs[c], riverId})
            {
                uint8_t bytes[4];
                PutI32(bytes, value);
                body.insert(body.end(), bytes, bytes + 4);
            }
    }
    // Like the channels, a body past the 32-bit length is left out rather than misframed.
    if (body.size() > UINT32_MAX)
        return true;
    return PvxWriteSectionHeader(*logWriter, 5, uint32_t(body.size())) &&
           logWriter->WriteExtension(body.data(), body.size());
}
