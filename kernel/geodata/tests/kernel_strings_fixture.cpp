// Loads the kernel's English resource strings from the source tree for the label tests.
#include <orva_test_paths.h>
#include "kernel_strings_fixture.h"
#include "scratch_folder.h"

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <platform/os_path.h>

#include <string>

namespace terrain_test
{
bool load_english_kernel_strings(const std::string &scratch)
{
    ORVA::resource_mgr::cleanup_instances();
    const ORVA::pathname root(platform::from_os_name(scratch + "/").c_str());
    const ORVA::pathname lang(platform::from_os_name(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str());
    return ORVA::CPathConf::InitLangSpecificConfigPath(root, lang) &&
           ORVA::resource_mgr::initialize_instances(nullptr);
}

void release_kernel_strings() { ORVA::resource_mgr::cleanup_instances(); }
} // namespace terrain_test
