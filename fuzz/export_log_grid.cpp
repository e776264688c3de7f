// pvxexport's input framework over a log set: the log grid on the native and a mesh-code grid
// (header, tile extents, box, ground sampling with the extension file's ground tiles), the output
// times with and without guideline, and every record's tiles sampled, with the validity tiles'
// boundary fill, into the maxima. The input's layout is that of orva_fuzz::scratch_log_set.
#include "support.h"

#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>

#include <orva/geodata/dataset.h>

#include <vector>

namespace
{
// No datasets: the elevation data answers no-ground everywhere.
class NoDatasets : public ORVA::dataset_manager_interface
{
public:
    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem_dataset() const override { return {}; }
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
    void purge(const ORVA::systime &, bool) override {}
    ORVA::dataset_attributes &attributes() override { return m_attributes; }
    const ORVA::dataset_attributes &attributes() const override { return m_attributes; }

private:
    ORVA::dataset_attributes m_attributes{*this};
};

// Grids within the limit may still be 10^10 cells; the target samples the small ones.
constexpr int64_t kMaxSampledCells = 1 << 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring base;
    bool extension = false;
    if (!orva_fuzz::scratch_log_set(data, size, base, extension) || !extension)
        return 0;
    CConvContext context;
    NoDatasets datasets;
    for (const bool native : {true, false})
    {
        CQrvsLogReader log;
        LogTileExtents extents;
        CPlaneProjection projection;
        Projection::PlanePoint cellSize{0, 0}, nativeCellSize{0, 0};
        GridDescriptor descriptor;
        PlaneExtents planeExtents;
        descriptor.native = native;
        if (!native)
            descriptor.meshCode.Set(200);
        CLogGrid grid(context, log, extents, projection, cellSize, descriptor, nativeCellSize, planeExtents);
        if (grid.OpenLog(ORVA::pathname(base.c_str())) != 0 || grid.ChooseGrid() != 0 || grid.ScanExtents() != 0 ||
            grid.ComputeBox() != 0)
            continue;
        int64_t rows = 0, columns = 0;
        GroundGrid ground;
        if (grid.GridSize(rows, columns) && rows * columns <= kMaxSampledCells)
            (void)grid.SampleGround(datasets, ground, nullptr, !native);

        std::vector<int32_t> times, records;
        (void)SelectTimes(context, log, 0, log.DataHeader().run.startTime, times, records, native, native ? 0 : 1);

        BoundaryMask mask;
        (void)LoadBoundaryMask(mask, log);
        CTileSet tiles(0.005f, mask.Empty() ? nullptr : &mask);
        ValueGrid values;
        MaxGrid maxima;
        maxima.Resize(ground.rows, ground.columns, MaxCell{});
        const int64_t count = log.RecordCount() < 16 ? log.RecordCount() : 16;
        for (int64_t n = 0; n < count; ++n)
        {
            QrvsRecordHeader header;
            if (tiles.Load(log, n, header) != 0)
                break;
            tiles.Sample(ground, values, maxima);
            maxima.Accumulate(int32_t(n), values);
        }
        maxima.Finish();
    }
    return 0;
}
