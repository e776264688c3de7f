// The numbered messages of pvxexport: each identifier names one key of "pvxexport.res.xml".
#pragma once

#include <pvx/pvx_app.h>

#include <cstdint>

namespace pvxexport_msg
{
// Message numbers that code passes to PvxLogMessage and the program's table turns into text. They
// run without a gap from 0 (outOfMemory) to 78 (invalidFloodWaterDurationThreshold), because each
// one is an index into that table. A new message therefore goes at the end together with its key;
// a number inserted in the middle would shift every later one onto a neighbour's text.
enum : uint32_t
{
    outOfMemory = 0,
    mainUsage = 1,
    txtUsage = 2,
    csvUsage = 3,
    ncUsage = 4,
    max2ncUsage = 5,
    max2csvUsage = 6,
    mcc2ncUsage = 7,
    mcc2csvUsage = 8,
    mccUsage = 9,
    mccConvHelp = 10,
    openSimulationLogFileFailed = 11,
    // Logged when an output file cannot be opened for writing, before a single line is out;
    // saveOutputFileFailed is for a write or close that fails later.
    createOutputFileFailed = 12,
    unknownOption = 13,
    noInputName = 14,
    noInputFolder = 15,
    tooManyParameters = 16,
    readLogFileFailed = 17,
    saveOutputFileFailed = 18,
    invalidDivCount = 19,
    noDivCount = 20,
    noOutputName = 21,
    noOutputFolder = 22,
    emptyLogFile = 23,
    invalidTimeUnit = 24,
    noDataSetPath = 25,
    loadDatasetFailed = 26,
    invalidCompressionLevel = 27,
    invalidProductKind = 28,
    invalidSymbolMark = 29,
    invalidWindowMessageFormat = 30,
    invalidAbortEventFormat = 31,
    openProcessFailed = 32,
    openAbortEventFailed = 33,
    createThreadFailed = 34,
    createOutputFolderFailed = 35,
    breachDefNotFound = 36,
    logFileHasNoTargets = 37,
    openFileFailed = 38,
    invalidFileFormat = 39,
    // Informational, like fileSaved: the CSV writer logs both in verbose mode.
    fileRemoved = 40,
    noLocationFolder = 41,
    invalidParameter = 42,
    noDatFiles = 43,
    meshIdOutOfRange = 44,
    duplicatedMeshId = 45,
    meshRowColOutOfRange = 46,
    openLogFailed = 47,
    noCaseName = 48,
    noRootFolder = 49,
    fileDoesNotExist = 50,
    invalidKeywordValue = 51,
    unknownKeyword = 52,
    keywordNotFound = 53,
    dimensionMismatch = 54,
    cellSizeMismatch = 55,
    originMismatch = 56,
    tooManyValues = 57,
    tooFewValues = 58,
    invalidRowColValue = 59,
    fileSaved = 60,
    fileLoaded = 61,
    undefinedEntry = 62,
    invalidEntryValue = 63,
    outputRangeTooLarge = 64,
    createCacheFailed = 65,
    saveCacheFailed = 66,
    loadCacheFailed = 67,
    cacheFileCreated = 68,
    cacheFileLoaded = 69,
    getFileAttributesFailed = 70,
    fileAttributesUnmatch = 71,
    invalidBreachIndex = 72,
    timeNotFound = 73,
    invalidGuideline = 74,
    loadProjectFileFailed = 75,
    coordinatesMismatch = 76,
    coordinateOriginOutOfRange = 77,
    invalidFloodWaterDurationThreshold = 78,
};
} // namespace pvxexport_msg

// One more than the highest identifier, 78 + 1. It has to be raised with each identifier added.
inline constexpr uint32_t kPvxexportMessageCount = 79;

// The message table of pvxexport, built at start-up; the identifiers above index it.
const CPvxMessageTable &PvxexportMessages();
// The identifiers and key names of that table.
const ORVA::resource_initialize_data &PvxexportMessageTableData();
