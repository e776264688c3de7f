// The C runtime's pseudo-random generator as the stored particle and cloud layouts expect it:
// a linear congruential sequence (seed x 214013 + 2531011, result bits 16 to 30), one seed for the
// whole process, starting at 1. glibc's rand() gives another sequence, so the renderer calls this
// one; the library itself never seeds it.
#pragma once

#include <cstdint>

namespace platform
{

// The next value in 0..32767.
int crt_rand() noexcept;

// Sets the process-wide seed. For tests only, so that a sequence can be replayed.
void crt_srand_for_tests(uint32_t seed) noexcept;

} // namespace platform
