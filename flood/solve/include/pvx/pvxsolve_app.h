// The calculation program pvxsolve: its command line, settings, application log and dataset.
//
// Exit codes (the first one set wins): 0 no failure; 1 memory exhausted; 2 the path
// configuration could not be read; 4 command-line error, usage, help or version; 5 the settings
// file could not be read; 6 settings incomplete or invalid; 7 the world or the dataset could not
// be loaded; 8 project load failed; 9 project save failed; 10 the calculation failed without a
// more precise code; 11 to 26, 28 and 29 the calculation run and its front-end protocol; 30, 32,
// 38 and 39 the domain boundary of a nested run; 44 to 48 and 50 a grid of the calculation mesh;
// 51 a condition's data file.
#pragma once

#include <pvx/calc_run.h>
#include <pvx/calc_settings.h>
#include <pvx/pvx_app.h>

#include <orva/geodata/world.h>

#include <cstdint>
#include <memory>

class CPvxProject;

namespace pvxsolve_exit
{
enum : int32_t
{
    success = 0,
    outOfMemory = 1,
    pathConfiguration = 2,
    commandLine = 4,
    settingsFile = 5,
    invalidSettings = 6,
    dataset = 7,
    projectLoad = 8,
    projectSave = 9,
    calculation = 10,
    openProcess = 11,
    abortEvent = 12,
    resumeEvent = 13,
    simulationLogFolder = 14,
    noBoundaryCondition = 15,
    simulationLogFile = 16,
    simulationLogExists = 17,
    calculationThread = 18,
    verification = 19,
    interrupted = 20,
    calcLimit = 21,
    waitThread = 22,
    condition = 23,
    simulationLogWrite = 24,
    resumeEventSignal = 25,
    arithmetic = 26,
    drawingEvent = 28,
    drawingEventSignal = 29,
    sourceLogOpen = 30,
    sourceLogRead = 32,
    sourceCoordinateMode = 38,
    sourceCoordinateOrigin = 39,
    terrainGrid = 44,
    roughnessGrid = 45,
    porosityGrid = 46,
    permeabilityXGrid = 47,
    permeabilityYGrid = 48,
    landuseGrid = 50,
    dataFile = 51,
};
} // namespace pvxsolve_exit

// Passes the dataset loader's notices to the log.
class CNotifyHandler : public ORVA::world_notify_handler
{
public:
    void notify(const wchar_t *title, const wchar_t *message, bool flag) override;
};

class CPvxsolveApp : public CPvxApp
{
public:
    CPvxsolveApp();
    ~CPvxsolveApp() override;

    // Command line, settings, application log, dataset, then the calculation.
    bool Run(int argc, const wchar_t *const *argv) override;
    uint32_t OutOfMemoryMessageId() const override;

    CPvxCalcSettings &Settings() noexcept { return m_settings; }
    const CPvxCalcSettings &Settings() const noexcept { return m_settings; }
    const ORVA::intrusive_ptr<ORVA::dataset_manager_interface> &Dataset() const noexcept { return m_dataset; }
    uint32_t ParentProcessId() const noexcept { return m_parentProcessId; }
    uint64_t AbortEvent() const noexcept { return m_abortEvent; }
    uint64_t ResumeEvent() const noexcept { return m_resumeEvent; }
    uint64_t DrawingEvent() const noexcept { return m_drawingEvent; }
    bool NoBuffering() const noexcept { return m_noBuffering; }
    CPvxProject *Project() const noexcept { return m_project.get(); }
    // The dataset of a run that is driven without Run.
    void UseDataset(ORVA::intrusive_ptr<ORVA::dataset_manager_interface> dataset) { m_dataset = std::move(dataset); }

    // Reads the project file into the project: "Load <path>." first; a file that cannot be read or
    // parsed, a document the project refuses and a failure of the XML layer are logged; false.
    bool LoadProject(CPvxProject &project, const ORVA::pathname &path);
    // Writes the project to the path through the XML layer's temporary file, its folder made
    // first; false, logged, when either fails.
    bool SaveProject(CPvxProject &project, const ORVA::pathname &path);
    // Runs the loaded project: the front end's descriptors, the checks, the context, the engine,
    // the log sets, the calculation thread and the wait. False with the exit code set on the way.
    bool RunSimulation(CPvxProject &project);
    // Waits for the thread, the abort event and the parent (either -1 when not given) and the
    // stop signals; purges the dataset at each time-out and enforces the time limit. The thread
    // result, or false.
    bool WaitForCalculation(CPvxProject &project, CPvxCalcThread &thread, int abort, int parent);

    // The short option string and the long option list, both made from the one option table.
    static const wchar_t *ShortOptions();
    static const ORVA::CGetOptions::Option *LongOptions();

private:
    // The message "usage" with the program name, on standard error.
    void PrintUsage() const;
    // Both passes over the command line (steps 1 to 5); false with the exit code set.
    bool ParseCommandLine(int argc, const wchar_t *const *argv);
    // Chooses and opens the application log and writes its start lines.
    void OpenApplicationLog();
    bool LoadDataset();
    // Loads the project, runs the calculation and saves the project when asked.
    bool RunCalculation();
    // The gauge series, the alert log and the pladu data of a run with a reference time.
    void WritePostRunOutputs(CPvxProject &project);

    ORVA::world m_world;
    ORVA::intrusive_ptr<ORVA::dataset_manager_interface> m_dataset;
    CPvxCalcSettings m_settings;
    uint32_t m_parentProcessId = 0;
    uint64_t m_abortEvent = 0;
    uint64_t m_resumeEvent = 0;
    uint64_t m_drawingEvent = 0;
    bool m_noBuffering = false;
    std::unique_ptr<CPvxProject> m_project;
};
