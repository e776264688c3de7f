// The numbered messages of pvxpeak: each identifier names one key of "pvxpeak.res.xml".
#pragma once

#include <pvx/pvx_app.h>

#include <cstdint>

namespace pvxpeak_msg
{
enum : uint32_t
{
    outOfMemory = 0,       // no parameter
    usage = 1,             // {0} the program name
    openFileFailed = 2,    // {0} the CSV file
    invalidFileFormat = 3, // {0} the file, {1} the line number (0: the file as a whole)
    createFileFailed = 4,  // {0} the file
    copyFailed = 5,        // {0} the file, {1} its backup
    renameFailed = 6,      // {0} the file, {1} its backup
};
} // namespace pvxpeak_msg

inline constexpr uint32_t kPvxpeakMessageCount = 7;

// The message table of pvxpeak, built at start-up; the identifiers above index it.
const CPvxMessageTable &PvxpeakMessages();
