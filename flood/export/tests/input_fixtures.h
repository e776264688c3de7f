// Fixtures shared by the tests, the benchmark and the fuzz target of pvxexport's input framework:
// a dataset manager that holds only an elevation dataset (or none) and records its purges (the
// ground sampling asks nothing else of the datasets), and what a reader keeps for one log grid.
#pragma once

#include <pvx/log_grid.h>
#include <pvx/qrvs_log.h>

#include <orva/geodata/dataset.h>

#include <vector>

namespace input_test
{
class DemOnlyDatasets : public ORVA::dataset_manager_interface
{
public:
    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem_dataset() const override { return dem; }
    ORVA::intrusive_ptr<ORVA::texture_dataset_interface> texture_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::vector_dataset_interface> vector_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::drm_dataset_interface> drm_dataset() const override { return {}; }
    bool load(const ORVA::pathname &, ORVA::world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    ORVA::data_type find_dataset(const wchar_t *) const override { return ORVA::data_type_none; }
    ORVA::intrusive_ptr<ORVA::dataset_interface> get_dataset(ORVA::data_type) const override { return {}; }
    size_t dataset_count() const override { return 0; }
    bool purge_dataset(ORVA::data_type, const ORVA::systime &, bool) override { return false; }
    void purge(const ORVA::systime &time, bool) override { purges.push_back(time); }
    ORVA::dataset_attributes &attributes() override { return m_attributes; }
    const ORVA::dataset_attributes &attributes() const override { return m_attributes; }

    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem;
    std::vector<ORVA::systime> purges;

private:
    ORVA::dataset_attributes m_attributes{*this};
};

// What a reader keeps for one log grid, bound to it.
struct LogBinding
{
    explicit LogBinding(CConvContext &context)
        : grid(context, log, extents, projection, cellSize, descriptor, nativeCellSize, planeExtents)
    {
    }

    CQrvsLogReader log;
    LogTileExtents extents;
    CPlaneProjection projection;
    Projection::PlanePoint cellSize{0, 0};
    GridDescriptor descriptor;
    Projection::PlanePoint nativeCellSize{0, 0};
    PlaneExtents planeExtents;
    CLogGrid grid;
};
} // namespace input_test
