// The numbered messages of pvxsolve: each identifier names one key of "pvxsolve.res.xml".
// Identifiers 49 to 52 are not used. Keys 43 to 47 are also the nouns that "isNotSpecified" takes.
#pragma once

#include <pvx/pvx_app.h>

#include <cstdint>

namespace pvxsolve_msg
{
// The values are written out because they index the message table: inserting or renumbering an
// entry without changing the table pairs identifiers with the wrong texts. The enumeration is
// unscoped over uint32_t, so a name converts to a plain message number without a cast.
enum : uint32_t
{
    // Zero is a real message, so a zero identifier cannot stand for "no message", unlike
    // pvxsolve_exit, where 0 is success.
    openProjectFileFailed = 0,
    loadProjectFileFailed = 1,
    saveProjectFileFailed = 2,
    loadDatasetFailed = 3,
    createDirectoryFailed = 4,
    noValidBoundaryConditions = 5,
    openResumeEventFailed = 6,
    setResumeEventFailed = 7,
    openProcessFailed = 8,
    openAbortEventFailed = 9,
    openDrawingEventFailed = 10,
    setDrawingEventFailed = 11,
    createSimulationLogFileFailed = 12,
    openLogFailed = 13,
    createSimulationThreadFailed = 14,
    beginSimulation = 15,
    saveLogFileFailed = 16,
    interruptSimulation = 17,
    parentProcessTerminated = 18,
    arithmeticError = 19,
    simulationTerminated = 20,
    // Message numbers are not exit codes: memory exhaustion is message 21 but exit code 1, while
    // exit code 21 is calcLimit. Both enumerations convert to integers silently, so the compiler
    // does not catch a mix-up.
    outOfMemory = 21,
    waitThreadError = 22,
    calcLimitExceeded = 23,
    simulationInterrupted = 24,
    notIntersectWithLeftLine = 25,
    notIntersectWithRightLine = 26,
    conditionError = 27,
    riverCellCountMismatch = 28,
    openDataFileFailed = 29,
    readDataFileFailed = 30,
    invalidDataIdentifier = 31,
    invalidMeshType = 32,
    coordModeMismatch = 33,
    coordOriginMismatch = 34,
    readLogFileFailed = 35,
    invalidLogInterval = 36,
    invalidCalcTime = 37,
    invalidMeshSize = 38,
    invalidCalcLimitMinutes = 39,
    invalidTerrainResol = 40,
    terrainResolRatioTooLarge = 41,
    tooManyArguments = 42,
    isNotSpecified = 43,
    dataSetFileName = 44,
    projectFileName = 45,
    simulationLogFileName = 46,
    calcTime = 47,
    invalidDataFileFormat = 48,
    // The explicit 53 keeps the gap after 48; without it this entry would become 49 and the
    // following texts would shift.
    useMeshForPlane = 53,
    useMeshForTerrain = 54,
    // Printed on standard error with the program name, since the command line is parsed before the
    // application log is opened.
    usage = 55,
    initializing = 56,
    openSimulationLogFailed = 57,
    invalidSimulationLogFormat = 58,
    getWaterGaugeLocationFailed = 59,
    createOutputFolderFailed = 60,
    readSimulationLogFailed = 61,
    readFileFailed = 62,
    readZipFileFailed = 63,
    createTempFileFailed = 64,
    createRiverMFileFailed = 65,
    createRiverPFileFailed = 66,
    createAlertLogFileFailed = 67,
    createCommonDatFileFailed = 68,
    createRadarPrecipFileFailed = 69,
    saveRadarPrecipFileFailed = 70,
    openTelemeterFileFailed = 71,
    invalidTelemeterFileFormat = 72,
    cannotGetStationCode = 73,
    readRiverDataFailed = 74,
    riverDataDoesNotExist = 75,
    cannotGetWaterGaugeData = 76,
    // CPvxRadarRainReader::SaveGridFile logs this number when it returns false.
    saveFileFailed = 77,
    rainfallItemName = 78,
    savingAlertLogFile = 79,
    savingPladuData = 80,
    savingRadarPrecipData = 81,
    precipDataDoesNotExist = 82,
    precipParameterHeader = 83,
    invalidReferenceTime = 84,
    invalidForecastHours = 85,
    invalidNerimHours = 86,
    noRailfallScenarios = 87,
    invalidTimestep = 88,
    usingTimestep = 89,
    loaded = 90,
    riverNotFound = 91,
    invalidDownstreamEndSlope = 92,
    // The highest identifier, one below kPvxsolveMessageCount: an entry added as 94 needs a count
    // of 95.
    meshCoordinateMismatch = 93,
};
} // namespace pvxsolve_msg

// The identifier count, 49 to 52 included.
inline constexpr uint32_t kPvxsolveMessageCount = 94;

// The message table of pvxsolve, built at start-up; the identifiers above index it.
const CPvxMessageTable &PvxsolveMessages();
// The identifiers and key names of that table.
const ORVA::resource_initialize_data &PvxsolveMessageTableData();
