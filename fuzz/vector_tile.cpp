// Vector tiles: the checks of load, then a walk over every record and its data as the renderer
// makes it, which must stay within the buffer for any tile that loads.
#include "support.h"

#include <orva/geodata/vector_data.h>

#include <cstring>

// Loads the input as a tile and, if load accepts it, steps through the records by next() up to
// end(). The walk does no bounds checks of its own, so it relies wholly on what load verified.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer bytes;
    bytes.append(data, size);
    ORVA::intrusive_ptr<ORVA::vector_data> tile(new ORVA::vector_data(ORVA::datum_id(), nullptr, nullptr));
    if (!tile->load(bytes))
        return 0;
    const ORVA::vector_data &t = *tile;
    // Volatile keeps the compiler from dropping the reads whose values end up here.
    volatile uint64_t sum = 0;
    for (const ORVA::vobj_header *r = t.begin(); r < t.end(); r = r->next())
    {
        sum = sum + r->size() + r->type() + r->id().serial;
        if ((r->flags() & ORVA::vobj_header::flag_main_tile) != 0)
            for (size_t i = 0; i < r->tile_count(); ++i)
                sum = sum + r->tile(i).x;
        const char *piece = r->data();
        const char *end = (r->flags() & 1) != 0 ? r->bytes() + r->whole_offset() : r->bytes() + r->size();
        if (r->type() >= 1 && r->type() <= 5)
        {
            // The point count follows a prefix that depends on the type: for type 5 with n = 3,
            // the count is at byte 16 and the points start at 20, 36 and 52.
            const size_t prefix = r->type() == 4 ? 4 : r->type() == 5 ? 16 : 0;
            uint32_t n;
            std::memcpy(&n, piece + prefix, 4);
            for (uint32_t i = 0; i < n; ++i)
            {
                double lat;
                // Copied by memcpy because the address may not be aligned for a double.
                std::memcpy(&lat, piece + prefix + 4 + 16 * size_t(i), 8);
                sum = sum + (lat > 0);
            }
            // With this bit set, n single bytes follow the points; reading the last one tests
            // their full extent.
            if ((r->kind() & 1) != 0 && n > 0)
                sum = sum + uint8_t(piece[prefix + 4 + 16 * size_t(n) + n - 1]);
        }
        else if (r->type() == 6)
        {
            uint16_t n;
            std::memcpy(&n, piece, 2);
            // The last byte of n two-byte units starting at byte 8: byte 13 for n = 3.
            if (n > 0)
                sum = sum + uint8_t(piece[8 + 2 * size_t(n) - 1]);
        }
        sum = sum + uint64_t(end - piece);
    }
    return 0;
}
