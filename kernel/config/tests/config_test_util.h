// Helpers of the settings-document tests: documents from text, a private folder and the captured
// kernel log.
#pragma once

#include "xml_test_util.h"

#include <orva/xbuffer.h>
#include <orva/xml_configuration.h>

#include <gtest/gtest.h>

#include <string>

namespace config_test
{
inline ORVA::xbuffer bytes_of(const std::string &text)
{
    ORVA::xbuffer buffer;
    buffer.append(text.data(), text.size());
    return buffer;
}

// A configuration parsed from text whose root is taken as found.
inline void load_text(ORVA::xml::CConfiguration &conf, const std::string &text)
{
    ASSERT_TRUE(conf.loadDocument(bytes_of(text), nullptr, nullptr)) << text;
}

// The entry's text as stored, or "(none)".
inline std::wstring stored(const ORVA::xml::CConfiguration &conf, const wchar_t *section, const wchar_t *entry)
{
    const ORVA::xml::node_ptr node = conf.selectNode(section, entry);
    if (!node)
        return L"(none)";
    const ORVA::xml::textNodeValue value(node);
    const wchar_t *text = value;
    return text ? text : L"(none)";
}

class ConfigFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(log.ok());
    }
    std::string file(const char *name) const { return folder.path() + "/" + name; }
    ORVA::pathname path(const char *name) const { return ORVA::pathname(files_test::wide(file(name)).c_str()); }

    platform_test::scratch_folder folder;
    xml_test::captured_log log;
};
} // namespace config_test
