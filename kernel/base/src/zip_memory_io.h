// minizip's file-function tables over memory. The "file name" handed to minizip's open is the
// memory itself: a memory_source for reading, the xbuffer for writing.
#pragma once

#include <ioapi.h>

#include <cstddef>
#include <cstdint>

namespace ORVA::detail
{
struct memory_source
{
    const void *bytes;
    uint64_t count;
};

// Read only: any other mode is refused. Seeks clamp to the end and refuse positions before 0.
zlib_filefunc64_def memory_input_functions();
// Writes from offset 0 of the buffer, growing it; an allocation failure writes nothing.
zlib_filefunc64_def memory_output_functions();
} // namespace ORVA::detail
