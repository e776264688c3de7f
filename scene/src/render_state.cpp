// Render-state and material records, their GL tables, the stipple patterns and capture.
#include <orva/scene/render_state.h>
#include <orva/scene/serial_id.h>

#include "gl_api.h"

#include <cstring>

namespace ORVA::detail
{
// The records below store small codes rather than GL values, and these tables turn a code into its
// GL value; capture() searches them the other way round. For this table the index is also the bit
// number in enable_bits and disable_bits: GL_DEPTH_TEST is entry 3, so its bit is 0x8. Moving an
// entry changes the meaning of the stored bits, and the kCap masks have to move with it.
const uint32_t kCapabilityEnums[16] = {
    GL_ALPHA_TEST,     GL_BLEND,          GL_CULL_FACE,         GL_DEPTH_TEST,         GL_LIGHTING,
    GL_LINE_SMOOTH,    GL_LINE_STIPPLE,   GL_NORMALIZE,         GL_POINT_SMOOTH,       GL_POLYGON_SMOOTH,
    GL_FOG,            GL_POLYGON_STIPPLE, GL_COLOR_MATERIAL,   GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_POLYGON_OFFSET_POINT};
// Used for both alpha_func and depth_func. The codes written as plain numbers further down are
// indices here: 1 is GL_LESS, 3 is GL_LEQUAL and 7 is GL_ALWAYS.
const uint32_t kComparisonEnums[8] = {GL_NEVER,  GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Source and destination factors need separate tables because codes 2 and 3 differ: here they name
// the destination colour, in the next table the source colour. Codes 0, 1 and 4 to 7 agree in
// both, and code 8 exists for the source alone.
const uint32_t kBlendSourceEnums[9] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
const uint32_t kBlendDestinationEnums[8] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,
                                            GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                            GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
const uint32_t kCullFaceEnums[2] = {GL_FRONT, GL_BACK};
const uint32_t kPolygonModeEnums[3] = {GL_POINT, GL_LINE, GL_FILL};
const uint32_t kFrontFaceEnums[2] = {GL_CCW, GL_CW};
const uint32_t kShadeModelEnums[2] = {GL_FLAT, GL_SMOOTH};
const uint32_t kFogModeEnums[3] = {GL_LINEAR, GL_EXP, GL_EXP2};

namespace
{
// The 8 x 8 tiles, row 0 first, most significant bit leftmost.
constexpr uint8_t kTiles[kPolygonStippleCount][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, {0x11, 0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA}, {0x92, 0x49, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49},
    {0x24, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49}, {0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC},
    {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}, {0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1, 0xE0, 0x70},
    {0xE0, 0xC1, 0x83, 0x06, 0x0E, 0x1C, 0x38, 0x70}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x22, 0x41, 0x80, 0x41, 0x22, 0x14, 0x08, 0x14}, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, {0xFF, 0xFF, 0xCC, 0xCC, 0xFF, 0xFF, 0xCC, 0xCC},
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, {0xFF, 0xFF, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0},
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB}, {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
    {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF},
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}, {0xFF, 0xFF, 0xC0, 0xC0, 0xFF, 0xFF, 0x0C, 0x0C},
    {0xC0, 0x21, 0x12, 0x0C, 0xC0, 0x21, 0x12, 0x0C}, {0x00, 0xE0, 0x11, 0x0E, 0x00, 0xE0, 0x11, 0x0E},
    {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00}, {0x60, 0x90, 0x90, 0x60, 0x06, 0x09, 0x09, 0x06},
    {0x00, 0x34, 0x58, 0x00, 0x00, 0x43, 0x85, 0x00}, {0x77, 0x98, 0xF8, 0xF8, 0x77, 0x89, 0x8F, 0x8F},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// Each tile byte fills the 4 bytes of its row, and the tile repeats 4 times down.
struct stipple_table
{
    // One pattern is 32 rows of 4 bytes, 128 in all, the layout glPolygonStipple takes for its 32
    // x 32 bit mask under default unpacking.
    uint8_t patterns[kPolygonStippleCount][128];
    constexpr stipple_table() : patterns{}
    {
        // Tile 0 has 0xFF in rows 0 and 4, so in pattern 0 row 4 fills bytes 16 to 19 with 0xFF,
        // and rows 12, 20 and 28 repeat it through row % 8.
        for (int p = 0; p < kPolygonStippleCount; ++p)
            for (int row = 0; row < 32; ++row)
                for (int b = 0; b < 4; ++b)
                    patterns[p][row * 4 + b] = kTiles[p][row % 8];
    }
};
// Being constexpr, the table is computed at compile time, so code that runs during static
// initialisation can already read it.
constexpr stipple_table kStipples{};

// The index of a GL value in a table; the fallback when it is in none.
template <size_t N> uint8_t index_of(const uint32_t (&table)[N], GLint value, uint8_t fallback)
{
    // The first match wins. The largest table has 16 entries, so the index fits the uint8_t
    // result.
    for (size_t i = 0; i < N; ++i)
        if (table[i] == static_cast<uint32_t>(value))
            return static_cast<uint8_t>(i);
    // capture() passes the field's current value as the fallback, so a GL value the table does not
    // list leaves the preset code standing.
    return fallback;
}
} // namespace

// A reference to the whole array, not a copy: it shares storage with what
// polygon_stipple_pattern() returns and keeps both dimensions in its type.
const uint8_t (&polygon_stipple_patterns)[kPolygonStippleCount][128] = kStipples.patterns;

const uint8_t *polygon_stipple_pattern(unsigned index) noexcept
{
    // An index past the table gives pattern 40, whose tile is 0xFF throughout and so masks nothing
    // out. The preset polygon_stipple of 255 ends up here; pattern 41 is the opposite, all zero.
    return kStipples.patterns[index < kPolygonStippleCount ? index : 40];
}

render_state::render_state() noexcept : reference_counter_impl<render_state>(), serial(next_serial_id())
{
    preset();
}

render_state::render_state(uncounted_t) noexcept : reference_counter_impl<render_state>(true), serial(next_serial_id())
{
    preset();
}

// A copy takes the values but gets a reference count and a serial of its own, so two records with
// equal contents still have different serials. The base is default-constructed, so the uncounted
// flag of the source is not carried over.
render_state::render_state(const render_state &other) noexcept
    : reference_counter_impl<render_state>(), serial(next_serial_id())
{
    copy_values(other);
}

// The target keeps its own serial and count; the values change underneath them. Code that
// remembers a record by its serial alone will not notice an assignment.
render_state &render_state::operator=(const render_state &other) noexcept
{
    // Self-assignment has to be skipped because copy_values() uses memcpy, which is undefined when
    // source and destination overlap.
    if (this != &other)
        copy_values(other);
    return *this;
}

// Shared by the copy constructor and the assignment. The fields are listed by hand, so a field
// added to the record has to be added here and in preset(), and the serial has to stay out.
void render_state::copy_values(const render_state &other) noexcept
{
    alpha_ref = other.alpha_ref;
    line_width = other.line_width;
    point_size = other.point_size;
    fog_start = other.fog_start;
    fog_end = other.fog_end;
    fog_density = other.fog_density;
    std::memcpy(fog_color, other.fog_color, sizeof fog_color);
    mask = other.mask;
    enable_bits = other.enable_bits;
    disable_bits = other.disable_bits;
    line_stipple_factor = other.line_stipple_factor;
    line_stipple_pattern = other.line_stipple_pattern;
    alpha_func = other.alpha_func;
    blend_src = other.blend_src;
    blend_dst = other.blend_dst;
    cull_face = other.cull_face;
    depth_func = other.depth_func;
    polygon_mode_front = other.polygon_mode_front;
    polygon_mode_back = other.polygon_mode_back;
    front_face = other.front_face;
    shade_model = other.shade_model;
    fog_mode = other.fog_mode;
    polygon_stipple = other.polygon_stipple;
    depth_mask = other.depth_mask;
    polygon_offset_factor = other.polygon_offset_factor;
    polygon_offset_units = other.polygon_offset_units;
}

// The values of the view's default state, with no mask and no capability bits.
void render_state::preset() noexcept
{
    alpha_ref = 0.0f;
    line_width = 1.0f;
    point_size = 1.0f;
    fog_start = 0.0f;
    fog_end = 1.0f;
    fog_density = 1.0f;
    fog_color[0] = fog_color[1] = fog_color[2] = fog_color[3] = 0.0f;
    mask = 0;
    enable_bits = 0;
    disable_bits = 0;
    line_stipple_factor = 1;
    line_stipple_pattern = 0xFFFF;
    // Code 7 is GL_ALWAYS, which together with a reference of 0 lets every fragment through the
    // alpha test.
    alpha_func = 7;
    // Source GL_ONE with destination GL_ZERO: the incoming colour replaces the stored one, as if
    // blending were off.
    blend_src = 1;
    blend_dst = 0;
    cull_face = 1;
    depth_func = 1;
    polygon_mode_front = 2;
    polygon_mode_back = 2;
    front_face = 0;
    // Code 0 is GL_FLAT, while a new GL context starts with GL_SMOOTH. The fog mode below differs
    // too: GL_LINEAR here, GL_EXP in a new context. These presets therefore do not describe an
    // untouched context.
    shade_model = 0;
    fog_mode = 0;
    polygon_stipple = 255;
    depth_mask = 1;
    polygon_offset_factor = 0.0f;
    polygon_offset_units = 0.0f;
}

// Unlike preset(), this marks every mask bit and gives each of the 16 capabilities a definite on
// or off.
void render_state::set_defaults() noexcept
{
    preset();
    mask = 0xFFFFFFFFu;
    enable_bits = kCapCullFace | kCapDepthTest;
    // The complement would also set the upper 16 bits, which no table entry backs, so it is cut to
    // 0xFFFF. With culling at bit 2 and depth testing at bit 3 the result is 0xFFF3.
    disable_bits = 0xFFFF & ~(kCapCullFace | kCapDepthTest);
}

// Replaces the whole record with the state of the GL context current on the calling thread; one
// must be current.
void render_state::capture()
{
    gl_api &api = gl();
    // Has to come first: it zeroes the capability words that the loop only adds bits to, and
    // supplies the fallbacks for index_of().
    preset();
    // This changes the context, not just the record. The stipple pattern and repeat queried
    // further down therefore come back as 0xFFFF and 1.
    api.glLineStipple(1, 0xFFFF);
    // Each capability lands in exactly one of the two words. With depth testing alone enabled,
    // enable_bits becomes 0x8 and disable_bits 0xFFF7.
    for (int bit = 0; bit < 16; ++bit)
    {
        if (api.glIsEnabled(kCapabilityEnums[bit]))
            enable_bits |= 1u << bit;
        else
            disable_bits |= 1u << bit;
    }
    mask = 0xFFFF;

    GLint value = 0;
    GLint pair[2] = {0, 0};
    // The value is cleared before each query, so a query that fails and writes nothing yields 0
    // instead of the previous answer. For most tables 0 is no entry and the preset survives; in
    // the blend tables it matches GL_ZERO.
    auto read = [&](GLenum name) {
        value = 0;
        api.glGetIntegerv(name, &value);
        return value;
    };
    alpha_func = index_of(kComparisonEnums, read(GL_ALPHA_TEST_FUNC), alpha_func);
    blend_src = index_of(kBlendSourceEnums, read(GL_BLEND_SRC), blend_src);
    blend_dst = index_of(kBlendDestinationEnums, read(GL_BLEND_DST), blend_dst);
    cull_face = index_of(kCullFaceEnums, read(GL_CULL_FACE_MODE), cull_face);
    depth_func = index_of(kComparisonEnums, read(GL_DEPTH_FUNC), depth_func);
    // GL writes two integers for this query, front then back, so it cannot go through read(),
    // which has room for one.
    api.glGetIntegerv(GL_POLYGON_MODE, pair);
    polygon_mode_front = index_of(kPolygonModeEnums, pair[0], polygon_mode_front);
    polygon_mode_back = index_of(kPolygonModeEnums, pair[1], polygon_mode_back);
    front_face = index_of(kFrontFaceEnums, read(GL_FRONT_FACE), front_face);
    shade_model = index_of(kShadeModelEnums, read(GL_SHADE_MODEL), shade_model);
    fog_mode = index_of(kFogModeEnums, read(GL_FOG_MODE), fog_mode);
    line_stipple_pattern = static_cast<uint16_t>(read(GL_LINE_STIPPLE_PATTERN) & 0xFFFF);
    line_stipple_factor = static_cast<int16_t>(read(GL_LINE_STIPPLE_REPEAT) & 0xFFFF);

    // The float queries write straight into the fields, so one that writes nothing leaves the
    // preset value in place.
    api.glGetFloatv(GL_ALPHA_TEST_REF, &alpha_ref);
    api.glGetFloatv(GL_LINE_WIDTH, &line_width);
    api.glGetFloatv(GL_POINT_SIZE, &point_size);
    api.glGetFloatv(GL_FOG_START, &fog_start);
    api.glGetFloatv(GL_FOG_END, &fog_end);
    api.glGetFloatv(GL_FOG_DENSITY, &fog_density);
    api.glGetFloatv(GL_FOG_COLOR, fog_color);
    api.glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &polygon_offset_factor);
    api.glGetFloatv(GL_POLYGON_OFFSET_UNITS, &polygon_offset_units);
    GLint write_mask = 0;
    api.glGetIntegerv(GL_DEPTH_WRITEMASK, &write_mask);
    depth_mask = write_mask != 0 ? 1 : 0;
    // The context's stipple bitmap is not looked up in the table; the record keeps the
    // out-of-range index.
    polygon_stipple = 255;
}

material_state::material_state() noexcept : reference_counter_impl<material_state>(), serial(next_serial_id())
{
    set_defaults();
    // set_defaults() marks every mask bit, so the mask must be cleared after it. A new material
    // then holds the default values without claiming to set any.
    mask = 0;
}

material_state::material_state(uncounted_t) noexcept
    : reference_counter_impl<material_state>(true), serial(next_serial_id())
{
    set_defaults();
    mask = 0;
}

material_state::material_state(const material_state &other) noexcept
    : reference_counter_impl<material_state>(), serial(next_serial_id())
{
    copy_values(other);
}

material_state &material_state::operator=(const material_state &other) noexcept
{
    if (this != &other)
        copy_values(other);
    return *this;
}

void material_state::copy_values(const material_state &other) noexcept
{
    // The mask travels with the values, so copying replaces the target outright and does not merge
    // the marked fields into it.
    mask = other.mask;
    std::memcpy(color, other.color, sizeof color);
    std::memcpy(ambient_front, other.ambient_front, sizeof ambient_front);
    std::memcpy(ambient_back, other.ambient_back, sizeof ambient_back);
    std::memcpy(diffuse_front, other.diffuse_front, sizeof diffuse_front);
    std::memcpy(diffuse_back, other.diffuse_back, sizeof diffuse_back);
    std::memcpy(specular_front, other.specular_front, sizeof specular_front);
    std::memcpy(specular_back, other.specular_back, sizeof specular_back);
    std::memcpy(emission_front, other.emission_front, sizeof emission_front);
    std::memcpy(emission_back, other.emission_back, sizeof emission_back);
    shininess_front = other.shininess_front;
    shininess_back = other.shininess_back;
}

// These are GL's own initial material values, with front and back alike, and the mask marks all of
// them.
void material_state::set_defaults() noexcept
{
    auto set4 = [](float *v, float a, float b, float c, float d) {
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
    };
    mask = 0xFFFFFFFFu;
    set4(color, 1, 1, 1, 1);
    set4(ambient_front, 0.2f, 0.2f, 0.2f, 1);
    set4(ambient_back, 0.2f, 0.2f, 0.2f, 1);
    set4(diffuse_front, 0.8f, 0.8f, 0.8f, 1);
    set4(diffuse_back, 0.8f, 0.8f, 0.8f, 1);
    set4(specular_front, 0, 0, 0, 1);
    set4(specular_back, 0, 0, 0, 1);
    set4(emission_front, 0, 0, 0, 1);
    set4(emission_back, 0, 0, 0, 1);
    shininess_front = 0;
    shininess_back = 0;
}

void make_unlit_state(intrusive_ptr<render_state> &target, bool opaque)
{
    auto *state = new render_state;
    state->enable_bits = kCapDepthTest;
    // GL_LEQUAL rather than the preset GL_LESS, so a fragment at exactly the stored depth still
    // passes.
    state->depth_func = 3;
    state->mask = kStateDepthFunc | kStateDepthMask;
    // A capability named in neither word, fog for example, is left unspecified by this record.
    // Blending is always named, in one word or the other, by the branches below.
    state->disable_bits = kCapLighting;
    if (opaque)
    {
        state->disable_bits |= kCapBlend;
        state->depth_mask = 1;
    }
    else
    {
        state->enable_bits |= kCapBlend;
        // Codes 4 and 5 are GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA: an alpha of 0.25 mixes a
        // quarter of the new colour with three quarters of the old.
        state->blend_src = 4;
        state->blend_dst = 5;
        state->mask |= kStateBlendFunc;
        // Translucent pieces test depth but do not write it, so they cannot hide what is drawn
        // behind them later.
        state->depth_mask = 0;
    }
    // The target is pointed at a new, fully filled record instead of having its old one edited, so
    // other holders of the old record see no change.
    target = state;
}
} // namespace ORVA::detail
