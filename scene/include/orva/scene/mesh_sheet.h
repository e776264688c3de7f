// The two bases through which a client lays a sheet of values (water depths, for example) over the
// terrain of chosen panes: the value provider bound to panes with the view's set_pane_binding, and
// one sheet of values per terrain tile and pane. The renderer never derives from them.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/export.h>

#include <cstdint>

namespace ORVA
{
class ORVA_SCENE_EXPORT mesh_sheet_data : public reference_counter_impl<mesh_sheet_data>
{
public:
    mesh_sheet_data();
    virtual ~mesh_sheet_data();                                                  // 0
    virtual float value(uint32_t column, uint32_t row, const latlon *position) = 0; // 1
    virtual void reserved_2() = 0;                                               // 2
    virtual void reserved_3() = 0;                                               // 3
    virtual void reserved_4() = 0;                                               // 4
    virtual void reserved_5() = 0;                                               // 5
    virtual bool is_empty() = 0;                                                 // 6
    virtual uint32_t columns() = 0;                                              // 7
    virtual uint32_t rows() = 0;                                                 // 8
};

class ORVA_SCENE_EXPORT mesh_sheet_handler : public reference_counter_impl<mesh_sheet_handler>
{
public:
    mesh_sheet_handler();
    virtual ~mesh_sheet_handler();                                               // 0
    virtual bool is_empty() = 0;                                                 // 1
    virtual bool has_values(const latlon_range &range) = 0;                      // 2
    virtual float value_outside(const latlon *position) = 0;                     // 3
    virtual bool make_sheet(intrusive_ptr<mesh_sheet_data> &sheet, uint32_t columns, uint32_t rows) = 0; // 4
    virtual void store_point(intrusive_ptr<mesh_sheet_data> &sheet, uint32_t column, uint32_t row,
                             const latlon *position, float height) = 0;         // 5
    virtual bool end_sheet(intrusive_ptr<mesh_sheet_data> &sheet, uint8_t flag_a, uint8_t flag_b) = 0; // 6
    // Called after the view changed the active mask.
    virtual void on_activate();                                                  // 7
    virtual void reserved_8() = 0;                                               // 8
    virtual bool pane_flag(int pane) = 0;                                        // 9

    // Whether any channel is on.
    bool is_active() const noexcept;
    // Whether the channel (taken modulo 32) is on.
    bool is_active(int channel) const noexcept;
    // Switch one channel (modulo 32) on or off; on_activate follows when the mask changed.
    void activate(int channel);
    void deactivate(int channel);

    // Bit p while the handler is bound to pane p (channel p).
    uint32_t active_mask = 0;

private:
    void do_activate(int mask);
};
} // namespace ORVA
