// The result tiles of one log record and their lookups onto the output grid.
#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>

#include <algorithm>
#include <cstring>

namespace result = pvxexport_result;
using pvx_bytes::GetF32;
using pvx_bytes::GetI32;

namespace
{
// Signed copy of the tile size. FillBoundary adds k % kSide and k / kSide to origins that may be
// negative, and an unsigned operand would pull that arithmetic into unsigned types.
constexpr int32_t kSide = static_cast<int32_t>(kQrvsTileSize);

// Row-major index of a cell inside its tile. With origin (30, 60), column 32 and row 61 give 1 *
// 30 + 2 = 32. The cell must belong to the tile of that origin, because a negative difference
// would become a huge size_t.
size_t CellIndex(int32_t column, int32_t row, const TileOrigin &origin)
{
    return size_t(row - origin.second) * kQrvsTileSize + size_t(column - origin.first);
}

// The eight neighbours of a boundary cell in the order they are examined: column offset, row
// offset and the direction code the copied values carry.
struct Neighbour
{
    int32_t dc, dr;
    uint8_t code;
};
// The codes 1 to 8 run once around the cell, starting at column offset +1, and so differ from the
// source values 0 and 255. The row order matters too: on equal levels the later row wins, so a
// diagonal neighbour beats a side one.
constexpr Neighbour kNeighbours[] = {{-1, 0, 5}, {1, 0, 1}, {0, -1, 3}, {0, 1, 7},
                                     {-1, -1, 4}, {-1, 1, 6}, {1, -1, 2}, {1, 1, 8}};
} // namespace

// Replaces the whole set by the tiles of one record and fills header for the caller. After a
// failed read the set holds just the tiles read before it, so a caller must not use the set unless
// the result is success.
int32_t CTileSet::Load(CQrvsLogReader &log, int64_t record, QrvsRecordHeader &header)
{
    m_tiles.clear();
    if (!log.SeekRecord(record) || !log.ReadRecordHeader(header))
        return ReadLogFailed();
    // A node is made only for a tile that was read whole: the header's count drives reads alone.
    uint8_t tile[kTileRecordBytes];
    for (uint32_t k = 0; k < header.blocks; ++k)
    {
        if (!log.ReadData(tile, sizeof tile))
            return ReadLogFailed();
        // The key is the column and row of the first own cell as stored in the record. If an
        // origin occurs twice, the node is reused and the later tile overwrites the earlier one.
        std::unique_ptr<Node> &node = m_tiles[TileOrigin(GetI32(tile), GetI32(tile + 4))];
        if (!node)
            node = std::make_unique<Node>();
        std::memcpy(node->tile, tile, sizeof tile);
        // 255 marks a cell that holds its own values; FillBoundary later changes the byte for
        // boundary cells.
        std::memset(node->source, 255, sizeof node->source);
    }
    // This has to wait until the loop has read all tiles, since a cell on a tile's edge looks for
    // neighbours in adjacent tiles.
    if (m_mask != nullptr)
        FillBoundary();
    return result::success;
}

const CTileSet::Node *CTileSet::Find(int32_t column, int32_t row) const
{
    const auto found = m_tiles.find(TileOrigin(TileFloor(column), TileFloor(row)));
    return found == m_tiles.end() ? nullptr : found->second.get();
}

// Returns false both for a cell outside the loaded tiles and for a dry one. In the dry case only
// the source has been set. The wet member is left to the caller.
bool CTileSet::LookupCell(int32_t column, int32_t row, TileSample &sample) const
{
    const Node *node = Find(column, row);
    if (node == nullptr)
        return false;
    const size_t k = CellIndex(column, row, TileOrigin(TileFloor(column), TileFloor(row)));
    // The source byte counts also for a cell that turns out dry.
    sample.source = node->source[k];
    const float depth = GetF32(node->tile + kTileDepthOffset + 4 * k);
    // The negated comparison also treats a NaN depth as dry; depth <= m_threshold would let it
    // through.
    if (!(depth > m_threshold))
        return false;
    sample.depth = depth;
    sample.level = GetF32(node->tile + kTileLevelOffset + 4 * k);
    // Velocities are stored as u, v pairs, hence the stride of 8. For k = 32, depth lies 128 bytes
    // into its block, u 256 and v 260 bytes into theirs.
    sample.u = GetF32(node->tile + kTileVelocityOffset + 8 * k);
    sample.v = GetF32(node->tile + kTileVelocityOffset + 8 * k + 4);
    sample.flags = node->tile[kTileFlagsOffset + k];
    return true;
}

TileSample CTileSet::Lookup(const GroundCell &cell) const
{
    TileSample sample;
    sample.wet = LookupCell(cell.column, cell.row, sample);
    return sample;
}

// The containing cell decides first: if it is dry, wet neighbours cannot make the point wet. Its
// source byte is also the one that is kept, whatever the corners carry.
TileSample CTileSet::LookupInterpolated(const GroundCell &cell) const
{
    TileSample sample = Lookup(cell);
    if (!sample.wet || !cell.interpolate)
        return sample;
    // Corners (column offset, row offset): (0, 0), (1, 0), (0, 1), (1, 1).
    float depth[2][2], level[2][2], u[2][2], v[2][2];
    uint8_t flags = 0;
    for (int dr = 0; dr < 2; ++dr)
        for (int dc = 0; dc < 2; ++dc)
        {
            TileSample corner;
            if (LookupCell(cell.stencilColumn + dc, cell.stencilRow + dr, corner))
            {
                depth[dc][dr] = corner.depth;
                level[dc][dr] = corner.level;
                u[dc][dr] = corner.u;
                v[dc][dr] = corner.v;
                flags |= corner.flags;
            }
            else
            {
                // A dry corner takes part with no water and its level at the ground, so the
                // surface slopes down towards it instead of being pulled to zero elevation.
                depth[dc][dr] = 0;
                level[dc][dr] = cell.elevation;
                u[dc][dr] = v[dc][dr] = 0;
            }
        }
    const float fx = cell.fx, fy = cell.fy;
    // The first index is the column offset. With fx = 0.25, fy = 0.5, both left corners 1 and both
    // right corners 0, each row gives 0.75 and so does the result.
    const auto bilinear = [fx, fy](const float (&c)[2][2])
    { return ((1 - fx) * c[0][0] + fx * c[1][0]) * (1 - fy) + ((1 - fx) * c[0][1] + fx * c[1][1]) * fy; };
    sample.depth = bilinear(depth);
    sample.level = bilinear(level);
    sample.u = bilinear(u);
    sample.v = bilinear(v);
    sample.flags = flags;
    // Dry corners can pull the blended depth down to the threshold or below, so wetness is decided
    // again.
    sample.wet = sample.depth > m_threshold;
    return sample;
}

// Fills one value cell per ground cell and, in maxima, touches only flag bit 0; the maximum values
// themselves are not updated here.
void CTileSet::Sample(const GroundGrid &ground, ValueGrid &values, MaxGrid &maxima) const
{
    if (values.rows != ground.rows || values.columns != ground.columns)
        values.Resize(ground.rows, ground.columns);
    for (size_t c = 0; c < ground.cells.size(); ++c)
    {
        const GroundCell &cell = ground.cells[c];
        ValueCell &out = values.cells[c];
        out.source = 255;
        TileSample sample;
        if (cell.elevation != kNoGround)
            sample = LookupInterpolated(cell);
        if (cell.elevation != kNoGround)
            out.source = sample.source;
        if (!sample.wet)
        {
            // A depth of -1 means dry or without ground, which keeps it apart from the 0 given
            // below to a cell that is wet in the log but has no depth on the sampled ground.
            out.depth = -1;
            out.level = -1;
            out.u = out.v = kNoVelocity;
            continue;
        }
        // The depth stands on the sampled ground, not on the calculation's.
        out.depth = std::max(sample.level - cell.elevation, 0.0f);
        // A level of 11.1 over ground at 10.5 leaves about 0.6. A level of 10.3 would give -0.2,
        // is raised to 0 and takes the other branch.
        if (out.depth > m_threshold)
        {
            out.level = sample.level;
            out.u = sample.u;
            out.v = sample.v;
        }
        else
        {
            out.depth = 0;
            out.level = cell.elevation;
            out.u = out.v = 0;
        }
        // The bounds check allows a maxima grid smaller than the ground grid, such as an empty
        // one.
        if ((sample.flags & kTileSweptAway) != 0 && c < maxima.cells.size())
            maxima.cells[c].flags |= 1;
    }
}

// Gives boundary cells, those whose mask bit 0 is clear, the values of their wet neighbour with
// the highest level. Writing in place is sound because a cell with a clear bit is skipped as a
// source, so no copied value is copied on and the order of the tiles does not matter.
void CTileSet::FillBoundary()
{
    if (m_mask == nullptr)
        return;
    for (auto &[origin, node] : m_tiles)
    {
        if (!m_mask->HasTile(origin))
            continue;
        for (int32_t k = 0; k < int32_t(kTileCells); ++k)
        {
            const int32_t column = origin.first + k % kSide, row = origin.second + k / kSide;
            const uint8_t *own = m_mask->Flag(column, row);
            if (own == nullptr || (*own & 1) != 0)
                continue;
            // 0 means a boundary cell without a source, and it stays so if no wet neighbour is
            // found.
            node->source[k] = 0;
            const Node *winner = nullptr;
            size_t winnerCell = 0;
            uint8_t code = 0;
            float best = 0;
            for (const Neighbour &n : kNeighbours)
            {
                // Widened to 64 bits because a step off a cell at the edge of the int32 range
                // would overflow.
                const int64_t nc = int64_t(column) + n.dc, nr = int64_t(row) + n.dr;
                if (nc < INT32_MIN || nc > INT32_MAX || nr < INT32_MIN || nr > INT32_MAX)
                    continue;
                const Node *other = Find(int32_t(nc), int32_t(nr));
                if (other == nullptr)
                    continue;
                // Another boundary cell is no source; a cell of a tile without mask is valid.
                const uint8_t *flag = m_mask->Flag(int32_t(nc), int32_t(nr));
                if (flag != nullptr && (*flag & 1) == 0)
                    continue;
                const size_t j = CellIndex(int32_t(nc), int32_t(nr), TileOrigin(TileFloor(int32_t(nc)), TileFloor(int32_t(nr))));
                if (!(GetF32(other->tile + kTileDepthOffset + 4 * j) > m_threshold))
                    continue;
                const float level = GetF32(other->tile + kTileLevelOffset + 4 * j);
                // A later neighbour wins a tie.
                if (winner == nullptr || level >= best)
                {
                    winner = other;
                    winnerCell = j;
                    best = level;
                    code = n.code;
                }
            }
            if (winner == nullptr)
                continue;
            uint8_t *tile = node->tile;
            tile[kTileFlagsOffset + k] = winner->tile[kTileFlagsOffset + winnerCell];
            std::memcpy(tile + kTileDepthOffset + 4 * k, winner->tile + kTileDepthOffset + 4 * winnerCell, 4);
            std::memcpy(tile + kTileLevelOffset + 4 * k, winner->tile + kTileLevelOffset + 4 * winnerCell, 4);
            std::memcpy(tile + kTileVelocityOffset + 8 * k, winner->tile + kTileVelocityOffset + 8 * winnerCell, 8);
            // Overwrites the 0 set above with the direction the values came from.
            node->source[k] = code;
        }
    }
}
