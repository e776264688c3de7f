// The MD5 message digest of RFC 1321 over a caller-owned state record, and the text form of a
// digest. Any number of updates may follow one another: the digest is that of the concatenated
// bytes. MD5Final clears the record, which must be initialised again before reuse.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ORVA
{
struct MD5_CTX
{
    uint32_t state[4]; // the chaining values A, B, C, D
    uint32_t count[2]; // message bits so far, low word first
    unsigned char buffer[64];
};
static_assert(sizeof(MD5_CTX) == 88);

void MD5Init(MD5_CTX *context);
void MD5Update(MD5_CTX *context, const void *data, size_t size);
// Pads the message, writes A, B, C, D as 16 little-endian bytes and zeroes the record.
void MD5Final(unsigned char digest[16], MD5_CTX *context);
// 32 upper-case hexadecimal digits, high nibble first, and a terminator: 33 characters.
void MD5ToAscii(const unsigned char digest[16], char *text);
void MD5ToAscii(const unsigned char digest[16], wchar_t *text);
} // namespace ORVA
