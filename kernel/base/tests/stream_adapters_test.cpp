/*
 * Checks the COM-style stream adapters at three levels: the base class with its reference count
 * and unimplemented operations, a stream over an xbuffer, and a stream over a file. The last test
 * joins them to the XML document, which loads from one stream and saves to another. The base
 * stream is created with new and ends through Release, while the buffer and file streams live on
 * the stack and are passed by address.
 */
#include "scratch_folder.h"

#include <orva/stream_adapters.h>
#include <orva/xbuffer.h>
#include <orva/xml_document.h>

#include <platform/utf.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace ORVA;

// An interface the stream does not offer, for the refusal case.
constexpr platform::GUID kIStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Counts its own destruction, so that a test sees Release delete it.
class counted_stream : public CORVAStreamBase
{
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the stream.
    explicit counted_stream(int &deleted) : m_deleted(deleted) {}
    ~counted_stream() override { ++m_deleted; }

private:
    int &m_deleted;
};

TEST(StreamAdapters, CountsInterfacesAndUnimplementedOperations)
{
    int deleted = 0;
    auto *stream = new counted_stream(deleted);
    // The count starts at 0, so the creator has to take the first reference itself.
    EXPECT_EQ(stream->AddRef(), 1u);
    // Filled beforehand, so that the null below can only come from the refused query.
    void *object = stream;
    EXPECT_EQ(stream->QueryInterface(kIStorage, &object), platform::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    for (const platform::GUID &iid : {platform::IID_IUnknown, platform::IID_ISequentialStream, platform::IID_IStream})
    {
        EXPECT_EQ(stream->QueryInterface(iid, &object), platform::S_OK);
        EXPECT_EQ(object, static_cast<platform::IStream *>(stream));
        // A successful query adds a reference, taking the count from 1 to 2; giving it back keeps
        // the rounds balanced.
        EXPECT_EQ(stream->Release(), 1u);
    }
    uint64_t position = 0;
    platform::IStream *copy = nullptr;
    EXPECT_EQ(stream->Seek(0, 0, &position), platform::E_NOTIMPL);
    EXPECT_EQ(stream->Stat(nullptr, 0), platform::E_NOTIMPL);
    EXPECT_EQ(stream->Clone(&copy), platform::E_NOTIMPL);
    char c;
    uint32_t done = 0;
    EXPECT_EQ(stream->Read(&c, 1, &done), platform::E_NOTIMPL);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(deleted, 1);
}

TEST(StreamAdapters, BufferStreamReadsAndAppends)
{
    xbuffer bytes;
    bytes.append("abcdef", 6);
    const xbuffer shared = bytes;
    CORVABufferStream stream(bytes);
    char out[8] = {};
    uint32_t done = 7;
    // Both refused calls leave the read position alone, as the next read still begins with "a".
    EXPECT_EQ(stream.Read(out, 4, nullptr), platform::E_POINTER);
    EXPECT_EQ(stream.Read(nullptr, 4, &done), platform::E_POINTER);
    EXPECT_EQ(stream.Read(out, 4, &done), platform::S_OK);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    // Reading made the block private: the other buffer no longer shares it and keeps its bytes.
    EXPECT_NE(bytes, shared);
    EXPECT_EQ(std::string(shared.data(), shared.size()), "abcdef");

    EXPECT_EQ(stream.Write("XYZ", 3, &done), platform::S_OK);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(stream.size(), 9u);
    // Appending does not move the read position: it stays at 4, so "ef" and the three new bytes
    // come out, five where eight were asked for.
    EXPECT_EQ(stream.Read(out, 8, &done), platform::S_OK);
    EXPECT_EQ(std::string(out, done), "efXYZ");
    // The end of the buffer is S_OK with a count of 0, unlike a closed file stream, which answers
    // S_FALSE.
    EXPECT_EQ(stream.Read(out, 8, &done), platform::S_OK);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(stream.Write(nullptr, 3, &done), platform::E_POINTER);
}

TEST(StreamAdapters, FileStreamAndXmlDocuments)
{
    platform_test::scratch_folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::wstring path = platform::from_utf8(folder.path() + "/out.xml");

    CORVAFileStream closed;
    char c;
    uint32_t done = 9;
    EXPECT_EQ(closed.Read(&c, 1, &done), platform::S_FALSE);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(closed.Write(&c, 1, &done), platform::S_FALSE);
    EXPECT_EQ(closed.size(), 0);
    // The null pointer is noticed before the missing file, hence not S_FALSE.
    EXPECT_EQ(closed.Write(nullptr, 1, &done), platform::E_POINTER);

    // A document read from a buffer stream and written to a file stream.
    xbuffer source;
    const char text[] = "<root><item name=\"a\">\xE6\xB5\xB8\xE6\xB0\xB4</item></root>";
    source.append(text, std::strlen(text));
    const platform::xml::document_ptr document = platform::xml::create_document();
    {
        CORVABufferStream in(source);
        ASSERT_TRUE(document->load(&in));
    }
    {
        // The inner block ends the stream's life before the file is read back, so nothing is left
        // in its buffer.
        CORVAFileStream out;
        ASSERT_TRUE(out.open(path.c_str(), L"wb"));
        document->save(&out);
    }
    std::ifstream file(folder.path() + "/out.xml", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_NE(written.str().find("<item name=\"a\">\xE6\xB5\xB8\xE6\xB0\xB4</item>"), std::string::npos);

    CORVAFileStream in;
    ASSERT_TRUE(in.open(path.c_str(), L"rb"));
    EXPECT_EQ(in.size(), static_cast<int32_t>(written.str().size()));
    const platform::xml::document_ptr again = platform::xml::create_document();
    ASSERT_TRUE(again->load(&in));
    EXPECT_EQ(again->documentElement()->nodeName(), L"root");

    // A stream that is not XML fails to load.
    xbuffer junk;
    junk.append("<a><b></a>", 10);
    CORVABufferStream bad(junk);
    // The document already holds the tree loaded above, so the false result must come from this
    // load, where <b> is never closed.
    EXPECT_FALSE(again->load(&bad));
}
} // namespace
