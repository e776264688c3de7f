// Nested log buffers collecting the messages of long operations.
#include <orva/frame.h>
#include <orva/ui/log_buffer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace log_buffer_tests
{
using namespace ORVA;

std::vector<std::wstring> texts_of(const CORVALogBuffer &b)
{
    std::vector<std::wstring> out;
    for (const CORVALogBuffer::LogData &e : b.Entries())
        out.push_back(std::wstring(e.type == CORVALogBuffer::error ? L"E " : L"W ") + e.text.GetString());
    return out;
}

std::vector<std::wstring> handled;
int boxes = 0;

TEST(LogBuffer, InnermostBufferCollects)
{
    EXPECT_FALSE(CORVALogBuffer::IsActive());
    EXPECT_FALSE(CORVALogBuffer::Error(L"nobody listens"));
    CORVALogBuffer outer;
    EXPECT_TRUE(CORVALogBuffer::Error(L"a\nb"));
    {
        CORVALogBuffer inner;
        EXPECT_TRUE(CORVALogBuffer::Warning(L"inside"));
        EXPECT_EQ(CORVALogBuffer::MessageBoxW(L"boxed", 0x10), -1);
        EXPECT_EQ(CORVALogBuffer::MessageBoxW(L"told", 0x40), -1);
        EXPECT_EQ(texts_of(inner), (std::vector<std::wstring>{L"W inside", L"E boxed", L"W told"}));
        EXPECT_TRUE(inner.HasErrors());
    }
    EXPECT_TRUE(CORVALogBuffer::Warning(L"after"));
    EXPECT_EQ(texts_of(outer), (std::vector<std::wstring>{L"E a; b", L"W after"}));
    outer.Clear();
    EXPECT_FALSE(outer.HasLogs());
}

TEST(LogBuffer, ShowMessageGoesToTheHandlerOrNowhereWhenEmpty)
{
    auto previous_box = set_message_box_handler(
        [](const wchar_t *, unsigned)
        {
            ++boxes;
            return 2;
        });
    CORVALogBuffer b;
    EXPECT_EQ(b.ShowMessage(1), 1);
    EXPECT_EQ(boxes, 0) << "an empty buffer shows nothing";
    b.Add(CORVALogBuffer::warning, L"w");
    EXPECT_FALSE(b.HasErrors());
    auto previous = CORVALogBuffer::SetMessageHandler(
        [](const std::vector<CORVALogBuffer::LogData> &entries)
        {
            for (const auto &e : entries)
                handled.push_back(e.text.GetString());
        });
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(b.ShowMessage(3), 1);
    EXPECT_EQ(handled, std::vector<std::wstring>{L"w"});
    EXPECT_EQ(boxes, 0);
    CORVALogBuffer::SetMessageHandler(nullptr);
    set_message_box_handler(previous_box);
}
} // namespace log_buffer_tests
