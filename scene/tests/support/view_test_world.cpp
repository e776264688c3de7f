// The view tests' window and world.
#include "view_test_world.h"

#include "gl_test_kit.h"
#include "packaged_fonts.h"
#include "standin_trace.h"
#include "test_tiles.h"

namespace scene_test
{
void view_fixture::open(int width, int height)
{
    select_software_gl();
    // The view's resources load fonts: the packaged faces only.
    use_packaged_fonts();
    host = std::make_unique<platform::headless_host>();
    window = host->create_window(width, height);
    datasets = new view_datasets;
    // Views load their root tiles on initialisation: flat ones unless a test installs others.
    install_test_tiles(flat_height);
    ORVA::detail::standin_clear();
}

void view_fixture::close()
{
    datasets = nullptr;
    install_test_tiles(nullptr);
    host.reset();
}
} // namespace scene_test
