// The dataset manager: the loader with its threads, the datasets of one definition in data-type
// order (elevation, imagery, vector, road network, then those of the registered dataset
// factories) and their display attributes.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/loader.h>

#include <vector>

namespace ORVA
{
class world;

class dataset_mgr_impl : public dataset_manager_interface
{
public:
    explicit dataset_mgr_impl(world *owner);
    // Clears every dataset, waiting for their running loads, then stops the threads.
    ~dataset_mgr_impl() override;

    bool initialize() override;
    bool terminate() override;
    void *cookie() const override { return m_world; }
    intrusive_ptr<dem_dataset_interface> dem_dataset() const override { return m_dem; }
    intrusive_ptr<texture_dataset_interface> texture_dataset() const override { return m_texture; }
    intrusive_ptr<vector_dataset_interface> vector_dataset() const override { return m_vector; }
    intrusive_ptr<drm_dataset_interface> drm_dataset() const override { return m_drm; }
    // Reads the definition and every definition it lists; a definition met again on its own
    // path of references fails the load.
    bool load(const pathname &definition, world_notify_handler *handler) override;
    bool is_busy() override { return m_loader.is_busy(); }
    size_t pending_count() override { return m_loader.pending_count(); }
    ORVA::data_type find_dataset(const wchar_t *name) const override;
    intrusive_ptr<dataset_interface> get_dataset(ORVA::data_type type) const override;
    size_t dataset_count() const override { return m_datasets.size(); }
    bool purge_dataset(ORVA::data_type type, const systime &time, bool no_wait) override;
    void purge(const systime &time, bool no_wait) override;
    dataset_attributes &attributes() override { return m_attributes; }
    const dataset_attributes &attributes() const override { return m_attributes; }

private:
    bool load_file(data_source_interface *parent, const pathname &location, world_notify_handler *handler,
                   std::vector<pathname> &open_files);
    // Gives every elevation category as many levels as the deepest imagery category.
    void pad_elevation();

    world *m_world;
    intrusive_ptr<dem_dataset_interface> m_dem;
    intrusive_ptr<texture_dataset_interface> m_texture;
    intrusive_ptr<vector_dataset_interface> m_vector;
    intrusive_ptr<drm_dataset_interface> m_drm;
    std::vector<intrusive_ptr<dataset_interface>> m_datasets;
    loader m_loader;
    dataset_attributes m_attributes;
};
} // namespace ORVA
