// A request on the desktop's command socket as another program of the user sends it: the 32-bit
// little-endian length, then that many bytes of UTF-16LE text, whose command is parsed with the
// bracket grammar. The length the peer claims need not match the bytes that follow.
#include "support.h"

#include <orva/ui/command_service.h>
#include <orva/ui/module_mgr.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t claimed = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                             (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    // The service reads only what the length claims, and only when it is acceptable.
    if (!ORVA::command_service::valid_request_size(claimed) || size - 4 < claimed)
        return 0;
    ORVA::CStringW text;
    if (!ORVA::command_service::decode_request(data + 4, claimed, text))
        return 0;
    ORVA::CStringW name;
    std::vector<ORVA::CStringW> args;
    (void)ORVA::ParseDdeCommand(text.GetString(), static_cast<size_t>(text.GetLength()), name, args);
    return 0;
}
