/*
 * Checks the MD5 functions against published digests, with messages fed in one call, byte by byte
 * and in uneven pieces. Digests are compared as upper-case hex text, so the checks cover the
 * conversion to text as well. A context goes through init, updates and final, in that order, and
 * is initialised again before it takes the next message.
 */
#include <orva/md5.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::string digest_text(const std::string &message)
{
    ORVA::MD5_CTX context;
    ORVA::MD5Init(&context);
    ORVA::MD5Update(&context, message.data(), message.size());
    unsigned char digest[16];
    ORVA::MD5Final(digest, &context);
    // Sixteen bytes give 32 hex digits, and the last place is for the terminator that the
    // conversion to std::string depends on.
    char text[33];
    ORVA::MD5ToAscii(digest, text);
    return text;
}

TEST(Md5, TestSuiteOfRfc1321)
{
    const struct
    {
        std::string message;
        const char *digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(digest_text(c.message), c.digest) << c.message;
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole)
{
    ORVA::MD5_CTX context;
    ORVA::MD5Init(&context);
    for (char c : std::string("abc"))
        ORVA::MD5Update(&context, &c, 1);
    unsigned char digest[16];
    ORVA::MD5Final(digest, &context);
    wchar_t text[34];
    // The marks show a write past the end: digits fill 0 to 31, the terminator 32, and 33 must
    // stay.
    std::wmemset(text, L'#', 34);
    ORVA::MD5ToAscii(digest, text);
    EXPECT_STREQ(text, L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(text[33], L'#');
    const unsigned char zeros[sizeof context] = {};
    EXPECT_EQ(std::memcmp(&context, zeros, sizeof context), 0);

    // Pieces that straddle block borders, against one call over the same bytes.
    std::string message;
    for (int i = 0; i < 1000; ++i)
        message += static_cast<char>(i * 7);
    ORVA::MD5Init(&context);
    // Steps run 1, 4, 13, 40, 24, 73 and so on; min cuts the last one to the bytes left.
    for (size_t at = 0, step = 1; at < message.size(); at += step, step = step * 3 % 97 + 1)
        ORVA::MD5Update(&context, message.data() + at, std::min(step, message.size() - at));
    ORVA::MD5Final(digest, &context);
    char pieces[33];
    ORVA::MD5ToAscii(digest, pieces);
    EXPECT_EQ(pieces, digest_text(message));
}

// A million times "a": a widely published long-message value.
TEST(Md5, MillionLetters)
{
    EXPECT_EQ(digest_text(std::string(1000000, 'a')), "7707D6AE4E027C70EEA2A935C2296F21");
}
} // namespace
