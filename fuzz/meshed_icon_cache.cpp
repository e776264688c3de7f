// A meshed icon set's cache files as they come from disk: the first byte splits the input, that
// many 8-byte units go to "index.bin", the rest to one cell file. The index is read and written
// back, the cell is checked and its records read and placed on the grid, and a record is added
// the way an icon is.
#include "support.h"

#include "shapes/icon_cache.h"

#include <cstring>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const orva_fuzz::two_parts in = orva_fuzz::split_at_first_byte(data, size, 8);
    const unsigned char *index = in.first, *cell = in.second;
    const size_t split = in.first_size, cell_size = in.second_size;

    ORVA::detail::icon_index_header header = ORVA::detail::empty_index_header();
    std::map<int32_t, int32_t> limits;
    if (ORVA::detail::read_index(index, split, header, limits))
    {
        const ORVA::xbuffer written = ORVA::detail::write_index(header, limits);
        if (written.size() != ORVA::detail::kIndexHeaderSize + 8 * limits.size())
            __builtin_trap();
    }

    ORVA::xbuffer records;
    if (cell_size != 0)
        std::memcpy(records.resize(cell_size, 1), cell, cell_size);
    ORVA::detail::check_cell(records);
    const size_t n = ORVA::detail::cell_record_count(records);
    if (records.size() != ORVA::detail::kCellHeaderSize + n * ORVA::detail::kIconRecordSize)
        __builtin_trap();
    const auto *b = reinterpret_cast<const unsigned char *>(records.cdata());
    int64_t largest = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const ORVA::detail::icon_record r =
            ORVA::detail::read_icon_record(b + ORVA::detail::kCellHeaderSize + i * ORVA::detail::kIconRecordSize);
        largest = std::max<int64_t>(largest, r.serial);
        const auto [column, row] = ORVA::detail::icon_cell_of({r.latitude, r.longitude});
        if (column < 0 || column >= ORVA::detail::kIconColumns || row < 0 || row >= ORVA::detail::kIconRows)
            __builtin_trap();
    }
    // New serials never repeat a stored one.
    if (largest < INT32_MAX && ORVA::detail::cell_next_serial(records) <= largest)
        __builtin_trap();
    return 0;
}
