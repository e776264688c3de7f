// Textures, the texture table, effect textures, the framebuffer object and the 16-bit bitmap
// header.
#include <orva/scene/texture.h>
#include <orva/scene/view_resources.h>

#include <orva/binary_resource.h>
#include <orva/syslog.h>

#include "gl_api.h"

#include <platform/string_resources.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ORVA::detail
{
namespace
{
// The sampler tables are indexed by the 4-bit fields that apply_sampler_flags cuts from its
// argument, so their order is part of the meaning of the flags that callers pass: an entry
// inserted in the middle would change the filter or wrap mode behind existing values.
const GLint kMinFilters[] = {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR,
                             GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_NEAREST};
const GLint kMagFilters[] = {GL_LINEAR, GL_NEAREST};
const GLint kWraps[] = {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE};

// Indices 0 to 3 give the plain component counts 1 to 4. mask_texture::get passes literal indices
// into this table and the next two, so entries must keep their places.
const GLint kInternalFormats[37] = {
    1, 2, 3, 4, GL_ALPHA4, GL_ALPHA8, GL_ALPHA12, GL_ALPHA16, GL_LUMINANCE4, GL_LUMINANCE8, GL_LUMINANCE12,
    GL_LUMINANCE16, GL_LUMINANCE4_ALPHA4, GL_LUMINANCE6_ALPHA2, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE12_ALPHA4,
    GL_LUMINANCE12_ALPHA12, GL_LUMINANCE16_ALPHA16, GL_INTENSITY, GL_INTENSITY4, GL_INTENSITY8, GL_INTENSITY12,
    GL_INTENSITY16, GL_R3_G3_B2, GL_RGB4, GL_RGB5, GL_RGB8, GL_RGB10, GL_RGB12, GL_RGB16, GL_RGBA2, GL_RGBA4,
    GL_RGB5_A1, GL_RGBA8, GL_RGB10_A2, GL_RGBA12, GL_RGBA16};
const GLenum kPixelFormats[13] = {GL_COLOR_INDEX, GL_STENCIL_INDEX, GL_DEPTH_COMPONENT, GL_RED,     GL_GREEN,
                                  GL_BLUE,        GL_ALPHA,         GL_RGB,             GL_RGBA,    GL_LUMINANCE,
                                  GL_LUMINANCE_ALPHA, GL_BGR_EXT,   GL_BGRA_EXT};
const GLenum kPixelTypes[11] = {GL_BYTE,  GL_UNSIGNED_BYTE, GL_SHORT,   GL_UNSIGNED_SHORT, GL_INT,   GL_UNSIGNED_INT,
                                GL_FLOAT, GL_2_BYTES,       GL_3_BYTES, GL_4_BYTES,        GL_DOUBLE};

// The smallest BMP the texture functions take: both headers and one pixel byte.
constexpr uint64_t kMinimumBitmapBytes = 55;

// The pixel format of a decoded bitmap by bit count and byte order; 0 for a bit count GL is not
// given.
GLenum bitmap_pixel_format(const image_buffer &image)
{
    const xbuffer &bytes = image.buffer();
    // The size test must come first, because bf() and bi() read headers that a shorter buffer does
    // not hold.
    if (bytes.size() < kMinimumBitmapBytes)
        return 0;
    const uint16_t type = image.bf()->bfType;
    if (type != kBitmapTypeBGR && type != kBitmapTypeRGB)
        return 0;
    const bool bgr = type == kBitmapTypeBGR;
    switch (image.bi()->biBitCount)
    {
    case 8:
        return GL_LUMINANCE;
    case 16:
        return GL_LUMINANCE_ALPHA;
    case 24:
        return bgr ? GL_BGR_EXT : GL_RGB;
    case 32:
        return bgr ? GL_BGRA_EXT : GL_RGBA;
    default:
        return 0;
    }
}

// Whether the bitmap's pixel block (rows padded to 4 bytes) lies in its bytes, in 64 bits.
bool bitmap_pixels_inside(const image_buffer &image)
{
    const BITMAPINFOHEADER *bi = image.bi();
    // A BMP with a negative height, the top-down form, is refused here rather than flipped.
    if (bi->biWidth <= 0 || bi->biHeight <= 0)
        return false;
    // Bits are rounded up to whole 32-bit words: 24 bits at width 5 make 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes. Both callers run bitmap_pixel_format first, which admits at most 32
    // bits per pixel, so even the largest width and height keep the end offset within 64 bits.
    const uint64_t row = (static_cast<uint64_t>(bi->biBitCount) * static_cast<uint64_t>(bi->biWidth) + 31) / 32 * 4;
    const uint64_t end = static_cast<uint64_t>(image.bf()->bfOffBits) + row * static_cast<uint64_t>(bi->biHeight);
    return end <= image.buffer().size();
}

// A new holder with its first reference and a texture name; null when GL gives no name.
intrusive_ptr<gl_texture> new_texture()
{
    // The holder owns the name as soon as GL writes it, so a later early return deletes the GL
    // texture through ~gl_texture.
    intrusive_ptr<gl_texture> texture(new gl_texture);
    gl().glGenTextures(1, &texture->name);
    if (texture->name == 0)
        return nullptr;
    return texture;
}

// After glTexImage2D: on an error the texture is unbound and dropped.
intrusive_ptr<gl_texture> checked_upload(intrusive_ptr<gl_texture> texture)
{
    // Callers move their reference in, so on the failure path it ends here and the GL texture is
    // deleted with it. On success the texture is still bound to GL_TEXTURE_2D when the caller gets
    // it back.
    if (gl().glGetError() == GL_NO_ERROR)
        return texture;
    gl().glBindTexture(GL_TEXTURE_2D, 0);
    return nullptr;
}

void clear_gl_error()
{
    gl_api &api = gl();
    // A bounded loop: GL keeps one flag per error kind, and a lost context may report for ever.
    for (int i = 0; i < 16 && api.glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

platform::HMODULE library_module()
{
    // Only the address matters: the object lies in the module that contains this code, so
    // module_of finds that module even when another program has loaded it as a library.
    // texture::load_data looks for its embedded resources there.
    static const char anchor = 0;
    return platform::module_of(&anchor);
}
} // namespace

gl_texture::~gl_texture()
{
    // glDeleteTextures needs a current GL context that owns the name or shares it.
    if (name != 0)
    {
        gl().glDeleteTextures(1, &name);
        name = 0;
    }
}

void gl_texture::release(gl_texture **holder) noexcept
{
    if (holder == nullptr || *holder == nullptr || (*holder)->get_ref_count() <= 0)
        return;
    // The caller's pointer is nulled before the reference goes, so it is not left pointing at a
    // deleted texture, and a second release through the same holder does nothing.
    gl_texture *texture = *holder;
    *holder = nullptr;
    // Adopting the reference and letting the holder go drops it by the count's rule.
    intrusive_ptr<gl_texture> drop(texture, false);
}

// Sets parameters of the texture bound to GL_TEXTURE_2D, so the caller binds first. From the
// lowest bits the fields are min filter, mag filter, wrap S and wrap T: 0x2214 gives GL_LINEAR,
// GL_NEAREST and twice GL_CLAMP_TO_EDGE. A field beyond its table is skipped, which leaves that
// parameter as the texture has it.
void apply_sampler_flags(uint32_t flags)
{
    gl_api &api = gl();
    const uint32_t min = flags & 0xF;
    const uint32_t mag = (flags >> 4) & 0xF;
    const uint32_t wrap_s = (flags >> 8) & 0xF;
    const uint32_t wrap_t = (flags >> 12) & 0xF;
    if (min < std::size(kMinFilters))
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kMinFilters[min]);
    if (mag < std::size(kMagFilters))
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kMagFilters[mag]);
    if (wrap_s < std::size(kWraps))
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWraps[wrap_s]);
    if (wrap_t < std::size(kWraps))
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWraps[wrap_t]);
}

// An index beyond the table gives 4, four components. With the fallbacks of the next two
// functions, GL_RGBA and GL_UNSIGNED_BYTE, three unknown indices together still describe ordinary
// 8-bit RGBA.
uint32_t internal_format_of(uint32_t index) noexcept
{
    return static_cast<uint32_t>(index < std::size(kInternalFormats) ? kInternalFormats[index] : 4);
}

uint32_t pixel_format_of(uint32_t index) noexcept
{
    return index < std::size(kPixelFormats) ? kPixelFormats[index] : GL_RGBA;
}

uint32_t pixel_type_of(uint32_t index) noexcept
{
    return index < std::size(kPixelTypes) ? kPixelTypes[index] : GL_UNSIGNED_BYTE;
}

intrusive_ptr<gl_texture> create_texture_from_bitmap(const image_buffer &image, uint32_t sampler_flags)
{
    const GLenum format = bitmap_pixel_format(image);
    // Both checks run before a texture name is taken, so a refused bitmap makes no GL call at all.
    if (format == 0 || !bitmap_pixels_inside(image))
        return nullptr;
    intrusive_ptr<gl_texture> texture = new_texture();
    if (!texture)
        return nullptr;
    gl_api &api = gl();
    const BITMAPINFOHEADER *bi = image.bi();
    api.glBindTexture(GL_TEXTURE_2D, texture->name);
    // BMP rows are padded to 4 bytes and GL must skip the padding. At 24 bits and width 5 a row is
    // 15 bytes and one of padding; with an alignment of 1 each following row would start a byte
    // too early.
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    apply_sampler_flags(sampler_flags);
    // checked_upload reads the GL error after the upload. An error left by an earlier call would
    // be taken for a failure of this one, and a good texture would be dropped.
    clear_gl_error();
    api.glTexImage2D(GL_TEXTURE_2D, 0, 4, bi->biWidth, bi->biHeight, texture_border(bi->biWidth), format,
                     GL_UNSIGNED_BYTE, image.pixels());
    return checked_upload(std::move(texture));
}

intrusive_ptr<gl_texture> create_texture_from_image(const image_buffer &image, const texture_cell &cell)
{
    const int32_t n = cell.divisions;
    if (n <= 0)
        return nullptr;
    if (n == 1)
        return create_texture_from_bitmap(image, kSamplerLinearClampToEdge);
    // These checks are repeated by create_texture_from_bitmap, but are needed here as well,
    // because resize_image works on the pixels before that function sees them.
    if (bitmap_pixel_format(image) == 0 || !bitmap_pixels_inside(image))
        return nullptr;
    const int32_t width = image.bi()->biWidth;
    const int32_t height = image.bi()->biHeight;
    // Cell 3 of 4 in a 256 pixel wide image starts at 192 and is 64 wide. With 8 divisions of a 2
    // pixel image the width 2 / 8 = 0 is raised to 1, and column 5 starts at 5 * 2 / 8 = 1. The
    // clamp keeps the whole cell inside the image.
    const int32_t w = std::max(width / n, 1);
    const int32_t h = std::max(height / n, 1);
    // A cell finer than a pixel of the image takes the pixel it lies in.
    const auto start = [n](int32_t index, int32_t size, int32_t part)
    { return std::clamp(static_cast<int32_t>(int64_t(index) * size / n), 0, size - part); };
    const image_buffer scaled =
        image.resize_image(start(cell.column, width, w), start(cell.row, height, h), static_cast<uint32_t>(w),
                           static_cast<uint32_t>(h), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    return create_texture_from_bitmap(scaled, kSamplerLinearClampToEdge);
}

// The three format arguments are table indices, not GL enums. The length of pixels is not known
// here: unless it is null, the caller must supply height rows, each padded to 4 bytes.
intrusive_ptr<gl_texture> create_gl_texture(uint32_t internal_format, uint32_t pixel_format, uint32_t pixel_type,
                                            uint32_t sampler_flags, int32_t width, int32_t height,
                                            const void *pixels)
{
    intrusive_ptr<gl_texture> texture = new_texture();
    if (!texture)
        return nullptr;
    gl_api &api = gl();
    api.glBindTexture(GL_TEXTURE_2D, texture->name);
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    clear_gl_error();
    apply_sampler_flags(sampler_flags);
    api.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format_of(internal_format)), width, height,
                     texture_border(width), pixel_format_of(pixel_format), pixel_type_of(pixel_type), pixels);
    return checked_upload(std::move(texture));
}

int64_t texture_cache::next_slot()
{
    m_entries.emplace_back();
    return static_cast<int64_t>(m_entries.size() - 1);
}

// Looks only in the set that set() selects at the moment, so a slot filled under one set can give
// null under another. texture::get then uploads the image again into the same slot for that set.
intrusive_ptr<gl_texture> texture_cache::find(int64_t index) const
{
    if (!inside(index))
        return nullptr;
    return m_entries[static_cast<size_t>(index)].sets[set()];
}

bool texture_cache::store(int64_t index, const intrusive_ptr<gl_texture> &texture)
{
    if (!inside(index))
        return false;
    m_entries[static_cast<size_t>(index)].sets[set()] = texture;
    return true;
}

intrusive_ptr<gl_texture> texture_cache::store_image(int64_t index, const image_buffer &image, uint32_t sampler_flags)
{
    if (!inside(index))
        return nullptr;
    intrusive_ptr<gl_texture> texture = create_texture_from_bitmap(image, sampler_flags);
    // A failed upload is stored too, as null, so the slot lets go of its former texture instead of
    // keeping an outdated picture.
    store(index, texture);
    return texture;
}

intrusive_ptr<gl_texture> texture_cache::create(int64_t index, int32_t width, int32_t height, uint32_t sampler_flags)
{
    if (!inside(index))
        return nullptr;
    intrusive_ptr<gl_texture> texture = new_texture();
    if (texture)
    {
        gl_api &api = gl();
        api.glBindTexture(GL_TEXTURE_2D, texture->name);
        api.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        apply_sampler_flags(sampler_flags);
        // With null pixels GL only allocates the storage; the contents are undefined until
        // something is drawn, as frame_buffer does with its colour texture.
        api.glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, texture_border(width), GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        texture = checked_upload(std::move(texture));
    }
    store(index, texture);
    return texture;
}

// The entries themselves stay, so slot numbers held elsewhere remain valid and can be filled
// again.
void texture_cache::release_current()
{
    for (entry &e : m_entries)
        e.sets[set()] = nullptr;
}

// Only the headers are filled in: 54 bytes, followed by room for 128 * 128 * 2 = 32768 pixel
// bytes. The returned pointer leads into buffer, so it ends with the next reallocation there.
char *bitmap_file_header(xbuffer &buffer)
{
    constexpr uint32_t kSide = 128;
    constexpr uint32_t kHeaderBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    constexpr uint32_t kFileBytes = kHeaderBytes + kSide * kSide * 2;
    static_assert(kFileBytes == 32822);
    char *bytes = buffer.resize(kFileBytes);
    BITMAPFILEHEADER file{};
    file.bfType = kBitmapTypeBGR;
    file.bfSize = kFileBytes;
    file.bfOffBits = kHeaderBytes;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = kSide;
    info.biHeight = kSide;
    info.biPlanes = 1;
    info.biBitCount = 16;
    std::memcpy(bytes, &file, sizeof file);
    std::memcpy(bytes + sizeof file, &info, sizeof info);
    return bytes;
}

frame_buffer::frame_buffer() : color(&m_own_texture), size(&m_own_size)
{
}

// Texture and size are borrowed here, unlike in the default constructor, and must outlive the
// frame buffer.
frame_buffer::frame_buffer(glEffect::texture *texture, int32_t (*size_)[2]) noexcept : color(texture), size(size_)
{
}

bool frame_buffer::create(view_resources &resources)
{
    // 0xFFFFFFFF marks a frame buffer that has no GL name yet; with any other value create refuses
    // to run again.
    if (name != 0xFFFFFFFFu)
        return false;
    texture_cache &table = resources.textures;
    // A texture already in the slot is attached as it is; *size is used only when one has to be
    // made.
    intrusive_ptr<gl_texture> texture = table.find(color->slot);
    if (!texture)
    {
        if (color->slot == -1)
            color->slot = table.next_slot();
        texture = table.create(color->slot, (*size)[0], (*size)[1], static_cast<uint32_t>(color->sampler_flags));
    }
    if (!texture)
        return false;

    gl_api &api = gl();
    // Each step's error is read at once, so that the log names the call that failed.
    auto failed = [&api](const char *entry) {
        const GLenum error = api.glGetError();
        if (error == GL_NO_ERROR)
            return false;
        ORVASysLog(syslog_error, "%s: %d\n", entry, static_cast<int>(error));
        return true;
    };
    bool result = true;
    api.glGenFramebuffersEXT(1, &name);
    if (failed("glGenFramebuffersEXT"))
        return false;
    api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    if (failed("glBindFramebufferEXT"))
        return false;
    // From this step on an error is noted but does not return at once, so that the call below
    // still binds framebuffer 0 and later drawing does not land in this texture.
    api.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture->name, 0);
    if (failed("glFramebufferTexture2DEXT"))
        result = false;
    api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (failed("glBindFramebufferEXT"))
        result = false;
    return result;
}

void frame_buffer::begin()
{
    gl_api &api = gl();
    // The viewport is saved in the object and both matrix stacks are pushed, so each begin has to
    // be matched by two pops and a restored viewport. The modelview stack is left current.
    api.glGetIntegerv(GL_VIEWPORT, viewport);
    api.glMatrixMode(GL_PROJECTION);
    api.glPushMatrix();
    api.glMatrixMode(GL_MODELVIEW);
    api.glPushMatrix();
    api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    api.glClearColor(0.2f, 0.3f, 0.6f, 1.0f);
    // glClear obeys the depth mask: with depth writes off, the clear below would leave the old
    // depth values in place.
    api.glDepthMask(GL_TRUE);
    api.glViewport(0, 0, (*size)[0], (*size)[1]);
    api.glClearDepth(1.0);
    api.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace ORVA::detail

namespace glEffect
{
using ORVA::intrusive_ptr;
using ORVA::detail::gl_texture;

texture::~texture() = default;

void texture::prepare_image(ORVA::image_buffer &)
{
}

// The file at path is tried first, then the resource embedded in this module: kind 0 is copied as
// stored, kind 1 is inflated, and another kind has no resource to fall back on. Both clears keep
// leftovers of an earlier load or a failed attempt out of the result.
bool texture::load_data(ORVA::xbuffer &out) const
{
    out.clear();
    if (!path.empty() && out.load(path))
        return true;
    out.clear();
    const char *type = kind == 0 ? "TEXTURE" : kind == 1 ? "GZ" : nullptr;
    if (type == nullptr)
        return false;
    ORVA::binary_resource resource;
    if (!resource.load(ORVA::detail::library_module(), resource_id, type))
        return false;
    if (kind == 0)
    {
        out.append(resource.data(), static_cast<size_t>(resource.size()));
        return true;
    }
    return out.inflate(resource.data(), static_cast<size_t>(resource.size()));
}

intrusive_ptr<gl_texture> texture::keep(ORVA::detail::view_resources &resources, const intrusive_ptr<gl_texture> &made)
{
    ORVA::detail::texture_cache &table = resources.textures;
    // The slot stays taken even when made is null, so a later attempt goes into the same slot
    // instead of adding another.
    if (slot == -1)
        slot = table.next_slot();
    if (!made || !table.store(slot, made))
        return nullptr;
    return made;
}

intrusive_ptr<gl_texture> texture::get(ORVA::detail::view_resources &resources)
{
    if (slot != -1)
    {
        if (intrusive_ptr<gl_texture> found = resources.textures.find(slot))
            return found;
    }
    ORVA::xbuffer data;
    ORVA::image_buffer image;
    if (!load_data(data) || !image.load(data, load_flags))
        return nullptr;
    prepare_image(image);
    if (slot == -1)
        slot = resources.textures.next_slot();
    // Checked before the upload, since a texture whose slot lies outside the table could not be
    // stored and would be made for nothing.
    if (slot < 0 || static_cast<uint64_t>(slot) >= resources.textures.size())
        return nullptr;
    return keep(resources, ORVA::detail::create_texture_from_bitmap(image, static_cast<uint32_t>(sampler_flags)));
}

void mask_texture::build_mask(const unsigned char *rows, ORVA::xbuffer &out, const ORVA::BITMAPINFOHEADER &info)
{
    // Width 5 gives a stride of 8. The padding bytes are converted along with the pixels, so the
    // result keeps the 4-byte rows that create_gl_texture expects. rows must hold stride * height
    // bytes.
    const uint64_t stride = (static_cast<uint64_t>(info.biWidth) + 3) & ~uint64_t{3};
    const uint64_t count = stride * static_cast<uint64_t>(info.biHeight);
    char *alpha = out.resize(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        // Values are multiplied by 4 and held at 255: 63 gives 252, 64 and above give 255.
        const unsigned value = rows[i] * 4u;
        alpha[i] = static_cast<char>(value > 255 ? 255 : value);
    }
}

intrusive_ptr<gl_texture> mask_texture::get(ORVA::detail::view_resources &resources)
{
    if (!use_mask)
        return texture::get(resources);
    if (slot != -1)
    {
        if (intrusive_ptr<gl_texture> found = resources.textures.find(slot))
            return found;
    }
    ORVA::xbuffer data;
    if (!load_data(data))
        return nullptr;
    // The picture is read here without the decoder, so every header field it uses is checked
    // against the bytes present first.
    constexpr uint64_t kHeaders = sizeof(ORVA::BITMAPFILEHEADER) + sizeof(ORVA::BITMAPINFOHEADER);
    if (data.size() < kHeaders)
        return nullptr;
    ORVA::BITMAPFILEHEADER file;
    ORVA::BITMAPINFOHEADER info;
    std::memcpy(&file, data.cdata(), sizeof file);
    std::memcpy(&info, data.cdata() + sizeof file, sizeof info);
    if (file.bfType != ORVA::kBitmapTypeBGR || info.biBitCount != 8 || info.biSize < sizeof info ||
        info.biWidth <= 0 || info.biHeight <= 0)
        return nullptr;
    const uint64_t stride = (static_cast<uint64_t>(info.biWidth) + 3) & ~uint64_t{3};
    const uint64_t rows_bytes = stride * static_cast<uint64_t>(info.biHeight);
    // The size is compared with the bytes left after the offset; the test before it makes sure
    // that this subtraction cannot wrap below zero.
    if (file.bfOffBits < kHeaders || file.bfOffBits > data.size() || rows_bytes > data.size() - file.bfOffBits)
        return nullptr;
    ORVA::xbuffer rows;
    rows.append(data.cdata() + file.bfOffBits, static_cast<size_t>(rows_bytes));
    ORVA::xbuffer alpha;
    build_mask(reinterpret_cast<const unsigned char *>(rows.cdata()), alpha, info);
    if (alpha.size() < rows_bytes)
        return nullptr;
    if (slot == -1)
        slot = resources.textures.next_slot();
    if (slot < 0 || static_cast<uint64_t>(slot) >= resources.textures.size())
        return nullptr;
    // The indices 5, 6 and 1 select GL_ALPHA8, GL_ALPHA and GL_UNSIGNED_BYTE, so the scaled 8-bit
    // pixel values become the texture's alpha and the bitmap's colour table plays no part.
    return keep(resources, ORVA::detail::create_gl_texture(5, 6, 1, static_cast<uint32_t>(sampler_flags),
                                                           info.biWidth, info.biHeight, alpha.cdata()));
}
} // namespace glEffect
