// Schemas and extended data read from DOM elements, written back, and their balloon rows and
// lookups.
#include <orva/ui/kml/kml_objects.h>

#include <orva/stream_adapters.h>
#include <orva/xbuffer.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>

using namespace ORVA;
using namespace ORVA::KML;

namespace
{
struct KmlExtendedData : ::testing::Test
{
    // The element of a small document.
    xml::element_ptr element(const char *text)
    {
        source = platform::xml::create_document();
        EXPECT_TRUE(source->load(text, std::strlen(text))) << text;
        return source->documentElement();
    }
    // What an object writes under a fresh root, as text without the declaration.
    template <class T> std::string write(const T &object)
    {
        const xml::document_ptr doc = platform::xml::create_document();
        const xml::element_ptr root = doc->createElement(L"r");
        doc->appendChild(root);
        object.save(doc, root, nullptr);
        ORVA::xbuffer bytes;
        ORVA::CORVABufferStream *stream = new ORVA::CORVABufferStream(bytes);
        stream->AddRef();
        doc->save(stream);
        stream->Release();
        // The writer indents by lines; the tests compare the content.
        const std::string text(bytes.cdata(), bytes.size());
        std::string out;
        size_t at = text.find('\n') + 1;
        while (at < text.size())
        {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            size_t first = at;
            while (first < end && text[first] == ' ')
                ++first;
            out.append(text, first, end - first);
            at = end + 1;
        }
        return out;
    }
    xml::document_ptr source;
};

uint64_t counted(const Object &object)
{
    uint64_t count = 0;
    object.count_objects(count);
    return count;
}
} // namespace

TEST_F(KmlExtendedData, SchemaWithSimpleFields)
{
    intrusive_ptr<Schema> schema(new Schema);
    schema->parse(element("<Schema name=\"rivers\" id=\"s1\"><SimpleField type=\"string\" name=\"n\">"
                          "<displayName> River name </displayName></SimpleField>"
                          "<SimpleField name=\"len\"/><Other/></Schema>"));
    EXPECT_EQ(std::wstring(schema->name.GetString()), L"rivers");
    EXPECT_EQ(std::wstring(schema->id.GetString()), L"s1");
    ASSERT_EQ(schema->simple_fields.size(), 2u);
    EXPECT_EQ(std::wstring(schema->get_display_name(L"n").GetString()), L"River name");
    EXPECT_TRUE(schema->get_display_name(L"len").IsEmpty());
    EXPECT_TRUE(schema->get_display_name(L"x").IsEmpty());
    EXPECT_EQ(counted(*schema), 3u);
    EXPECT_EQ(write(*schema), "<r><Schema id=\"s1\" name=\"rivers\"><SimpleField type=\"string\" name=\"n\">"
                              "<displayName>River name</displayName></SimpleField><SimpleField name=\"len\"/>"
                              "<Other/></Schema></r>")
        << "an element the schema does not know is kept in its place";
}

TEST_F(KmlExtendedData, ExtendedDataWritesDataSchemaDataThenCustomWithItsOwnAttributes)
{
    intrusive_ptr<ExtendedData> data(new ExtendedData);
    data->parse(element("<ExtendedData xmlns:Rivora-Embeded=\"urn:rivora:embedded\">"
                        "<Rivora-Embeded:path kind=\"doc\">/data/report.pdf</Rivora-Embeded:path>"
                        "<Data name=\"a\"><value>1</value></Data>"
                        "<SchemaData schemaUrl=\"#s1\"><SimpleData name=\"n\" id=\"x\">Tone</SimpleData>"
                        "<SimpleData name=\"e\"/></SchemaData>"
                        "<Data name=\"b\"><displayName>B</displayName><value>2</value></Data>"
                        "<unprefixed>kept</unprefixed></ExtendedData>"));
    ASSERT_EQ(data->data.size(), 2u);
    ASSERT_EQ(data->schema_data.size(), 1u);
    ASSERT_EQ(data->custom_data.size(), 1u);
    const CustomData &custom = *data->custom_data.front();
    EXPECT_EQ(std::wstring(custom.tag.GetString()), CustomData::m_embeded_tag);
    EXPECT_EQ(std::wstring(custom.text.GetString()), L"/data/report.pdf");
    // Data 2, SchemaData 1 with its 2 SimpleData; the extended data and custom data count nothing.
    EXPECT_EQ(counted(*data), 5u);
    EXPECT_EQ(write(*data), "<r><ExtendedData xmlns:Rivora-Embeded=\"urn:rivora:embedded\">"
                            "<Data name=\"a\"><value>1</value></Data>"
                            "<Data name=\"b\"><displayName>B</displayName><value>2</value></Data>"
                            "<unprefixed>kept</unprefixed><SchemaData schemaUrl=\"#s1\"><SimpleData "
                            "name=\"n\">Tone</SimpleData><SimpleData name=\"e\"></SimpleData>"
                            "</SchemaData><Rivora-Embeded:path "
                            "kind=\"doc\">/data/report.pdf</Rivora-Embeded:path></ExtendedData></r>")
        << "the element it did not read follows the one that came before it in the file";
}

TEST_F(KmlExtendedData, BalloonRowsAndLookups)
{
    intrusive_ptr<Document> outer(new Document);
    intrusive_ptr<Schema> schema(new Schema);
    schema->parse(
        element("<Schema name=\"rivers\" id=\"s1\"><SimpleField name=\"n\"><displayName>Name</displayName>"
                "</SimpleField></Schema>"));
    outer->schemas.push_back(schema);
    intrusive_ptr<Document> inner(new Document);
    const CDocumentList outer_link(nullptr, outer.get());
    const CDocumentList chain(&outer_link, inner.get());

    intrusive_ptr<ExtendedData> data(new ExtendedData);
    data->parse(
        element("<ExtendedData><Data name=\"a&lt;b\"><value>line 1\nline &amp; 2</value></Data>"
                "<Data name=\"link\"><displayName>Web</displayName><value>&lt;a "
                "href=\"x\"&gt;x&lt;/a&gt;</value></Data>"
                "<SchemaData schemaUrl=\"#s1\"><SimpleData name=\"n\">Tone</SimpleData></SchemaData>"
                "<SchemaData schemaUrl=\"other.kml#s1\"><SimpleData name=\"n\">Kiso</SimpleData></SchemaData>"
                "</ExtendedData>"));
    EXPECT_EQ(std::wstring(data->format_html(&chain).GetString()),
              L"<tr><td>a&lt;b</td><td>line 1<br>line &amp; 2</td></tr>\n"
              L"<tr><td>Web</td><td><a href=\"x\">x</a></td></tr>\n"
              L"<tr><td>Name</td><td>Tone</td>\n"
              L"<tr><td>n</td><td>Kiso</td>\n");
    // Without a chain no schema names the fields.
    EXPECT_EQ(std::wstring(data->schema_data.front()->format_html(nullptr).GetString()),
              L"<tr><td>n</td><td>Tone</td>\n");

    CStringW out = L"unchanged";
    EXPECT_FALSE(data->get_data(L"missing", false, out));
    EXPECT_EQ(std::wstring(out.GetString()), L"unchanged");
    EXPECT_TRUE(data->get_data(L"a<b", true, out));
    EXPECT_EQ(std::wstring(out.GetString()), L"a&lt;b");
    EXPECT_TRUE(data->get_data(L"link", false, out));
    EXPECT_EQ(std::wstring(out.GetString()), L"<a href=\"x\">x</a>");
    EXPECT_FALSE(data->get_schema_data(L"rivers", L"n", nullptr, false, out));
    EXPECT_TRUE(data->get_schema_data(L"rivers", L"n", &chain, false, out));
    EXPECT_EQ(std::wstring(out.GetString()), L"Tone");
    EXPECT_TRUE(data->get_schema_data(L"rivers", L"n", &chain, true, out));
    EXPECT_EQ(std::wstring(out.GetString()), L"Name");
    EXPECT_FALSE(data->get_schema_data(L"lakes", L"n", &chain, false, out));
}
