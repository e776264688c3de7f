// The project root: its attributes, loading with the real-time and extra-period steps, saving,
// and the opening of data files named by the project.
#include <pvx/project.h>

#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/realtime_inputs.h>

namespace xml = ORVA::xml;
namespace msg = pvxsolve_msg;

CPvxProject::CPvxProject(CPvxCalcSettings *settings) : CPvxConditionMgr(L"pluvix", this), m_settings(settings)
{
    // The raw pointer is taken before the move, because the move empties the local unique_ptr.
    // Children() then owns the folder, and m_folder only borrows it for the FindManager lookups,
    // so it is valid for as long as that child stays in the list.
    auto folder = std::make_unique<CPvxConditionFolder>(this);
    m_folder = folder.get();
    Children().push_back(std::move(folder));
}

// The run state goes first: the context and the log writers refer to the conditions.
CPvxProject::~CPvxProject()
{
    m_simulation.reset();
    m_resumeEvent.Reset();
    m_drawingEvent.Reset();
    m_simLogWriter.reset();
    m_displayLogWriter.reset();
}

// One list serves both directions: Load calls it with a reading CPvxXmlIo and Save with a writing
// one, so an attribute added here is read and written together. The view parameters are the
// exception, being a child element with a branch for each direction.
void CPvxProject::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_projectName);
    io.IoInt64(map, m_simTime);
    io.IoOptionalInt64(map, m_referenceTime);
    io.IoInt(map, m_transverseInterval);
    io.IoInt(map, m_terrainInterval);
    if (io.IsSaving())
    {
        ORVA::xml::document_ptr document = io.Document();
        m_viewParameters.Save(document, xml::createChildElement(document, io.Element(), L"viewParameters"));
    }
    else if (const xml::node_ptr views = xml::selectNode(io.Element(), L"viewParameters"))
    {
        m_viewParameters.Load(views);
    }
    io.IoUInt(map, m_calcSeconds);
    io.IoFloat(map, m_meshSize);
    io.IoIntPair(map, m_terrainResol);
    io.IoUInt(map, m_saveInterval);
    io.IoBool(map, m_excludeWaters);
    io.IoBool(map, m_excludeInlandWaters);
    io.IoBool(map, m_useLanduseDrainage);
    io.IoBool(map, m_landuseDrainageTimeEnabled);
    io.IoBool(map, m_landuseInitialAbstractionEnabled);
    io.IoInt(map, m_equationMode);
    io.IoOptionalFloat(map, m_planeDepthValidMin);
    io.IoOptionalFloat(map, m_stopCalcEqMotTime);
    io.IoFloat(map, m_coefDragBuilding);
    io.IoBool(map, m_calcBuildingSweptAwayIndex);
    io.IoBool(map, m_logBuildingSweptAwayIndex);
    io.IoOptionalFloat(map, m_speedMax);
    io.IoBool(map, m_allowNegativeWaterDepth);
    io.IoInt(map, m_riverConnectionMode);
    io.IoBool(map, m_enablePRConn);
    io.IoBool(map, m_useMainRiverWaterLevelWithHq);
    io.IoBool(map, m_useDrainageWaterLevelWithHq);
    io.IoInt(map, m_weirGlevMode);
    io.IoBool(map, m_enableBackwardCompatibleUseHq);
    io.IoBool(map, m_enableBackwardCompatibleLeveeIndexes);
    io.IoInt(map, m_sideOverFlowCoefThetaMode);
    io.IoBool(map, m_assessingPrecedenceForEachRiver);
    io.IoOptionalUInt(map, m_utmZone);
    io.IoDouble(map, m_centerLatitude);
    io.IoInt(map, m_coordMode);
    io.IoBool(map, m_calcSteadyFlow);
    io.IoBool(map, m_calcOnlySteadyFlow);
    io.IoDouble(map, m_initialPrecip);
    io.IoDouble(map, m_precipCorrectionFactor);
    io.IoBool(map, m_truncateByDrainGlev);
    io.IoInt(map, m_maxCatchmentSize);
    io.IoBool(map, m_useThreeLayerModel);
}

// The order matters. Attributes and children come first, because the real-time step searches the
// loaded children for gauges and may replace the times read from the attributes. The extra period
// then works from those final times. On false the project is left partly filled, so the caller has
// to discard it.
bool CPvxProject::Load(const xml::document_ptr &document)
{
    const xml::element_ptr root = document->documentElement();
    if (!root || root->nodeName() != L"pluvix")
        return false;
    const CPvxXmlIo io(document, root, false);
    IoAttributes(io);
    // A value outside 0 to 2 falls back to 2 instead of failing the load: 5 and -1 both become 2,
    // while 1 stays.
    if (m_sideOverFlowCoefThetaMode.value < 0 || m_sideOverFlowCoefThetaMode.value > 2)
        m_sideOverFlowCoefThetaMode.value = 2;
    PvxLoadChildrenByName(io, Children());
    if (!LoadRealTimeInputs() || !StartExtraPeriod())
        return false;
    // Each manager is given the whole list, since a connection may lead to a river of another
    // manager. That is why this loop waits until the children of all of them are loaded.
    for (CPvxBaseRiverMgr *manager : m_riverMgrs)
        manager->ResolveConnections(m_riverMgrs);
    for (CPvxCondition *child : Children())
        child->AfterLoad();
    return true;
}

// Returns true when the settings do not describe a complete real-time run, so an ordinary project
// loads with its own times. False is kept for inputs that were asked for and could not be
// prepared.
bool CPvxProject::LoadRealTimeInputs()
{
    const CPvxCalcSettings &s = *m_settings;
    const CPvxNerimArea &a = s.area;
    // The corners must form a box with positive extent, south-west strictly below north-east on
    // both axes. A coordinate of exactly 0 counts as not given.
    const bool complete = !s.nerimFolder.empty() && s.referenceTime.is_valid() && s.nHours > 0 &&
                          a.swLatitude != 0 && a.swLongitude != 0 && a.neLatitude != 0 && a.neLongitude != 0 &&
                          a.swLatitude < a.neLatitude && a.swLongitude < a.neLongitude;
    if (!complete)
        return true;
    if (!s.workDataFolder.empty())
    {
        if (!PrepareRadarPrecip(s, *this, s.workDataFolder))
            return false;
        m_referenceTime.value = s.referenceTime.value();
        m_referenceTime.set = true;
        // The simulation starts nHours before the reference time, so with nHours 3 and a reference
        // of 12:00 it starts at 09:00. The cast comes before the multiplication to keep the
        // product in 64 bits.
        m_simTime.value =
            m_referenceTime.value - static_cast<int64_t>(s.nHours) * pvx_realtime::kMillisecondsPerHour;
    }
    return PrepareWaterLevelObservations();
}

// Adds a forecast after the reference time. An extraPrecip of 0 is a valid dry period, while a
// negative one, or extraHours of 0 or less, means that no period was asked for.
bool CPvxProject::StartExtraPeriod()
{
    CPvxCalcSettings &s = *m_settings;
    if (s.extraHours <= 0 || s.extraPrecip < 0 || !m_referenceTime.set)
        return true;
    CPvxRainfallMgr *rainfalls = m_folder->FindManager<CPvxRainfallMgr>();
    if (rainfalls == nullptr || rainfalls->Children().empty())
    {
        PvxSetExitCode(pvxsolve_exit::condition);
        PvxLogMessage(ORVA::syslog_error, msg::noRailfallScenarios);
        return false;
    }
    rainfalls->StartExtraPeriod(s.extraPrecip, m_referenceTime.value);
    // calcTime is in seconds and the two times are in milliseconds. With extraHours 6 and a start
    // three hours before the reference time it becomes 21600 + 10800 = 32400. The result goes into
    // the settings shared with the application, replacing the calculation time held there.
    s.calcTime = static_cast<uint32_t>(static_cast<int64_t>(s.extraHours) * 3600 +
                                       (m_referenceTime.value - m_simTime.value) / 1000);
    return true;
}

// The returned element is not yet attached to the document; the caller has to append it as the
// root.
xml::element_ptr CPvxProject::Save(const xml::document_ptr &document)
{
    const xml::element_ptr root = document->createElement(XmlElementName());
    const CPvxXmlIo io(document, root, true);
    IoAttributes(io);
    for (CPvxCondition *child : Children())
        child->Save(io);
    return root;
}

// --- data files ---------------------------------------------------------------------------------

bool CPvxProject::IsSafeDataName(const wchar_t *dataName)
{
    return PvxIsSafeDataName(dataName);
}

// Tries the open callback on the work data folder and then on the data folder, so a file prepared
// for this run hides one of the same name in the data folder. A failed open just moves on to the
// next folder, and the error is logged once, after both have failed.
template <class Open> bool CPvxProject::OpenInDataFolders(const wchar_t *dataName, Open open) const
{
    // A name from the project only ever reaches below the data folders.
    if (!IsSafeDataName(dataName))
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidDataIdentifier, dataName != nullptr ? dataName : L"");
        return false;
    }
    // The message names every folder searched, so a project copied away from its data shows
    // where the data were looked for.
    ORVA::CStringW searched;
    for (const ORVA::pathname *folder : {&m_settings->workDataFolder, &m_settings->dataFolder})
    {
        if (folder->empty())
            continue;
        if (open(ORVA::pathname(*folder + dataName)))
            return true;
        if (!searched.IsEmpty())
            searched += L", ";
        searched += folder->c_str();
    }
    PvxLogMessage(ORVA::syslog_error, msg::openDataFileFailed, dataName, searched.IsEmpty() ? L"-" : searched.GetString());
    return false;
}

bool CPvxProject::OpenDataFile(ORVA::stdio_file_ex &file, const wchar_t *dataName) const
{
    return OpenInDataFolders(dataName, [&](const ORVA::pathname &path) { return file.open(path, L"rb", false); });
}

bool CPvxProject::OpenGzDataFile(ORVA::gzip_file &file, const wchar_t *dataName) const
{
    return OpenInDataFolders(dataName, [&](const ORVA::pathname &path) { return file.open(path, L"rb"); });
}

// The size reported is that of the file as stored, before decompression, which is why it is first
// opened as a plain file. *storedSize is written before the gzip open, so it can be set even when
// the result is false.
bool CPvxProject::OpenGzDataFile(ORVA::gzip_file &file, const wchar_t *dataName, int64_t *storedSize) const
{
    return OpenInDataFolders(dataName, [&](const ORVA::pathname &path) {
        ORVA::stdio_file_ex stored;
        if (!stored.open(path, L"rb", false))
            return false;
        *storedSize = stored.file_length();
        stored.close();
        return file.open(path, L"rb");
    });
}
