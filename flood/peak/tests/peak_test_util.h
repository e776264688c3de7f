// Helpers of the pvxpeak tests: the program's texts from the source tree.
#pragma once

#include <orva_test_paths.h>
#include "pvx_test_util.h"

#include <pvx/pvxpeak_messages.h>

#include <orva/path_conf.h>

#include <gtest/gtest.h>

#include <string>

namespace pvx_test
{
// Loads the kernel's and pvxpeak's texts of the language ("ENG" or "JPN") from the source tree.
inline void load_peak_messages(const char *language)
{
    const ORVA::pathname folder(wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + language + "/").c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
    ORVA::resource_mgr::cleanup_instances();
    ORVA::xml::LoadErrorInfo info;
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info)) << utf8(info.getMessage());
}

} // namespace pvx_test
