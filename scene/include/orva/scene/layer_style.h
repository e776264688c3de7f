// The renderer's mirror of the kernel's layers: per layer a style table with one record per
// drawing rule, holding the rule's values and ready-made materials and render states, so that
// tiles switch state per object style without building records while they draw. Each layer
// object observes its kernel layer and marks itself changed when a rule changes in a way that
// needs new tile geometry; the view's layer table keeps one object per layer of its manager.
// Everything here runs on the user-interface thread, which is also the view's.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/layer.h>
#include <orva/geometry/values.h>
#include <orva/scene/render_state.h>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace ORVA::detail
{
// A display range of map detail; 0 and the largest double mean no limit.
struct scale_range
{
    double min_scale = 0;
    double max_scale = std::numeric_limits<double>::max();

    // 1 inside the range, falling to 0 over its outer halves.
    double fade(double detail, double tilt_factor) const noexcept;
};

struct style_record
{
    intrusive_ptr<material_state> line_material;
    intrusive_ptr<material_state> fill_material;
    intrusive_ptr<material_state> faded_line_material;
    intrusive_ptr<material_state> faded_fill_material;
    intrusive_ptr<render_state> line_state;
    intrusive_ptr<render_state> fill_state;
    scale_range scale;
    int32_t font_size = 2;
    uint32_t flags = 1;
    int32_t line_type = 0;
    int32_t line_width = 1;
    color_4<uint8_t> line_color{0, 0, 0, 0};
    uint32_t fill_type = 0;
    uint32_t fill_pattern = 0;
    color_4<uint8_t> fill_color{0, 0, 0, 0};

    // Fresh materials and states (the old ones released), both states blending without depth
    // writes at GL_LEQUAL and unlit, the fill state also without culling.
    void create_states();
    void assign(const layer_entry &entry);
    // Whether the entry changes what the tiles built of the variants in bits.
    bool needs_rebuild(const layer_entry &entry, uint32_t bits) const noexcept;
    // Whether the record already holds the entry's values.
    bool same_as(const layer_entry &entry) const noexcept;
};
} // namespace ORVA::detail

namespace ORVA
{
class gllayer_impl : public ilayer_event, public reference_counter_impl<gllayer_impl>
{
public:
    // Holds the layer, becomes its observer (unless it has one), builds the style table and runs
    // the update pass.
    explicit gllayer_impl(const intrusive_ptr<layer_impl> &layer);
    gllayer_impl(const gllayer_impl &) = delete;
    gllayer_impl &operator=(const gllayer_impl &) = delete;
    // Stops observing the layer.
    ~gllayer_impl() override;

    void on_layer_changed();
    void layer_changed(const std::vector<layer_entry> &entries) override;
    // Mirrors every valid, changed entry into its style record.
    void update_styles();

    const intrusive_ptr<layer_impl> &layer() const noexcept { return m_layer; }
    const std::vector<detail::style_record> &styles() const noexcept { return m_styles; }
    int32_t plain_revision() const noexcept { return m_plain_revision; }
    int32_t extruded_revision() const noexcept { return m_extruded_revision; }
    // Takes and clears the changed mark.
    bool take_changed() noexcept
    {
        const bool was = m_changed;
        m_changed = false;
        return was;
    }

private:
    // Stops observing the layer when this object is its observer.
    void let_go() noexcept;

    intrusive_ptr<layer_impl> m_layer;
    std::vector<detail::style_record> m_styles;
    int32_t m_plain_revision = 0;
    int32_t m_extruded_revision = 0;
    bool m_changed = false;
};
} // namespace ORVA

namespace ORVA::detail
{
// The view's layer objects by the data keys of its layer manager.
class layer_table
{
public:
    using data_key = layer_manager_impl::data_key;

    bool set_manager(const intrusive_ptr<layer_manager_impl> &manager);
    // Whether any layer object was marked changed since the last call; clears every mark.
    bool poll_changed();
    void clear();

    const intrusive_ptr<layer_manager_impl> &manager() const noexcept { return m_manager; }
    const std::map<data_key, intrusive_ptr<gllayer_impl>> &layers() const noexcept { return m_layers; }

private:
    intrusive_ptr<layer_manager_impl> m_manager;
    std::map<data_key, intrusive_ptr<gllayer_impl>> m_layers;
};
} // namespace ORVA::detail
