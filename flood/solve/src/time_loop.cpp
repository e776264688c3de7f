// The calculation thread's work: the conditions prepared and registered, the engine assembled,
// the front end told, then the time loop that switches conditions by their time windows, lets
// them act, advances the engine and writes a log record at every log interval.
#include <pvx/boundary.h>
#include <pvx/project.h>
#include <pvx/pvx_error_text.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/simulation.h>

#include <platform/front_end.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

namespace
{
namespace msg = pvxsolve_msg;
namespace exit_code = pvxsolve_exit;

// The run time (ms) of an engine time (s).
int64_t run_time(int64_t simTime, double engineTime)
{
    return simTime + int64_t(std::trunc(1000.0 * engineTime));
}
// Water poured where no elevation tile serves the run's mesh size has no ground and vanishes: each
// condition whose centre finds neither a mesh grid nor a tile is named in a warning, with the mesh
// size and the tiles looked for.
void WarnOfConditionsWithoutGround(CPvxSimulation &context, const CPvxConditionList &conditions)
{
    if (context.projection == nullptr)
        return;
    for (const CPvxCondition *condition : conditions)
    {
        const ORVA::latlon_range range = condition->GetRange();
        if (!range.is_valid() || range.is_null())
            continue;
        const ORVA::latlon centre = range.center();
        const auto point = context.projection->ToPlane(centre);
        const double i = std::floor(point.x / context.cellSizeX);
        const double j = std::floor(point.y / context.cellSizeY);
        double value = 0;
        if (std::abs(i) < 2e9 && std::abs(j) < 2e9 &&
            context.planeLayers[pvx_layer::terrain].Lookup(int32_t(j), int32_t(i), value))
            continue;
        if (context.DemSample(centre, context.demLevelMesh, nullptr) > kPvxElevationMissing)
            continue;
        ORVA::CStringW name;
        name.Format(L"%s \"%s\"", condition->XmlElementName(), condition->m_name.value.GetString());
        ORVA::CStringW size;
        size.Format(L"%.15g", std::min(context.meshSizeX, context.meshSizeY));
        ORVA::CStringW tiles;
        tiles.Format(L"category %d, level %d", int(context.demLevelMesh.category), int(context.demLevelMesh.level));
        PvxLogMessage(ORVA::syslog_warning, msg::noGroundData, name.GetString(), size.GetString(), tiles.GetString());
    }
}
} // namespace

void CPvxProject::RunTimeLoop()
{
    try
    {
        RunTimeLoopBody();
    }
    catch (const std::bad_alloc &)
    {
        m_threadResult = false;
        PvxSetExitCode(exit_code::outOfMemory);
        PvxLogMessage(ORVA::syslog_error, msg::outOfMemory);
    }
    catch (const std::exception &error)
    {
        // Nothing may leave the thread: the run then fails with the error's text in the log.
        m_threadResult = false;
        PvxSysLog(ORVA::syslog_error, "%s\n", error.what());
    }
}

void CPvxProject::SortPendingConditions()
{
    std::stable_sort(m_validConditions.begin(), m_validConditions.end(),
                     [](const CPvxCondition *a, const CPvxCondition *b)
                     { return a->m_appearTime.value < b->m_appearTime.value; });
}

void CPvxProject::RunTimeLoopBody()
{
    CPvxSimulation &context = *m_simulation;
    const CPvxCalcSettings &s = *m_settings;
    CQrvsLogWriter &writer = *context.logWriter;

    // 1. The console and the kind of run.
    const bool console = ::isatty(STDOUT_FILENO) == 1;
    const bool steadyOnly = m_calcSteadyFlow.value && m_calcOnlySteadyFlow.value;
    m_threadResult = false;
    PvxLogMessage(ORVA::syslog_info, msg::beginSimulation);
    m_initialising = true;

    // 2. The display set exists: the front end may show it.
    if (m_drawingEvent && !platform::signal_event(m_drawingEvent.Get()))
    {
        const int error = errno;
        PvxSetExitCode(exit_code::drawingEventSignal);
        PvxLogMessage(ORVA::syslog_error, msg::setDrawingEventFailed, PvxErrnoText(error).GetString());
        return;
    }

    // 3. and 4. The conditions prepare and register, the boundaries writing their GeoJSON.
    CPvxBoundaryOutput geojson(s.geojson);
    context.segmentCollector = &geojson;
    context.failedCondition = nullptr;
    PvxClearLastErrorMessage();
    bool registered = Prepare(context) && context.IsRunning();
    if (registered)
    {
        context.paddy.AssignCanals();
        registered = Register(context);
    }
    if (!registered)
    {
        context.segmentCollector = nullptr;
        if (!context.IsRunning())
        {
            // A stop during the set-up is no fault of the conditions.
            PvxLogMessage(ORVA::syslog_warning, msg::interruptSimulation);
            return;
        }
        PvxSetExitCode(exit_code::condition);
        // The message names the condition that failed and repeats why.
        const CPvxCondition *failed = context.failedCondition;
        const ORVA::CStringW reason = PvxLastErrorMessage();
        PvxLogMessage(ORVA::syslog_error, msg::conditionError, failed != nullptr ? failed->XmlElementName() : L"",
                      failed != nullptr ? failed->m_name.value.GetString() : L"", reason.GetString());
        return;
    }
    // A condition that moved its appear time while it prepared must not hold back the ones
    // sorted after it.
    SortPendingConditions();

    WarnOfConditionsWithoutGround(context, m_validConditions);

    // 5. to 7. The assembly, the end of the extension file's static part, the GeoJSON closed.
    static constexpr uint8_t kEnding[8] = {};
    const bool logged = context.Assemble() && writer.WriteExtension(kEnding, sizeof kEnding) &&
                        writer.File(CQrvsLogFileSet::kExtensionFile).Flush();
    const bool ready = logged && !geojson.Failed() && (!geojson.IsOpen() || geojson.Close());
    if (!ready)
    {
        context.segmentCollector = nullptr;
        if (context.conditionRefused)
        {
            PvxSetExitCode(exit_code::condition);
            // The line before names the rain and says why.
            const CPvxCondition *failed = context.failedCondition;
            PvxLogMessage(ORVA::syslog_error, msg::conditionError, failed != nullptr ? failed->XmlElementName() : L"",
                          failed != nullptr ? failed->m_name.value.GetString() : L"", L"");
        }
        else if (context.IsRunning())
        {
            PvxSetExitCode(exit_code::simulationLogWrite);
            // The message names the file that failed: the log set, or the GeoJSON boundaries.
            if (logged)
                PvxLogMessage(ORVA::syslog_error, msg::saveFileFailed, geojson.Path().c_str());
            else
                PvxLogMessage(ORVA::syslog_error, msg::saveLogFileFailed);
        }
        else
            PvxLogMessage(ORVA::syslog_warning, msg::interruptSimulation);
        return;
    }

    // 8. The first display frame; frames go to the first drawing set from now on.
    context.FlushDisplay(true);
    context.drawList->SelectSet(false);
    context.segmentCollector = nullptr;

    // 9. Everything is prepared: the front end may follow the records.
    if (m_resumeEvent && !platform::signal_event(m_resumeEvent.Get()))
    {
        const int error = errno;
        PvxSetExitCode(exit_code::resumeEventSignal);
        PvxLogMessage(ORVA::syslog_error, msg::setResumeEventFailed, PvxErrnoText(error).GetString());
        return;
    }

    // 10. The loop's times.
    const int64_t simTime = m_simTime.value;
    int64_t t = simTime;
    const int64_t end = simTime + int64_t(s.calcTime) * 1000;
    const int64_t logStep = int64_t(s.logInterval) * 1000;
    int64_t nextLog = simTime + logStep;
    const double stepLimit = s.logInterval < 1 ? 1.0 : double(std::min(s.logInterval, 60));
    CPvxConditionList active;
    size_t pending = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    const auto elapsedMs = [&]
    {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - wallStart)
                           .count());
    };

    // 11. to 13. The optional steady-flow start and the first record.
    if (m_calcSteadyFlow.value)
        SkCtrl_InitByRiverSteadyFlow(context.ctrl);
    if (!context.WriteResults(t, 0))
    {
        PvxSetExitCode(exit_code::simulationLogWrite);
        PvxLogMessage(ORVA::syslog_error, msg::saveLogFileFailed);
        return;
    }
    m_initialising = false;

    if (!steadyOnly)
    {
        // 14. The passes.
        for (;;)
        {
            // a. A stop asked for by the main thread.
            if (!context.IsRunning())
            {
                m_threadResult = true;
                return;
            }

            // b. Conditions whose time is over.
            bool switched = false;
            while (!active.empty() && active.front()->m_disappearTime.value <= t)
            {
                CPvxCondition *condition = active.front();
                condition->Deactivate(context);
                condition->SetActive(false);
                active.erase(active.begin());
                switched = true;
                if (!context.IsRunning())
                {
                    PvxLogMessage(ORVA::syslog_warning, msg::interruptSimulation);
                    return;
                }
            }
            if (switched)
                context.RefreshPrecipSelection();

            // c. Conditions whose time has come, kept by disappear time.
            switched = false;
            while (pending < m_validConditions.size() && m_validConditions[pending]->m_appearTime.value <= t)
            {
                CPvxCondition *condition = m_validConditions[pending++];
                condition->SetActive(true);
                condition->Activate(context);
                active.push_back(condition);
                switched = true;
                if (!context.IsRunning())
                {
                    PvxLogMessage(ORVA::syslog_warning, msg::interruptSimulation);
                    return;
                }
            }
            if (switched)
            {
                std::stable_sort(active.begin(), active.end(),
                                 [](const CPvxCondition *a, const CPvxCondition *b)
                                 { return a->m_disappearTime.value < b->m_disappearTime.value; });
                context.RefreshPrecipSelection();
            }

            // d. The active conditions act on the engine.
            for (CPvxCondition *condition : active)
                condition->BeforeStep(context);
            const double elapsed = double(t - simTime) / 1000.0;
            for (CPvxCondition *condition : active)
                condition->Update(context, elapsed);

            // e. and f. The gauges' rain, the river data assimilation.
            context.RecordGaugeRainfall(simTime);
            const double engineTime = SkCtrl_GetCurrentTime(context.ctrl);
            if (context.assimCtrl != nullptr)
                SkAssimCtrl_Update(context.assimCtrl, engineTime);

            // g. The engine's step.
            if (SkCtrl_AdvanceTime(context.ctrl, engineTime + std::min(stepLimit, context.maxEngineStep)) < 0)
            {
                PvxSetExitCode(exit_code::arithmetic);
                PvxLogMessage(ORVA::syslog_error, msg::arithmeticError);
                return;
            }

            // h. to j. A record at every log interval.
            const double now = SkCtrl_GetCurrentTime(context.ctrl);
            t = run_time(simTime, now);
            if (t < nextLog)
                continue;
            if (console)
            {
                if (s.calcTime > 0)
                    PvxConsolePrint(stdout, L"\r%.0f/%d[s]", std::min(now, double(s.calcTime)),
                                    int(s.calcTime));
                else
                    PvxConsolePrint(stdout, L"\r%.0f[s]", now);
            }
            nextLog += logStep;
            if (!context.WriteResults(t, elapsedMs()))
            {
                PvxSetExitCode(exit_code::simulationLogWrite);
                PvxLogMessage(ORVA::syslog_error, msg::saveLogFileFailed);
                return;
            }

            // k. The end of the calculation time; a calcTime of 0 runs until stopped.
            if (s.calcTime > 0 && t >= end)
                break;
        }
    }

    // 15. The finish.
    if (console)
    {
        PvxConsolePrint(stdout, L"\n");
    }
    // A river state that cannot be written is logged where it fails; the run still ends well.
    context.SaveRiverStates();
    PvxLogMessage(ORVA::syslog_info, msg::simulationTerminated);
    m_threadResult = true;
}
