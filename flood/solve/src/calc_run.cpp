// The calculation run: the front end's descriptors taken over, the conditions collected, the
// context and the engine made, the log sets created, the calculation thread started and waited
// for; the stop signals, the thread's done event and the wait's clock.
#include <pvx/calc_run.h>

#include <pvx/angle_units.h>
#include <pvx/condition_folder.h>
#include <pvx/diffusional_river.h>
#include <pvx/post_run.h>
#include <pvx/project.h>
#include <pvx/pvx_error_text.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/river_structures.h>
#include <pvx/simulation.h>

#include <platform/front_end.h>
#include <platform/os_path.h>

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/systime.h>

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace msg = pvxsolve_msg;
namespace exit_code = pvxsolve_exit;

using pvx_angles::kRadiansPerDegree;

ORVA::CStringW errno_text(int error)
{
    return PvxErrnoText(error);
}

// The stop-signal event; written by the handler, which may only make async-signal-safe calls.
std::atomic<int> g_stopEvent{-1};

extern "C" void stop_signal_handler(int)
{
    // The handler can interrupt code that is between a failed call and its look at errno, so the
    // value is put back before returning.
    const int saved = errno;
    const int fd = g_stopEvent.load(std::memory_order_relaxed);
    if (fd >= 0)
    {
        // An eventfd takes exactly eight bytes, added to its counter. The result is ignored
        // because a handler has no way to report it.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
    errno = saved;
}

// Pairs the object with a deleter created here, where T is a complete type, so that destroying the
// owner elsewhere does not need the type's definition.
template <class T> CPvxRunOwned<T> run_owned(T *object)
{
    return CPvxRunOwned<T>(object, [](T *p) { delete p; });
}

// Whether some valid diffusional river holds a valid river breach.
bool has_valid_river_breach(const CPvxProject &project)
{
    const CPvxDiffusionalRiverMgr *rivers = project.Folder().FindManager<CPvxDiffusionalRiverMgr>();
    if (rivers == nullptr)
        return false;
    for (const auto &child : rivers->Children())
    {
        const auto *river = dynamic_cast<const CPvxDiffusionalRiver *>(child);
        if (river == nullptr || !river->IsValid())
            continue;
        for (const auto &breach : river->m_riverBreaches)
            if (breach->IsValid())
                return true;
    }
    return false;
}

// The lines of the plane-to-geographic conversion of a latitude/longitude mesh.
void log_latlon_mesh(double meshSize, double centerLatitude, const ORVA::latlon &origin)
{
    // The mesh is described as a fraction of the next larger standard cell: a size of 500 is
    // printed as 1/2 of the 1000 one, and 5000 as 1/2 of the 10000 one.
    if (meshSize < 1000)
        PvxSysLog(ORVA::syslog_info, L"基準地域メッシュの分割地域メッシュ(1/%.*g), centerLat=%.*g (degree)\n",
                  15, 1000.0 / meshSize, 15, centerLatitude);
    else if (meshSize == 1000)
        PvxSysLog(ORVA::syslog_info, L"基準地域メッシュ, centerLat=%.*g (degree)\n", 15, centerLatitude);
    else
        PvxSysLog(ORVA::syslog_info, L"第2次地域区画の分割地域メッシュ(1/%.*g), centerLat=%.*g (degree)\n",
                  15, 10000.0 / meshSize, 15, centerLatitude);
    const ORVA::CSpheroid &grs80 = ORVA::CSpheroid::GRS80();
    const double arcSecond = kRadiansPerDegree / 3600.0;
    // Distances are measured over short steps at the origin and scaled up to a degree: 120 steps
    // of 30 seconds or 80 steps of 45 seconds make 3600 seconds. This gives the scale at this
    // latitude, not a mean over a whole degree.
    const double perDegreeLatitude =
        120.0 *
        grs80.GeodeticDistance(origin, ORVA::latlon(origin.latitude + 30 * arcSecond, origin.longitude));
    const double perDegreeLongitude =
        80.0 *
        grs80.GeodeticDistance(origin, ORVA::latlon(origin.latitude, origin.longitude + 45 * arcSecond));
    PvxSysLog(ORVA::syslog_info, L"Coordinate conversion equation:\n");
    PvxSysLog(ORVA::syslog_info, L"  lat = y / %.*g + %.*g, units=degree\n", 15, perDegreeLatitude, 15,
              centerLatitude);
    // No offset is printed for the longitude, since the origin of such a mesh is placed at
    // longitude 0.
    PvxSysLog(ORVA::syslog_info, L"  lon = x / %.*g, units=degree\n", 15, perDegreeLongitude);
}
} // namespace

// --- Descriptors, the thread, the clock and the signals ---------------------------------------------

void CPvxRunDescriptor::Reset(int fd) noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

// A failure to create the event does not show here; Start checks for it before it creates the
// thread.
CPvxCalcThread::CPvxCalcThread() : m_done(::eventfd(0, EFD_CLOEXEC)) {}

// Joining first keeps m_done open until the thread has signalled it, because members are destroyed
// only after this body has run.
CPvxCalcThread::~CPvxCalcThread()
{
    Join();
}

// Runs body on a new thread and signals the done event when it returns. An exception that leaves
// body would end the process, so body has to handle its own. Failure to create the event or the
// thread is thrown as std::system_error, which RunSimulation catches.
void CPvxCalcThread::Start(std::function<void()> body)
{
    if (!m_done)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    const int done = m_done.Get();
    m_thread = std::thread(
        [done, body = std::move(body)]
        {
            body();
            platform::signal_event(done);
        });
}

// Can be called repeatedly: WaitForCalculation joins, and the destructor then finds nothing left
// to do.
void CPvxCalcThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// A replacement clock is used when one is set, otherwise the system time. WaitForCalculation takes
// both its deadline and its current time from here, so the two always agree.
int64_t CPvxWaitSeam::Now() const
{
    return now ? now() : ORVA::systime::current_time().value();
}

CPvxWaitSeam &PvxWaitSeam()
{
    static CPvxWaitSeam seam;
    return seam;
}

// The event is created on the first call and never closed, so the handler cannot write to a
// descriptor that has since been given to something else. A failed creation is kept as -1.
int PvxStopSignalEvent()
{
    static const int fd = []
    {
        const int made = ::eventfd(0, EFD_CLOEXEC);
        g_stopEvent.store(made, std::memory_order_relaxed);
        return made;
    }();
    return fd;
}

void PvxInstallStopSignals()
{
    // Without an event the handler could tell nobody, so the signals keep their default action and
    // still end the process.
    if (PvxStopSignalEvent() < 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = stop_signal_handler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after the first delivery: the first Ctrl+C asks for
    // an orderly stop, and a second one ends the process at once. SA_RESTART lets interrupted
    // reads and writes continue instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// --- Log sets ---------------------------------------------------------------------------------------

bool CQrvsLogWriter::CreateForRun(const ORVA::pathname &base,
                                  const uint8_t (&description)[kQrvsRunDescriptionSize], bool display)
{
    int error = 0;
    if (Create(base, description, display, error))
    {
        PvxSysLog(ORVA::syslog_info, L"create %s: %d\n", base.c_str(), display ? 1 : 0);
        return true;
    }
    // The flag is set before Close, which acts on it, so a half-made log set is not left behind.
    SetRemoveOnClose(true);
    Close();
    // An existing log gets its own exit code, so that the caller can tell a name already in use
    // from a disk or access error.
    PvxSetExitCode(error == EEXIST ? exit_code::simulationLogExists : exit_code::simulationLogFile);
    PvxLogMessage(ORVA::syslog_error, msg::createSimulationLogFileFailed, base.c_str());
    return false;
}

// --- The run ----------------------------------------------------------------------------------------

bool CPvxsolveApp::RunSimulation(CPvxProject &project)
{
    CPvxCalcSettings &s = m_settings;

    // 1. The front end's parent process and events.
    CPvxRunDescriptor parent;
    CPvxRunDescriptor abort;
    // On a kernel without pidfds the parent is followed by its id, probed at each time-out.
    uint32_t probedParent = 0;
    // The parent is opened only if it handed over at least one event; a run started by itself has
    // no parent to follow.
    if (m_abortEvent != 0 || m_resumeEvent != 0 || m_drawingEvent != 0)
    {
        parent.Reset(platform::open_process(m_parentProcessId));
        // errno is saved at once, since the calls that follow may overwrite it before it is tested
        // and printed.
        const int error = errno;
        if (!parent && error == ENOSYS && platform::process_exists(m_parentProcessId))
            probedParent = m_parentProcessId;
        else if (!parent)
        {
            PvxSetExitCode(exit_code::openProcess);
            wchar_t id[16];
            std::swprintf(id, std::size(id), L"%u", m_parentProcessId);
            PvxLogMessage(ORVA::syslog_error, msg::openProcessFailed, id, errno_text(error).GetString());
            return false;
        }
        struct Event
        {
            uint64_t handle;
            CPvxRunDescriptor &target;
            int32_t code;
            uint32_t message;
        };
        const Event events[] = {
            {m_abortEvent, abort, exit_code::abortEvent, msg::openAbortEventFailed},
            {m_resumeEvent, project.m_resumeEvent, exit_code::resumeEvent, msg::openResumeEventFailed},
            {m_drawingEvent, project.m_drawingEvent, exit_code::drawingEvent, msg::openDrawingEventFailed},
        };
        for (const Event &event : events)
        {
            // A handle of zero means that the front end did not supply this event, which is
            // allowed. The resume and drawing events go to the project, as they are needed beyond
            // this function; the abort event is used only by the wait.
            if (event.handle == 0)
                continue;
            event.target.Reset(platform::take_over_event(event.handle));
            if (!event.target)
            {
                const int error = errno;
                PvxSetExitCode(event.code);
                PvxLogMessage(ORVA::syslog_error, event.message, errno_text(error).GetString());
                return false;
            }
        }
    }

    // 2. The log folder.
    if (!s.simLogFolder.empty() && !s.simLogFolder.mkdirheir())
    {
        PvxSetExitCode(exit_code::simulationLogFolder);
        PvxLogMessage(ORVA::syslog_error, msg::createDirectoryFailed, s.simLogFolder.c_str());
        return false;
    }

    // 3. to 5. The project's own checks, then its valid conditions by appear time.
    if (!project.Verify())
    {
        PvxSetExitCode(exit_code::verification);
        return false;
    }
    const ORVA::latlon_range range = project.GetRange();
    // Cleared first, so that conditions collected earlier are not entered twice.
    project.m_validConditions.clear();
    project.CollectValid(project.m_validConditions);
    if (project.m_validConditions.empty())
    {
        PvxSetExitCode(exit_code::noBoundaryCondition);
        PvxLogMessage(ORVA::syslog_error, msg::noValidBoundaryConditions);
        return false;
    }
    project.SortPendingConditions();

    // 6. The projection origin.
    const int coordMode = project.m_coordMode.value;
    ORVA::latlon origin;
    // Mode 1 puts the origin at the centre latitude and longitude 0. Otherwise the project's UTM
    // zone decides, and if none is set or it is not accepted, the origin nearest to the centre of
    // the project's range is used.
    if (coordMode == 1)
        origin = ORVA::latlon(project.m_centerLatitude.value * kRadiansPerDegree, 0);
    else if (!project.m_utmZone.set || !ORVA::CTmUTM::GetOrigin(project.m_utmZone.value, origin))
        origin = ORVA::CTmUTM::NearestOrigin(range.center());

    // 7. The context, over the writers the project owns.
    project.m_simulation.reset();
    project.m_simLogWriter = run_owned(new CQrvsLogWriter);
    project.m_displayLogWriter = run_owned(new CQrvsLogWriter);
    project.m_simulation = run_owned(new CPvxSimulation(
        m_dataset, coordMode, origin, s, project.m_simLogWriter.get(), project.m_displayLogWriter.get()));
    CPvxSimulation &context = *project.m_simulation;

    // 8. The run parameters.
    const Projection::PlanePoint cell = context.projection->CellSize(s.meshSize, s.meshSize);
    context.cellSizeX = cell.x;
    context.cellSizeY = cell.y;
    const Projection::PlanePoint terrain = context.projection->CellSize(s.terrainResolX, s.terrainResolY);
    context.terrainCellX = terrain.x;
    context.terrainCellY = terrain.y;
    context.meshSizeX = context.meshSizeY = s.meshSize;
    context.terrainResolX = s.terrainResolX;
    context.terrainResolY = s.terrainResolY;
    context.logInterval = s.logInterval;
    context.layer1Depth = s.layer1Depth;
    context.coefPermeability21 = s.coefPermeability21;
    context.layer2Depth = s.layer2Depth;
    context.layer2CoefPermeability = s.layer2CoefPermeability;
    context.layer3Ebot = s.layer3Ebot;
    context.flushEachFrame = m_noBuffering;
    platform::to_os_name(s.simLogFolder.c_str(), context.simLogFolder);
    context.terrainCacheFolder = s.terrainCacheFolder;

    context.excludeWaters = project.m_excludeWaters.value;
    context.excludeInlandWaters = project.m_excludeInlandWaters.value;
    context.equationMode = project.m_equationMode.value;
    // For settings the project leaves unset, a constant is passed on, so that the absence of a
    // value can be told from a value that was entered.
    context.planeDepthValidMin = project.m_planeDepthValidMin.set ? project.m_planeDepthValidMin.value
                                                                  : CPvxSimulation::kUnsetPlaneDepthValidMin;
    context.stopCalcEqMotTime = project.m_stopCalcEqMotTime.set ? project.m_stopCalcEqMotTime.value
                                                                : CPvxSimulation::kUnsetStopCalcEqMotTime;
    context.riverConnectionMode = project.m_riverConnectionMode.value;
    context.enablePRConn = project.m_enablePRConn.value;
    context.coefDragBuilding = project.m_coefDragBuilding.value;
    context.speedMax = project.m_speedMax.set ? project.m_speedMax.value : CPvxSimulation::kUnsetSpeedMax;
    context.useLanduseDrainage = project.m_useLanduseDrainage.value;
    context.landuseDrainageTimeEnabled = project.m_landuseDrainageTimeEnabled.value;
    context.landuseInitialAbstractionEnabled = project.m_landuseInitialAbstractionEnabled.value;
    context.truncateByDrainGlev = project.m_truncateByDrainGlev.value;
    context.maxCatchmentSize = project.m_maxCatchmentSize.value;
    context.useThreeLayerModel = project.m_useThreeLayerModel.value;
    context.initialPrecip = project.m_initialPrecip.value;
    context.precipCorrectionFactor = project.m_precipCorrectionFactor.value;
    context.calcBuildingSweptAwayIndex = project.m_calcBuildingSweptAwayIndex.value;
    context.logBuildingSweptAwayIndex = project.m_logBuildingSweptAwayIndex.value;
    context.allowNegativeWaterDepth = project.m_allowNegativeWaterDepth.value;
    context.useMainRiverWaterLevelWithHq = project.m_useMainRiverWaterLevelWithHq.value;
    context.useDrainageWaterLevelWithHq = project.m_useDrainageWaterLevelWithHq.value;
    context.weirGlevMode = project.m_weirGlevMode.value;
    context.enableBackwardCompatibleLeveeIndexes = project.m_enableBackwardCompatibleLeveeIndexes.value;
    context.enableBackwardCompatibleUseHq = project.m_enableBackwardCompatibleUseHq.value;
    context.sideOverFlowCoefThetaMode = project.m_sideOverFlowCoefThetaMode.value;
    context.assessingPrecedenceForEachRiver = project.m_assessingPrecedenceForEachRiver.value;
    context.precipitationPresent = project.Folder().NeedsPlanePrecip();
    context.watershedDelineation = project.Folder().WantsWatershedDelineation();
    // An initial state is calculated only together with the watershed delineation, so this line
    // has to follow the one that sets watershedDelineation.
    context.initialStateRun = s.calcInitialState && context.watershedDelineation;
    if (s.timestep > 0)
    {
        // Equal lower and upper bounds fix the step: a setting of 0.5 makes all four limits 0.5.
        // With zero or less, the limits already in the context remain.
        context.planeDtMin = context.planeDtMax = s.timestep;
        context.riverDtMin = context.riverDtMax = s.timestep;
        wchar_t step[32];
        std::swprintf(step, std::size(step), L"%.*g", 6, double(s.timestep));
        PvxLogMessage(ORVA::syslog_info, msg::usingTimestep, step);
    }

    // 9. The engine.
    if (!context.CreateEngine())
        return false;

    // 10. How plane positions turn geographic.
    if (project.m_logBuildingSweptAwayIndex.value)
    {
        PvxSysLog(ORVA::syslog_info, L"Enable log dzoneFlag setting\n");
        if (coordMode == 1)
            log_latlon_mesh(s.meshSize, project.m_centerLatitude.value, origin);
        else
            PvxSysLog(ORVA::syslog_info, L"Coordinate: WGS 84 / UTM zone %uN\n",
                      ORVA::CTmUTM::NearestZone(origin));
    }

    // 11. A saved project records the run.
    project.m_calcSeconds.value = s.calcTime;
    project.m_meshSize.value = s.meshSize;
    project.m_terrainResol.value = ORVA::point_2<int32_t>{int32_t(s.terrainResolX), int32_t(s.terrainResolY)};
    project.m_saveInterval.value = uint32_t(s.logInterval);

    // 12. The run description of the log header.
    QrvsRunDescription run;
    run.meshSize = s.meshSize;
    run.terrainResolX = s.terrainResolX;
    run.terrainResolY = s.terrainResolY;
    run.logInterval = s.logInterval;
    run.calcTime = s.calcTime;
    run.startTime = project.m_simTime.value;
    run.originLatitude = origin.latitude;
    run.originLongitude = origin.longitude;
    // Each property takes one bit, and the bits are added up: a run with watershed delineation on
    // a latitude/longitude mesh gives 1 + 8 = 9.
    run.flags = uint16_t(
        (context.watershedDelineation ? 1u : 0u) | (has_valid_river_breach(project) ? 2u : 0u) |
        (project.m_calcBuildingSweptAwayIndex.value ? 4u : 0u) | (context.projection->Kind() == 1 ? 8u : 0u));
    run.utmZone = uint8_t(ORVA::CTmUTM::NearestZone(range.center()));
    uint8_t description[kQrvsRunDescriptionSize];
    run.Encode(description);

    // From here a stop signal takes the abort path, so no log set is ever left open by one.
    PvxInstallStopSignals();

    // 13. The log sets; the display set lives only as long as the run.
    const ORVA::pathname base = s.simLogFolder + s.simLogFileName.GetString();
    if (!project.m_simLogWriter->CreateForRun(base, description, false))
        return false;
    if (project.m_drawingEvent)
    {
        if (!project.m_displayLogWriter->CreateForRun(base, description, true))
        {
            // If the display set cannot be made, the main set created a moment ago is removed too,
            // so that a failed start does not leave an empty log whose name would block the next
            // attempt.
            project.m_simLogWriter->SetRemoveOnClose(true);
            project.m_simLogWriter->Close();
            return false;
        }
        project.m_displayLogWriter->SetRemoveOnClose(true);
    }

    // 14. The calculation thread.
    context.SetRunning(true);
    // Starts as a failure, so a thread that ends without reporting success is not taken for a
    // finished run.
    project.m_threadResult = false;
    CPvxCalcThread thread;
    try
    {
        thread.Start([&project] { CalcThreadProc(project); });
    }
    catch (const std::system_error &error)
    {
        PvxSetExitCode(exit_code::calculationThread);
        PvxLogMessage(ORVA::syslog_error, msg::createSimulationThreadFailed,
                      ORVA::CStringW(error.what()).GetString());
        project.m_simLogWriter->SetRemoveOnClose(true);
        project.m_simLogWriter->Close();
        project.m_displayLogWriter->Close();
        return false;
    }

    // 15. The wait; the post-run outputs read the closed set.
    if (!WaitForCalculation(project, thread, abort.Get(), parent.Get(), probedParent))
        return false;
    // Closed before the outputs are written, as ReadLog opens the set by name and needs its
    // complete content.
    project.m_simLogWriter->Close();
    project.m_displayLogWriter->Close();
    // The outputs are placed in time by the reference time, so without one they are left out, and
    // the run still counts as successful.
    if (project.m_referenceTime.set)
        WritePostRunOutputs(project);
    return true;
}

void CalcThreadProc(CPvxProject &project)
{
    project.RunTimeLoop();
}

// Waits until the thread ends or something asks it to stop, and returns only after joining it. The
// returned value tells the caller whether the run's results can be used.
bool CPvxsolveApp::WaitForCalculation(CPvxProject &project, CPvxCalcThread &thread, int abort, int parent,
                                      uint32_t probedParent)
{
    const CPvxWaitSeam &seam = PvxWaitSeam();
    // The thread, the abort event and the parent when given, then the stop signals, which count as
    // the abort event. A probed parent holds its place with -1, which poll passes over.
    std::vector<int> handles{thread.DoneEvent()};
    if (abort >= 0)
        handles.push_back(abort);
    // Positions depend on what was supplied: with an abort event the parent is at 2, without one
    // at 1. Index 0 is always the thread. Without a stop event, signalIndex equals the size of the
    // list and matches no handle.
    const size_t parentIndex = handles.size();
    if (parent >= 0 || probedParent != 0)
        handles.push_back(parent >= 0 ? parent : -1);
    const size_t signalIndex = handles.size();
    if (PvxStopSignalEvent() >= 0)
        handles.push_back(PvxStopSignalEvent());

    const int limit = m_settings.calcLimitMinutes;
    // With a limit of 2 and 60000 milliseconds per minute the deadline lies 120000 after now. A
    // limit of zero or less means none, and the deadline is then not looked at.
    const int64_t deadline = limit > 0 ? seam.Now() + int64_t(limit) * seam.msPerMinute : 0;

    int ready = platform::kWaitTimeout;
    bool expired = false;
    for (;;)
    {
        // The time-out gives the loop its regular work: purging the dataset, probing the parent
        // and checking the limit. The limit can therefore be overrun by up to one time-out.
        ready = platform::wait_any(handles.data(), handles.size(), seam.timeoutMs);
        if (ready != platform::kWaitTimeout)
            break;
        const int64_t now = seam.Now();
        if (m_dataset)
            m_dataset->purge(ORVA::systime(now - 10000), false);
        if (probedParent != 0 && !platform::process_exists(probedParent))
        {
            // A probed parent that has gone is treated as if its descriptor had become ready, so
            // both kinds of parent share the path below.
            ready = int(parentIndex);
            break;
        }
        if (limit > 0 && now > deadline)
        {
            expired = true;
            break;
        }
    }

    if (ready == 0)
    {
        // The thread signals just before it ends; joining it first makes sure that everything it
        // wrote, including m_threadResult, can be read here.
        thread.Join();
        return project.m_threadResult;
    }
    bool second = false;
    if (expired)
    {
        PvxSetExitCode(exit_code::calcLimit);
        PvxLogMessage(ORVA::syslog_warning, msg::calcLimitExceeded);
    }
    else if (ready == platform::kWaitFailed)
    {
        const int error = errno;
        PvxSetExitCode(exit_code::waitThread);
        PvxLogMessage(ORVA::syslog_error, msg::waitThreadError, errno_text(error).GetString());
    }
    else
    {
        const bool isAbort = size_t(ready) == signalIndex || (abort >= 0 && handles[size_t(ready)] == abort);
        PvxLogMessage(ORVA::syslog_warning,
                      isAbort ? msg::simulationInterrupted : msg::parentProcessTerminated);
        // Decides whether the thread's own result counts after a stop. It does for the handle at
        // position 1 and for the stop signals; the time limit, a failed wait and other handles
        // give false. The test goes by position, so it depends on the order in which the handles
        // were added.
        second = ready == 1 || size_t(ready) == signalIndex;
    }

    // The loop has to be told to stop before the join; the other way round, the join would last
    // until the full calculation was over.
    if (project.m_simulation)
        project.m_simulation->SetRunning(false);
    thread.Join();
    if (!second)
        return false;
    // A thread that finished successfully just as the stop arrived keeps its success; only an
    // incomplete run gets the interrupted code.
    if (!project.m_threadResult)
        PvxSetExitCode(exit_code::interrupted);
    return project.m_threadResult;
}

void CPvxsolveApp::WritePostRunOutputs(CPvxProject &project)
{
    // Their failures are logged; the calculation itself succeeded.
    const CPvxCalcSettings &s = m_settings;
    CPvxPostRun outputs(project, project.m_referenceTime.value);
    const bool alert = !s.alertFileName.empty();
    const bool pladu = !s.pladuFolder.empty();
    // The log is read once for both outputs, and the two flags tell ReadLog which of them are
    // wanted. If it cannot be read, neither is written.
    if (!outputs.ReadLog(s.simLogFolder + s.simLogFileName.GetString(), alert, pladu))
        return;
    if (alert)
        outputs.WriteAlertLog(s.alertFileName);
    if (pladu)
        outputs.WritePladu(s.pladuFolder);
}
