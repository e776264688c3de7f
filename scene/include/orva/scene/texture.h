// OpenGL textures: the shared holder of a texture name, the sampler-flag word every creation
// takes, textures made from decoded bitmaps, from a cell of one and from raw pixels, the effect
// textures that load their picture from a file or from the library's own resources and keep it in
// the view's texture table, the framebuffer object of off-screen effect passes, and the header of
// the water effect's 16-bit picture.
//
// Every function here runs on the thread whose GL context is current. A texture that cannot be
// made is a null pointer and leaves nothing behind: no name alive, GL_TEXTURE_2D unbound.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
struct view_resources;

// A GL texture name with its reference count. A new holder has count 0; the creator takes the
// first reference. The last reference deletes the texture.
class gl_texture : public reference_counter_impl<gl_texture>
{
public:
    gl_texture() noexcept = default;
    gl_texture(const gl_texture &) = delete;
    gl_texture &operator=(const gl_texture &) = delete;
    ~gl_texture();

    // Drops the reference *holder owns and nulls the pointer; nothing at all for a null pointer or
    // a count of 0 or less. At the last reference the texture is deleted and the holder freed.
    static void release(gl_texture **holder) noexcept;

    uint32_t name = 0;
};

// The sampler-flag word: bits 0-3 the minifying filter, 4-7 the magnifying filter, 8-11 the S
// wrap and 12-15 the T wrap, each an index into its table; an index beyond a table sets nothing.
inline constexpr uint32_t kSamplerLinearRepeat = 0x0004;
inline constexpr uint32_t kSamplerLinearClamp = 0x1104;
inline constexpr uint32_t kSamplerLinearClampToEdge = 0x2204;
// Sets the four parameters of the bound GL_TEXTURE_2D.
void apply_sampler_flags(uint32_t flags);

// The border argument of every texture creation: 1 for a width of 2^n + 2, else 0.
inline int texture_border(int32_t width) noexcept
{
    return width != 2 && (width & 2) != 0 ? 1 : 0;
}

// A texture of a decoded bitmap of 8, 16, 24 or 32 bits ("BM" blue-green-red, "MB" red-green-
// blue), left bound; null for anything else or when GL refuses it.
intrusive_ptr<gl_texture> create_texture_from_bitmap(const image_buffer &image, uint32_t sampler_flags);

// The cell (column, row from the top) of an n x n division of the bitmap, scaled to the bitmap's
// size, with sampler flags 0x2204 (the tile loader's cell textures). n = 1 is the whole bitmap.
struct texture_cell
{
    int32_t divisions;
    int32_t column;
    int32_t row;
};
intrusive_ptr<gl_texture> create_texture_from_image(const image_buffer &image, const texture_cell &cell);

// A texture of raw pixels; the three indices select the internal format (37 entries, fallback 4
// components), the pixel format (13, fallback GL_RGBA) and the pixel type (11, fallback
// GL_UNSIGNED_BYTE).
intrusive_ptr<gl_texture> create_gl_texture(uint32_t internal_format, uint32_t pixel_format, uint32_t pixel_type,
                                            uint32_t sampler_flags, int32_t width, int32_t height,
                                            const void *pixels);
uint32_t internal_format_of(uint32_t index) noexcept;
uint32_t pixel_format_of(uint32_t index) noexcept;
uint32_t pixel_type_of(uint32_t index) noexcept;

// The view's texture table: entries of two references, one per texture set (0 the window's
// context, 1 an off-screen context); the view's current set selects one.
class texture_cache
{
public:
    explicit texture_cache(const uint64_t *current_set) noexcept : m_set(current_set) {}
    texture_cache(const texture_cache &) = delete;
    texture_cache &operator=(const texture_cache &) = delete;

    // Appends an empty entry and returns its index.
    int64_t next_slot();
    // The texture of the current set, or null for an index outside the table.
    intrusive_ptr<gl_texture> find(int64_t index) const;
    // Stores texture in the current set of entry index, releasing the one it held; false for an
    // index outside the table.
    bool store(int64_t index, const intrusive_ptr<gl_texture> &texture);
    // The texture of the bitmap, stored in the current set; null outside the table or on failure.
    intrusive_ptr<gl_texture> store_image(int64_t index, const image_buffer &image, uint32_t sampler_flags);
    // An empty texture (4 components, GL_RGBA bytes, no pixels) stored in the current set; a
    // failure stores none.
    intrusive_ptr<gl_texture> create(int64_t index, int32_t width, int32_t height, uint32_t sampler_flags);
    // Releases every texture of the current set.
    void release_current();

    size_t size() const noexcept { return m_entries.size(); }

private:
    struct entry
    {
        intrusive_ptr<gl_texture> sets[2];
    };
    bool inside(int64_t index) const noexcept { return index >= 0 && static_cast<uint64_t>(index) < m_entries.size(); }
    unsigned set() const noexcept { return *m_set != 0 ? 1u : 0u; }

    const uint64_t *m_set;
    std::vector<entry> m_entries;
};

// The header of the water effect's 128 x 128 16-bit picture: the buffer becomes 32,822 bytes with
// the file and info headers written at its start; the pixels are the caller's.
char *bitmap_file_header(xbuffer &buffer);
} // namespace ORVA::detail

namespace glEffect
{
// A texture an effect draws with: its picture comes from a file, or from the library's own
// resources by id, and the made texture lives in the view's texture table under the slot it took
// at the first successful load.
class texture
{
public:
    texture() = default;
    texture(const texture &) = delete;
    texture &operator=(const texture &) = delete;
    virtual ~texture();
    // Receives the decoded picture before the texture is made.
    virtual void prepare_image(ORVA::image_buffer &image);

    // The encoded picture: the file of the source path when it loads, else the resource of the
    // resource id ("TEXTURE" as stored, "GZ" gzip-compressed). False when neither gives bytes.
    bool load_data(ORVA::xbuffer &out) const;
    // The texture (one reference for the caller), from the table when it is still there, else
    // loaded, decoded and made again. Null on any failure.
    ORVA::intrusive_ptr<ORVA::detail::gl_texture> get(ORVA::detail::view_resources &resources);

    int64_t slot = -1;
    int32_t resource_id = -1;
    int32_t load_flags = 0;
    int32_t sampler_flags = 4;
    ORVA::pathname path;
    // 0 resource type "TEXTURE", 1 resource type "GZ".
    int32_t kind = 0;

protected:
    // Stores a made texture in the table slot, taking a slot first when there is none; null when
    // the slot lies outside the table.
    ORVA::intrusive_ptr<ORVA::detail::gl_texture>
    keep(ORVA::detail::view_resources &resources, const ORVA::intrusive_ptr<ORVA::detail::gl_texture> &made);
};

// An effect texture that can also be an alpha mask of an 8-bit BMP picture.
class mask_texture : public texture
{
public:
    // Fills out with one alpha byte per pixel from the 8-bit rows (each row padded to 4 bytes,
    // bottom row first, as are the output rows): the pixel value times 4, at most 255.
    virtual void build_mask(const unsigned char *rows, ORVA::xbuffer &out, const ORVA::BITMAPINFOHEADER &info);

    // Without use mask as texture::get; with it a GL_ALPHA8 texture of build_mask's output. An
    // 8-bit BMP whose headers or rows do not lie in its bytes gives null.
    ORVA::intrusive_ptr<ORVA::detail::gl_texture> get(ORVA::detail::view_resources &resources);

    bool use_mask = false;
};
} // namespace glEffect

namespace ORVA::detail
{
// A framebuffer object with one colour texture of the given size, for off-screen effect passes.
class frame_buffer
{
public:
    // With storage of its own: a texture with slot -1, resource id -1, sampler flags 4, and a
    // size of 512 x 512.
    frame_buffer();
    // On the caller's texture and size, which must outlive the frame buffer.
    frame_buffer(glEffect::texture *texture, int32_t (*size)[2]) noexcept;
    frame_buffer(const frame_buffer &) = delete;
    frame_buffer &operator=(const frame_buffer &) = delete;

    // Makes the framebuffer once, its colour texture in the view's table; false when it was made
    // already, when there is no texture, or when a GL step failed (logged at priority 2).
    bool create(view_resources &resources);
    // Saves the viewport and both matrices, binds the framebuffer and clears it to
    // (0.2, 0.3, 0.6, 1) over the whole texture. The caller ends the pass: glFlush, unbind,
    // restore the saved viewport, pop the projection and modelview matrices.
    void begin();

    uint32_t name = 0xFFFFFFFFu;
    glEffect::texture *color;
    int32_t (*size)[2];
    int32_t viewport[4] = {0, 0, 0, 0};

private:
    glEffect::texture m_own_texture;
    int32_t m_own_size[2] = {512, 512};
};
} // namespace ORVA::detail
