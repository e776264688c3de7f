// Documents from text and attribute texts, for the tests of the records kept in XML.
#pragma once

#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <string>

namespace geodata_test
{
inline ORVA::xml::document_ptr parse(const std::string &text)
{
    ORVA::xml::document_ptr doc = ORVA::xml::createDocument(nullptr);
    EXPECT_TRUE(doc->load(text.data(), text.size())) << text;
    return doc;
}

// The attribute's text, "<none>" when it is missing.
inline std::wstring attr(const ORVA::xml::node_ptr &node, const wchar_t *name)
{
    const auto t = ORVA::xml::getAttributeText(node->attributes(), name);
    return t ? std::wstring(static_cast<const wchar_t *>(*t)) : L"<none>";
}
} // namespace geodata_test
