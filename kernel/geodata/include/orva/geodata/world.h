// The entry object of the dataset framework: it loads a dataset definition into a new, started
// dataset manager.
#pragma once

#include <orva/geodata/dataset.h>

namespace ORVA
{
class world
{
public:
    world() = default;
    // Managers already loaded are not affected.
    ~world() { m_initialized = false; }
    world(const world &) = delete;
    world &operator=(const world &) = delete;

    bool initialize()
    {
        m_initialized = true;
        return true;
    }

    // A manager with its loader threads running and every tile set of the definition filed; null
    // before initialize and when the threads, the reading or the checking of the tile sets fail.
    // handler, when given, is told about each definition file and, with two empty texts, the end.
    intrusive_ptr<dataset_manager_interface> load_dataset(const pathname &definition, world_notify_handler *handler);

private:
    bool m_initialized = false;
};
} // namespace ORVA
