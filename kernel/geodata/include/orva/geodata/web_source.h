// The network data sources of the tiled datasets.
//
// The HTTP source reads tiles from a web server under a base address, with the same tile paths as
// a local folder. The web-map source ("gmt:" locations) composes every tile of an equirectangular
// dataset level from the 256 x 256 pixel tiles of a web Mercator tile server, read through an
// inner source, and keeps the composed tile in the URL cache.
//
// Both sources keep no state between reads besides their configuration, so the loader threads
// read them concurrently without a lock of their own; every use of the URL cache happens under
// the URL-cache mutex.
//
// The expiry of a read: the extra argument of read, when not null, receives a 64-bit file time
// (100-ns units since 1601, UTC) stored in the pointer's own bits (see expiry_of).
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/image_buffer.h>

#include <cstdint>
#include <mutex>

namespace ORVA
{
// Flags of a web read: bit 0 uses the URL cache, bit 1 remembers failed downloads.
inline constexpr uint32_t web_read_use_cache = 1;
inline constexpr uint32_t web_read_remember_failures = 2;

// The file time a web source left in the extra slot of a read, and the way it leaves one.
inline uint64_t expiry_of(const void *slot) noexcept
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(slot));
}
inline void set_expiry(void **extra, uint64_t time) noexcept
{
    static_assert(sizeof(void *) >= sizeof(uint64_t), "a file time travels in the pointer slot");
    if (extra != nullptr)
        *extra = reinterpret_cast<void *>(static_cast<uintptr_t>(time));
}

class http_data_source_impl : public data_source_interface
{
public:
    // base: an address ending in one '/', without backslashes.
    explicit http_data_source_impl(const pathname &base) : m_base(base) {}

    // Downloads base + name; the URL cache and the memory of failures follow the flags.
    bool read(const wchar_t *name, xbuffer &bytes, uint32_t flags, void **extra) override;
    bool write(const wchar_t *, const xbuffer &) override { return false; }
    const pathname &location() const override { return m_base; }

private:
    pathname m_base;
};

class http_data_source_factory : public data_source_factory
{
public:
    // Never refuses; the parent and the tile set are not used.
    void create(intrusive_ptr<data_source_interface> &result, data_source_interface *parent,
                const pathname &location, metadata_impl *set) override;
    // "http://", "https://", or "http:" or "https:" followed by two backslashes (case-sensitive).
    bool accepts(const pathname &location) override;
    bool is_absolute(const pathname &location) override { return accepts(location); }
    bool exists(const pathname &) override { return true; }

    // The base address of a location: one trailing '/', backslashes turned into slashes.
    static pathname base_address(const pathname &location);
};

class gmt_data_source_impl : public data_source_interface
{
public:
    // The largest zoom taken: its tile count per axis, 2^zoom, still fits a signed 32-bit number.
    static constexpr uint32_t max_zoom = 30;

    // set is the dataset's tile set, which outlives its source. Prepares the blank tile.
    gmt_data_source_impl(const intrusive_ptr<data_source_interface> &inner, const pathname &tile_template,
                         uint32_t zoom, const pathname &name, const metadata_impl *set);

    // The dataset tile of a tile path ("x_y..." or "d/d/x_y." with a directory division): the
    // cached composition while it has not expired, else a new one from the web tiles.
    bool read(const wchar_t *name, xbuffer &bytes, uint32_t flags, void **extra) override;
    bool write(const wchar_t *, const xbuffer &) override { return false; }
    const pathname &location() const override { return m_template; }

    // The dataset tile (x, y) composed from the web tiles, without the URL cache: the BMP file
    // image of a 256 x 256, 24-bit picture, or the blank tile when no web tile could be had
    // (with *counted false). expiry receives the earliest non-zero expiry of the web tiles used.
    bool compose(uint32_t x, uint32_t y, xbuffer &bytes, uint64_t &expiry, bool *counted = nullptr) const;

    // The web tile path of column x and row y (from the top) at the zoom.
    static pathname expand(const wchar_t *tile_template, uint32_t x, uint32_t y, uint32_t zoom);

    const pathname &cache_key_base() const noexcept { return m_key_base; }
    uint32_t zoom() const noexcept { return m_zoom; }
    const intrusive_ptr<data_source_interface> &inner() const noexcept { return m_inner; }
    bool stores_png() const noexcept { return m_png; }

private:
    void store(const pathname &key, const xbuffer &bytes, uint64_t earliest, void **extra) const;

    intrusive_ptr<data_source_interface> m_inner;
    pathname m_template;
    pathname m_key_base;
    uint32_t m_zoom;
    const metadata_impl *m_set;
    bool m_png;
};

class gmt_data_source_factory : public data_source_factory
{
public:
    // "gmt:" name ":" zoom ":" inner location ":" template; the inner source is made over the
    // parent. Refused (result empty) without a parent or a tile set, or when the form is not met.
    void create(intrusive_ptr<data_source_interface> &result, data_source_interface *parent,
                const pathname &location, metadata_impl *set) override;
    // The first two characters are 'g' and 'm'.
    bool accepts(const pathname &location) override;
    bool is_absolute(const pathname &location) override { return accepts(location); }
    bool exists(const pathname &) override { return true; }
};

// The picture that stands in for web tiles that cannot be had: the kernel's "PNG" resource 4
// (light grey, "NO DATA"), or white when that does not decode to 256 x 256 with 24 bits. Made
// once, on the first call from any thread, and kept until the library unloads.
const image_buffer &web_blank_tile();

namespace detail
{
// The blank tile's place among the kernel's static objects.
struct web_blank_tile_slot
{
    std::once_flag prepared;
    image_buffer image;
};
web_blank_tile_slot &the_web_blank_tile_slot();
} // namespace detail
} // namespace ORVA
