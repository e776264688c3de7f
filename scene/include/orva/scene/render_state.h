// The two small shared records with which every primitive states the fixed-function GL state it
// needs, and the table of polygon stipple patterns.
//
// A render_state sets capabilities through enable and disable bits and value groups through its
// mask; a material_state sets colour and material fields through its mask. What a record leaves
// out comes from the view's default records. Each record carries a serial id, taken when it is
// built and kept when its fields change.
#pragma once

#include <orva/geodata/intrusive_ptr.h>

#include <cstdint>

namespace ORVA::detail
{
// Capability bits of enable_bits, disable_bits and the draw context's cache.
inline constexpr uint32_t kCapAlphaTest = 0x0001;
inline constexpr uint32_t kCapBlend = 0x0002;
inline constexpr uint32_t kCapCullFace = 0x0004;
inline constexpr uint32_t kCapDepthTest = 0x0008;
inline constexpr uint32_t kCapLighting = 0x0010;
inline constexpr uint32_t kCapLineSmooth = 0x0020;
inline constexpr uint32_t kCapLineStipple = 0x0040;
inline constexpr uint32_t kCapNormalize = 0x0080;
inline constexpr uint32_t kCapPointSmooth = 0x0100;
inline constexpr uint32_t kCapPolygonSmooth = 0x0200;
inline constexpr uint32_t kCapFog = 0x0400;
inline constexpr uint32_t kCapPolygonStipple = 0x0800;
inline constexpr uint32_t kCapColorMaterial = 0x1000;
inline constexpr uint32_t kCapPolygonOffsetFill = 0x2000;
inline constexpr uint32_t kCapPolygonOffsetLine = 0x4000;
inline constexpr uint32_t kCapPolygonOffsetPoint = 0x8000;

// Value groups of a render_state's mask.
inline constexpr uint32_t kStateAlphaFunc = 0x0001;
inline constexpr uint32_t kStateBlendFunc = 0x0002;
inline constexpr uint32_t kStateCullFace = 0x0004;
inline constexpr uint32_t kStateDepthFunc = 0x0008;
inline constexpr uint32_t kStateLineStipple = 0x0010;
inline constexpr uint32_t kStateLineWidth = 0x0020;
inline constexpr uint32_t kStatePolygonModeFront = 0x0040;
inline constexpr uint32_t kStatePolygonModeBack = 0x0080;
inline constexpr uint32_t kStatePointSize = 0x0100;
inline constexpr uint32_t kStateFrontFace = 0x0200;
inline constexpr uint32_t kStateShadeModel = 0x0400;
inline constexpr uint32_t kStateFog = 0x0800;
inline constexpr uint32_t kStateFogColor = 0x1000;
inline constexpr uint32_t kStateDepthMask = 0x2000;
inline constexpr uint32_t kStatePolygonStipple = 0x4000;
inline constexpr uint32_t kStatePolygonOffset = 0x8000;

// Fields of a material_state's mask.
inline constexpr uint32_t kMaterialColor = 0x001;
inline constexpr uint32_t kMaterialAmbientFront = 0x002;
inline constexpr uint32_t kMaterialAmbientBack = 0x004;
inline constexpr uint32_t kMaterialDiffuseFront = 0x008;
inline constexpr uint32_t kMaterialDiffuseBack = 0x010;
inline constexpr uint32_t kMaterialSpecularFront = 0x020;
inline constexpr uint32_t kMaterialSpecularBack = 0x040;
inline constexpr uint32_t kMaterialEmissionFront = 0x080;
inline constexpr uint32_t kMaterialEmissionBack = 0x100;
inline constexpr uint32_t kMaterialShininessFront = 0x200;
inline constexpr uint32_t kMaterialShininessBack = 0x400;

// The GL value of each capability bit, and the index tables of the byte fields.
extern const uint32_t kCapabilityEnums[16];
extern const uint32_t kComparisonEnums[8];
extern const uint32_t kBlendSourceEnums[9];
extern const uint32_t kBlendDestinationEnums[8];
extern const uint32_t kCullFaceEnums[2];
extern const uint32_t kPolygonModeEnums[3];
extern const uint32_t kFrontFaceEnums[2];
extern const uint32_t kShadeModelEnums[2];
extern const uint32_t kFogModeEnums[3];

// The 42 built-in 32 x 32 polygon stipples (128 bytes each); 40 is solid, 41 empty.
inline constexpr int kPolygonStippleCount = 42;
extern const uint8_t (&polygon_stipple_patterns)[kPolygonStippleCount][128];
// The pattern of an index; 42 or more gives the solid pattern 40.
const uint8_t *polygon_stipple_pattern(unsigned index) noexcept;

// Marks a record that is never counted (the view's defaults, records on the stack).
struct uncounted_t
{
};
inline constexpr uncounted_t uncounted{};

class render_state : public reference_counter_impl<render_state>
{
public:
    // Count 0, mask and bits 0, the values of the view's default state and the next serial id.
    render_state() noexcept;
    explicit render_state(uncounted_t) noexcept;
    // A copy is a new record: count 0 and an id of its own.
    render_state(const render_state &other) noexcept;
    // Copies every field but the count and the serial id.
    render_state &operator=(const render_state &other) noexcept;

    // The view's default: GL_CULL_FACE and GL_DEPTH_TEST on, every value group set.
    void set_defaults() noexcept;
    // Fills the record from what GL holds now; the polygon stipple stays 255.
    void capture();

    float alpha_ref;
    float line_width;
    float point_size;
    float fog_start;
    float fog_end;
    float fog_density;
    float fog_color[4];
    uint32_t mask;
    uint32_t enable_bits;
    uint32_t disable_bits;
    int16_t line_stipple_factor;
    uint16_t line_stipple_pattern;
    uint8_t alpha_func;
    uint8_t blend_src;
    uint8_t blend_dst;
    uint8_t cull_face;
    uint8_t depth_func;
    uint8_t polygon_mode_front;
    uint8_t polygon_mode_back;
    uint8_t front_face;
    uint8_t shade_model;
    uint8_t fog_mode;
    uint8_t polygon_stipple;
    uint8_t depth_mask;
    float polygon_offset_factor;
    float polygon_offset_units;
    uint32_t serial;

private:
    void copy_values(const render_state &other) noexcept;
    void preset() noexcept;
};

class material_state : public reference_counter_impl<material_state>
{
public:
    // Count 0, mask 0, the GL defaults and the next serial id.
    material_state() noexcept;
    explicit material_state(uncounted_t) noexcept;
    material_state(const material_state &other) noexcept;
    material_state &operator=(const material_state &other) noexcept;

    // Mask all ones and the GL defaults; the count and serial id stay.
    void set_defaults() noexcept;

    uint32_t mask;
    float color[4];
    float ambient_front[4];
    float ambient_back[4];
    float diffuse_front[4];
    float diffuse_back[4];
    float specular_front[4];
    float specular_back[4];
    float emission_front[4];
    float emission_back[4];
    float shininess_front;
    float shininess_back;
    uint32_t serial;

private:
    void copy_values(const material_state &other) noexcept;
};

// A new unlit record in target: depth test with GL_LEQUAL, no lighting; opaque without blending
// and with depth writes, otherwise alpha blending without depth writes.
void make_unlit_state(intrusive_ptr<render_state> &target, bool opaque);
} // namespace ORVA::detail
