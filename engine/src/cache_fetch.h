// A request for the cache line holding an address, ahead of its use. The compiler's own builtin
// is dropped as dead code by GCC 12 where its address is a pointer loaded from a container (the
// walks over the blocks and connectors), so on x86-64 the instruction is written out.
#pragma once

namespace SkEngine
{

inline void FetchLine(const void *address)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    __builtin_prefetch(address);
#endif
}

} // namespace SkEngine
