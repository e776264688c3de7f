#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/text_file.h>

#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace files_test;
using ORVA::CStringW;
using ORVA::csv_file_reader;
using ORVA::csv_file_writer;
using ORVA::text_file_reader;
using ORVA::text_file_writer;

namespace
{
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

class TextFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::wstring path(const char *name = "t.txt") const { return wide(scratch.path() + "/" + name); }

    std::string write_with(int32_t encoding, const std::wstring &text)
    {
        text_file_writer w;
        EXPECT_TRUE(w.open(encoding, path().c_str()));
        EXPECT_TRUE(w.put(text.c_str()));
        EXPECT_TRUE(w.close());
        return read_file(scratch.path() + "/t.txt");
    }

    std::wstring read_with(int32_t encoding, const std::string &content)
    {
        write_file(scratch.path() + "/t.txt", content);
        text_file_reader r;
        EXPECT_TRUE(r.open(encoding, path().c_str()));
        std::wstring out;
        for (wchar_t c; (c = r.get()) != text_file_reader::end_of_text;)
            out += c;
        return out;
    }

    platform_test::scratch_folder scratch;
};

// --- Writing ----------------------------------------------------------------------------------

TEST_F(TextFiles, WriterEncodesMarksAndLineEnds)
{
    const struct
    {
        int32_t encoding;
        std::string expected;
    } cases[] = {
        {100000, bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0})},
        {100002, bytes({'a', 0, '\r', 0, '\n', 0, 'b', 0})},
        {100001, bytes({0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n', 0, 'b'})},
        {100003, bytes({0, 'a', 0, '\r', 0, '\n', 0, 'b'})},
        {65001, bytes({0xEF, 0xBB, 0xBF, 'a', '\r', '\n', 'b'})},
        {100004, "a\r\nb"},
        {0, "a\r\nb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(write_with(c.encoding, L"a\nb"), c.expected) << c.encoding;
}

TEST_F(TextFiles, WriterConvertsToTheAnsiCodePage)
{
    // The bytes iconv -t CP932 gives for these characters; the last one's trail byte is 0x5C.
    EXPECT_EQ(write_with(0, L"\u65E5\u672C\u8868"), bytes({0x93, 0xFA, 0x96, 0x7B, 0x95, 0x5C}));
    // A character the code page lacks becomes '?'.
    EXPECT_EQ(write_with(0, L"x\u0101y"), "x?y");
}

TEST_F(TextFiles, CodePointsAboveTheBasicPlaneSurviveTheBufferBorder)
{
    const std::string utf8 = bytes({0xF0, 0x9F, 0x98, 0x80});
    const std::string utf16 = bytes({0x3D, 0xD8, 0x00, 0xDE});
    EXPECT_EQ(write_with(100004, L"\U0001F600"), utf8);
    EXPECT_EQ(write_with(100002, L"\U0001F600"), utf16);
    for (size_t before : {4095u, 4096u})
    {
        const std::wstring text = std::wstring(before, L'a') + L"\U0001F600z";
        EXPECT_EQ(write_with(100004, text), std::string(before, 'a') + utf8 + "z") << before;
        std::string expected;
        for (size_t i = 0; i < before; ++i)
            expected += std::string("a\0", 2);
        EXPECT_EQ(write_with(100002, text), expected + utf16 + std::string("z\0", 2)) << before;
    }
    // A high surrogate arriving as a unit of its own pairs with its low half across a flush; one
    // without a low half is '?' and the next unit stays.
    EXPECT_EQ(write_with(100004, std::wstring(4095, L'a') + L"\xD83D\xDE00"), std::string(4095, 'a') + utf8);
    EXPECT_EQ(write_with(100004, L"\xD83D\n"), "?\r\n");
}

TEST_F(TextFiles, WriterRefusesAnUnknownEncodingAndFormats)
{
    text_file_writer w;
    EXPECT_FALSE(w.open(123456, path().c_str()));
    EXPECT_EQ(w.get_os_error(), platform::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(present(scratch.path() + "/t.txt"));

    ASSERT_TRUE(w.open(100004, path().c_str()));
    EXPECT_TRUE(w.format(L"%d-%s\n", 42, L"x"));
    // A text longer than the formatter's inline area spills to the heap.
    const std::wstring longer(5000, L'q');
    EXPECT_TRUE(w.format(L"%s", longer.c_str()));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(read_file(scratch.path() + "/t.txt"), "42-x\r\n" + std::string(5000, 'q'));
}

// --- Reading ----------------------------------------------------------------------------------

TEST_F(TextFiles, ByteOrderMarkIsDroppedOnlyForUtfCodes)
{
    const std::string marked = bytes({0xEF, 0xBB, 0xBF, 'A'});
    EXPECT_EQ(read_with(-2, marked), L"A");
    EXPECT_EQ(read_with(65001, marked), L"A");
    EXPECT_EQ(read_with(100004, marked), L"A");
    // The ANSI code page: EF BB is no character of CP932, BF is the half-width katakana SO.
    const std::wstring ansi = read_with(0, marked);
    ASSERT_GE(ansi.size(), 3u);
    EXPECT_EQ(ansi.front(), L'\uFFFD');
    EXPECT_EQ(ansi.substr(ansi.size() - 2), L"\uFF7FA");
    // Detection without a mark reads the ANSI code page.
    EXPECT_EQ(read_with(-2, bytes({0x93, 0xFA})), L"\u65E5");
    EXPECT_EQ(read_with(100002, bytes({0xFF, 0xFE, 'x', 0})), L"x");
    EXPECT_EQ(read_with(100003, bytes({0xFE, 0xFF, 0, 'x'})), L"x");
}

TEST_F(TextFiles, LineEndsAcrossChunkBorders)
{
    // The CR is the last byte of the first 4,096-byte chunk, the LF the first of the next.
    EXPECT_EQ(read_with(0, std::string(4095, 'a') + "\r\nb"), std::wstring(4095, L'a') + L"\nb");
    EXPECT_EQ(read_with(100004, std::string(4094, 'a') + "\r\nb"), std::wstring(4094, L'a') + L"\nb");
    std::string utf16;
    for (int i = 0; i < 4095; ++i)
        utf16 += std::string("a\0", 2);
    EXPECT_EQ(read_with(100002, utf16 + std::string("\r\0\n\0b\0", 6)), std::wstring(4095, L'a') + L"\nb");
    // A CR at the end of the input, and a lone CR inside, are delivered.
    EXPECT_EQ(read_with(0, "a\rb\r"), L"a\rb\r");
    EXPECT_EQ(read_with(0, std::string(4095, 'a') + "\r"), std::wstring(4095, L'a') + L"\r");
    EXPECT_EQ(read_with(0, "\r"), L"\r");
}

TEST_F(TextFiles, DoubleByteCharacterCutByTheChunkEndIsWhole)
{
    EXPECT_EQ(read_with(0, std::string(4095, 'a') + bytes({0x93, 0xFA, 'z'})), std::wstring(4095, L'a') + L"\u65E5z");
    // Lead bytes pair up from the start of the run: 93 FA is whole, the second 93 waits.
    EXPECT_EQ(read_with(0, std::string(4093, 'a') + bytes({0x93, 0xFA, 0x93, 0xFA})),
              std::wstring(4093, L'a') + L"\u65E5\u65E5");
    // The trail byte 0x5C stays part of its character.
    EXPECT_EQ(read_with(0, bytes({0x95, 0x5C})), L"\u8868");
}

TEST_F(TextFiles, MalformedInputBecomesQuestionMarks)
{
    EXPECT_EQ(read_with(100004, bytes({0xC3, 0x0A, 'b'})), L"?\nb");
    EXPECT_EQ(read_with(100004, bytes({0xE6, 0x97, ','})), L"?,");
    EXPECT_EQ(read_with(100004, bytes({'a', 0xE6, 0x97})), L"a?");
    EXPECT_EQ(read_with(100004, bytes({0x80, 0xFE, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})), L"??\u00E9\U0001F600");
    // Surrogates and code points beyond U+10FFFF are no characters.
    EXPECT_EQ(read_with(100004, bytes({0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80})), L"??");
    // U+FFFF, also as the last unit of a 4,096-unit chunk.
    EXPECT_EQ(read_with(100002, bytes({'a', 0, 0xFF, 0xFF, 'b', 0})), L"a?b");
    std::string utf16;
    for (int i = 0; i < 4095; ++i)
        utf16 += std::string("a\0", 2);
    EXPECT_EQ(read_with(100002, utf16 + bytes({0xFF, 0xFF, 'b', 0})), std::wstring(4095, L'a') + L"?b");
    EXPECT_EQ(read_with(100004, std::string(4094, 'a') + bytes({0xEF, 0xBF, 0xBF})), std::wstring(4094, L'a') + L"?");
    // Lone UTF-16 surrogates; an odd last byte of the file goes.
    EXPECT_EQ(read_with(100002, bytes({0x00, 0xDC, 'x', 0, 0x3D, 0xD8})), L"?x?");
    EXPECT_EQ(read_with(100003, bytes({0, 'x', 'y'})), L"x");
}

TEST_F(TextFiles, SurrogatePairSplitAcrossChunksIsOneCharacter)
{
    std::string le, be;
    for (int i = 0; i < 4095; ++i)
    {
        le += std::string("a\0", 2);
        be += std::string("\0a", 2);
    }
    EXPECT_EQ(read_with(100002, le + bytes({0x3D, 0xD8, 0x00, 0xDE})), std::wstring(4095, L'a') + L"\U0001F600");
    EXPECT_EQ(read_with(100003, be + bytes({0xD8, 0x3D, 0xDE, 0x00})), std::wstring(4095, L'a') + L"\U0001F600");
}

TEST_F(TextFiles, LinesTokensAndStepsBack)
{
    text_file_reader r;
    EXPECT_FALSE(r.unget(L'x'));
    r.from_string(L"a\n\nb");
    CStringW line;
    ASSERT_TRUE(r.read_line(line));
    EXPECT_STREQ(line, L"a");
    ASSERT_TRUE(r.read_line(line));
    EXPECT_STREQ(line, L"");
    ASSERT_TRUE(r.read_line(line));
    EXPECT_STREQ(line, L"b");
    EXPECT_FALSE(r.read_line(line));

    r.from_string(L" \t ab\tc  d\n");
    CStringW token;
    ASSERT_TRUE(r.read_token(token, true));
    EXPECT_STREQ(token, L"ab");
    EXPECT_EQ(r.get(), L'\t');
    ASSERT_TRUE(r.read_token(token, false));
    EXPECT_STREQ(token, L"c");
    EXPECT_EQ(r.get(), L' ');
    ASSERT_TRUE(r.read_token(token, true));
    EXPECT_STREQ(token, L"d");
    EXPECT_FALSE(r.read_token(token, true));

    // A string source drops a leading mark and starts again on rewind.
    const wchar_t text[] = L"\uFEFFxy";
    r.from_string(text, 3);
    EXPECT_EQ(r.get(), L'x');
    EXPECT_TRUE(r.rewind_text());
    EXPECT_EQ(r.get(), L'x');
    EXPECT_EQ(r.get(), L'y');
    EXPECT_EQ(r.get(), text_file_reader::end_of_text);
    EXPECT_EQ(r.approximate_bytes(), 0u);
}

TEST_F(TextFiles, MovedReaderContinuesAndRewoundFileStartsAgain)
{
    write_file(scratch.path() + "/t.txt", bytes({0xEF, 0xBB, 0xBF}) + "one\r\ntwo\r\n");
    text_file_reader r;
    ASSERT_TRUE(r.open(-2, path().c_str()));
    EXPECT_EQ(r.encoding(), 65001);
    EXPECT_EQ(r.file_size(), 13);
    CStringW line;
    ASSERT_TRUE(r.read_line(line));
    EXPECT_STREQ(line, L"one");
    text_file_reader moved(std::move(r));
    EXPECT_FALSE(static_cast<bool>(r));
    ASSERT_TRUE(moved.read_line(line));
    EXPECT_STREQ(line, L"two");
    EXPECT_FALSE(moved.read_line(line));
    EXPECT_EQ(moved.approximate_bytes(), 13u);
    ASSERT_TRUE(moved.rewind_text());
    ASSERT_TRUE(moved.read_line(line));
    EXPECT_STREQ(line, L"one");
    EXPECT_TRUE(moved.close());
    EXPECT_FALSE(moved.rewind_text());

    EXPECT_FALSE(r.open(0, path("missing.txt").c_str()));
    EXPECT_EQ(r.get_os_error(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(r.open(-7, path().c_str()));
    EXPECT_EQ(r.get_os_error(), platform::ERROR_INVALID_PARAMETER);
}

// --- CSV --------------------------------------------------------------------------------------

std::vector<std::wstring> fields_of(csv_file_reader &r, bool expected_result = true)
{
    std::vector<CStringW> fields;
    EXPECT_EQ(r.get_fields(fields), expected_result);
    return {fields.begin(), fields.end()};
}

TEST(CsvFiles, RecordsSplitIntoFields)
{
    using fields = std::vector<std::wstring>;
    const struct
    {
        const wchar_t *text;
        wchar_t separator;
        fields expected;
    } cases[] = {
        {L"\"x \"\"y\"\"\", z \n", L',', {L"x \"y\"", L"z"}},
        {L"   \t \n", L',', {}},
        {L"a,\n", L',', {L"a", L""}},
        {L" a b ,\"c,d\",e\"f\"g\n", L',', {L"a b", L"c,d", L"efg"}},
        {L"a\tb c\t\n", L'\t', {L"a", L"b c", L""}},
        {L"\" a \"\n", L',', {L" a "}},
        // A space, quote, CR or LF as separator keeps its own meaning.
        {L"a b\n", L' ', {L"a b"}},
        {L"a\"b\"c\n", L'"', {L"abc"}},
        {L"a\rb,c\n", L'\r', {L"ab,c"}},
        {L"a\nb", L'\n', {L"a"}},
    };
    for (const auto &c : cases)
    {
        csv_file_reader r(c.separator);
        r.from_string(c.text);
        EXPECT_EQ(fields_of(r), c.expected) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(CsvFiles, LineNumbersAndTheEndOfInput)
{
    csv_file_reader fresh;
    EXPECT_EQ(fresh.linenum(), 1);
    std::vector<CStringW> none;
    EXPECT_FALSE(fresh.get_fields(none));

    csv_file_reader r;
    r.from_string(L"\"one\ntwo\",3\n4");
    EXPECT_EQ(r.linenum(), 0);
    EXPECT_EQ(fields_of(r), (std::vector<std::wstring>{L"one\ntwo", L"3"}));
    EXPECT_EQ(r.linenum(), 2);
    EXPECT_EQ(fields_of(r), std::vector<std::wstring>{L"4"});
    EXPECT_EQ(r.linenum(), 3);
    EXPECT_TRUE(fields_of(r, false).empty());
    EXPECT_EQ(r.linenum(), 3);
    EXPECT_TRUE(r.reset());
    EXPECT_EQ(r.linenum(), 0);
    EXPECT_EQ(fields_of(r).size(), 2u);
}

class CsvWriting : public TextFiles
{
protected:
    template <typename F> std::string written(F write)
    {
        csv_file_writer w;
        EXPECT_TRUE(w.open(0, path().c_str()));
        write(w);
        EXPECT_TRUE(w.close());
        return read_file(scratch.path() + "/t.txt");
    }
};

TEST_F(CsvWriting, FieldsAreQuotedWhereNeeded)
{
    EXPECT_EQ(written([](csv_file_writer &w) { EXPECT_TRUE(w.put(1 | 8 | 4, L"a\"b")); }), ",\"a\"\"b\"\r\n");
    EXPECT_EQ(written([](csv_file_writer &w) { EXPECT_TRUE(w.put(L"", true)); }), "\"\"");
    EXPECT_EQ(written([](csv_file_writer &w) {
                  EXPECT_TRUE(w.put(2, L""));
                  EXPECT_TRUE(w.put(2, L"plain"));
                  EXPECT_TRUE(w.put(2, L"a,b"));
                  EXPECT_TRUE(w.put(4, L"x\ny"));
                  EXPECT_TRUE(w.format(2 | 4, L"%d\"", 7));
                  EXPECT_TRUE(w.putraw(L"\"raw\""));
              }),
              ",plain,\"a,b\",\"x\r\ny\"\r\n\"7\"\"\",\r\n\"raw\"");
    csv_file_writer tabbed(L'\t');
    EXPECT_TRUE(tabbed.is_escape_required(L"a\tb"));
    EXPECT_FALSE(tabbed.is_escape_required(L"a,b"));
}

// Fields written as they need, unforced, read back whole: a CR and the spaces at either end, which
// an unquoted field would lose, are quoted.
TEST_F(CsvWriting, UnforcedFieldsReadBackWhole)
{
    const std::vector<std::wstring> record{L"a\rb", L" padded ", L"end\t", L"in side", L"plain"};
    csv_file_writer w;
    ASSERT_TRUE(w.open(65001, path().c_str()));
    for (size_t k = 0; k < record.size(); ++k)
        ASSERT_TRUE(w.put(k + 1 < record.size() ? 2u : 4u, record[k].c_str()));
    ASSERT_TRUE(w.close());
    EXPECT_FALSE(w.is_escape_required(L"in side"));

    csv_file_reader r;
    ASSERT_TRUE(r.open(-2, path().c_str()));
    EXPECT_EQ(fields_of(r), record);
}

TEST_F(CsvWriting, WrittenRecordsReadBack)
{
    // 500 records span several flushes and chunks.
    const std::vector<std::wstring> record{L"\u65E5\u672C", L" padded ", L"q\"uote", L"", L"two\nlines"};
    csv_file_writer w;
    ASSERT_TRUE(w.open(65001, path().c_str()));
    for (int i = 0; i < 500; ++i)
        for (size_t k = 0; k < record.size(); ++k)
            ASSERT_TRUE(w.put(k + 1 < record.size() ? 2u | 8u : 4u | 8u, record[k].c_str()));
    ASSERT_TRUE(w.close());

    csv_file_reader r;
    ASSERT_TRUE(r.open(-2, path().c_str()));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(fields_of(r), record) << i;
    EXPECT_TRUE(fields_of(r, false).empty());
    EXPECT_EQ(r.linenum(), 1000);
}
} // namespace
