// Cursor handles over module pictures.
#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <platform/binary_resources.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::ui
{
namespace
{
// Turns cursor resources of modules into handles that are pointers to records kept in one locked,
// process-wide map. Loading looks in the map first, then finds the resource, checks its header and
// stores a record; the image bits themselves are not decoded here. Records are not erased, so a
// handle stays good after the lock is released. Setting a cursor checks the handle against the map
// and passes its module and id to the window table, while wait_cursor swaps the table's cursor for
// the length of a scope.
struct registry
{
    std::mutex lock;
    std::map<std::pair<HMODULE, int>, std::unique_ptr<cursor_record>> cursors;
};

registry &cursors()
{
    // Never destroyed: handles stay valid for code that runs at exit.
    static registry *r = new registry;
    return *r;
}

unsigned read16(const unsigned char *p)
{
    return p[0] | (p[1] << 8);
}
// Built from single bytes, low byte first, so neither alignment nor the host's byte order matters:
// 28 00 00 00 in hexadecimal gives 40.
uint32_t read32(const unsigned char *p)
{
    return read16(p) | (uint32_t(read16(p + 2)) << 16);
}

// The directory of a CUR file: type 2, one entry or more; the first entry's picture must lie
// inside the bytes with a BITMAPINFOHEADER of twice the height (colour and mask).
bool parse_cur(const unsigned char *bytes, size_t size, cursor_record &out)
{
    // 22 bytes are the 6-byte directory header and one 16-byte entry, which the reads below rely
    // on.
    if (size < 22 || read16(bytes) != 0 || read16(bytes + 2) != 2 || read16(bytes + 4) == 0)
        return false;
    const unsigned char *entry = bytes + 6;
    const uint32_t length = read32(entry + 8), offset = read32(entry + 12);
    // The offset is compared with the size first, so size - offset cannot wrap around. At least 40
    // bytes are needed for the header fields read next.
    if (offset < 22 || offset > size || length > size - offset || length < 40)
        return false;
    const unsigned char *info = bytes + offset;
    const uint32_t header = read32(info);
    const int32_t width = static_cast<int32_t>(read32(info + 4));
    const int32_t height = static_cast<int32_t>(read32(info + 8));
    const unsigned bits = read16(info + 14);
    if (header < 40 || width <= 0 || width > 256 || height <= 0 || height > 512 || height % 2 != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    const unsigned hot_x = read16(entry + 4), hot_y = read16(entry + 6);
    // The hot spot must lie in the visible half: a stored height of 64 means a picture 32 high,
    // with rows 0 to 31.
    if (hot_x >= unsigned(width) || hot_y >= unsigned(height / 2))
        return false;
    out.hot_spot = POINT{static_cast<int32_t>(hot_x), static_cast<int32_t>(hot_y)};
    out.width = width;
    out.height = height / 2;
    out.bits_per_pixel = static_cast<int>(bits);
    return true;
}
} // namespace

HCURSOR load_module_cursor(HMODULE module, int resource_id)
{
    registry &r = cursors();
    // Held from lookup to insertion, so two threads asking for the same cursor end up with one
    // record and one handle.
    std::lock_guard<std::mutex> guard(r.lock);
    const auto key = std::make_pair(module, resource_id);
    if (auto found = r.cursors.find(key); found != r.cursors.end())
        return found->second.get();
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    if (resource_id <= 0 || resource_id > 0xFFFF ||
        !find_binary_resource(module, resource_key{nullptr, 12}, resource_key{nullptr, static_cast<uint16_t>(resource_id)},
                              &bytes, &size))
        return nullptr;
    auto record = std::make_unique<cursor_record>();
    record->module = module;
    record->resource_id = resource_id;
    // A failed load stores nothing, so a later call tries again.
    if (!parse_cur(bytes, size, *record))
        return nullptr;
    // Taken before the record moves into the map; the move leaves the object at the same address.
    HCURSOR handle = record.get();
    r.cursors.emplace(key, std::move(record));
    return handle;
}

const cursor_record *cursor_info(HCURSOR cursor)
{
    if (cursor == nullptr)
        return nullptr;
    registry &r = cursors();
    std::lock_guard<std::mutex> guard(r.lock);
    // The handle is only compared, not dereferenced, so an unknown or stale value just yields
    // null.
    for (const auto &[key, record] : r.cursors)
        if (record.get() == cursor)
            return record.get();
    return nullptr;
}

bool set_module_cursor(HCURSOR cursor)
{
    // The map's lock is already released when the table is called.
    const cursor_record *record = cursor_info(cursor);
    return record != nullptr && table().set_module_cursor(record->module, record->resource_id);
}

wait_cursor::wait_cursor()
{
    if (window_table *t = window_table::current())
    {
        // The earlier cursor is remembered per object, so nested waits unwind to what each one
        // found. A remembered 0 becomes the arrow on the way back.
        m_previous = t->cursor();
        m_set = true;
        t->set_cursor(IDC_WAIT);
    }
}

wait_cursor::~wait_cursor()
{
    // The table may have gone with the window it served; then nothing is shown any more.
    if (window_table *t = window_table::current(); m_set && t != nullptr)
        t->set_cursor(m_previous != 0 ? m_previous : IDC_ARROW);
}
} // namespace platform::ui
