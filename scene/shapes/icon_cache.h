// The files of a meshed icon set's cache folder: the globe grid of its cells, "index.bin" and the
// cell files, read with explicit little-endian field accessors and checked before use.
#pragma once

#include <orva/geometry/values.h>
#include <orva/systime.h>
#include <orva/xbuffer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>

namespace ORVA::detail
{
inline constexpr int32_t kIconMagic = 0x1873fb24;
inline constexpr double kIconCellSize = 0.0009817477042468104; // pi / 3200
inline constexpr int32_t kIconColumns = 6400;
inline constexpr int32_t kIconRows = 3200;
inline constexpr size_t kIndexHeaderSize = 48;
inline constexpr size_t kCellHeaderSize = 12;
inline constexpr size_t kIconRecordSize = 40;

// The cell of a position: column from longitude -pi eastwards, row from the north pole southwards.
std::pair<int32_t, int32_t> icon_cell_of(const latlon &position) noexcept;

struct icon_index_header
{
    int32_t magic = 0;
    int32_t version = 0;
    latlon_range bounds{0, 0, 0, 0};
    int32_t icon_count = 0;
    int32_t entry_count = 0;
};

// The header of a set that starts afresh.
icon_index_header empty_index_header() noexcept;
// Reads "index.bin": true when it holds 48 bytes with the magic, finite bounds and an icon count of
// 0 or more; then at most (size - 48) / 8 entries go into limits (none for a negative count).
bool read_index(const unsigned char *bytes, size_t size, icon_index_header &header, std::map<int32_t, int32_t> &limits);
// The bytes of "index.bin" for the header and the table.
xbuffer write_index(const icon_index_header &header, const std::map<int32_t, int32_t> &limits);

// One icon record as stored.
struct icon_record
{
    int32_t column;
    int32_t row;
    int32_t layer;
    int32_t serial;
    int16_t one;
    int16_t image_id;
    int32_t scale_limit;
    double latitude;
    double longitude;
};
icon_record read_icon_record(const unsigned char *bytes) noexcept;
void write_icon_record(unsigned char *bytes, const icon_record &r) noexcept;

// A cell file's bytes made safe to use: false (and the bytes an empty header) when shorter than 12
// bytes or of another magic; a trailing partial record is cut off; a next serial not above every
// stored serial is raised to the largest + 1.
bool check_cell(xbuffer &records);
// The 12-byte header of an empty cell.
xbuffer empty_cell();
int32_t cell_next_serial(const xbuffer &records) noexcept;
void set_cell_next_serial(xbuffer &records, int32_t serial);
size_t cell_record_count(const xbuffer &records) noexcept;

// One cell in memory: the exact image of its file and when it last showed something.
struct icon_cell
{
    std::atomic<int32_t> reference_count{0};
    int32_t column = 0;
    int32_t row = 0;
    xbuffer records;
    systime last_use;
};
inline void intrusive_ptr_add_ref(icon_cell *c) noexcept
{
    c->reference_count.fetch_add(1, std::memory_order_relaxed);
}
inline void intrusive_ptr_release(icon_cell *c) noexcept
{
    if (c->reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete c;
}
} // namespace ORVA::detail
