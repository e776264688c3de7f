// The flood project: the root of the condition tree and the in-memory form of a project file
// (root element "pluvix"). Its attributes are the run-wide settings of a calculation, its first
// child the saved map views, its second the conditions folder with every manager.
//
// One project is made per run, loaded once on the main thread, driven by the run, and written back
// at most once. Load and Save let the DOM's dom_error pass to the caller, which reports it.
#pragma once

#include <pvx/calc_run.h>
#include <pvx/calc_settings.h>
#include <pvx/condition.h>
#include <pvx/condition_folder.h>
#include <pvx/grid_file.h>
#include <pvx/xml_io.h>

#include <orva/geodata/view_parameters.h>
#include <orva/geometry/values.h>
#include <orva/stdio_file.h>
#include <orva/stdio_file_ex.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>

#include <cstdint>
#include <memory>

class CQrvsLogWriter;

// Run-state objects whose types belong to the run: the run that creates one hands in its deleter.
template <class T> using CPvxRunOwned = std::unique_ptr<T, void (*)(T *)>;

class CPvxProject : public CPvxConditionMgr, public IPvxDataFiles
{
public:
    // The settings are not owned and must outlive the project.
    explicit CPvxProject(CPvxCalcSettings *settings);
    ~CPvxProject() override;

    // Reads the whole project from the document: false for a root other than "pluvix" (nothing is
    // read then) and when a real-time input or the extra rainfall period fails (what was read
    // stays).
    bool Load(const ORVA::xml::document_ptr &document);
    // The root element "pluvix", made in the document and filled; the caller appends it to the
    // document and writes the file.
    ORVA::xml::element_ptr Save(const ORVA::xml::document_ptr &document);
    void IoAttributes(const CPvxXmlIo &io) override;

    // Gathers the water-level observations of the gauges of a real-time run.
    bool PrepareWaterLevelObservations();

    // Opens a data file named by the project, for reading ("rb"): from the work data folder when
    // one is set, else from the data folder. A name that is empty, absolute or steps up with ".."
    // is refused (message 31), a file that does not open is reported (message 29); both false.
    bool OpenDataFile(ORVA::stdio_file_ex &file, const wchar_t *dataName) const override;
    bool OpenGzDataFile(ORVA::gzip_file &file, const wchar_t *dataName) const;
    // The same, also giving the size of the file as stored (compressed), which bounds what its
    // counts may claim.
    bool OpenGzDataFile(ORVA::gzip_file &file, const wchar_t *dataName, int64_t *storedSize) const;
    // Whether a name from the project may be looked up below a data folder: not empty, not
    // beginning with a separator or a drive, no ".." component (either separator).
    static bool IsSafeDataName(const wchar_t *dataName);

    CPvxCalcSettings *Settings() const noexcept { return m_settings; }
    CPvxConditionFolder &Folder() const noexcept { return *m_folder; }
    const CPvxRiverMgrList &RiverManagers() const noexcept { return m_riverMgrs; }
    // Called by each river manager as it is constructed.
    void AddRiverManager(CPvxBaseRiverMgr *manager) { m_riverMgrs.push_back(manager); }

    // --- run-wide attributes (member order) --------------------------------------------------
    CPvxAttr<ORVA::CStringW> m_projectName{L"name", {}};
    CPvxAttr<int64_t> m_simTime{L"simTime", 0};
    CPvxAttr<int32_t> m_transverseInterval{L"transverseInterval", 0};
    CPvxAttr<int32_t> m_terrainInterval{L"terrainInterval", 0};
    ORVA::CORVAViewParameters m_viewParameters;
    CPvxAttr<uint32_t> m_calcSeconds{L"calcSeconds", 0};
    CPvxAttr<float> m_meshSize{L"meshSize", 0};
    CPvxAttr<ORVA::point_2<int32_t>> m_terrainResol{L"terrainResol", {0, 0}};
    CPvxAttr<uint32_t> m_saveInterval{L"saveInterval", 0};
    CPvxAttr<bool> m_excludeWaters{L"excludeWaters", false};
    CPvxAttr<bool> m_excludeInlandWaters{L"excludeInlandWaters", false};
    CPvxAttr<bool> m_useLanduseDrainage{L"useLanduseDrainage", false};
    CPvxAttr<bool> m_landuseDrainageTimeEnabled{L"landuseDrainageTimeEnabled", false};
    CPvxAttr<bool> m_landuseInitialAbstractionEnabled{L"landuseInitialAbstractionEnabled", false};
    CPvxAttr<int32_t> m_equationMode{L"equationMode", 2};
    CPvxAttr<float> m_coefDragBuilding{L"coefDragBuilding", 0.383f};
    CPvxOptAttr<float> m_speedMax{L"speedMax", 10.0f, true};
    CPvxAttr<int32_t> m_coordMode{L"coordMode", 0};
    CPvxOptAttr<uint32_t> m_utmZone{L"utmZone", 0, false};
    CPvxAttr<double> m_centerLatitude{L"centerLatitude", 0};
    CPvxAttr<double> m_initialPrecip{L"initialPrecip", 0};
    CPvxAttr<double> m_precipCorrectionFactor{L"precipCorrectionFactor", 1.0};
    CPvxAttr<bool> m_truncateByDrainGlev{L"truncateByDrainGlev", false};
    CPvxAttr<int32_t> m_maxCatchmentSize{L"maxCatchmentSize", 62500};
    CPvxAttr<bool> m_useThreeLayerModel{L"useThreeLayerModel", false};
    CPvxAttr<bool> m_calcBuildingSweptAwayIndex{L"calcBuildingSweptAwayIndex", false};
    CPvxAttr<bool> m_logBuildingSweptAwayIndex{L"logBuildingSweptAwayIndex", false};
    CPvxAttr<bool> m_allowNegativeWaterDepth{L"allowNegativeWaterDepth", true};
    CPvxAttr<int32_t> m_riverConnectionMode{L"riverConnectionMode", 0};
    CPvxAttr<bool> m_enablePRConn{L"enablePRConn", true};
    CPvxOptAttr<float> m_stopCalcEqMotTime{L"stopCalcEqMotTime", 0, false};
    CPvxAttr<bool> m_useMainRiverWaterLevelWithHq{L"useMainRiverWaterLevelWithHq", true};
    CPvxAttr<bool> m_useDrainageWaterLevelWithHq{L"useDrainageWaterLevelWithHq", false};
    CPvxAttr<int32_t> m_weirGlevMode{L"weirGlevMode", 0};
    CPvxAttr<bool> m_enableBackwardCompatibleLeveeIndexes{L"enableBackwardCompatibleLeveeIndexes", true};
    CPvxAttr<bool> m_enableBackwardCompatibleUseHq{L"enableBackwardCompatibleUseHq", true};
    CPvxOptAttr<int64_t> m_referenceTime{L"referenceTime", -1, false};
    CPvxAttr<int32_t> m_sideOverFlowCoefThetaMode{L"sideOverFlowCoefThetaMode", 0};
    CPvxAttr<bool> m_calcSteadyFlow{L"calcSteadyFlow", false};
    CPvxAttr<bool> m_calcOnlySteadyFlow{L"calcOnlySteadyFlow", false};
    CPvxOptAttr<float> m_planeDepthValidMin{L"planeDepthValidMin", 0.001f, true};
    CPvxAttr<bool> m_assessingPrecedenceForEachRiver{L"assessingPrecedenceForEachRiver", false};

    // The calculation thread's work: prepares and registers the conditions, assembles the
    // engine and runs the time loop over the pending conditions. Leaves the thread result.
    void RunTimeLoop();

    // --- run state, filled by the run ----------------------------------------------------------
    // The pending conditions: the valid ones, by appear time (stable), taken in order by the loop.
    CPvxConditionList m_validConditions;
    // Puts the pending conditions in appear-time order (stable). Done again once the conditions
    // have prepared: some learn their appear time only from their data (a rainfall from its file).
    void SortPendingConditions();
    CPvxRunOwned<CPvxSimulation> m_simulation{nullptr, nullptr};
    // The front end's two events (eventfds), closed with the project.
    CPvxRunDescriptor m_resumeEvent;
    CPvxRunDescriptor m_drawingEvent;
    // The writers of the simulation log set and of the display log set.
    CPvxRunOwned<CQrvsLogWriter> m_simLogWriter{nullptr, nullptr};
    CPvxRunOwned<CQrvsLogWriter> m_displayLogWriter{nullptr, nullptr};
    bool m_completed = false;
    // True from the thread's start until the first record is written.
    bool m_initialising = false;
    // True when the thread ended normally or on request; read after it ended.
    bool m_threadResult = false;

private:
    // RunTimeLoop without its catch of memory exhaustion.
    void RunTimeLoopBody();
    // The real-time steps of loading; false stops the load.
    bool LoadRealTimeInputs();
    bool StartExtraPeriod();
    // The full path of an accepted data name in the first folder where it exists, by open.
    template <class Open> bool OpenInDataFolders(const wchar_t *dataName, Open open) const;

    CPvxCalcSettings *m_settings;
    CPvxRiverMgrList m_riverMgrs;
    CPvxConditionFolder *m_folder;
};

// Reads the radar rain of a real-time run into a rain grid file of the work data folder and puts
// a rainfall that reads it in place of the project's rainfalls.
bool PrepareRadarPrecip(const CPvxCalcSettings &settings, CPvxProject &project, const ORVA::pathname &workDataFolder);
