// Helpers of the project model tests: documents from text, saved projects as text, attribute
// texts of an element.
#pragma once

#include "pvx_test_util.h"

#include <pvx/project.h>

#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pvx_test
{
inline ORVA::xml::document_ptr parse(const std::string &text)
{
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    EXPECT_TRUE(doc->load(text.data(), text.size())) << utf8(doc->parseError().reason.c_str());
    return doc;
}

// A document holding only an element of the name, and an io on that element.
inline CPvxXmlIo element_io(const std::string &element_xml, bool save)
{
    const ORVA::xml::document_ptr doc = parse(element_xml);
    return CPvxXmlIo(doc, doc->documentElement(), save);
}

// The attribute's text, none when it is absent.
inline std::optional<std::string> attribute(const ORVA::xml::element_ptr &element, const wchar_t *name)
{
    const auto text = CPvxXmlIo::GetXmlAttribute(name, element->attributes());
    if (!text)
        return std::nullopt;
    return utf8(*text);
}

// Saves the project as pvxsolve writes it and returns the file's bytes.
inline std::string save_project(CPvxProject &project, const std::string &path)
{
    const ORVA::xml::document_ptr doc = ORVA::xml::createDocument(L"UTF-8");
    ORVA::xml::appendRootElement(doc, project.Save(doc));
    ORVA::xml::saveDocument(doc, wide(path).c_str());
    return read_file(path);
}
} // namespace pvx_test
