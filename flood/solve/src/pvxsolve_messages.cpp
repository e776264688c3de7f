// The message table of pvxsolve over "pvxsolve.res.xml".
#include <pvx/pvxsolve_messages.h>

#include <iterator>

namespace
{
// Pairs each message id of pvxsolve with a wide-string name and offers the pairs to the rest of
// the program in two forms. The array feeds kPvxsolveTable, which adds the counts, and that record
// in turn feeds g_messages, which binds it to the resource file name. PvxsolveMessages returns the
// bound object, PvxsolveMessageTableData the bare record. The array and the record are constinit,
// so both are complete before the constructor of g_messages reads them. A name must be spelled
// exactly like its id, and the pair of 0 and nullptr has to stay last as the end mark.
constinit const ORVA::resource_id_name_pair kPvxsolveStrings[] = {
    {pvxsolve_msg::openProjectFileFailed, L"openProjectFileFailed"},
    {pvxsolve_msg::loadProjectFileFailed, L"loadProjectFileFailed"},
    {pvxsolve_msg::saveProjectFileFailed, L"saveProjectFileFailed"},
    {pvxsolve_msg::loadDatasetFailed, L"loadDatasetFailed"},
    {pvxsolve_msg::createDirectoryFailed, L"createDirectoryFailed"},
    {pvxsolve_msg::noValidBoundaryConditions, L"noValidBoundaryConditions"},
    {pvxsolve_msg::openResumeEventFailed, L"openResumeEventFailed"},
    {pvxsolve_msg::setResumeEventFailed, L"setResumeEventFailed"},
    {pvxsolve_msg::openProcessFailed, L"openProcessFailed"},
    {pvxsolve_msg::openAbortEventFailed, L"openAbortEventFailed"},
    {pvxsolve_msg::openDrawingEventFailed, L"openDrawingEventFailed"},
    {pvxsolve_msg::setDrawingEventFailed, L"setDrawingEventFailed"},
    {pvxsolve_msg::createSimulationLogFileFailed, L"createSimulationLogFileFailed"},
    {pvxsolve_msg::openLogFailed, L"openLogFailed"},
    {pvxsolve_msg::createSimulationThreadFailed, L"createSimulationThreadFailed"},
    {pvxsolve_msg::beginSimulation, L"beginSimulation"},
    {pvxsolve_msg::saveLogFileFailed, L"saveLogFileFailed"},
    {pvxsolve_msg::interruptSimulation, L"interruptSimulation"},
    {pvxsolve_msg::parentProcessTerminated, L"parentProcessTerminated"},
    {pvxsolve_msg::arithmeticError, L"arithmeticError"},
    {pvxsolve_msg::simulationTerminated, L"simulationTerminated"},
    {pvxsolve_msg::outOfMemory, L"outOfMemory"},
    {pvxsolve_msg::waitThreadError, L"waitThreadError"},
    {pvxsolve_msg::calcLimitExceeded, L"calcLimitExceeded"},
    {pvxsolve_msg::simulationInterrupted, L"simulationInterrupted"},
    {pvxsolve_msg::notIntersectWithLeftLine, L"notIntersectWithLeftLine"},
    {pvxsolve_msg::notIntersectWithRightLine, L"notIntersectWithRightLine"},
    {pvxsolve_msg::conditionError, L"conditionError"},
    {pvxsolve_msg::riverCellCountMismatch, L"riverCellCountMismatch"},
    {pvxsolve_msg::openDataFileFailed, L"openDataFileFailed"},
    {pvxsolve_msg::readDataFileFailed, L"readDataFileFailed"},
    {pvxsolve_msg::invalidDataIdentifier, L"invalidDataIdentifier"},
    {pvxsolve_msg::invalidMeshType, L"invalidMeshType"},
    {pvxsolve_msg::coordModeMismatch, L"coordModeMismatch"},
    {pvxsolve_msg::coordOriginMismatch, L"coordOriginMismatch"},
    {pvxsolve_msg::readLogFileFailed, L"readLogFileFailed"},
    {pvxsolve_msg::invalidLogInterval, L"invalidLogInterval"},
    {pvxsolve_msg::invalidCalcTime, L"invalidCalcTime"},
    {pvxsolve_msg::invalidMeshSize, L"invalidMeshSize"},
    {pvxsolve_msg::invalidCalcLimitMinutes, L"invalidCalcLimitMinutes"},
    {pvxsolve_msg::invalidTerrainResol, L"invalidTerrainResol"},
    {pvxsolve_msg::terrainResolRatioTooLarge, L"terrainResolRatioTooLarge"},
    {pvxsolve_msg::tooManyArguments, L"tooManyArguments"},
    {pvxsolve_msg::isNotSpecified, L"isNotSpecified"},
    {pvxsolve_msg::dataSetFileName, L"dataSetFileName"},
    {pvxsolve_msg::projectFileName, L"projectFileName"},
    {pvxsolve_msg::simulationLogFileName, L"simulationLogFileName"},
    {pvxsolve_msg::calcTime, L"calcTime"},
    {pvxsolve_msg::invalidDataFileFormat, L"invalidDataFileFormat"},
    {pvxsolve_msg::useMeshForPlane, L"useMeshForPlane"},
    {pvxsolve_msg::useMeshForTerrain, L"useMeshForTerrain"},
    {pvxsolve_msg::usage, L"usage"},
    {pvxsolve_msg::initializing, L"initializing"},
    {pvxsolve_msg::openSimulationLogFailed, L"openSimulationLogFailed"},
    {pvxsolve_msg::invalidSimulationLogFormat, L"invalidSimulationLogFormat"},
    {pvxsolve_msg::getWaterGaugeLocationFailed, L"getWaterGaugeLocationFailed"},
    {pvxsolve_msg::createOutputFolderFailed, L"createOutputFolderFailed"},
    {pvxsolve_msg::readSimulationLogFailed, L"readSimulationLogFailed"},
    {pvxsolve_msg::readFileFailed, L"readFileFailed"},
    {pvxsolve_msg::readZipFileFailed, L"readZipFileFailed"},
    {pvxsolve_msg::createTempFileFailed, L"createTempFileFailed"},
    {pvxsolve_msg::createRiverMFileFailed, L"createRiverMFileFailed"},
    {pvxsolve_msg::createRiverPFileFailed, L"createRiverPFileFailed"},
    {pvxsolve_msg::createAlertLogFileFailed, L"createAlertLogFileFailed"},
    {pvxsolve_msg::createCommonDatFileFailed, L"createCommonDatFileFailed"},
    {pvxsolve_msg::createRadarPrecipFileFailed, L"createRadarPrecipFileFailed"},
    {pvxsolve_msg::saveRadarPrecipFileFailed, L"saveRadarPrecipFileFailed"},
    {pvxsolve_msg::openTelemeterFileFailed, L"openTelemeterFileFailed"},
    {pvxsolve_msg::invalidTelemeterFileFormat, L"invalidTelemeterFileFormat"},
    {pvxsolve_msg::cannotGetStationCode, L"cannotGetStationCode"},
    {pvxsolve_msg::readRiverDataFailed, L"readRiverDataFailed"},
    {pvxsolve_msg::riverDataDoesNotExist, L"riverDataDoesNotExist"},
    {pvxsolve_msg::cannotGetWaterGaugeData, L"cannotGetWaterGaugeData"},
    {pvxsolve_msg::saveFileFailed, L"saveFileFailed"},
    {pvxsolve_msg::rainfallItemName, L"rainfallItemName"},
    {pvxsolve_msg::savingAlertLogFile, L"savingAlertLogFile"},
    {pvxsolve_msg::savingPladuData, L"savingPladuData"},
    {pvxsolve_msg::savingRadarPrecipData, L"savingRadarPrecipData"},
    {pvxsolve_msg::precipDataDoesNotExist, L"precipDataDoesNotExist"},
    {pvxsolve_msg::precipParameterHeader, L"precipParameterHeader"},
    {pvxsolve_msg::invalidReferenceTime, L"invalidReferenceTime"},
    {pvxsolve_msg::invalidForecastHours, L"invalidForecastHours"},
    {pvxsolve_msg::invalidNerimHours, L"invalidNerimHours"},
    {pvxsolve_msg::noRailfallScenarios, L"noRailfallScenarios"},
    {pvxsolve_msg::invalidTimestep, L"invalidTimestep"},
    {pvxsolve_msg::usingTimestep, L"usingTimestep"},
    {pvxsolve_msg::loaded, L"loaded"},
    {pvxsolve_msg::riverNotFound, L"riverNotFound"},
    {pvxsolve_msg::invalidDownstreamEndSlope, L"invalidDownstreamEndSlope"},
    {pvxsolve_msg::meshCoordinateMismatch, L"meshCoordinateMismatch"},
    {pvxsolve_msg::projectFileNotFound, L"projectFileNotFound"},
    {pvxsolve_msg::projectFileNotWellFormed, L"projectFileNotWellFormed"},
    {pvxsolve_msg::invalidMeshAttribute, L"invalidMeshAttribute"},
    {pvxsolve_msg::noGroundData, L"noGroundData"},
    {0, nullptr},
};

// Describes the array above for CPvxMessageTable. The second field is computed with std::size, so
// it grows by itself when a row is added, and it counts the closing {0, nullptr} pair as well:
// three named rows would give 4. The third field is a constant of its own and does not follow the
// array, so adding or removing a message means looking at both. The remaining fields are null
// pointers and zeros, as this table supplies nothing but the strings. The record keeps a pointer
// to the array, which is valid for the whole run because both have static storage.
constinit const ORVA::resource_initialize_data kPvxsolveTable = {
    kPvxsolveStrings, static_cast<int>(std::size(kPvxsolveStrings)), kPvxsolveMessageCount, nullptr, 0, nullptr, 0,
};

// Built while the program starts, before the path configuration loads every module's texts.
const CPvxMessageTable g_messages(L"pvxsolve.res.xml", kPvxsolveTable);
} // namespace

// Gives access to the one g_messages object, which is otherwise hidden in the unnamed namespace.
// Callers share it by const reference and must not free it. It is built during start-up, and C++
// leaves the order of such construction between source files open, so the constructor of a global
// object in another file cannot count on it being ready. Code that runs once the entry function
// has started can.
const CPvxMessageTable &PvxsolveMessages()
{
    return g_messages;
}

// Returns the plain record without going through g_messages. Since the record is
// constant-initialised, it is already filled in when the first constructor of a global object
// runs, so this call works at moments when PvxsolveMessages may still be too early. The reference
// and the pointers inside it stay valid until the program ends.
const ORVA::resource_initialize_data &PvxsolveMessageTableData()
{
    return kPvxsolveTable;
}
