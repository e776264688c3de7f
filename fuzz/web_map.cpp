// Web-map sources: a "gmt:" location as a definition from a server would give it (the factory's
// parse, the inner source made over a parent), its template expanded, and a dataset tile composed
// from web tiles whose bytes are the input's. Layout: zoom, column, row and level bytes, the
// location up to a line feed (wide units as the support gives them), then the web tile bytes.
// Nothing is downloaded and the URL cache is not touched.
#include "support.h"

#include <orva/geodata/metadata.h>
#include <orva/geodata/web_source.h>

#include <algorithm>
#include <cstring>

namespace
{
using namespace ORVA;

// Serves the same bytes under every name; its own locations are taken by no factory.
class memory_source : public data_source_interface
{
public:
    explicit memory_source(xbuffer bytes) : m_bytes(std::move(bytes)) {}
    bool read(const wchar_t *, xbuffer &bytes, uint32_t, void **extra) override
    {
        set_expiry(extra, 0);
        bytes = m_bytes;
        return true;
    }
    bool write(const wchar_t *, const xbuffer &) override { return false; }
    const pathname &location() const override { return m_location; }

private:
    xbuffer m_bytes;
    pathname m_location{L"memory:"};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t zoom = data[0] % 7, x = data[1], y = data[2], level = data[3] % 2;
    data += 4;
    size -= 4;
    const uint8_t *line = static_cast<const uint8_t *>(std::memchr(data, '\n', size));
    const size_t text_size = line != nullptr ? size_t(line - data) : size;
    const std::wstring location = orva_fuzz::wide_text(data, text_size);
    xbuffer tile;
    if (line != nullptr)
        tile.append(line + 1, size - text_size - 1);

    const int32_t columns = int32_t(10) << level, rows = int32_t(5) << level;
    const METADATA_DATA values{L"fuzz", data_type_texture, 0, L"", 1, level, {0, 0, columns, rows},
                               {columns, rows}, {256, 256}, compress_none, L".png"};
    const intrusive_ptr<metadata_impl> set = metadata_impl::create(values);
    const intrusive_ptr<data_source_interface> inner(new memory_source(tile));

    // The factory may make nested web-map sources and HTTP or local sources; none is read.
    (void)data_source_factory::create(inner.get(), pathname(location.c_str()), set.get());
    (void)gmt_data_source_impl::expand(location.c_str(), x, y, std::min(zoom * 5, gmt_data_source_impl::max_zoom));

    const gmt_data_source_impl source(inner, pathname(L"%x"), zoom, pathname(L"fuzz"), set.get());
    xbuffer out;
    uint64_t expiry = 0;
    (void)source.compose(x % uint32_t(columns), y % uint32_t(rows), out, expiry);
    return 0;
}
