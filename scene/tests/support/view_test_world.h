// What a view test needs around the view: a dataset manager with an elevation dataset (root tile set
// of 10 x 5 tiles at level 0 and 15 levels) and a vector dataset, no loading; a handler manager;
// a headless window; and a progress callback that records its calls.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_data.h>
#include <orva/geodata/handler.h>
#include <orva/geodata/layer.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/vector_data.h>
#include <orva/scene/view3d.h>

#include <platform/headless_host.h>

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace scene_test
{
// Reads nothing: every tile stays unloaded.
class idle_loader : public ORVA::data_loader
{
public:
    // Accepts the request and does nothing with it, so a caller sees success while the datum stays
    // as it was; pending_count stays 0 and is_busy false, so a wait on either ends at once.
    bool request(ORVA::datum *) override { return true; }
    int cancel(ORVA::datum *, bool) override { return 1; }
    bool load_now(ORVA::datum *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
};

// Datasets are real ones over an idle loader, while terminate and the purge calls only leave a
// record that a test can read from the public counters.
class view_datasets : public ORVA::dataset_manager_interface
{
public:
    // With root metadata (level 0) unless without_root; levels 0 and 14 give 15 levels.
    explicit view_datasets(bool with_root = true)
        : m_dem(ORVA::create_dem_dataset(m_loader)), m_vector(ORVA::create_vector_dataset(m_loader)),
          m_attributes(*this)
    {
        // Leaving this out gives a dataset that has metadata for level 14 but none for level 0.
        if (with_root)
            m_dem->add_metadata(tile_set(0));
        m_dem->add_metadata(tile_set(14));
    }
    ~view_datasets() override
    {
        // The destructor body runs before any member is destroyed, so both datasets are emptied
        // while m_loader still exists, even if another holder keeps a reference to one of them.
        m_dem->clear();
        m_vector->clear();
    }

    static ORVA::intrusive_ptr<ORVA::metadata_impl> tile_set(uint32_t level)
    {
        // The grid doubles in each direction per level: 10 x 5 at level 0, 163840 x 81920 at level
        // 14. The column count fits int32_t up to level 27.
        const int32_t n = 10 << level, m = 5 << level;
        const ORVA::METADATA_DATA values{L"dem", ORVA::data_type_dem, 0, L"memory", 1, level, {0, 0, n, m}, {n, m},
                                         {256, 256}, ORVA::compress_none, L".dem"};
        return ORVA::metadata_impl::create(values);
    }

    bool initialize() override { return true; }
    bool terminate() override
    {
        ++terminations;
        return true;
    }
    void *cookie() const override { return nullptr; }
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem_dataset() const override { return m_dem; }
    ORVA::intrusive_ptr<ORVA::texture_dataset_interface> texture_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::vector_dataset_interface> vector_dataset() const override { return m_vector; }
    ORVA::intrusive_ptr<ORVA::drm_dataset_interface> drm_dataset() const override { return {}; }
    bool load(const ORVA::pathname &, ORVA::world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    ORVA::data_type find_dataset(const wchar_t *) const override { return ORVA::data_type_none; }
    ORVA::intrusive_ptr<ORVA::dataset_interface> get_dataset(ORVA::data_type type) const override
    {
        if (type == ORVA::data_type_dem)
            return m_dem;
        if (type == ORVA::data_type_vector)
            return m_vector;
        return {};
    }
    // Matches the four typed getters above, two of which return null, so a caller cannot take the
    // count as the number of usable datasets.
    size_t dataset_count() const override { return 4; }
    // Records the type in call order, repeats included, and removes nothing.
    bool purge_dataset(ORVA::data_type type, const ORVA::systime &, bool) override
    {
        purged_types.push_back(type);
        return true;
    }
    void purge(const ORVA::systime &, bool) override { ++purges; }
    ORVA::dataset_attributes &attributes() override { return m_attributes; }
    const ORVA::dataset_attributes &attributes() const override { return m_attributes; }

    int terminations = 0;
    int purges = 0;
    std::vector<ORVA::data_type> purged_types;

private:
    // Declared before the datasets because their initialisers take it; members are destroyed in
    // reverse order, so it also outlives these references.
    idle_loader m_loader;
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> m_dem;
    ORVA::intrusive_ptr<ORVA::vector_dataset_interface> m_vector;
    ORVA::dataset_attributes m_attributes;
};

struct progress_recorder : ORVA::view3d_progress
{
    struct call
    {
        // Keeps a null title apart from an empty one, since both are stored as an empty string.
        bool has_title;
        std::wstring title;
        bool has_detail;
        std::wstring detail;
        int value;
    };
    void progress(const wchar_t *title, const wchar_t *detail, int value) override
    {
        // Copies the texts, as the pointers need not stay valid after the call; null is replaced
        // first because a std::wstring cannot be built from it.
        calls.push_back({title != nullptr, title != nullptr ? title : L"", detail != nullptr,
                         detail != nullptr ? detail : L"", value});
    }
    std::vector<call> calls;
};

// A headless window of the host and the world a view is given; the stand-in trace starts empty.
class view_fixture : public ::testing::Test
{
protected:
    void open(int width, int height);
    // Releases the datasets before the test tiles and the host, the reverse of open.
    void close();

    ORVA::handler_manager handlers;
    std::unique_ptr<platform::headless_host> host;
    platform::HWND window = nullptr;
    // Held by its concrete type so that tests can read the counters.
    ORVA::intrusive_ptr<view_datasets> datasets;
};
} // namespace scene_test
