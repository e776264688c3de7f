// Helpers of the pvxsolve tests: the program's texts from the source tree, and a scratch folder
// as a wide path.
#pragma once

#include <orva_test_paths.h>
#include "pvx_test_util.h"

#include <pvx/pvxsolve_messages.h>

#include <orva/path_conf.h>

#include <gtest/gtest.h>

namespace pvx_test
{
// Loads the kernel's and pvxsolve's texts of the language ("ENG" or "JPN") from the source tree.
inline void load_messages(const char *language)
{
    const ORVA::pathname folder(wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + language + "/").c_str());
    ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
    ORVA::resource_mgr::cleanup_instances();
    ORVA::xml::LoadErrorInfo info;
    ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info)) << utf8(info.getMessage());
}

// The text of a message as the program logs it.
template <class... Args> std::string message(uint32_t id, const Args &...args)
{
    return utf8(PvxFormatMessage(id, args...));
}
} // namespace pvx_test
