// What the run leaves in the simulation log besides the drawings: the static ground and validity
// sections of every block, and one frame per log interval with its header counts and its body in
// the order the readers expect, the plane's wet units as block records.
#include <pvx/pvx_bytes.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <algorithm>

using namespace pvx_bytes;

namespace
{
// The element of own cell (c, r), both 1..30, in a 32 x 32 array.
constexpr size_t Element(int c, int r)
{
    // The arrays carry a one-cell border around the 30 x 30 own cells, so cell (1, 1) is element
    // 33 and cell (30, 30) is element 990. That leaves room to read k + 1 and k + 32 for an own
    // cell.
    return size_t(r * 32 + c);
}

// The values of one own cell of a block record, at its tile index t.
void PutCell(uint8_t *record, size_t t, uint8_t flag, float depth, float level, float u, float v)
{
    // The record is 16 bytes of bounds, 900 flags, 900 depths, 900 levels and 900 velocity pairs:
    // 16 + 900 = 916, then 3600 bytes per float array. The last pair, t = 899, ends at byte 15316.
    record[16 + t] = flag;
    PutF32(record + 916 + 4 * t, depth);
    PutF32(record + 4516 + 4 * t, level);
    // Unlike depth and level, u and v alternate cell by cell, hence the stride of 8.
    PutF32(record + 8116 + 8 * t, u);
    PutF32(record + 8120 + 8 * t, v);
}

// i0 and j0 index the border element before the first own cell. The lower bounds are inclusive and
// the upper ones lie one past the end: i0 = 60 gives 61 and 91 for the own columns 61 to 90.
void PutBounds(uint8_t *record, int32_t i0, int32_t j0)
{
    PutI32(record, i0 + 1);
    PutI32(record + 4, j0 + 1);
    PutI32(record + 8, i0 + 31);
    PutI32(record + 12, j0 + 31);
}

// Small values of the frame body collected and written together.
class FloatRun
{
public:
    // Nothing is written on destruction, so values added after the last Write are lost.
    explicit FloatRun(CQrvsLogWriter &writer) : m_writer(writer) {}
    void Add(float value)
    {
        uint8_t bytes[4];
        PutF32(bytes, value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
    }
    void AddI32(int32_t value)
    {
        uint8_t bytes[4];
        PutI32(bytes, value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
    }
    bool Write()
    {
        // An empty run succeeds without touching the writer, so a frame without rivers or dams
        // needs no special case.
        const bool ok = m_bytes.empty() || m_writer.WriteData(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
        return ok;
    }

private:
    CQrvsLogWriter &m_writer;
    std::vector<uint8_t> m_bytes;
};

// Each unit's discharge sum since the last frame, which is then cleared.
template <class Connector, class Unit>
void AddConnectorSums(FloatRun &values, Connector connector, Unit (*first)(Connector), Unit (*next)(Connector),
                      float (*sum)(Unit), void (*clear)(Unit))
{
    // A river without this connector adds no values and no placeholder to the frame.
    if (connector == nullptr)
        return;
    for (Unit unit = first(connector); unit != nullptr; unit = next(connector))
    {
        // The sum has to be read before the clear, or the interval's discharge would be logged as
        // zero.
        values.Add(sum(unit));
        clear(unit);
    }
}

// A missing gauge yields 0 instead of being skipped, which keeps the number of values per basin
// fixed.
float GaugeLevel(SkBldgZeroWaterLevelGaugeHandle gauge)
{
    return gauge != nullptr ? SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge) : 0.0f;
}
} // namespace

// --- Plane units and river blocks ----------------------------------------------------------------

CPvxPlaneUnitRef CPvxPlaneUnitRef::Current(SkPlaneHandle plane)
{
    // Describes the unit the plane's iteration stands on, so it is meaningful only between
    // SkPlane_SetFirstUnit or SkPlane_SetNextUnit and the next step.
    CPvxPlaneUnitRef unit;
    SkPlane_GetIj0(plane, &unit.i0, &unit.j0);
    unit.depth = SkPlane_GetDep(plane);
    unit.level = SkPlane_GetWlev(plane);
    unit.u = SkPlane_GetU(plane);
    unit.v = SkPlane_GetV(plane);
    unit.slope = SkPlane_GetIsSlopeUV(plane);
    return unit;
}

// Packs wetness and slope bits into one byte. Bits 0 and 1 of the slope value are taken both from
// the cell itself and from its neighbour in the next column or row, so k must leave k + 32 inside
// the array. A wet cell with own slope 5 and neighbours at 0 gives 0x10 | 0x04 | 0x20 = 0x34.
uint8_t CPvxPlaneUnitRef::FlagByte(size_t k) const
{
    const uint8_t own = slope[k];
    uint8_t flag = depth[k] > 0 ? 0x10 : 0;
    flag |= (own & 1) != 0 ? 0x04 : 0;
    flag |= (slope[k + 1] & 1) != 0 ? 0x01 : 0;
    flag |= (own & 2) != 0 ? 0x02 : 0;
    flag |= (slope[k + 32] & 2) != 0 ? 0x08 : 0;
    flag |= (own & 4) != 0 ? 0x20 : 0;
    return flag;
}

// UpdateBlocks zeroes writtenSeparately when a river block takes the unit over. Skipping it here
// keeps its cells from appearing twice and the record count equal to the header's.
bool CPvxPlaneUnitRef::WriteBlockRecord(CQrvsLogWriter &writer) const
{
    if (writtenSeparately == 0)
        return true;
    uint8_t record[kPvxBlockRecordSize];
    PutBounds(record, i0, j0);
    // t numbers the own cells without the border, row by row: (c 1, r 1) is 0, (c 1, r 2) is 30
    // and (c 30, r 30) is 899.
    size_t t = 0;
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 30; ++c, ++t)
        {
            const size_t k = Element(c, r);
            PutCell(record, t, FlagByte(k), depth[k], level[k], u[k], v[k]);
        }
    return writer.WriteData(record, sizeof record);
}

CPvxRiverBlockMap::Key CPvxRiverBlockMap::KeyOf(int32_t column, int32_t row) noexcept
{
    return {QrvsTileIndex(column), QrvsTileIndex(row)};
}

// Rebuilds the list of wet units, links them to river blocks, refreshes the river values and
// returns the number of block records the frame will hold. It must run after the rivers took their
// snapshots and before a block or unit is written. With 5 wet units, 2 of them inside river
// blocks, and one further block holding only river water, the result is 3 + 3 = 6.
int32_t CPvxRiverBlockMap::UpdateBlocks(SkPlaneHandle plane)
{
    // These pointers lead into units, which is emptied next, so they are dropped first. A block
    // whose unit has dried up then stays without one.
    for (auto &[key, block] : blocks)
        block->planeUnit = nullptr;

    units.clear();
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        if (!SkPlane_IsActive(plane))
            continue;
        const CPvxPlaneUnitRef unit = CPvxPlaneUnitRef::Current(plane);
        bool wet = false;
        // Only own cells decide. Water in the border alone does not make a unit wet, and the
        // search stops at the first wet cell.
        for (int r = 1; r <= 30 && !wet; ++r)
            for (int c = 1; c <= 30 && !wet; ++c)
                wet = unit.depth[Element(c, r)] > 0;
        if (wet)
            units.push_back(unit);
    }

    int32_t count = 0;
    // Linking waits until units is complete, because a push_back may move the elements and leave
    // planeUnit dangling.
    for (CPvxPlaneUnitRef &unit : units)
    {
        // The lookup uses the first own cell, i0 + 1 and j0 + 1, as i0 and j0 themselves lie on
        // the border.
        const auto it = blocks.find(KeyOf(unit.i0 + 1, unit.j0 + 1));
        if (it == blocks.end())
        {
            ++count;
            continue;
        }
        it->second->planeUnit = &unit;
        unit.writtenSeparately = 0;
    }

    for (auto &[key, block] : blocks)
    {
        // Blocks persist between frames, so the values of the previous one are cleared before the
        // highest level is sought again.
        std::fill(std::begin(block->level), std::end(block->level), 0.0f);
        std::fill(std::begin(block->depth), std::end(block->depth), 0.0f);
        std::fill(std::begin(block->velocity), std::end(block->velocity), 0.0f);
        // A block with a wet plane unit is written even if no river cell in it holds water.
        block->hasData = block->planeUnit != nullptr;
        // The level starts at 0, so a river level at or below 0 is never shown, and where several
        // rivers or segments cover one cell the highest level wins.
        for (const CPvxRiverCellLink &link : block->registrations)
        {
            const CPvxSimFallingRiver &river = *link.simulation;
            const size_t k = size_t(link.segment);
            // A segment is skipped only when both of its ends are dry. Written as a negated
            // comparison, the test also treats a NaN depth as dry.
            if (!(river.depthSnapshot[k] > 0) && !(river.depthSnapshot[k + 1] > 0))
                continue;
            const float w = link.weight;
            // The weight belongs to end k, not k + 1: with w = 0.25, level 12 at k and 10 at k +
            // 1, the result is 0.75 * 10 + 0.25 * 12 = 10.5.
            const float level = (1 - w) * river.levelSnapshot[k + 1] + w * river.levelSnapshot[k];
            const size_t a = size_t(link.index);
            const float ground = block->ground[a];
            // Cells without terrain and cells whose ground reaches the water level stay dry. A
            // level of 10.5 over ground 9.75 gives depth 0.75.
            if (level > block->level[a] && ground > float(kPvxDemNoData) && level - ground > 0)
            {
                block->level[a] = level;
                block->depth[a] = level - ground;
                block->velocity[a] = (1 - w) * river.velocitySnapshot[k + 1] + w * river.velocitySnapshot[k];
                block->hasData = true;
            }
        }
        // Counted once per block after its links are done, so a block with both plane and river
        // water is not counted twice.
        if (block->hasData)
            ++count;
    }
    return count;
}

bool CPvxRiverBlockMap::WriteBlock(const CPvxRiverBlock &block, CQrvsLogWriter &writer)
{
    // This has to stay the same condition that UpdateBlocks counts by, otherwise the header's
    // block count and the body disagree.
    if (!block.hasData)
        return true;
    uint8_t record[kPvxBlockRecordSize];
    PutBounds(record, block.originColumn, block.originRow);
    const CPvxPlaneUnitRef *unit = block.planeUnit;
    size_t t = 0;
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 30; ++c, ++t)
        {
            const size_t a = Element(c, r);
            // A cell registered to a river shows the river's values even when they are zero. The
            // plane's values fill only the remaining cells, and without a unit those keep the
            // block's cleared values.
            if (unit != nullptr && block.registered[a] == 0)
            {
                // The unit's element of the same cell.
                const size_t k = size_t((block.originRow + r - unit->j0) * 32 + (block.originColumn + c - unit->i0));
                // When the unit and the block share their origin, k equals a; otherwise the index
                // is shifted by the difference of the origins.
                PutCell(record, t, unit->FlagByte(k), unit->depth[k], unit->level[k], unit->u[k], unit->v[k]);
            }
            else
                PutCell(record, t, block.depth[a] > 0 ? 0x10 : 0, block.depth[a], block.level[a], block.velocity[a], 0);
        }
    return writer.WriteData(record, sizeof record);
}

// --- Static tiles ----------------------------------------------------------------------------------

bool CPvxSimulation::WriteStaticTiles()
{
    if (logWriter == nullptr)
        return false;
    for (const auto &[key, block] : riverBlocks.blocks)
        if (!WriteGroundSection(block->originColumn, block->originRow, block->ground))
            return false;
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        int32_t i0 = 0, j0 = 0;
        SkPlane_GetIj0(plane, &i0, &j0);
        // A cell without terrain is no-data here as in the sections of later units, unless a
        // condition has set its ground since.
        const float *glev = SkPlane_GetGlev(plane);
        // The no-data marks go into a copy, so the engine's ground is left as it is.
        float ground[1024];
        std::copy(glev, glev + 1024, ground);
        // The marks cover the full 32 x 32 array, border included. A marked element still at 0
        // becomes no-data, while one since set to 2.5 keeps 2.5.
        if (const auto found = unitsWithoutGround.find({i0, j0}); found != unitsWithoutGround.end())
            for (size_t k = 0; k < 1024; ++k)
                if (found->second.test(k) && ground[k] == 0)
                    ground[k] = float(kPvxDemNoData);
        if (!WriteGroundSection(i0, j0, ground))
            return false;
        const uint8_t *validS = SkPlane_GetValidS(plane);
        const uint8_t *validU = SkPlane_GetValidU(plane);
        const uint8_t *validV = SkPlane_GetValidV(plane);
        // Two 4-byte indices of the first own cell, then one validity byte for each of the 900 own
        // cells.
        uint8_t body[8 + 900];
        PutI32(body, i0 + 1);
        PutI32(body + 4, j0 + 1);
        size_t t = 0;
        for (int r = 1; r <= 30; ++r)
            for (int c = 1; c <= 30; ++c, ++t)
            {
                const size_t k = Element(c, r);
                // Bit 0 stands for validS, bit 1 for validU and bit 2 for validV, so a cell with
                // only S and V valid is stored as 5.
                body[8 + t] = uint8_t((validS[k] != 0 ? 1 : 0) | (validU[k] != 0 ? 2 : 0) | (validV[k] != 0 ? 4 : 0));
            }
        if (!PvxWriteSectionHeader(*logWriter, 14, sizeof body) || !logWriter->WriteExtension(body, sizeof body))
            return false;
    }
    // Reached only when every section was written. After a failure the flag is not set and the
    // marks are kept.
    staticFrameWritten = true;
    unitsWithoutGround.clear();
    return true;
}

// --- Frames ----------------------------------------------------------------------------------------

bool CPvxSimulation::WriteResults(int64_t time, int64_t elapsed)
{
    if (writeFailed || logWriter == nullptr)
        return false;
    // The rain sources draw their state into the frame's shapes before those are counted.
    for (IPvxPrecipHandler *handler : precipHandlers)
        if (handler->IsActive())
            handler->Draw(*this);
    CQrvsLogWriter &writer = *logWriter;
    if (!writer.BeginRecord())
        return false;

    // The header precedes the body, so the counts must be known now and must match what the
    // sections below write.
    QrvsRecordHeader header;
    header.time = time;
    header.elapsed = elapsed;
    header.timeStep = float(SkCtrl_GetDt(ctrl));
    // The rivers take the snapshots that the river blocks read.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        river->CountLogItems(header);
    // Besides the count, this call settles which blocks and units sections (a) and (b) write.
    header.blocks = uint32_t(riverBlocks.UpdateBlocks(plane));
    const CPvxDrawSet &shapes = drawList->Set(CPvxDrawList::kFirstSet);
    header.points = uint32_t(shapes.points.size());
    header.lines = uint32_t(shapes.lines.size());
    header.channels = channelNet != nullptr ? uint32_t(SkChannelNetSim_GetChannelNum(channelNet)) : 0;
    header.detentionBasins = uint32_t(detentionBasins.size());
    // Both dam counts are the same number; the body visits the dams twice, in (i) and in (k).
    header.riverDams = uint32_t(riverDams.size());
    header.riverDams2 = uint32_t(riverDams.size());
    header.paddyCanals = uint32_t(paddy.drainages.size());
    header.paddyDams = uint32_t(paddy.dams.size());
    if (!writer.WriteRecordHeader(header))
        return false;

    // (a) river blocks, (b) the wet units no block took over, (c) river cells.
    for (const auto &[key, block] : riverBlocks.blocks)
        if (!CPvxRiverBlockMap::WriteBlock(*block, writer))
            return false;
    for (const CPvxPlaneUnitRef &unit : riverBlocks.units)
        if (!unit.WriteBlockRecord(writer))
            return false;
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        if (!river->WriteCellLog(writer))
            return false;

    // (d) channel depths, each channel's last depth once more.
    FloatRun values(writer);
    for (uint32_t k = 0; k < header.channels; ++k)
    {
        const SkChannelNetChannelHandle channel = SkChannelNetSim_FetchChannel(channelNet, int32_t(k));
        const int32_t n = channel != nullptr ? SkChannelNetChannel_GetChannelCellNum(channel) : 0;
        const float *depth = n > 0 ? SkChannelNetChannel_GetDep(channel) : nullptr;
        // The stored count includes the repeated last value: depths 0.2 and 0.3 become 3, 0.2,
        // 0.3, 0.3. A null or empty channel becomes 1, 0.0, so it still takes its place in the
        // sequence.
        values.AddI32(n + 1);
        for (int32_t c = 0; c < n; ++c)
            values.Add(depth[c]);
        values.Add(n > 0 ? depth[n - 1] : 0.0f);
        if (!values.Write())
            return false;
    }
    // (e), (f) the discharges the connector units summed since the last frame.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        AddConnectorSums(values, river->planeConnector, SkPRConn_GetFirstConnUnit, SkPRConn_GetNextConnUnit,
                         SkPRConnUnit_GetSumQa, SkPRConnUnit_ClearSumQa);
    // A second loop, because the plane sums of all rivers come before the first drain sum.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        AddConnectorSums(values, river->drainConnector, SkDRConn_GetFirstConnUnit, SkDRConn_GetNextConnUnit,
                         SkDRConnUnit_GetSumQa, SkDRConnUnit_ClearSumQa);
    if (!values.Write())
        return false;
    // (g) breaches.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        if (!river->WriteBreachLog(writer))
            return false;
    // (h) detention basins, (i) river dams.
    for (const CPvxStorageEntry &entry : detentionBasins)
    {
        // Five values per basin in fixed order. Without a gauge, depth and level are both 0.
        values.Add(entry.gauge != nullptr ? SkBldgZeroWaterLevelGauge_GetWaterDepth(entry.gauge) : 0.0f);
        values.Add(GaugeLevel(entry.gauge));
        values.Add(SkBldgZeroSim_GetWaterVolume(entry.basin));
        values.Add(SkBldgZeroSim_GetDischargeIn(entry.basin));
        values.Add(SkBldgZeroSim_GetDischargeOut(entry.basin));
    }
    for (const CPvxStorageEntry &entry : riverDams)
    {
        values.Add(SkBldgZeroSim_GetWaterVolume(entry.basin));
        values.Add(GaugeLevel(entry.gauge));
    }
    if (!values.Write())
        return false;
    // (j) pumps, then weirs.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        if (!river->WritePumpLog(writer))
            return false;
    // Separate from the pump loop, so that no river's weirs come before another river's pumps.
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
        if (!river->WriteWeirLog(writer))
            return false;
    // (k) river dam flows.
    for (const CPvxStorageEntry &entry : riverDams)
    {
        values.Add(SkBldgZeroSim_GetDischargeIn(entry.basin));
        values.Add(SkBldgZeroSim_GetDischargeOut(entry.basin));
    }
    if (!values.Write())
        return false;
    // (l) the volume each paddy drainage took since the last frame, (m) the paddy depths.
    for (const CPvxPaddyDrainageEntry &entry : paddy.drainages)
    {
        // Read first, then reset, so the next frame starts its volume from zero.
        values.Add(SkPlaneTwoPaddyDamDrainage_GetOutVolume(entry.handle));
        SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero(entry.handle);
    }
    if (!values.Write())
        return false;
    for (size_t k = 0; k < paddy.dams.size(); ++k)
        if (!paddy.dams[k].WriteLog(*this, writer, int32_t(k)))
            return false;
    // (n) the shapes drawn since the last frame.
    if (!drawList->WriteFrameShapes(writer, CPvxDrawList::kFirstSet))
        return false;

    if (!writer.EndRecord())
        return false;
    // The data file is flushed before the index, and the index is left alone if that fails, so
    // this step does not push out index entries ahead of their data.
    if (flushEachFrame)
        return writer.File(CQrvsLogFileSet::kDataFile).Flush() && writer.File(CQrvsLogFileSet::kIndexFile).Flush();
    return true;
}
