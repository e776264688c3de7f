// The message table of pvxexport over "pvxexport.res.xml".
#include <pvx/pvxexport_messages.h>

#include <iterator>

namespace
{
// Pairs the numeric ids that the code passes to PvxLogMessage and PvxFormatMessage with string
// names spelled like the constants. The compiler does not tie the two spellings together, so a
// renamed or added id needs its string changed by hand. The row {0, nullptr} closes the list and
// has to stay last. constinit makes the compiler reject the array unless it is initialised at
// compile time, so g_messages can be constructed from it whatever the order of the other start-up
// code.
constinit const ORVA::resource_id_name_pair kPvxexportStrings[] = {
    {pvxexport_msg::outOfMemory, L"outOfMemory"},
    {pvxexport_msg::mainUsage, L"mainUsage"},
    {pvxexport_msg::txtUsage, L"txtUsage"},
    {pvxexport_msg::csvUsage, L"csvUsage"},
    {pvxexport_msg::ncUsage, L"ncUsage"},
    {pvxexport_msg::max2ncUsage, L"max2ncUsage"},
    {pvxexport_msg::max2csvUsage, L"max2csvUsage"},
    {pvxexport_msg::mcc2ncUsage, L"mcc2ncUsage"},
    {pvxexport_msg::mcc2csvUsage, L"mcc2csvUsage"},
    {pvxexport_msg::mccUsage, L"mccUsage"},
    {pvxexport_msg::mccConvHelp, L"mccConvHelp"},
    {pvxexport_msg::openSimulationLogFileFailed, L"openSimulationLogFileFailed"},
    {pvxexport_msg::createOutputFileFailed, L"createOutputFileFailed"},
    {pvxexport_msg::unknownOption, L"unknownOption"},
    {pvxexport_msg::noInputName, L"noInputName"},
    {pvxexport_msg::noInputFolder, L"noInputFolder"},
    {pvxexport_msg::tooManyParameters, L"tooManyParameters"},
    {pvxexport_msg::readLogFileFailed, L"readLogFileFailed"},
    {pvxexport_msg::saveOutputFileFailed, L"saveOutputFileFailed"},
    {pvxexport_msg::invalidDivCount, L"invalidDivCount"},
    {pvxexport_msg::noDivCount, L"noDivCount"},
    {pvxexport_msg::noOutputName, L"noOutputName"},
    {pvxexport_msg::noOutputFolder, L"noOutputFolder"},
    {pvxexport_msg::emptyLogFile, L"emptyLogFile"},
    {pvxexport_msg::invalidTimeUnit, L"invalidTimeUnit"},
    {pvxexport_msg::noDataSetPath, L"noDataSetPath"},
    {pvxexport_msg::loadDatasetFailed, L"loadDatasetFailed"},
    {pvxexport_msg::invalidCompressionLevel, L"invalidCompressionLevel"},
    {pvxexport_msg::invalidProductKind, L"invalidProductKind"},
    {pvxexport_msg::invalidSymbolMark, L"invalidSymbolMark"},
    {pvxexport_msg::invalidWindowMessageFormat, L"invalidWindowMessageFormat"},
    {pvxexport_msg::invalidAbortEventFormat, L"invalidAbortEventFormat"},
    {pvxexport_msg::openProcessFailed, L"openProcessFailed"},
    {pvxexport_msg::openAbortEventFailed, L"openAbortEventFailed"},
    {pvxexport_msg::createThreadFailed, L"createThreadFailed"},
    {pvxexport_msg::createOutputFolderFailed, L"createOutputFolderFailed"},
    {pvxexport_msg::breachDefNotFound, L"breachDefNotFound"},
    {pvxexport_msg::logFileHasNoTargets, L"logFileHasNoTargets"},
    {pvxexport_msg::openFileFailed, L"openFileFailed"},
    {pvxexport_msg::invalidFileFormat, L"invalidFileFormat"},
    {pvxexport_msg::fileRemoved, L"fileRemoved"},
    {pvxexport_msg::noLocationFolder, L"noLocationFolder"},
    {pvxexport_msg::invalidParameter, L"invalidParameter"},
    {pvxexport_msg::noDatFiles, L"noDatFiles"},
    {pvxexport_msg::meshIdOutOfRange, L"meshIdOutOfRange"},
    {pvxexport_msg::duplicatedMeshId, L"duplicatedMeshId"},
    {pvxexport_msg::meshRowColOutOfRange, L"meshRowColOutOfRange"},
    {pvxexport_msg::openLogFailed, L"openLogFailed"},
    {pvxexport_msg::noCaseName, L"noCaseName"},
    {pvxexport_msg::noRootFolder, L"noRootFolder"},
    {pvxexport_msg::fileDoesNotExist, L"fileDoesNotExist"},
    {pvxexport_msg::invalidKeywordValue, L"invalidKeywordValue"},
    {pvxexport_msg::unknownKeyword, L"unknownKeyword"},
    {pvxexport_msg::keywordNotFound, L"keywordNotFound"},
    {pvxexport_msg::dimensionMismatch, L"dimensionMismatch"},
    {pvxexport_msg::cellSizeMismatch, L"cellSizeMismatch"},
    {pvxexport_msg::originMismatch, L"originMismatch"},
    {pvxexport_msg::tooManyValues, L"tooManyValues"},
    {pvxexport_msg::tooFewValues, L"tooFewValues"},
    {pvxexport_msg::invalidRowColValue, L"invalidRowColValue"},
    {pvxexport_msg::fileSaved, L"fileSaved"},
    {pvxexport_msg::fileLoaded, L"fileLoaded"},
    {pvxexport_msg::undefinedEntry, L"undefinedEntry"},
    {pvxexport_msg::invalidEntryValue, L"invalidEntryValue"},
    {pvxexport_msg::outputRangeTooLarge, L"outputRangeTooLarge"},
    {pvxexport_msg::createCacheFailed, L"createCacheFailed"},
    {pvxexport_msg::saveCacheFailed, L"saveCacheFailed"},
    {pvxexport_msg::loadCacheFailed, L"loadCacheFailed"},
    {pvxexport_msg::cacheFileCreated, L"cacheFileCreated"},
    {pvxexport_msg::cacheFileLoaded, L"cacheFileLoaded"},
    {pvxexport_msg::getFileAttributesFailed, L"getFileAttributesFailed"},
    {pvxexport_msg::fileAttributesUnmatch, L"fileAttributesUnmatch"},
    {pvxexport_msg::invalidBreachIndex, L"invalidBreachIndex"},
    {pvxexport_msg::timeNotFound, L"timeNotFound"},
    {pvxexport_msg::invalidGuideline, L"invalidGuideline"},
    {pvxexport_msg::loadProjectFileFailed, L"loadProjectFileFailed"},
    {pvxexport_msg::coordinatesMismatch, L"coordinatesMismatch"},
    {pvxexport_msg::coordinateOriginOutOfRange, L"coordinateOriginOutOfRange"},
    {pvxexport_msg::invalidFloodWaterDurationThreshold, L"invalidFloodWaterDurationThreshold"},
    {0, nullptr},
};

// Bundles the pair list with its sizes for the CPvxMessageTable constructor. std::size also counts
// the closing {0, nullptr} row, so the second field is one more than the number of real messages,
// and it follows the array by itself when a row is added. kPvxexportMessageCount is a separate
// constant that this initialiser does not derive from the array. The other fields stay null or
// zero, and the order of the values must match the members of the struct.
constinit const ORVA::resource_initialize_data kPvxexportTable = {
    kPvxexportStrings,
    static_cast<int>(std::size(kPvxexportStrings)),
    kPvxexportMessageCount,
    nullptr,
    0,
    nullptr,
    0,
};

// Built while the program starts, before the path configuration loads every module's texts.
const CPvxMessageTable g_messages(L"pvxexport.res.xml", kPvxexportTable);
} // namespace

// Hands out a reference to the one namespace-scope table; the call itself constructs and loads
// nothing. CPvxexportApp's constructor and the CSV test fixture call it and discard the result.
// Such a reference from outside also matters to the linker: if this object file sits in a static
// library, it is linked in only when one of its symbols is needed, and without it the constructor
// of g_messages would not run.
const CPvxMessageTable &PvxexportMessages()
{
    return g_messages;
}

// Gives access to the plain data below the message object, for code that wants the ids and names
// without going through CPvxMessageTable. The data is constant-initialised, so the reference can
// be read even while other static objects are still being constructed.
const ORVA::resource_initialize_data &PvxexportMessageTableData()
{
    return kPvxexportTable;
}
