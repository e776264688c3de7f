// The view's drawing resources: the standard records, fonts, markers, colour tables, the fog
// program and the style-state operations.
#include <orva/scene/view_resources.h>

#include "camera_math.h"
#include "gl_api.h"
#include "line_stipple.h"
#include "state_codes.h"

#include <orva/binary_resource.h>
#include <orva/xbuffer.h>

#include <platform/string_resources.h>
#include <platform/window_host.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

namespace ORVA::detail
{
namespace
{
// Configures a standard render state step by step, as the table of records reads.
class configure
{
public:
    explicit configure(render_state &s) noexcept : m_s(s) {}
    // Setting a capability also takes it out of the opposite set, so a bit is never in both and
    // the last call wins. This is what lets a copied record be changed afterwards, as state_2 does
    // with the lighting that state_1 turned off.
    configure &on(uint32_t caps) noexcept
    {
        m_s.enable_bits |= caps;
        m_s.disable_bits &= ~caps;
        return *this;
    }
    configure &off(uint32_t caps) noexcept
    {
        m_s.disable_bits |= caps;
        m_s.enable_bits &= ~caps;
        return *this;
    }
    // Sets the blend function but doesn't turn blending on. state_1 uses that: it starts with
    // blending off, and set_blending can switch it on later with the function already in place.
    configure &blend() noexcept
    {
        m_s.mask |= kStateBlendFunc;
        m_s.blend_src = kBlendSrcAlpha;
        m_s.blend_dst = kBlendOneMinusSrcAlpha;
        return *this;
    }
    // Each of these methods sets a mask bit together with its value, so that the record shows
    // which of its fields were chosen. New methods have to do the same.
    configure &depth(uint8_t function) noexcept
    {
        m_s.mask |= kStateDepthFunc;
        m_s.depth_func = function;
        return *this;
    }
    // Chooses the face only. Culling itself has to be switched on through kCapCullFace.
    configure &cull_back() noexcept
    {
        m_s.mask |= kStateCullFace;
        m_s.cull_face = 1;
        return *this;
    }
    configure &polygon_modes(uint8_t mode) noexcept
    {
        m_s.mask |= kStatePolygonModeFront | kStatePolygonModeBack;
        m_s.polygon_mode_front = mode;
        m_s.polygon_mode_back = mode;
        return *this;
    }
    configure &fill() noexcept { return polygon_modes(2); }
    configure &lines() noexcept { return polygon_modes(1); }
    configure &counter_clockwise() noexcept
    {
        m_s.mask |= kStateFrontFace;
        m_s.front_face = 0;
        return *this;
    }
    configure &shade(uint8_t model) noexcept
    {
        m_s.mask |= kStateShadeModel;
        m_s.shade_model = model;
        return *this;
    }
    configure &smooth() noexcept { return shade(1); }
    configure &flat() noexcept { return shade(0); }
    configure &depth_writes(bool on) noexcept
    {
        m_s.mask |= kStateDepthMask;
        m_s.depth_mask = on ? 1 : 0;
        return *this;
    }
    configure &line_width(float w) noexcept
    {
        m_s.mask |= kStateLineWidth;
        m_s.line_width = w;
        return *this;
    }
    configure &point_size(float p) noexcept
    {
        m_s.mask |= kStatePointSize;
        m_s.point_size = p;
        return *this;
    }
    configure &polygon_offset(float factor, float units) noexcept
    {
        m_s.mask |= kStatePolygonOffset;
        m_s.polygon_offset_factor = factor;
        m_s.polygon_offset_units = units;
        return *this;
    }

private:
    render_state &m_s;
};

// Ambient and diffuse of both faces.
void set_ambient_diffuse(material_state &m, float r, float g, float b, float a) noexcept
{
    // The color field and its mask bit are left alone, so a caller that needs them sets them
    // separately, as set_up does for the terrain.
    set4(m.ambient_front, r, g, b, a);
    set4(m.ambient_back, r, g, b, a);
    set4(m.diffuse_front, r, g, b, a);
    set4(m.diffuse_back, r, g, b, a);
    m.mask |= kMaterialAmbientFront | kMaterialAmbientBack | kMaterialDiffuseFront | kMaterialDiffuseBack;
}

void set_color_bytes(material_state &m, const color_4<uint8_t> &c) noexcept
{
    // Bytes from 0 to 255 become values from 0 to 1, so 255 gives exactly 1 and 128 about 0.502.
    set4(m.color, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    m.mask |= kMaterialColor;
}

// Blending without depth writes, or no blending with depth writes.
void set_blending(render_state &s, bool blend) noexcept
{
    // A translucent surface that wrote depth would hide what is drawn behind it later, so the two
    // settings change together. The blend function isn't set here and must already be in the
    // record.
    configure c(s);
    if (blend)
        c.on(kCapBlend).depth_writes(false);
    else
        c.off(kCapBlend).depth_writes(true);
}

platform::HMODULE resource_module()
{
    // The address of a static in this code lies within the module that contains it, so the
    // resource is looked up in that module, even if the program that loaded it is another one.
    static const char anchor = 0;
    return platform::module_of(&anchor);
}

// Read together with the weights below, row by row: 10 and 12 exist in normal weight only, and
// from 14 on each size has a normal and a bold row.
constexpr int32_t kFontSizes[view_resources::kFontRows] = {10, 12, 14, 14, 18, 18, 24, 24, 36, 36};
// The weight 0 has a second use: build_fonts makes the alternative fonts only for those rows.
constexpr int32_t kFontWeights[view_resources::kFontRows] = {0, 0, 0, 700, 0, 700, 0, 700, 0, 700};
constexpr int32_t kMarkerPixels[view_resources::kMarkerSizes] = {8, 10, 12, 16, 20, 24};
constexpr uint8_t kShiftJisCharset = 128;

constexpr uint32_t kLanduse17[17] = {
    0x00000000, 0xC0000040, 0xC0004000, 0xC0004080, 0xC0A4C0FF, 0xC0C08080, 0xC000FFFF, 0xC00080FF, 0xC00059B2,
    0xC0000080, 0xC0FF80FF, 0xC0808080, 0xC000FF00, 0xC08080FF, 0xC0CC0000, 0xC0C0C0C0, 0xC0FF0000};
constexpr uint32_t kLanduse25[25] = {
    0x00000000, 0xC00000FF, 0xC000FFFF, 0xC060A4F4, 0xC03F85CD, 0xC0238E6B, 0xC0008080, 0xC02FFFAD, 0xC08CE6F0,
    0xC0228B22, 0xC000D7FF, 0xC090EE90, 0xC032CD9A, 0xC0008000, 0xC0006400, 0xC08FBC8F, 0xC0EBCE87, 0xC0808000,
    0xC0B48246, 0xC0A9A9A9, 0xC0E6E0B0, 0xC0A09E5F, 0xC0D3D3D3, 0xC08CB4D2, 0xC0FFFFFF};
// The distances fall from entry to entry and end with 0, an order that a changed table should
// keep.
constexpr int32_t kLevelDistances[17] = {10000000, 6000000, 3000000, 1000000, 500000, 300000, 160000, 90000, 50000,
                                         30000,    10000,   4000,    2000,    1000,    500,    300,    0};
} // namespace

const std::vector<int32_t> &default_level_distances()
{
    // Built at the first call and then shared by all callers. Each view_resources object starts
    // with its own copy of the same numbers, which can differ later without changing this table.
    static const std::vector<int32_t> table(std::begin(kLevelDistances), std::end(kLevelDistances));
    return table;
}

view_resources::view_resources(layer_table *layers_)
    : layers(layers_), level_distances(std::begin(kLevelDistances), std::end(kLevelDistances))
{
    // Draw contexts merge against the defaults from the start, also before set-up.
    default_material.set_defaults();
    default_state.set_defaults();
    set_colour_tables();
}

view_resources::~view_resources() = default;

// Restores both tables to the built-in colours, overwriting what they held.
void view_resources::set_colour_tables()
{
    std::copy(std::begin(kLanduse17), std::end(kLanduse17), landuse_colors.table17);
    std::copy(std::begin(kLanduse25), std::end(kLanduse25), landuse_colors.table25);
}

// Materials and states share one series of numbers. Each number that gives a material here gives
// null in standard_state, so a caller can tell from the two results which kind of record a number
// means.
material_state *view_resources::standard_material(int number) noexcept
{
    switch (number)
    {
    case 0:
        return &terrain_material;
    case 10:
        return &material_10;
    case 11:
        return &material_11;
    case 12:
        return &material_12;
    case 13:
        return &material_13;
    case 14:
        return &material_14;
    case 26:
        return &bowl_material;
    case 28:
        return &material_28;
    case 29:
        return &material_29;
    case 30:
        return &material_30;
    case 47:
        return &material_47;
    case 48:
        return &material_48;
    default:
        return nullptr;
    }
}

render_state *view_resources::standard_state(int number) noexcept
{
    // The position in the table is the record number, so the null entries are needed to keep the
    // later ones in place. Records 5, 27 and 41 are states with names of their own.
    render_state *const low[] = {nullptr,   &state_1,  &state_2,  &state_3,  &state_4, &panel_text_state,
                                 &state_6,  &state_7,  &state_8,  &state_9,  nullptr,  nullptr,
                                 nullptr,   nullptr,   nullptr,   &state_15, &state_16, &state_17,
                                 &state_18, &state_19, &state_20, &state_21, &state_22, &state_23,
                                 &state_24, &state_25, nullptr,   &bowl_state, nullptr, nullptr,
                                 nullptr,   &state_31, &state_32, &state_33, &state_34, &state_35,
                                 &state_36, &state_37, &state_38, &state_39, &state_40, &overlay_text_state,
                                 &state_42, &state_43, &state_44, &state_45, &state_46, nullptr,
                                 nullptr,   &state_49, &state_50, &state_51, &state_52, &state_53};
    // Stops the build if an entry is added or lost, which would shift the numbers after it. Two
    // swapped entries aren't noticed.
    static_assert(sizeof low / sizeof low[0] == kStandardRecords);
    return number >= 0 && number < kStandardRecords ? low[number] : nullptr;
}

// Fills the standard records, then the fonts and markers of set 0. Many records start as a copy of
// another, and a copy takes over only what was configured up to that line, so the order of the
// statements matters. The options must be in place first, because the wall colour is read from
// them here.
void view_resources::set_up()
{
    default_material.set_defaults();
    default_state.set_defaults();

    set4(terrain_material.color, 1, 1, 1, 1);
    set_ambient_diffuse(terrain_material, 0.6f, 0.6f, 0.6f, 1);
    // Replaces only the diffuse values from the line before, so the terrain ends with 0.6 ambient
    // and 0.8 diffuse. apply_pane_alpha writes the same numbers again with another alpha, so the
    // two places have to be changed together.
    set4(terrain_material.diffuse_front, 0.8f, 0.8f, 0.8f, 1);
    set4(terrain_material.diffuse_back, 0.8f, 0.8f, 0.8f, 1);
    terrain_material.mask |= kMaterialColor;

    configure(state_1).on(kCapCullFace | kCapDepthTest).off(kCapBlend | kCapLighting).blend().cull_back().fill()
        .counter_clockwise();
    // States 1 to 4 go together: 2 is 1 with lighting and smooth shading, 3 is 1 with smooth
    // shading only, and 4 is 2 with the material taken from the colour. apply_pane_alpha switches
    // blending for exactly these four.
    state_2 = state_1;
    configure(state_2).on(kCapLighting).smooth();
    state_3 = state_1;
    configure(state_3).smooth();
    state_4 = state_2;
    configure(state_4).on(kCapColorMaterial);
    // With the function kAlways the text passes the depth test whatever lies in front of it, and
    // with depth writes off it leaves the depth buffer as it was.
    configure(panel_text_state).on(kCapBlend | kCapDepthTest | kCapLineSmooth).off(kCapLighting).blend()
        .depth(kAlways).lines().depth_writes(false);
    configure(state_6).on(kCapBlend | kCapCullFace | kCapDepthTest | kCapLighting).blend().cull_back().fill()
        .counter_clockwise().smooth();
    configure(state_7).on(kCapBlend | kCapCullFace | kCapDepthTest).off(kCapLighting).blend().cull_back().fill()
        .counter_clockwise();
    // Differs from state_7 only in that it doesn't write depth, so later drawing isn't hidden by
    // it.
    state_8 = state_7;
    configure(state_8).depth_writes(false);
    configure(state_9).on(kCapCullFace | kCapDepthTest).off(kCapBlend | kCapLighting).cull_back().fill()
        .counter_clockwise();

    set_ambient_diffuse(material_10, 0.2f, 0.2f, 0.2f, 0.2f);
    set_ambient_diffuse(material_11, 0.3f, 0.3f, 0.8f, 0.7f);
    material_12.set_defaults();
    material_13.set_defaults();
    set4(material_13.specular_front, 0.3f, 0.3f, 0.3f, 1);
    set4(material_13.specular_back, 0.3f, 0.3f, 0.3f, 1);
    material_13.shininess_front = 10;
    material_13.shininess_back = 10;
    material_14.set_defaults();

    configure(state_15).on(kCapBlend | kCapDepthTest | kCapLighting).blend().depth(kAlways).smooth();
    configure(state_16).on(kCapDepthTest).off(kCapBlend | kCapLighting).depth(kLessOrEqual);
    configure(state_17).on(kCapBlend | kCapDepthTest | kCapLineSmooth).off(kCapLighting).blend()
        .depth(kLessOrEqual).depth_writes(false);
    configure(state_18).on(kCapBlend | kCapDepthTest).off(kCapLighting).blend().depth(kLessOrEqual)
        .depth_writes(false);
    // States 19 and 20 are state_18 with the shading model fixed as smooth and as flat. state_18
    // itself leaves the model open.
    state_19 = state_18;
    configure(state_19).smooth();
    state_20 = state_18;
    configure(state_20).flat();
    configure(state_21).on(kCapBlend | kCapDepthTest).off(kCapLighting).blend().depth(kLessOrEqual).smooth();
    configure(state_22).on(kCapBlend | kCapDepthTest | kCapLighting | kCapColorMaterial).blend().depth(kLessOrEqual)
        .smooth();
    configure(state_23).on(kCapBlend | kCapDepthTest).off(kCapLighting).blend().depth(kLessOrEqual);
    configure(state_24).on(kCapBlend | kCapDepthTest | kCapLighting | kCapColorMaterial).blend().depth(kLessOrEqual);
    configure(state_25).on(kCapBlend | kCapDepthTest | kCapLineSmooth).blend().depth(kAlways).line_width(3).smooth();

    // The colour is copied when set_up runs, so a later change of the option doesn't reach this
    // record by itself. Alpha is fixed at 1.
    set4(bowl_material.color, options.wall_color[0] / 255.0f, options.wall_color[1] / 255.0f,
         options.wall_color[2] / 255.0f, 1);
    bowl_material.mask |= kMaterialColor;
    // Without depth writes, what is drawn afterwards isn't hidden by the bowl, even where it lies
    // farther away.
    configure(bowl_state).on(kCapDepthTest).depth(kLessOrEqual).depth_writes(false);
    set_ambient_diffuse(material_28, 0.84313726f, 0.5411765f, 0.72156864f, 1);
    set_ambient_diffuse(material_29, 0.14509805f, 0.654902f, 0.4627451f, 1);
    set_ambient_diffuse(material_30, 0.9372549f, 0.8862745f, 0.41960785f, 1);

    configure(state_31).on(kCapBlend | kCapDepthTest).off(kCapLighting | kCapPointSmooth).blend().depth(kLessOrEqual)
        .point_size(2);
    configure(state_32).on(kCapBlend | kCapDepthTest).off(kCapCullFace | kCapLighting).blend().depth(kLessOrEqual)
        .lines().depth_writes(false);
    configure(state_33).on(kCapBlend | kCapDepthTest | kCapPointSmooth | kCapPolygonOffsetFill)
        .off(kCapCullFace | kCapLighting).blend().depth(kLess).point_size(3).smooth().polygon_offset(1, 1);
    configure(state_34).on(kCapBlend | kCapDepthTest).off(kCapCullFace | kCapLighting).blend().depth(kLessOrEqual)
        .line_width(1).lines().smooth();
    // The polygon offset of 1 and 1 pushes filled faces slightly away from the viewer. Lines drawn
    // over the same faces with state_36, which accepts equal depth, then stay visible instead of
    // flickering.
    configure(state_35).on(kCapBlend | kCapCullFace | kCapDepthTest | kCapLineSmooth | kCapPolygonOffsetFill)
        .off(kCapLighting).blend().cull_back().depth(kLess).counter_clockwise().smooth().polygon_offset(1, 1);
    configure(state_36).on(kCapBlend | kCapCullFace | kCapDepthTest | kCapLineSmooth).off(kCapLighting).blend()
        .cull_back().depth(kLessOrEqual).line_width(1).lines().counter_clockwise().smooth();
    configure(state_37).on(kCapBlend | kCapDepthTest | kCapLighting | kCapColorMaterial).blend().fill()
        .counter_clockwise().smooth().depth_writes(false);
    state_38 = state_37;
    configure(state_38).depth_writes(true);
    // state_37 says nothing about culling, while state_39 turns it off explicitly, so back faces
    // are drawn whatever was set before.
    state_39 = state_37;
    configure(state_39).off(kCapCullFace);
    configure(state_40).on(kCapBlend | kCapDepthTest | kCapPointSmooth).off(kCapLighting).blend().depth(kLessOrEqual)
        .point_size(5).depth_writes(false);

    const uint8_t zero[4] = {153, 0, 0, 128};
    const uint8_t other[4] = {153, 153, 178, 128};
    std::copy(std::begin(zero), std::end(zero), grid_color_zero);
    std::copy(std::begin(other), std::end(other), grid_color);

    configure(overlay_text_state).on(kCapDepthTest).depth(kAlways);
    configure(state_42).on(kCapBlend | kCapDepthTest).blend().depth(kAlways);
    configure(state_43).on(kCapDepthTest).depth(kLessOrEqual);
    configure(state_44).on(kCapBlend | kCapDepthTest).blend().depth(kLessOrEqual);
    // Has the same content as state_44 but is a record of its own, so a change to one doesn't
    // touch the other.
    state_45 = state_44;
    configure(state_46).on(kCapBlend | kCapDepthTest).blend().depth(kAlways);
    configure(state_49).on(kCapDepthTest).off(kCapLighting).depth(kLessOrEqual);
    configure(state_50).on(kCapBlend | kCapDepthTest).off(kCapCullFace | kCapLighting).blend().depth(kLessOrEqual)
        .depth_writes(false);
    configure(state_51).on(kCapBlend | kCapDepthTest).off(kCapLighting).blend().depth(kLessOrEqual);
    configure(state_52).on(kCapBlend | kCapDepthTest).off(kCapCullFace).blend().depth(kLessOrEqual);
    // Adds only the switch for the polygon offset. Factor and units aren't set in this record.
    state_53 = state_52;
    configure(state_53).on(kCapPolygonOffsetFill);

    const uint32_t classes[5] = {0x80FF0000u, 0x80FFFF00u, 0x8000FF00u, 0x8000FFFFu, 0x800000FFu};
    std::copy(std::begin(classes), std::end(classes), depth_class_colors);

    platform::window_host *host = platform::get_window_host();
    // Without a host 96 dpi is assumed, the resolution at which the sizes in the tables hold
    // without scaling.
    screen_dpi = host != nullptr ? host->screen_dpi() : 96;
    build_fonts(screen_dpi, 0);
    build_markers(screen_dpi, 0);
}

// Fills one of two sets of fonts. A negative dpi runs through the same calls but empties the
// slots, so building and releasing can't get out of step.
void view_resources::build_fonts(int32_t dpi, unsigned set)
{
    for (int t = 0; t < kFontRows; ++t)
    {
        create_font(fonts[t].horizontal, dpi, set, L"MS UI Gothic", -kFontSizes[t], kShiftJisCharset, kFontWeights[t],
                    false);
        // On Windows a face name with a leading @ selects the version of the font with glyphs
        // turned for vertical text. The negative height asks for the character height without the
        // internal leading.
        create_font(fonts[t].vertical, dpi, set, L"@MS UI Gothic", -kFontSizes[t], kShiftJisCharset, kFontWeights[t],
                    false);
        // Rows with bold weight get no alternative font, so their slots in alt_fonts stay as they
        // are.
        if (kFontWeights[t] == 0)
        {
            create_font(alt_fonts[t].horizontal, dpi, set, L"MS UI Gothic", -kFontSizes[t], kShiftJisCharset, 0, true);
            create_font(alt_fonts[t].vertical, dpi, set, L"@MS UI Gothic", -kFontSizes[t], kShiftJisCharset, 0, true);
        }
    }
    create_font(panel_fonts[0], dpi, set, L"MS UI Gothic", -8, kShiftJisCharset, 0, false);
    create_font(panel_fonts[1], dpi, set, L"@MS UI Gothic", -8, kShiftJisCharset, 0, false);
    // The positive height means the height of the whole cell here, unlike the negative values
    // above.
    create_font(panel_fonts[2], dpi, set, L"Lucida Sans Unicode", 15, 0, 700, false);
    create_font(panel_fonts[3], dpi, set, L"@Lucida Sans Unicode", 15, 0, 700, false);
}

void view_resources::build_markers(int32_t dpi, unsigned set)
{
    // Takes a reference to the array of the chosen set, so the assignments below change the member
    // itself. Any nonzero set number means set 1.
    intrusive_ptr<marker_bitmap_cache>(&markers)[kMarkerSizes] = marker_sets[set != 0 ? 1 : 0];
    for (int i = 0; i < kMarkerSizes; ++i)
    {
        if (dpi < 0)
        {
            markers[i] = nullptr;
            continue;
        }
        intrusive_ptr<marker_bitmap_cache> cache(new marker_bitmap_cache, true);
        markers[i] = cache;
        // Integer division drops the fraction: 10 pixels at 120 dpi give 1200 / 96 = 12.
        const int32_t size = kMarkerPixels[i] * dpi / 96;
        cache->set_size(size, size);
    }
}

// Empties font and marker set 1 by building it with a negative dpi. Set 0, which set_up made,
// isn't touched.
void view_resources::release_gl_objects()
{
    build_fonts(-1, 1);
    build_markers(-1, 1);
    textures.release_current();
    // The chain of parts starts at a static function and not at this object, so the loop visits
    // the parts in that chain whoever they belong to.
    for (glparts_impl *part = glparts_impl::first(); part != nullptr; part = part->next())
        part->release_gl_objects();
}

// Prepares the terrain for a pane that may be translucent. With an alpha of 0.5 states 1 to 4
// blend and stop writing depth. With exactly 1.0 they write depth again, so a value that is merely
// close to 1 still counts as translucent.
void view_resources::apply_pane_alpha(double alpha)
{
    const bool opaque = alpha == 1.0;
    for (render_state *s : {&state_1, &state_2, &state_3, &state_4})
        set_blending(*s, !opaque);
    const float a = static_cast<float>(alpha);
    set4(terrain_material.ambient_front, 0.6f, 0.6f, 0.6f, a);
    set4(terrain_material.ambient_back, 0.6f, 0.6f, 0.6f, a);
    set4(terrain_material.diffuse_front, 0.8f, 0.8f, 0.8f, a);
    set4(terrain_material.diffuse_back, 0.8f, 0.8f, 0.8f, a);
    set4(terrain_material.color, 1, 1, 1, a);
    terrain_material.mask |= 0x1F;
}

void view_resources::create_fog_shader()
{
    binary_resource resource;
    // If the resource can't be loaded, the function returns quietly and fog_program keeps its
    // value.
    if (!resource.load(resource_module(), L"fog.slv", L"GZ"))
        return;
    create_fog_shader(resource.data(), static_cast<size_t>(resource.size()));
}

// Unpacks the source and builds the program from this single vertex shader. It needs a current GL
// context. Empty or unreadable data ends the call before any GL object is made.
void view_resources::create_fog_shader(const void *gz_source, size_t size)
{
    xbuffer source;
    if (gz_source == nullptr || !source.inflate(gz_source, size) || source.size() == 0)
        return;
    gl_api &api = gl();
    try
    {
        glsl_shader_object shader;
        shader.load(static_cast<const char *>(source.data()), static_cast<int>(source.size()),
                    GL_VERTEX_SHADER_ARB);
        // The member is filled before the program is attached and linked. The catch block below
        // has to reset it for that reason, so that a non-null fog_program means a program that got
        // through all the steps.
        fog_program = std::make_unique<glsl_program_object>();
        fog_program->handle = api.glCreateProgramObjectARB();
        if (api.glGetError() != GL_NO_ERROR)
            throw std::runtime_error("GLSL: CreateProgramObject error");
        api.glAttachObjectARB(fog_program->handle, shader.handle);
        if (api.glGetError() != GL_NO_ERROR)
            throw std::runtime_error("GLSL: AttachObjectARB error");
        fog_program->link();
    }
    catch (...)
    {
        // The view runs without distance fading.
        fog_program.reset();
    }
}

bool create_font(font_slot_pair &slots, int32_t dpi, unsigned set, const wchar_t *face, int32_t height,
                 uint8_t char_set, int32_t weight, bool load_flag)
{
    intrusive_ptr<glfont_impl> &slot = slots.sets[set != 0 ? 1 : 0];
    if (dpi < 0)
    {
        // A negative dpi is the request to release the font, and it counts as success.
        slot = nullptr;
        return true;
    }
    intrusive_ptr<glfont_impl> font(new glfont_impl, true);
    // The slot is filled before loading, so after a failed load it holds a font object that didn't
    // load. Callers learn of this only through the return value.
    slot = font;
    LOGFONTW request{};
    // Scales the height from 96 dpi and keeps its sign. A height of -10 becomes -15 at 144 dpi,
    // and -12 at 120 dpi, since the division rounds towards zero.
    request.lfHeight = dpi * height / 96;
    request.lfWeight = weight;
    request.lfCharSet = char_set;
    request.lfItalic = 0;
    if (face != nullptr)
        std::wcsncpy(request.lfFaceName, face, 31);
    return font->load(request, load_flag);
}

// Writes into the shared records material_47 and state_51 and returns pointers to them. The result
// holds only until the next call, and make_surface_color_state overwrites the same material, so a
// line has to be drawn or its state copied before that.
bool make_line_state(view_resources &r, const shape_line_style &line, material_state *&material,
                     render_state *&state, bool force_blend, bool smooth_lines)
{
    // The width is signed: anything below 1, a negative "times pixel scale" width too, draws 1 pixel.
    const int32_t w = std::clamp<int32_t>(line.width, 1, 100);
    set_color_bytes(r.material_47, line.colour);
    render_state &s = r.state_51;
    // A colour that isn't fully opaque must blend. force_blend asks for it with an opaque colour
    // too, for example to go with smoothed lines.
    set_blending(s, force_blend || line.colour.a != 255);
    s.mask |= kStateLineWidth | kStateLineStipple;
    s.line_width = static_cast<float>(w);
    s.enable_bits |= kCapLineStipple;
    s.disable_bits &= ~kCapLineStipple;
    s.line_stipple_factor = static_cast<int16_t>(w);
    s.line_stipple_pattern = stipple_of_line_type(line.style);
    // Both cases are written out because the record is reused, and smoothing from an earlier call
    // would otherwise remain.
    if (smooth_lines)
        configure(s).on(kCapLineSmooth);
    else
        configure(s).off(kCapLineSmooth);
    material = &r.material_47;
    state = &s;
    return true;
}

void make_fill_state(material_state &m, render_state &s, const shape_fill_style &fill, int override_depth,
                     material_state *&out_material, render_state *&out_state)
{
    set_color_bytes(m, fill.colour);
    set_blending(s, fill.colour.a != 255);
    // A pattern is used only for kind 2, a colour that isn't fully transparent and a number from 0
    // to 41. The cast turns a negative number into a very large one, so a single comparison covers
    // both ends.
    if (fill.colour.a != 0 && static_cast<uint32_t>(fill.pattern) < 42 && fill.kind == 2)
    {
        configure(s).on(kCapPolygonStipple);
        s.mask |= kStatePolygonStipple;
        s.polygon_stipple = static_cast<uint8_t>(fill.pattern);
    }
    else
        configure(s).off(kCapPolygonStipple);
    // Has to follow set_blending, which sets the depth writes from the alpha. 0 keeps that choice,
    // 1 turns them on and other values turn them off.
    if (override_depth != 0)
        configure(s).depth_writes(override_depth == 1);
    out_material = &m;
    out_state = &s;
}

void make_surface_color_state(view_resources &r, const shape_fill_style &fill, material_state *&material,
                              render_state *&state)
{
    // Passes 0 for the depth override, so an opaque fill writes depth and a translucent one
    // doesn't. The result lives in shared records and lasts until they are next filled.
    make_fill_state(r.material_47, r.state_50, fill, 0, material, state);
}
} // namespace ORVA::detail
