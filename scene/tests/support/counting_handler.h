// A mesh-sheet handler that has values everywhere, makes no sheets and counts its on_activate calls.
#pragma once

#include <orva/scene/mesh_sheet.h>

namespace scene_test
{
// None of the methods reads or writes its arguments, so a null latlon is harmless and the sheet
// pointer a caller passes in stays as it was.
struct counting_handler : ORVA::mesh_sheet_handler
{
    bool is_empty() override { return false; }
    bool has_values(const ORVA::latlon_range &) override { return true; }
    float value_outside(const ORVA::latlon *) override { return 0; }
    // False here and in end_sheet means no sheet is handed back, and store_point drops its value.
    bool make_sheet(ORVA::intrusive_ptr<ORVA::mesh_sheet_data> &, uint32_t, uint32_t) override
    {
        return false;
    }
    void store_point(ORVA::intrusive_ptr<ORVA::mesh_sheet_data> &, uint32_t, uint32_t, const ORVA::latlon *,
                     float) override
    {
    }
    bool end_sheet(ORVA::intrusive_ptr<ORVA::mesh_sheet_data> &, uint8_t, uint8_t) override { return false; }
    void on_activate() override { ++activations; }
    void reserved_8() override {}
    bool pane_flag(int) override { return false; }
    // Never reset here, so compare against an earlier reading when one handler serves several
    // steps.
    int activations = 0;
};
} // namespace scene_test
