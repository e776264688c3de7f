// The numbered messages of pvxjournal: each identifier names one key of "pvxjournal.res.xml".
#pragma once

#include <pvx/pvx_app.h>

#include <cstdint>

namespace pvxjournal_msg
{
enum : uint32_t
{
    outOfMemory = 0,
    loadProjectFileFailed = 1,      // {0} the project
    wrongProjectFile = 2,           // {0} the project
    tooManyWaterGauges = 3,         // {0} the project, {1} station code, {2} point code
    waterGaugeNotFound = 4,         // {0} the project, {1} station code, {2} point code
    getAttributeFailed = 5,         // {0} the attribute name
    openSimulationLogFailed = 6,    // {0} the log set
    invalidSimulationLogFormat = 7, // {0} the log set
    loadRiverShapeFailed = 8,       // {0} the log set
    tooManyArguments = 9,
    projectFileRequired = 10,
    logFileRequired = 11,
    outputFileRequired = 12,
    riverShapeNotFound = 13, // {0} the river id
    cellIndexOutOfRange = 14, // {0} the river id, {1} the cell index
    headerExportRiver1 = 15,  // to headerExportRiver8 = 22
    usage = 23,               // {0} the program name
    tooManyRiverDams = 24,    // {0} the project, {1} the dam name
    riverDamNotFound = 25,    // {0} the project, {1} the dam name
    loadDamInfo = 26,         // {0} the log set
    damIdNotFound = 27,       // {0} the dam id
    damIndexOutOfRange = 28,  // {0} the dam id, {1} the dam index
    headerExportRiverDam1 = 29, // to headerExportRiverDam5 = 33
    invalidRiverId = 34,        // {0} the value
};
} // namespace pvxjournal_msg

inline constexpr uint32_t kPvxjournalMessageCount = 35;
inline constexpr uint32_t kPvxjournalRiverColumns = 8;
inline constexpr uint32_t kPvxjournalDamColumns = 5;

// The message table of pvxjournal, built at start-up; the identifiers above index it.
const CPvxMessageTable &PvxjournalMessages();
