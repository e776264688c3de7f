// The record-tag protocol of engine streams, with a small saver and loader of our own.
#include "engine_stream.h"

#include "handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// One callback invocation. Keeping calls apart, rather than one long byte string, lets the tests
// check how the stream splits its writes.
struct Call
{
    bool tag; // through the tag callback
    std::vector<std::uint8_t> bytes;
};

struct Recorder
{
    std::vector<Call> calls;
    std::vector<std::uint8_t> source; // what loading reads
    std::size_t readPos = 0;
};

// Copies the bytes, since the buffer belongs to the stream and need not outlast the call.
// Returning count reports the whole block as handled.
std::int64_t RecordData(void *user, void *buffer, std::int64_t count)
{
    auto &r = *static_cast<Recorder *>(user);
    const auto *b = static_cast<const std::uint8_t *>(buffer);
    r.calls.push_back(Call{false, std::vector<std::uint8_t>(b, b + count)});
    return count;
}

std::int64_t RecordTag(void *user, void *buffer, std::int64_t count)
{
    auto &r = *static_cast<Recorder *>(user);
    const auto *b = static_cast<const std::uint8_t *>(buffer);
    r.calls.push_back(Call{true, std::vector<std::uint8_t>(b, b + count)});
    return count;
}

// Copies the next count bytes with no bounds check, so source must hold at least what the loader
// asks for. The recorded call has count zero bytes in it: only its size matters when loading.
std::int64_t ReadSource(void *user, void *buffer, std::int64_t count)
{
    auto &r = *static_cast<Recorder *>(user);
    std::memcpy(buffer, r.source.data() + r.readPos, static_cast<std::size_t>(count));
    r.readPos += static_cast<std::size_t>(count);
    r.calls.push_back(Call{false, std::vector<std::uint8_t>(static_cast<std::size_t>(count))});
    return count;
}

constexpr double kTime = 1.5;
constexpr std::int32_t kCount = 3;
constexpr float kValues[3] = {0.25f, -2.0f, 8.0f};

// Makes four writes whose order the loader has to repeat: a tag, a double, an integer and the
// three floats as one block.
void SaveRecord(SkEngineStream &s)
{
    s.WriteTag(7);
    s.WriteValue(kTime);
    s.WriteValue(kCount);
    s.WriteArray(kValues, 3);
}

std::vector<std::uint8_t> Bytes(const void *p, std::size_t n)
{
    const auto *b = static_cast<const std::uint8_t *>(p);
    return std::vector<std::uint8_t>(b, b + n);
}

// Saves one record through a stream connected with these callbacks; what the callbacks saw.
Recorder SaveThrough(SkStreamCallback data, SkStreamCallback tag)
{
    Recorder r;
    // The stream works on the local recorder through the user pointer, so it is disconnected
    // before the recorder is returned.
    SkEngineStreamHandle h = SkEngineStream_Connect(&r, data, tag);
    SaveRecord(*FromHandle<SkEngineStream>(h));
    SkEngineStream_Disconnect(h);
    return r;
}

TEST(EngineStream, WithoutTagCallbackTagsGoThroughDataAlone)
{
    const Recorder r = SaveThrough(RecordData, nullptr);
    // One callback call for each write: 1 byte for the tag, then 8, 4 and 12 bytes. The array is
    // not split into elements.
    ASSERT_EQ(r.calls.size(), 4u);
    EXPECT_FALSE(r.calls[0].tag);
    EXPECT_EQ(r.calls[0].bytes, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(r.calls[1].bytes, Bytes(&kTime, 8));
    EXPECT_EQ(r.calls[2].bytes, Bytes(&kCount, 4));
    EXPECT_EQ(r.calls[3].bytes, Bytes(kValues, 12));
}

TEST(EngineStream, WithTagCallbackDataNeverSeesATag)
{
    const Recorder r = SaveThrough(RecordData, RecordTag);
    ASSERT_EQ(r.calls.size(), 4u);
    EXPECT_TRUE(r.calls[0].tag);
    EXPECT_EQ(r.calls[0].bytes, (std::vector<std::uint8_t>{7}));
    for (std::size_t i = 1; i < r.calls.size(); ++i)
        EXPECT_FALSE(r.calls[i].tag) << i;
}

TEST(EngineStream, LoaderReadsTagsThroughTheDataCallback)
{
    const Recorder saved = SaveThrough(RecordData, nullptr);
    Recorder r;
    // Joins the saved calls into 1 + 8 + 4 + 12 = 25 bytes with nothing between them, so the
    // loader finds the boundaries only by reading the same types in the same order.
    for (const Call &c : saved.calls)
        r.source.insert(r.source.end(), c.bytes.begin(), c.bytes.end());

    // The tag callback is there but loading does not use it.
    SkEngineStream s(&r, ReadSource, RecordTag);
    EXPECT_EQ(s.ReadTag(), 7);
    double time = 0;
    std::int32_t count = 0;
    float values[3] = {};
    s.ReadValue(time);
    s.ReadValue(count);
    s.ReadArray(values, 3);
    EXPECT_EQ(time, kTime);
    EXPECT_EQ(count, kCount);
    // Compares the bytes, so the floats must come back bit for bit.
    EXPECT_EQ(std::memcmp(values, kValues, sizeof values), 0);
    ASSERT_EQ(r.calls.size(), 4u);
    const std::size_t sizes[] = {1, 8, 4, 12};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(r.calls[i].tag);
        EXPECT_EQ(r.calls[i].bytes.size(), sizes[i]);
    }
}

TEST(EngineStream, DisconnectNullAndMissingDataCallback)
{
    SkEngineStream_Disconnect(nullptr);
    SkEngineStream s(nullptr, nullptr, nullptr);
    // Without a data callback each transfer reports -1 instead of a byte count, the tag included,
    // as there is no tag callback either.
    EXPECT_EQ(s.WriteTag(1), -1);
    EXPECT_EQ(s.WriteValue(1.0), -1);
    double v = 4.0;
    EXPECT_EQ(s.ReadValue(v), -1);
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(v, 4.0);
}

} // namespace
