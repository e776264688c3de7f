// Helpers of the XML tests: documents from text and the kernel log captured in a private folder.
#pragma once

#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/syslog.h>
#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xml_test
{
inline constexpr double kDegree = 0.017453292519943295; // pi / 180

inline ORVA::xml::document_ptr parse(const std::string &text)
{
    ORVA::xml::document_ptr doc = ORVA::xml::createDocument(nullptr);
    EXPECT_TRUE(doc->load(text.data(), text.size())) << text;
    return doc;
}

// The kernel's log, pointed at a private folder for the object's life and read back line by line
// (the time stamp cut off).
class captured_log
{
public:
    captured_log()
    {
        ORVA::syslog &log = ORVA::ORVAGetSysLog();
        m_priority = log.get_priority();
        log.set_priority(ORVA::syslog_plain);
        m_ok = !m_folder.path().empty() &&
               log.init_path(ORVA::pathname(files_test::wide(m_folder.path()).c_str()),
                             ORVA::syslog::option_quiet, L"xml", L".log");
    }
    ~captured_log() { ORVA::ORVAGetSysLog().set_priority(m_priority); }
    captured_log(const captured_log &) = delete;
    captured_log &operator=(const captured_log &) = delete;

    bool ok() const { return m_ok; }

    std::vector<std::string> lines() const
    {
        const std::string text = files_test::read_file(m_folder.path() + "/xml.log");
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(text.substr(start, end - start).substr(24));
        return out;
    }

private:
    platform_test::scratch_folder m_folder;
    ORVA::syslog_priority m_priority;
    bool m_ok = false;
};
} // namespace xml_test
