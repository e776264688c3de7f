/*
 * Keeps three 32-bit keys and advances them one plain byte at a time. The constructor stirs in the
 * password; encrypt and decrypt then XOR each byte with a byte derived from the keys and stir its
 * plain value. The keys carry over between calls, so data must be decrypted in the order it was
 * encrypted.
 */
#include "zip_cipher.h"

#include <zlib.h>

namespace ORVA::detail
{
namespace
{
// One byte of the reflected CRC-32, without the pre- and post-inversion of a whole CRC.
uint32_t crc_step(uint32_t crc, unsigned char byte) noexcept
{
    static const z_crc_t *const table = get_crc_table();
    return table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}
} // namespace

zip_cipher::zip_cipher(const char *password) noexcept
{
    for (const char *p = password; p != nullptr && *p != 0; ++p)
        stir(static_cast<unsigned char>(*p));
}

unsigned char zip_cipher::stream_byte() const noexcept
{
    const uint32_t t = (m_keys[2] | 2u) & 0xFFFFu;
    return static_cast<unsigned char>((t * (t ^ 1u)) >> 8);
}

void zip_cipher::stir(unsigned char plain) noexcept
{
    m_keys[0] = crc_step(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFFu)) * 134775813u + 1u;
    m_keys[2] = crc_step(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
}

void zip_cipher::encrypt(unsigned char *bytes, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char plain = bytes[i];
        bytes[i] = plain ^ stream_byte();
        // The saved plain byte is stirred because bytes[i] now holds cipher text; stirring that
        // would put decrypt out of step.
        stir(plain);
    }
}

void zip_cipher::decrypt(unsigned char *bytes, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        bytes[i] ^= stream_byte();
        stir(bytes[i]);
    }
}
} // namespace ORVA::detail
