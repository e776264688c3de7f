// The traditional zip stream cipher. Three keys are stirred by every plain byte; each encrypted
// entry starts with a 12-byte header whose last plain byte lets a reader test the password.
// It protects nothing against anyone who wants the data and is no place for secrets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ORVA::detail
{
constexpr size_t kZipCipherHeader = 12;

class zip_cipher
{
public:
    explicit zip_cipher(const char *password) noexcept;

    void encrypt(unsigned char *bytes, size_t count) noexcept;
    void decrypt(unsigned char *bytes, size_t count) noexcept;

private:
    unsigned char stream_byte() const noexcept;
    void stir(unsigned char plain) noexcept;

    uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};
} // namespace ORVA::detail
