// A module whose resource file holds the dialogs section a test gives, with the kernel log in the
// same private folder; its dialog 0x7D0 is "testDialog" and its control 3016 "edtJprZone".
#pragma once

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/syslog.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ORVA::dialog_test
{
// Points the configuration path at a scratch folder, sends the log there, and builds a resource
// manager from an XML file written per test. SetUp must succeed before module() is called, since
// the manager is given only a bare file name.
inline const resource_id_name_pair kDialogs[] = {{0x7D0, L"testDialog"}, {0, nullptr}};
inline const resource_id_name_pair kControls[] = {{3016, L"edtJprZone"}, {3040, L"icoWait"}, {0, nullptr}};
// The counts include the closing {0, nullptr} row: one dialog makes 2, two controls make 3.
inline const resource_initialize_data kModuleData = {nullptr, 0, 0, kDialogs, 2, kControls, 3};

class DialogModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        const pathname folder(files_test::wide(scratch.path() + "/").c_str());
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(folder, folder));
        syslog &log = ORVAGetSysLog();
        m_priority = log.get_priority();
        log.set_priority(syslog_plain);
        ASSERT_TRUE(log.init_path(pathname(files_test::wide(scratch.path()).c_str()), syslog::option_quiet, L"dlg",
                                  L".log"));
    }
    void TearDown() override { ORVAGetSysLog().set_priority(m_priority); }

    // Dialogs is pasted in unescaped, so it must be well-formed XML. A failed initialize marks the
    // test failed but still returns the manager.
    std::unique_ptr<resource_mgr> module(const std::string &dialogs)
    {
        files_test::write_file(scratch.path() + "/tpl.res.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><dialogs>" + dialogs +
                                   "</dialogs></resources>\n");
        auto res = std::make_unique<resource_mgr>(L"tpl.res.xml", kModuleData);
        EXPECT_TRUE(res->initialize(nullptr));
        return res;
    }
    std::string log_text() const { return files_test::read_file(scratch.path() + "/dlg.log"); }

    platform_test::scratch_folder scratch;
    // TearDown also runs after a failed assertion in SetUp, so this default is what gets restored
    // if SetUp stopped before reading the real priority.
    syslog_priority m_priority = syslog_info;
};
} // namespace ORVA::dialog_test
