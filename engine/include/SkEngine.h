/*
 * SkEngine: the hydraulic simulation engine, as plain exported functions.
 *
 * This header is plain C (C11) and C++. Every engine object is handed out as an opaque handle,
 * one pointer type per object kind; the caller never looks inside. Functions are named
 * Sk<Object>_<Operation> and take the handle they work on first.
 *
 * Conventions of every export:
 * - Times are double seconds of simulated time; physical values are 32-bit floats (m, m2, m3,
 *   m3/s). Flags go in as int (non-zero is true) and come back as one-byte bool.
 * - Simulators and connectors are created with the controller handle and owned by it; child
 *   objects (gauges, structures, breaches, cross sections, boundary conditions) are owned by
 *   their parent. The caller frees only the controller, streams and channel-network terrains.
 * - Null handles are accepted only where a function says so; nothing else checks its handle.
 * - A series or table given as a null array with a count above 0 is refused: the function logs
 *   one line, sets nothing and returns its failure value (-1 for an index, nothing for void).
 * - Time-step ranges are given largest step first, smallest second.
 * - All calls come from one thread at a time. The debug-drawing table and the log callback are
 *   process-wide and written without a lock: set both before SkCtrl_Create, from one thread.
 *
 * Each family of objects keeps its own section below. A section may repeat a handle typedef of
 * another family that it needs (C11 and C++ both allow an identical typedef twice).
 */
#ifndef SKENGINE_H
#define SKENGINE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
#define SK_EXTERN_C extern "C"
#define SK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define SK_EXTERN_C
#define SK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Marks an exported function: C linkage, visible from the shared library. */
#define SK_API SK_EXTERN_C __attribute__((visibility("default")))

/* ==== Controller, debug drawing and logging ==================================================
 * The controller owns every simulator and connector and advances them together in global time
 * steps. A step that fails (a simulator's step fell below its smallest step, or a level or
 * volume became non-finite) makes SkCtrl_AdvanceTime return -1.0; any result below 0 ends the
 * run. */

typedef struct SkCtrl_t *SkCtrlHandle;

/* Debug drawing, process-wide. Coordinates are plane coordinates in metres, colours 0xBBGGRR.
 * The engine calls point, line and flush only (also from worker threads); a null entry is
 * skipped. `user` is passed first to every entry. */
typedef struct SkDrawHandlerTable
{
    void *user;
    void (*point)(void *user, double x, double y, int colour);
    void (*line)(void *user, double x0, double y0, double x1, double y1, int colour);
    void (*rect)(void *user, double x0, double y0, double x1, double y1, int colour);
    void (*crossed_rect)(void *user, double x0, double y0, double x1, double y1, int colour);
    void (*flush)(void *user, bool force);
    void (*clear_all)(void *user);
    void (*clear_points)(void *user);
    void (*clear_lines)(void *user);
    void (*select_set)(void *user, bool flag);
    const char *(*host)(void *user);
} SkDrawHandlerTable;

SK_STATIC_ASSERT(sizeof(SkDrawHandlerTable) == 11 * sizeof(void *),
                 "the draw table is eleven pointer-sized entries");

/* Log callback, process-wide: a printf-style function. The engine logs at level 5 and passes
 * only its own constant format strings. */
typedef void (*SkPrintLogCallbackFunc)(int level, const char *format, ...);

/* A new empty controller at time 0; null only when memory runs out. */
SK_API SkCtrlHandle SkCtrl_Create(void);
/* Frees the controller and everything it owns. Null is ignored. */
SK_API void SkCtrl_Destroy(SkCtrlHandle ctrl);
/* Runs global steps until the current time reaches target_time (s) and returns the time
 * reached, which may lie past the target; -1.0 when a step failed or made no progress. A target
 * not above the current time (or NaN) returns the current time and runs nothing. */
SK_API double SkCtrl_AdvanceTime(SkCtrlHandle ctrl, double target_time);
SK_API double SkCtrl_GetCurrentTime(SkCtrlHandle ctrl);
/* The smallest stable step (s) over all simulators; the largest float widened
 * (3.4028234663852886e38) when there is none. */
SK_API double SkCtrl_GetDt(SkCtrlHandle ctrl);
/* Gives every river a steady-flow initial state before the first step: discharges accumulate
 * down the river network through its confluence connectors (plain and pump confluences; not
 * diversions), profiles are solved from the outlets up, each tributary starting from the level of
 * the river it joins. Every river ends with the boundary conditions it had. Call once, after the
 * model is built and configured. */
SK_API void SkCtrl_InitByRiverSteadyFlow(SkCtrlHandle ctrl);
/* Prepares the levee-breach precedence order, grouped per river (flag set) or in one group
 * (flag 0). Does nothing when no levee-breach simulator exists. Call once after the model. */
SK_API void SkCtrl_InitLeveeSimCtrl(SkCtrlHandle ctrl, int group_per_river);
/* Copies the caller's table; a null table clears every entry. Set before SkCtrl_Create, from
 * one thread. */
SK_API void SkCtrl_SetDrawHandlers(const SkDrawHandlerTable *table);
/* Stores the log callback; null turns logging off. Set before SkCtrl_Create, from one thread. */
SK_API void SkCtrl_SetPrintLogCallback(SkPrintLogCallbackFunc callback);

/* ==== Data assimilation list ==================================================================
 * The assimilation objects of one controller, applied before each advance. */

typedef struct SkAssimCtrl_t *SkAssimCtrlHandle;
typedef struct SkRiverAssim_t *SkRiverAssimHandle;

/* Creates the empty list and attaches it to the controller, which owns it. A second call
 * attaches a new list; the previous one keeps its objects until SkCtrl_Destroy. */
SK_API SkAssimCtrlHandle SkAssimCtrl_Create(SkCtrlHandle ctrl);
/* Updates every object in list order at time (s): 0, or -1 when one of them failed. */
SK_API int SkAssimCtrl_Update(SkAssimCtrlHandle assim, double time);
/* Called after the observation points of a river assimilation are registered; does nothing. */
SK_API void SkRiverAssim_FinishRegister(SkRiverAssimHandle assim);

/* ==== Engine streams ==========================================================================
 * The engine opens no file: savers and loaders move raw little-endian bytes through the
 * caller's callbacks. Saving sends each one-byte record tag alone (count 1) through the tag
 * callback and each field or array through one data call; loading reads everything, tags
 * included, through the data callback. The engine does not look at callback results. */

typedef struct SkEngineStream_t *SkEngineStreamHandle;

/* Moves count bytes: consumes them from buffer when saving, fills buffer when loading. Returns
 * the count on success, -1 on failure, by the caller's own convention. */
typedef int64_t (*SkStreamCallback)(void *user, void *buffer, int64_t count);

/* A stream over the caller's callbacks; a null tag callback sends tags through data. */
SK_API SkEngineStreamHandle SkEngineStream_Connect(void *user, SkStreamCallback data, SkStreamCallback tag);
/* Frees the stream. Null is ignored. */
SK_API void SkEngineStream_Disconnect(SkEngineStreamHandle stream);

/* ==== River simulator =========================================================================
 * One-dimensional river reaches: lines, cells, step ranges, results and state. */

/* A river reach (simulator type 7): one cell per cross section, cell 0 upstream. Distances s
 * along the river (m) increase downstream; results are read per cell through the getters.
 * Build order: create, settings, lines and sections, SkRiver_FinishLgTr, boundary conditions,
 * SkRiver_Configurate; the controller then steps the river. Cell indices run 0..N-1 and are not
 * checked. */

typedef struct SkRiver_t *SkRiverHandle;
typedef struct SkRiverTraverse_t *SkRiverTraverseHandle;

/* Creates a river, registers it with the controller (which owns it) and returns it. Defaults:
 * river id -1, depth and area counted as wet above 0.01 m and 0.003 m2, no largest cell length,
 * steady-flow alpha and beta 1. */
SK_API SkRiverHandle SkRiver_Create(SkCtrlHandle ctrl);
SK_API void SkRiver_SetRiverId(SkRiverHandle river, int id);
/* Largest and smallest time step (s), largest first; required before SkRiver_Configurate. A river
 * configured without a positive largest step fails its first advance. */
SK_API void SkRiver_SetDtRange(SkRiverHandle river, float dt_max, float dt_min);
/* Sections farther apart than this (m) get interpolated sections between them. */
SK_API void SkRiver_SetDxMax(SkRiverHandle river, float dx_max);
/* Wet limits; they take effect only when set before SkRiver_FinishLgTr. */
SK_API void SkRiver_SetDepthValidMin(SkRiverHandle river, float depth);
SK_API void SkRiver_SetAreaValidMin(SkRiverHandle river, float area);
/* Non-zero: the stage-discharge relation is applied with the signed discharge of each cell's
 * upstream face instead of the mean of both faces' absolute discharges. */
SK_API void SkRiver_EnableBackwardCompatiblemUseHq(SkRiverHandle river, int enable);
/* Centre-line point at distance s, plane coordinates x, y (m). */
SK_API void SkRiver_AddLg(SkRiverHandle river, double s, double x, double y);
/* Side-line point: the first side line (non-zero, right bank) or the second (0, left bank). */
SK_API void SkRiver_AddSideLg(SkRiverHandle river, int first, double s, double x, double y);
/* Polyline section at s from count floats of (x, z) pairs; roughness (Manning's n) and table
 * step (m) are limited to [0.001, 10]. The river owns the section. */
SK_API SkRiverTraverseHandle SkRiver_AddTr(SkRiverHandle river, double s, float roughness, const float *xz,
                                           int count, float step);
/* As SkRiver_AddTr with one roughness per point (serving the segment to the next point) and the
 * indexes of the left and right levee points. */
SK_API SkRiverTraverseHandle SkRiver_AddTrDistributedRoughness(SkRiverHandle river, double s, const float *xz,
                                                               const float *roughness, int count,
                                                               int left_levee, int right_levee, float step);
/* Circular pipe of the given diameter (m) with its invert at invert_level (m). */
SK_API SkRiverTraverseHandle SkRiver_AddTrCircle(SkRiverHandle river, double s, float roughness,
                                                 float invert_level, float diameter);
/* Orders and places the sections and builds one dry cell per section. False, building nothing,
 * with fewer than two sections. */
SK_API bool SkRiver_FinishLgTr(SkRiverHandle river);
SK_API int SkRiver_GetTrN(SkRiverHandle river);
SK_API int SkRiver_GetCellNum(SkRiverHandle river);
SK_API SkRiverTraverseHandle SkRiver_GetTr(SkRiverHandle river, int cell);
/* s of a cell. */
SK_API double SkRiver_IToS(SkRiverHandle river, int cell);
/* The cell nearest to s: 0 below the first cell (or for NaN), N-1 beyond the last; half way
 * between two cells gives the downstream one. */
SK_API int SkRiver_SToI(SkRiverHandle river, double s);
/* N (x, y) pairs of cell centres and N distances s, valid while the river lives. */
SK_API const double *SkRiver_GetOg(SkRiverHandle river);
SK_API const double *SkRiver_GetOgs(SkRiverHandle river);
/* Velocity-head and momentum coefficients of the steady-flow start; set alpha before adding
 * boundary conditions, which copy it. */
SK_API void SkRiver_SetSteadyFlowAlpha(SkRiverHandle river, float alpha);
SK_API void SkRiver_SetSteadyFlowBeta(SkRiverHandle river, float beta);
/* Records a stretch [s_from, s_to] of one bank (side 1 or 0) where overflow is enabled or not. */
SK_API void SkRiver_SetEnableOverflowSection(SkRiverHandle river, double s_from, double s_to, uint8_t side,
                                             uint8_t enable);
/* Only the value 1 is stored: once on, reverse overflow stays on. */
SK_API void SkRiver_SetEnableReverseOverflow(SkRiverHandle river, int enable);
/* Lengths, step thresholds and output buffers; the river starts at time 0 with its largest step. */
SK_API void SkRiver_Configurate(SkRiverHandle river);
/* Process-wide for all rivers: a step halves when a connector withdrawal would empty a cell in
 * fewer than v steps (and may double only beyond 2v). The handle is not used and may be null. */
SK_API void SkRiver_SetCflMinStepsToZero(SkRiverHandle river, float v);
/* Cells 0..N-1 of the current state: area (m2), discharge through the upstream face (m3/s),
 * water level and depth (m; from the stage-discharge relation where a section has one), velocity
 * (m/s), bed level (m). All six share one buffer, overwritten by the next of them: copy each
 * result first. Null before SkRiver_Configurate. */
SK_API const float *SkRiver_GetA(SkRiverHandle river);
SK_API const float *SkRiver_GetQ(SkRiverHandle river);
SK_API const float *SkRiver_GetWlev(SkRiverHandle river);
SK_API const float *SkRiver_GetDep(SkRiverHandle river);
SK_API const float *SkRiver_GetU(SkRiverHandle river);
SK_API const float *SkRiver_GetBedz(SkRiverHandle river);
/* Overflow flags and depth codes per cell, each in a buffer of its own (the caller may change it);
 * null before SkRiver_Configurate. */
SK_API uint8_t *SkRiver_GetIsOver(SkRiverHandle river);
SK_API uint8_t *SkRiver_GetDepthCode(SkRiverHandle river);

/* ==== River cross sections, boundary conditions and structures ================================
 * Sections, stage-discharge tables, boundary conditions and movable weirs of a river. */

/* ---- Cross sections -------------------------------------------------------------------------
 * A cross section describes the channel at one chainage of a river: a polyline of (x, z) points
 * (x across the river, positive to the right of increasing chainage) or a circular pipe. It is
 * created and owned by its river; the handle is borrowed and stays valid while the river lives.
 * Levee indexes and the whole-section flag take effect when the river lays out its sections;
 * the mode, side overflow and stage-discharge settings are read while it runs. */

typedef struct SkRiverTraverse_t *SkRiverTraverseHandle;

/* Checks a polyline of count floats ((x, z) pairs) between the levee points left_levee and
 * right_levee before it is added; touches no section. Returns true when it is sound; otherwise
 * *flags holds the reasons OR-ed: 0x4 fewer than 3 points, 0x40 left index out of range, 0x80
 * right index out of range, 0x100 left not before right, 0x8 fewer than two segments between
 * them, 0x2 any of those (nothing else checked), 0x20 a levee point not above the lowest point,
 * 0x200 less than 0.01 m deep, 0x400 more than 200 m deep, 0x800 less than 0.01 m2 of flow area
 * at the levee levels, 0x1000 more than 1e6 m2, 0x2000 a level with flow area but (almost) no
 * top width, whose step (1..101 hundredths of the depth) goes to *failing_level (else -1). */
SK_API bool SkRiverTraverse_IsValidShape(const float *xz, int count, int left_levee, int right_levee,
                                         int *flags, int *failing_level);
/* Side overflow towards the plane: coefficient and bank angle in degrees (negative: none). */
SK_API void SkRiverTraverse_SetSideOverFlowCoef(SkRiverTraverseHandle section, float coefficient,
                                                float angle_deg);
/* Makes the section's stage-discharge relation Q = a (h + b)^2 for qmin <= Q <= qmax (m3/s);
 * a table given with SkRiverTraverse_RegisterHqTable takes the formula's place. */
SK_API void SkRiverTraverse_SetHqTableCoef(SkRiverTraverseHandle section, float a, float b, float qmin,
                                           float qmax);
/* Copies count levels (m) over increasing discharges (m3/s) into the section's relation; without
 * a relation one is made with a = 1, b = 0 and no discharge bounds. */
SK_API void SkRiverTraverse_RegisterHqTable(SkRiverTraverseHandle section, const float *levels,
                                            const float *discharges, int count);
/* Non-zero: a polyline section takes its first and last points as levee points, whatever its
 * levee indexes. Returns the section's kind (1 polyline, 2 circle); a circle ignores the flag. */
SK_API int SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(SkRiverTraverseHandle section, int enable);
/* Bit 0 set: exceeding the right crest is not reported; bit 1 set: the left crest. A pipe
 * starts with 3. */
SK_API void SkRiverTraverse_SetMode(SkRiverTraverseHandle section, int mode);

/* ---- Boundary conditions --------------------------------------------------------------------
 * Each sits on one cell of a river; the result is the condition's index. A condition other
 * than a lateral series replaces one already at its cell and takes its index; lateral series
 * stack. Series are count (time s, value) float pairs, time first; a series without pairs keeps
 * the value 0. */

/* Inflow (m3/s) through the upstream face of the cell (cell 0 for the river's upstream end). */
SK_API int SkRiver_AddBCondInletQTs(SkRiverHandle river, int cell, const float *pairs, int count);
/* Lateral inflow (m3/s) into the cell; negative values withdraw, never more than the cell holds. */
SK_API int SkRiver_AddBCondQaTs(SkRiverHandle river, int cell, const float *pairs, int count);
/* Closes the face below the cell. */
SK_API int SkRiver_AddBCondClose(SkRiverHandle river, int cell);
/* Free outlet below the cell: uniform flow on the bed slope (low byte of mode 0) or critical flow
 * (non-zero). A slope not >= 1e-5 is taken from the beds of the cell and its upstream neighbour;
 * *slope_used gets the slope, *valid whether the outlet is usable (either may be null). */
SK_API int SkRiver_AddBCondSemiperU(SkRiverHandle river, int cell, int mode, float slope, bool *valid,
                                    float *slope_used);
/* Water level (m) series below the cell, as at a sea or a main river. */
SK_API int SkRiver_AddBCondEstuary(SkRiverHandle river, int cell, const float *pairs, int count);

/* ---- River structures -----------------------------------------------------------------------
 * A weir, sluice, intake or movable weir at the upstream face of the cell, between the cell
 * before it and the cell. Each returns the condition's index and writes the structure, owned by
 * the river, to *structure (when not null). Every SkRiver_Configurate puts a weir back at its
 * base level (the cell's bed) and clears a movable weir's action depths: set movable weirs up
 * after the last SkRiver_Configurate. A plain weir or sluice stays at its base level and does not
 * act. */

typedef struct SkRiverStructure_t *SkRiverStructureHandle;

SK_API int SkRiver_AddBcondWeir(SkRiverHandle river, int cell, SkRiverStructureHandle *structure);
SK_API int SkRiver_AddBcondSluice(SkRiverHandle river, int cell, SkRiverStructureHandle *structure);
SK_API int SkRiver_AddBcondIntake(SkRiverHandle river, int cell, SkRiverStructureHandle *structure);
SK_API int SkRiver_AddBcondMovableWeir(SkRiverHandle river, int cell, SkRiverStructureHandle *structure);
/* Movable weirs only (other structures are left alone). Above base + b (m) of the upstream level
 * the weir lowers, below base + a it rises, between the two it keeps moving until down or up. */
SK_API void SkRiverBCondMovableWeir_SetActionWaterDepth(SkRiverStructureHandle weir, float a, float b);
/* Rising and lowering speeds of the crest (m/s). */
SK_API void SkRiverBCondMovableWeir_SetSpeed(SkRiverStructureHandle weir, float rising, float lowering);
/* Crest height above the base when fully raised (m); the crest is set there. */
SK_API void SkRiverBCondMovableWeir_SetUsualHeight(SkRiverStructureHandle weir, float height);
SK_API void SkRiverBCondMovableWeir_SetWidth(SkRiverStructureHandle weir, float width);
/* The crest level (m); 0 for a structure that is not a movable weir. */
SK_API float SkRiverBCondMovableWeir_GetElevation(SkRiverStructureHandle weir);

/* ---- River state files ----------------------------------------------------------------------
 * The hydraulic state of a river (time, steps, the current arrays of every unit and the records
 * of its conditions) through an engine stream. A state loads only into a river built, configured
 * and given its conditions exactly as the one that saved it; nothing in the stream says which
 * river it came from, so a caller checks the layout itself (for instance by saving against it
 * with a comparing tag callback). Loading restarts the river's clock at 0. */

SK_API void SkRiver_SaveVar(SkRiverHandle river, SkEngineStreamHandle stream);
SK_API void SkRiver_LoadVar(SkRiverHandle river, SkEngineStreamHandle stream);

/* ---- River discharge assimilation -----------------------------------------------------------
 * Observed depths at gauge cells pull the river's discharge toward observed discharges: the
 * difference enters the cell as an inflow during the controller step after each
 * SkAssimCtrl_Update. The river must outlive the run. */

/* Creates the object for a configured river and appends it to the list, which owns it. */
SK_API SkRiverAssimHandle SkRiver_CreateAssim(SkAssimCtrlHandle list, SkRiverHandle river);
/* Adds an observation point at a cell (0..N-1) and returns its index; kind is stored only. */
SK_API int SkRiverAssim_Register(SkRiverAssimHandle assim, int cell, int kind);
/* Gives the point a rating of count (level m, discharge m3/s) pairs, extrapolated beyond its
 * ends and never below 0; replaces an earlier one. */
SK_API void SkRiverAssim_RegisterHQTable(SkRiverAssimHandle assim, int point, const float *levels,
                                         const float *discharges, int count);
/* A new observation: the water depth (m) above the bed of the cell's section. */
SK_API void SkRiverAssim_UpdateObservation(SkRiverAssimHandle assim, int point, float depth);

/* ==== Storage basins, gauges and structures ===================================================
 * Zero-dimensional storage basins, their gauges, weirs, sluices, intakes and pump stations. */

typedef struct SkBldgZeroSim_t *SkBldgZeroSimHandle;
typedef struct SkBldgZeroWaterLevelGauge_t *SkBldgZeroWaterLevelGaugeHandle;
typedef struct SkBldgZeroWeir_t *SkBldgZeroWeirHandle;
typedef struct SkBldgZeroSluice_t *SkBldgZeroSluiceHandle;
typedef struct SkBldgZeroIntake_t *SkBldgZeroIntakeHandle;
typedef struct SkBldgZeroDrainagePump_t *SkBldgZeroDrainagePumpHandle;

/* Storage basin (simulator type 0x15): a volume of water (m3) without a flow field. Its
 * gauges take the exchange discharges of connectors and structures (m3/s, positive into the
 * basin) and show the level that follows from the volume. Each step integrates the exchange of
 * the previous global step up to exactly the step's target time, in internal steps of at most
 * its own step (1 s by default; 0 or less takes each interval at once). A non-finite volume
 * change fails the advance. */

/* Creates a basin, registers it with the controller (which owns it) and returns it. */
SK_API SkBldgZeroSimHandle SkBldgZero_CreateSim(SkCtrlHandle ctrl);
/* The basin's internal step (s); also the step it reports to the controller. */
SK_API void SkBldgZeroSim_SetDt(SkBldgZeroSimHandle basin, float dt);
/* Non-zero (the default): the gauges bound inflow by their largest volume. Taken over by
 * SkBldgZeroSim_Configurate. */
SK_API void SkBldgZeroSim_SetHasCeil(SkBldgZeroSimHandle basin, int flag);
/* Sets the volume (m3) and every gauge's level from it. */
SK_API void SkBldgZeroSim_SetWaterVolume(SkBldgZeroSimHandle basin, float volume);
SK_API float SkBldgZeroSim_GetWaterVolume(SkBldgZeroSimHandle basin);
/* The net exchange (m3/s) handed in since the last step cleared it. */
SK_API float SkBldgZeroSim_GetConnQa(SkBldgZeroSimHandle basin);
/* Sums of the positive and of the negative exchange discharges (m3/s) of the last step. */
SK_API float SkBldgZeroSim_GetDischargeIn(SkBldgZeroSimHandle basin);
SK_API float SkBldgZeroSim_GetDischargeOut(SkBldgZeroSimHandle basin);
/* Appends a gauge (no level relation, ground level 0) and returns its index. */
SK_API int SkBldgZeroSim_AddWaterLevelGauge(SkBldgZeroSimHandle basin);
/* Gauge `index`, owned by the basin; null when the index is negative or not below the count. */
SK_API SkBldgZeroWaterLevelGaugeHandle SkBldgZeroSim_GetWaterLevelGauge(SkBldgZeroSimHandle basin, int index);
SK_API int SkBldgZeroSim_GetWaterLevelGaugeNum(SkBldgZeroSimHandle basin);
/* Gives every gauge the basin's ceiling flag and sets its level to its ground level (the first
 * step then sets it from the volume). Call once the gauges are set up. */
SK_API void SkBldgZeroSim_Configurate(SkBldgZeroSimHandle basin);

/* Ground level (m); the water level moves with it, keeping the depth. */
SK_API void SkBldgZeroWaterLevelGauge_SetGroundLevel(SkBldgZeroWaterLevelGaugeHandle gauge, float level);
/* Level of the basin's top (m); with a bottom area it gives the largest volume. */
SK_API void SkBldgZeroWaterLevelGauge_SetGroundLevelTop(SkBldgZeroWaterLevelGaugeHandle gauge, float level);
/* Level = ground level + volume / area (m2; not positive counts as 0). */
SK_API void SkBldgZeroWaterLevelGauge_SetBottomArea(SkBldgZeroWaterLevelGaugeHandle gauge, float area);
/* Largest volume (m3) for the inflow bound. */
SK_API void SkBldgZeroWaterLevelGauge_SetMaxWaterVolume(SkBldgZeroWaterLevelGaugeHandle gauge, float volume);
/* The volume no longer moves the level. */
SK_API void SkBldgZeroWaterLevelGauge_Invalidate(SkBldgZeroWaterLevelGaugeHandle gauge);
/* Level from a volume-level table extrapolated beyond its ends (count pairs of the two arrays);
 * the ground level becomes the table's level at volume 0. Null arrays or a count below 1
 * change nothing. */
SK_API void SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle gauge,
                                                               const float *volumes, const float *levels,
                                                               int count);
SK_API float SkBldgZeroWaterLevelGauge_GetWaterLevel(SkBldgZeroWaterLevelGaugeHandle gauge);
SK_API float SkBldgZeroWaterLevelGauge_GetWaterDepth(SkBldgZeroWaterLevelGaugeHandle gauge);

/* Structures are created by the connectors and river structures that own them; these set them
 * up. Levels in m, widths in m, discharges in m3/s. */

/* Weir: discharge = formula x C x width over the highest of the crest and both bed levels. */
SK_API void SkBldgZeroWeir_SetWidth(SkBldgZeroWeirHandle weir, float width);
SK_API void SkBldgZeroWeir_SetGroundLevel(SkBldgZeroWeirHandle weir, float crest_level);
/* Free and submerged overflow coefficients (1.55 and 4.03) and the multiplier C (1.0). */
SK_API void SkBldgZeroWeir_SetCoef(SkBldgZeroWeirHandle weir, float cf, float cs, float c);

/* Sluice: a gate over its sill. Until a height is set it calculates nothing; a height of 0 or
 * less shuts it for good. */
SK_API void SkBldgZeroSluice_SetWidth(SkBldgZeroSluiceHandle sluice, float width);
SK_API void SkBldgZeroSluice_SetHeight(SkBldgZeroSluiceHandle sluice, float height);
SK_API void SkBldgZeroSluice_SetGroundLevel(SkBldgZeroSluiceHandle sluice, float sill_level);
/* c1 the free-weir coefficient, c2..c4 the orifice and weir coefficients (stored; the gate
 * formula keeps its fixed ones), c5 the discharge multiplier, which the calculation uses. */
SK_API void SkBldgZeroSluice_SetCoef(SkBldgZeroSluiceHandle sluice, float c1, float c2, float c3, float c4,
                                     float c5);

/* Intake: the withdrawal, clamped to [lower limit, upper limit]. Each setter selects a mode.
 * The tables take count (x, y) pairs from two arrays; null arrays or a count below 1 leave the
 * intake unchanged. */
SK_API void SkBldgZeroIntake_SetFixedRate(SkBldgZeroIntakeHandle intake, float rate);
SK_API void SkBldgZeroIntake_SetFixedQuantity(SkBldgZeroIntakeHandle intake, float discharge);
SK_API void SkBldgZeroIntake_SetFunctionOfUpperDischarge(SkBldgZeroIntakeHandle intake, const float *x,
                                                         const float *y, int count);
SK_API void SkBldgZeroIntake_SetFunctionOfUpperWaterVolume(SkBldgZeroIntakeHandle intake, const float *x,
                                                           const float *y, int count);
SK_API void SkBldgZeroIntake_SetFunctionOfUpperWaterLevel(SkBldgZeroIntakeHandle intake, const float *x,
                                                          const float *y, int count);
SK_API void SkBldgZeroIntake_SetFunctionOfTime(SkBldgZeroIntakeHandle intake, const float *x, const float *y,
                                               int count);
SK_API void SkBldgZeroIntake_SetRateFunctionOfUpperDischarge(SkBldgZeroIntakeHandle intake, const float *x,
                                                             const float *y, int count);
/* At or above this upstream level the intake takes the whole river discharge. */
SK_API void SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation(SkBldgZeroIntakeHandle intake, float level);
SK_API void SkBldgZeroIntake_SetUpperLimitDischarge(SkBldgZeroIntakeHandle intake, float discharge);
SK_API void SkBldgZeroIntake_SetLowerLimitDischarge(SkBldgZeroIntakeHandle intake, float discharge);

/* Drainage pump station between a receiving (upstream) and a drained (downstream) side.
 * Mode 0 pump only, 1 sluice, 2 pump and sluice by operation rule (0, 1 or 2), 3 weir. Levels
 * left unused are best set to 3.4028235e38: the breaking levels default to 0. */
SK_API void SkBldgZeroDrainagePump_SetMode(SkBldgZeroDrainagePumpHandle station, uint8_t mode);
SK_API void SkBldgZeroDrainagePump_SetOperationRule(SkBldgZeroDrainagePumpHandle station, uint8_t rule);
SK_API void SkBldgZeroDrainagePump_SetPumpDischargeMax(SkBldgZeroDrainagePumpHandle station, float discharge);
/* count (time s, value) float pairs, replacing the previous series; sorted when configured. */
SK_API void SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(SkBldgZeroDrainagePumpHandle station,
                                                              const float *pairs, int count);
SK_API void SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                             float level);
SK_API void SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                             float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries(SkBldgZeroDrainagePumpHandle station,
                                                               const float *pairs, int count);
SK_API void SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                               float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                              float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                              float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                               float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceWidth(SkBldgZeroDrainagePumpHandle station, float width);
SK_API void SkBldgZeroDrainagePump_SetSluiceGroundLevel(SkBldgZeroDrainagePumpHandle station, float level);
SK_API void SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound(SkBldgZeroDrainagePumpHandle station,
                                                                float discharge);
SK_API void SkBldgZeroDrainagePump_SetSluiceHeight(SkBldgZeroDrainagePumpHandle station, float height);
/* Non-zero (the default): the sluice only lets water out of the drained side. */
SK_API void SkBldgZeroDrainagePump_SetSluiceEnableOneway(SkBldgZeroDrainagePumpHandle station, int flag);
SK_API void SkBldgZeroDrainagePump_SetWeirWidth(SkBldgZeroDrainagePumpHandle station, float width);
SK_API void SkBldgZeroDrainagePump_SetWeirGroundLevel(SkBldgZeroDrainagePumpHandle station, float level);
/* Non-zero (the default): sill and crest are the own levels; 0: the highest of the own level
 * and both bed levels. */
SK_API void SkBldgZeroDrainagePump_SetWeirGlevMode(SkBldgZeroDrainagePumpHandle station, int flag);
/* 0 pump broken, 1 pump stopped, 2 sluice shut, 3 pumping, 4 sluice open, 5 sluice broken,
 * 6 weir overflowing, 8 pumping with nothing to pump, 9 sluice open without flow, 10 weir
 * without flow. */
SK_API uint8_t SkBldgZeroDrainagePump_GetStatus(SkBldgZeroDrainagePumpHandle station);

/* ==== Levee breaches ==========================================================================
 * Levee-breach simulators of a river bank and their breaches. */

/* One simulator per bank of a plane-river connector (simulator type 0x17), stepping in fixed 1 s
 * steps. Each breach opens once its trigger level is exceeded on a wet side (the river side only
 * with breaching one-way), no earlier than its protection time and only when its precedence turn
 * has come; the first breach to open claims its largest stretch along the river, and a later
 * breach whose largest stretch overlaps a claimed one never opens. An open breach follows its
 * length and crest series over the time since opening, which advances only while water flows;
 * its discharge per metre follows the overflow over the crest max(breach crest, river bed,
 * plane ground), or a discharge series. A breach without both series stays closed.
 *
 * Order of use: the river-river connectors of the model; per bank SkRiver_CreateLeveeOneSim,
 * then per breach SkLeveeOneSim_AddBreach and its setters; SkLeveeOneSim_Configurate,
 * SkPRConn_AddLeveeOneSim, SkPRConn_ConfigurateWithLeveeOneSim; after the whole model
 * SkCtrl_InitLeveeSimCtrl. Simulators and breaches live as long as the controller. */

typedef struct SkPRConn_t *SkPRConnHandle;
typedef struct SkLeveeOneSim_t *SkLeveeOneSimHandle;
typedef struct SkLeveeOneBreach_t *SkLeveeOneBreachHandle;

/* The simulator of one bank (1 right, 0 left) of the connector's river; it takes the
 * confluences of the river-river connectors made so far. */
SK_API SkLeveeOneSimHandle SkRiver_CreateLeveeOneSim(SkCtrlHandle ctrl, SkPRConnHandle conn, int bank);
/* A breach centred at distance `position` (m) along the river. */
SK_API SkLeveeOneBreachHandle SkLeveeOneSim_AddBreach(SkLeveeOneSimHandle sim, double position);
/* Sets the breaches' river levels to their beds and updates every breach once at time 0. */
SK_API void SkLeveeOneSim_Configurate(SkLeveeOneSimHandle sim);
/* 1 when the breach lies within two river widths of a confluence with a tributary at least 0.3
 * times as wide, or of where this river joins another. */
SK_API int SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(SkLeveeOneBreachHandle breach);
SK_API void SkLeveeOneBreach_SetPwriEqIsConfluenceZone(SkLeveeOneBreachHandle breach, int flag);
/* Factor on the overflow, and the overflow angle in degrees (negative: none). */
SK_API void SkLeveeOneBreach_SetSideOverFlowCoef(SkLeveeOneBreachHandle breach, float coefficient, float angle_deg);
/* count (time since opening s, length m) pairs. */
SK_API void SkLeveeOneBreach_SetBreachLengthTs(SkLeveeOneBreachHandle breach, const float *pairs, int count);
/* count (time since opening s, crest level m) pairs. */
SK_API void SkLeveeOneBreach_SetBreachedLeveeGlevTs(SkLeveeOneBreachHandle breach, const float *pairs, int count);
/* count (time s, discharge m3/s) pairs; the breach then passes at most the river's discharge. */
SK_API void SkLeveeOneBreach_SetBreachQaTs(SkLeveeOneBreachHandle breach, const float *pairs, int count);
SK_API void SkLeveeOneBreach_SetBreachingRiverWlev(SkLeveeOneBreachHandle breach, float level);
/* Overflow as if the plane were empty and dry. */
SK_API void SkLeveeOneBreach_SetOnewayRToP(SkLeveeOneBreachHandle breach, int flag);
/* Only the river side triggers the breach. */
SK_API void SkLeveeOneBreach_SetBreachingOnewayRToP(SkLeveeOneBreachHandle breach, int flag);
/* Without it the connector takes the ground level of the plane cell at the breach. */
SK_API void SkLeveeOneBreach_SetPlaneGlev(SkLeveeOneBreachHandle breach, float level);
SK_API void SkLeveeOneBreach_SetProtectionTimeUntil(SkLeveeOneBreachHandle breach, double time);
/* Files one entry of this order key (smaller first) in the breach order of the river. */
SK_API void SkLeveeOneBreach_SetPrecedence(SkLeveeOneBreachHandle breach, float precedence);
SK_API bool SkLeveeOneBreach_GetIsBreachedAndActive(SkLeveeOneBreachHandle breach);
SK_API double SkLeveeOneBreach_GetCurrentBreachLength(SkLeveeOneBreachHandle breach);
SK_API float SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(SkLeveeOneBreachHandle breach);
/* Length x discharge per metre (m3/s, positive from river to plane). */
SK_API double SkLeveeOneBreach_GetBreachQa(SkLeveeOneBreachHandle breach);
SK_API float SkLeveeOneBreach_GetCurrentRiverWlev(SkLeveeOneBreachHandle breach);
SK_API float SkLeveeOneBreach_GetRiverBedGlev(SkLeveeOneBreachHandle breach);
SK_API float SkLeveeOneBreach_GetCurrentPlaneWlev(SkLeveeOneBreachHandle breach);
SK_API float SkLeveeOneBreach_GetPlaneGlev(SkLeveeOneBreachHandle breach);

/* ==== Plane simulator, boundary conditions, gauges and paddy dams =============================
 * The two-dimensional plane on blocks created on demand. */

typedef struct SkPlane_t *SkPlaneHandle;

/* Cells are (i, j) with i along x and j along y, negative indices allowed; cell (i, j) spans
 * x from i*dx to (i+1)*dx and y from j*dy to (j+1)*dy. The plane stores blocks of 30 x 30 cells
 * in 32 x 32 arrays ("units"): element k = 32 * row + column, rows along j, the ring of rows and
 * columns 0 and 31 mirroring the neighbouring blocks. Element (0, 0) of block (bi, bj) is cell
 * (30 bi - 1, 30 bj - 1). A block is created, and filled by the ground-data callback, the first
 * time anything touches one of its cells. */

/* The nine arrays of a new block that the ground-data callback fills, 1024 elements each, halo
 * included, for the cells whose centres are ((i + 0.5) dx, (j + 0.5) dy). */
typedef struct SkPlaneGroundDataTable
{
    float *glev;          /* ground level (m) */
    float *manningN;      /* Manning roughness, 0.03 on entry */
    uint8_t *validS;      /* 1 for a cell of the computation area, 0 outside; stored as 0 or 1 */
    uint8_t *groundAttr;  /* attribute bits, 7 on entry; bit 3 marks a cell without ground data */
    float *buildingRatio; /* share of the cell covered by buildings */
    float *gammaX;        /* porosity of the x face (towards i - 1) */
    float *gammaY;        /* porosity of the y face (towards j - 1) */
    float *sourceRate;    /* per-area source (m/s, negative for losses), zeros on entry */
    float *lossCapacity;  /* depth (m) the ground absorbs before the loss rate alone applies */
} SkPlaneGroundDataTable;

SK_STATIC_ASSERT(sizeof(SkPlaneGroundDataTable) == 9 * sizeof(void *),
                 "the ground-data table is nine pointers");

/* The arrays of a new block that the paddy-dam-data callback fills: the share of each cell
 * covered by paddy type t (null for the types absent from the block) and, per cell, the paddy
 * drainage its water flows to (-1 for none). */
typedef struct SkPlanePaddyDamDataTable
{
    float **paddyDamRatio; /* eight pointers */
    int32_t *paddyDrainageIndex;
} SkPlanePaddyDamDataTable;

/* Callbacks of block creation, on the caller's thread; x0, y0 (m) is the lower-left corner of
 * element (0, 0). Their results are ignored. A callback may call the plane's settings and
 * getters; it must not edit cells. */
typedef bool (*SkPlaneGroundDataCallback)(void *user, double x0, double y0, SkPlaneGroundDataTable *table);
/* Sets flags[t] to 1 when paddy type t may lie in the block, else 0. */
typedef bool (*SkPlanePaddyDamExistsCallback)(void *user, double x0, double y0, uint8_t flags[8]);
typedef bool (*SkPlanePaddyDamDataCallback)(void *user, double x0, double y0, SkPlanePaddyDamDataTable *table);

/* A new plane registered with the controller (simulator type 0x16); step 1 s in [0.125, 1]. */
SK_API SkPlaneHandle SkPlane_Create(SkCtrlHandle ctrl);
/* Cell size (m). Blocks take it when they are created: set it before any cell is touched. */
SK_API void SkPlane_SetDxy(SkPlaneHandle plane, double dx, double dy);
/* Smallest depth counted as wet (m, 0.001), and whether SkPlane_GetDep, GetU and GetV return
 * copies masked by it (on). The masking changes at once; blocks take the depth at creation. */
SK_API void SkPlane_SetDepthValidMin(SkPlaneHandle plane, float depth, int mask);
/* Largest velocity (m/s, 10) of the blocks created from now on. */
SK_API void SkPlane_SetSpeedMax(SkPlaneHandle plane, float speed);
/* Building drag coefficient (0.383) of the blocks created from now on. */
SK_API void SkPlane_SetCoefDragBuilding(SkPlaneHandle plane, float coef);
/* Whether new blocks take the face porosities from the ground data (off: all 1). */
SK_API void SkPlane_SetEnableIndependentGammaXY(SkPlaneHandle plane, int enable);
/* Smallest porosity (0.1) for which a cell or face of a new block stays open. */
SK_API void SkPlane_SetGammaValidMin(SkPlaneHandle plane, float gamma);
/* The word passed first to every plane callback; true. */
SK_API bool SkPlane_SetCallbackUserData(SkPlaneHandle plane, void *user);
/* The ground-data callback of new blocks (null: new blocks keep the arrays' initial values);
 * true. */
SK_API bool SkPlane_SetCallbackGetGroundData(SkPlaneHandle plane, SkPlaneGroundDataCallback callback);
SK_API void SkPlane_SetCallbackPaddyDamExists(SkPlaneHandle plane, SkPlanePaddyDamExistsCallback callback);
SK_API void SkPlane_SetCallbackGetPaddyDamData(SkPlaneHandle plane, SkPlanePaddyDamDataCallback callback);

/* Time step range (s), largest first. */
SK_API void SkPlane_SetDtRange(SkPlaneHandle plane, float largest, float smallest);
/* Starts the step at the largest step and the clock at 0, and chooses the step kernels. */
SK_API void SkPlane_Configurate(SkPlaneHandle plane);
/* Equation mode, and the kernels chosen again: 0 and 1 scalar momentum over four neighbours
 * (1 with building drag), 2 pressure and friction, 6 with momentum advection, 14 with advection,
 * face porosity and building drag (6 and 14 over eight neighbours). 2, 6 and 14 are stored with
 * the instruction-set variant added: +32 for the 4-lane kernels, +64 for the 8-lane kernels on
 * processors with AVX2 and FMA. The environment variable SKENGINE_PLANE_LANES (1 scalar, 4, 8)
 * overrides that choice for tests and benchmarks. Another mode is stored but changes no kernel. */
SK_API void SkPlane_SetEquationMode(SkPlaneHandle plane, int mode);
/* Rain storage in the blocks created from now on, and rain in the step. */
SK_API void SkPlane_EnablePrecip(SkPlaneHandle plane, int enable);
/* Negative sources (sinks) handled by the step; the kernels change only when the value does. */
SK_API void SkPlane_EnableQaEnvMinus(SkPlaneHandle plane, int enable);
/* In the blocks that exist now: a block fails its step when a connector would empty a cell in
 * fewer steps than v, and may double it only above 2v. Blocks created later start with the
 * check off. */
SK_API void SkPlane_SetCflMinStepsToZero(SkPlaneHandle plane, float v);
/* From time t (s) on the momentum equations are no longer solved. */
SK_API void SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(SkPlaneHandle plane, double t);

/* Cell edits. Each creates the cell's block when it is missing, except SkPlane_SetQaVar with a
 * q that is not positive. Ground level, sources, closed cells and faces keep the block from
 * being dropped when it dries; positive sources and rain keep it computing. */
SK_API void SkPlane_SetGroundLevel(SkPlaneHandle plane, int32_t i, int32_t j, float z);
/* Depth (m) of the current time level. */
SK_API void SkPlane_SetDepth(SkPlaneHandle plane, int32_t i, int32_t j, float depth);
/* Opens (non-zero) or closes (0) the cell, its x face or its y face; true. */
SK_API bool SkPlane_ActivateCell(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
SK_API bool SkPlane_ActivateCellU(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
SK_API bool SkPlane_ActivateCellV(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
/* Lateral flow (m3/s): inflow max(q, 0), outflow min(q, 0); Set replaces, Add adds. An outflow
 * turns negative sources on. */
SK_API void SkPlane_SetQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q);
SK_API void SkPlane_AddQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q);
/* Per-area source (m/s), applied times the cell area; Set replaces, Add adds. A sink turns
 * negative sources on; nothing here turns them off. */
SK_API void SkPlane_SetQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate);
SK_API void SkPlane_AddQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate);
/* Rain intensity (mm/h), stored in m/s. */
SK_API void SkPlane_SetPrecip(SkPlaneHandle plane, int32_t i, int32_t j, float intensity);

/* Output iteration over the blocks. The arrays stay valid until the next step or the next
 * SkPlane_SetFirstUnit; without a current block the getters return null. */
SK_API int32_t SkPlane_GetUnitNum(SkPlaneHandle plane);
/* false when there is no block; else the first block is current. */
SK_API bool SkPlane_SetFirstUnit(SkPlaneHandle plane);
/* false when there is no block or the iteration is past the last; else moves on and tells
 * whether a block is current. */
SK_API bool SkPlane_SetNextUnit(SkPlaneHandle plane);
SK_API const float *SkPlane_GetWlev(SkPlaneHandle plane);
SK_API const float *SkPlane_GetGlev(SkPlaneHandle plane);
SK_API const float *SkPlane_GetDepthMax(SkPlaneHandle plane);
SK_API const uint8_t *SkPlane_GetIsSlopeUV(SkPlaneHandle plane);
SK_API const uint8_t *SkPlane_GetValidS(SkPlaneHandle plane);
SK_API const uint8_t *SkPlane_GetValidU(SkPlaneHandle plane);
SK_API const uint8_t *SkPlane_GetValidV(SkPlaneHandle plane);
/* Depth, x velocity (x faces) and y velocity (y faces); with masking on, copies that hold 0
 * where the cell's depth is not above the smallest wet depth. */
SK_API const float *SkPlane_GetDep(SkPlaneHandle plane);
SK_API const float *SkPlane_GetU(SkPlaneHandle plane);
SK_API const float *SkPlane_GetV(SkPlaneHandle plane);
/* The current block keeps computing (a positive source, or touched in the last step); false
 * without a current block. */
SK_API bool SkPlane_IsActive(SkPlaneHandle plane);
/* The global cell of element (0, 0) of the current block; nothing is written without one. */
SK_API void SkPlane_GetIj0(SkPlaneHandle plane, int32_t *i0, int32_t *j0);
/* The array sides: 32. */
SK_API int32_t SkPlane_GetIm(SkPlaneHandle plane);
SK_API int32_t SkPlane_GetJm(SkPlaneHandle plane);

/* Boundary conditions, numbered in the order they are added; pairs take two consecutive numbers,
 * entry or intake first. Each puts its cells' blocks into the plane for good. Conditions on a
 * cell (or beside a face) that is not valid when the run starts stay switched off. */
/* A tunnel or culvert from (x0, y0) to (x1, y1) (m), width and height (m): the entry's number
 * (the exit's is one more), or -1 when both points lie in one cell. It starts in mode 2, the
 * gate formula over the higher of the two ground levels. */
SK_API int32_t SkPlane_AddBCondTunnel(SkPlaneHandle plane, double x0, double y0, double x1, double y1, float width,
                                      float height);
/* 1 weir, 2 gate formula, 3 orifice, 4 circular siphon, 5 rectangular siphon; false for another
 * mode, a number outside the conditions or one that is no tunnel. Set it on both ends. */
SK_API bool SkPlane_SetBCondTunnelEquationMode(SkPlaneHandle plane, int32_t index, int32_t mode);
/* Makes the numbered tunnel end a siphon (mode 4 when circular, else 5) of the given length (m),
 * diameter (m, circular only), Manning n and minor-loss coefficient; false as above. */
SK_API bool SkPlane_SetBCondTunnelParameterForSiphon(SkPlaneHandle plane, int32_t index, float length, int circular,
                                                     float diameter, float manningN, float lossCoefficient);
/* A pump from the cell of (x0, y0) to the cell of (x1, y1) (m) with count (time s, discharge
 * m3/s) pairs, held at its end values outside them; it never takes more than the intake holds.
 * The intake's number (the outlet's is one more). No pairs (count <= 0) pump nothing. */
SK_API int32_t SkPlane_AddBCondPumpTs(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                      const float *pairs, int32_t count);
/* Holds cell (i, j) at a level: face flags bit 0 the cell's level, bit 1 its x face, bit 2 its
 * y face. Time-dependent (non-zero): follows the points given by SkPlane_UpdateBCondFixedWaterLevel,
 * interpolated between the last two; otherwise the cell shows constLevel (m) and holds no water.
 * Returns its number. */
SK_API int32_t SkPlane_AddBCondFixedWaterLevel(SkPlaneHandle plane, int32_t i, int32_t j, float constLevel,
                                               int faceFlags, int timeDependent);
/* Appends a point (time s, level and depth m, u and v m/s) to a fixed-level condition; the last
 * two are kept. Any other number is ignored. */
SK_API void SkPlane_UpdateBCondFixedWaterLevel(SkPlaneHandle plane, int32_t index, double time, float level,
                                               float depth, float u, float v);
/* A wall along count (x, y, height) points (m): every open face on the line is closed and
 * passes water over its crest (the higher of the height and both ground levels) by the weir
 * laws. Points all on grid corners close the faces along each horizontal or vertical pair;
 * otherwise the faces the line crosses are closed. Returns the number of conditions. */
SK_API int32_t SkPlane_AddBCondWall(SkPlaneHandle plane, const double *points, int32_t count);

/* ---- Plane gauges, paddy dams and building swept-away evaluation ---- */

typedef struct SkPlaneTwoWaterLevelGauge_t *SkPlaneTwoWaterLevelGaugeHandle;
typedef struct SkPlaneTwoPaddyDam_t *SkPlaneTwoPaddyDamHandle;
typedef struct SkPlaneTwoPaddyDamDrainage_t *SkPlaneTwoPaddyDamDrainageHandle;

/* A plane gauge (made by a basin-plane connector): water level (m) and depth (m) of its cell at
 * the end of the plane's last step. */
SK_API float SkPlaneTwoWaterLevelGauge_GetWaterLevel(SkPlaneTwoWaterLevelGaugeHandle gauge);
SK_API float SkPlaneTwoWaterLevelGauge_GetWaterDepth(SkPlaneTwoWaterLevelGaugeHandle gauge);

/* Paddy dam types, owned by the plane; null when eight exist. Define them before any block
 * exists: a block learns its types (through the paddy callbacks, with precipitation on) only
 * when it is created. Their position 0..7 is the slot of the paddy callbacks. Every rain call
 * (16 s of rain) first lets each paddy that holds water and drains into a drainage release
 * 16 s of its weir outflow and evaporation, never more than it holds; then the paddies below
 * their upper limit take the rain of their share of the cell, and the cell the rest. */
SK_API SkPlaneTwoPaddyDamHandle SkPlane_AddPaddyDam(SkPlaneHandle plane);
/* Depth (m) the paddies of a new block start with. */
SK_API void SkPlaneTwoPaddyDam_SetInitialDepth(SkPlaneTwoPaddyDamHandle dam, float depth);
/* Depth (m) up to which a paddy stores rain. */
SK_API void SkPlaneTwoPaddyDam_SetUpperLimitDepth(SkPlaneTwoPaddyDamHandle dam, float depth);
/* Evaporation (mm/h), stored in m/s. */
SK_API void SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(SkPlaneTwoPaddyDamHandle dam, float mmPerHour);
/* When on, a paddy drains only while the receiving river's level is below the paddy's. */
SK_API void SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled(SkPlaneTwoPaddyDamHandle dam, int enable);
/* The weir function, copied: count points of paddy depth (m, increasing) and outflow rate
 * (m/s), held at its end values outside them. Without points (a count below 1) nothing drains. */
SK_API void SkPlaneTwoPaddyDam_SetWeirFunc(SkPlaneTwoPaddyDamHandle dam, const float *depths, const float *rates,
                                           int count);
/* A paddy drainage, owned by the plane; its position is the index the paddy-data callback
 * writes. A cell whose index the plane does not hold (at the time of a rain call) keeps its
 * paddy water. */
SK_API SkPlaneTwoPaddyDamDrainageHandle SkPlane_AddPaddyDamDrainage(SkPlaneHandle plane);
SK_API void SkPlaneTwoPaddyDamDrainage_SetRiver(SkPlaneTwoPaddyDamDrainageHandle drainage, int32_t riverId,
                                                int32_t riverCell);
/* Volume (m3) drained since the last SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero. */
SK_API float SkPlaneTwoPaddyDamDrainage_GetOutVolume(SkPlaneTwoPaddyDamDrainageHandle drainage);
SK_API void SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero(SkPlaneTwoPaddyDamDrainageHandle drainage);
/* Paddy depths (m, 1024 elements) of type `type` in the current block; null for a type outside
 * 0..7, a type absent from the block, or no current block. */
SK_API const float *SkPlane_GetPaddyDamDepth(SkPlaneHandle plane, int type);

/* Building swept-away evaluation, in equation modes 0 and 14 only, after every accepted
 * internal step: a wet own cell whose depth h (m) and mean velocity V (m/s) at the start of the
 * step give (h - 1.65) V^2 >= 5.83 or h V^2 >= 35.76 is marked once (bit 2 of
 * SkPlane_GetIsSlopeUV). Enabling takes effect at the next kernel choice (equation mode,
 * precipitation, negative sources, configuration). */
SK_API void SkPlane_SetEnableBuildingSweptAwayIndex(SkPlaneHandle plane, int enable);
/* Each newly marked cell is logged at level 5 as "Set dzoneFlag, t=..., x=..., y=..., depth=...,
 * uMean=..., vMean=...", x and y its lower-left corner, in block order and then element order. */
SK_API void SkPlane_SetLogBuildingSweptAwayIndex(SkPlaneHandle plane, int enable);
/* Blocks created from now on keep, per element, the largest index reached: the larger ratio of
 * the two terms above to their thresholds, 1 where the criterion is met. */
SK_API void SkPlane_SetCalcBuildingSweptAwayRate(SkPlaneHandle plane, int enable);
/* The index array (1024 elements) of the current block; null when it has none. */
SK_API const float *SkPlane_GetBuildingSweptAwayRate(SkPlaneHandle plane);

/* ==== Channel-network terrain and simulator ===================================================
 * Terrain analysis into a channel network, and its runoff simulator. */

typedef struct SkEngineStream_t *SkEngineStreamHandle;
typedef struct SkChannelNetSim_t *SkChannelNetSimHandle;
typedef struct SkChannelNetChannel_t *SkChannelNetChannelHandle;
typedef struct SkChannelNetCatchment_t *SkChannelNetCatchmentHandle;
typedef struct SkChannelNetDrain_t *SkChannelNetDrainHandle;

/* Channel-network runoff simulator (type 2). Rain falls on catchments; each catchment delivers
 * its runoff into one channel cell or one drain, and channels route it toward their drains by
 * a kinematic wave (equation mode 1: Manning; mode 2: Tachikawa2004, with soil flow). Each
 * global step is split into sub-steps of largest/2^k seconds: a sub-step breaking the CFL
 * limit is repeated at half the length, and a failed halving below the smallest step fails the
 * advance. A catchment's runoff reaches its drain in the same sub-step, a channel's outflow one
 * sub-step later. Cells are (i, j) of the network's grid, i along x, j along y.
 *
 * Set-up: callbacks, step range and mode, then SkChannelNetSim_Configurate (an analysed
 * network) or SkChannelNetSim_Reconfigurate (one loaded from a stream), then
 * SkChannelNetSim_Register, which hands the simulator to the controller. */

/* Precipitation intensity (m/s) of area precip_id at the caller's current time. */
typedef double (*SkChannelNetPrecipCallback)(void *user, int32_t precip_id);
/* True when the precipitation changed since the previous call; asked once per sub-step on the
 * thread that advances the controller. */
typedef bool (*SkChannelNetIsUpdatedPrecipCallback)(void *user);
/* The precipitation area id of cell (i, j). */
typedef int32_t (*SkChannelNetPrecipIdCallback)(void *user, int32_t i, int32_t j);

/* Registers the simulator with the controller, which owns it from now on; its index. */
SK_API int32_t SkChannelNetSim_Register(SkCtrlHandle ctrl, SkChannelNetSimHandle sim);
/* The user data passed first to both precipitation callbacks (catchments take it at
 * configuration). */
SK_API void SkChannelNetSim_SetCallbackUserData(SkChannelNetSimHandle sim, void *user);
/* The precipitation callback, also given to every catchment present. It is called from the
 * engine's worker threads, several at the same time, while the controller advances (and only
 * then, apart from SkChannelNetSim_Initialize and SkChannelNetSim_SetSumpWater on the caller's
 * thread): it must be safe to call concurrently. */
SK_API void SkChannelNetSim_SetCallbackGetPrecip(SkChannelNetSimHandle sim,
                                                 SkChannelNetPrecipCallback callback);
/* Without it, the precipitation inflow set by SkChannelNetSim_Initialize or
 * SkChannelNetSim_SetSumpWater stays constant. */
SK_API void SkChannelNetSim_SetCallbackIsUpdatedPrecip(SkChannelNetSimHandle sim,
                                                       SkChannelNetIsUpdatedPrecipCallback callback);
/* Sub-step range (s), largest first; 1.0 and 0.1 by default. Takes effect at configuration and
 * with the next change of sub-step. */
SK_API void SkChannelNetSim_SetDtRange(SkChannelNetSimHandle sim, float largest, float smallest);
/* 1 Manning, 2 Tachikawa2004 on every channel; other values are ignored. */
SK_API void SkChannelNetSim_SetEquationMode(SkChannelNetSimHandle sim, int32_t mode);
/* Tachikawa2004 parameters of every channel: roughness n of the surface flow (n <= 0: each cell
 * keeps its own), depths dm and da (m) at which the capillary and the whole soil layer are full,
 * saturated conductivity ka (m/s) and exponent beta. Defaults 0.1, 0.037, 0.081, 0.065, 6.0. */
SK_API void SkChannelNetSim_SetEntireChannelParametersTachikawa2004(SkChannelNetSimHandle sim, float n,
                                                                    float dm, float da, float ka, float beta);
/* The same for the channels of drains first_drain .. last_drain (ids, both included). */
SK_API void SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain(SkChannelNetSimHandle sim,
                                                                          int32_t first_drain,
                                                                          int32_t last_drain, float n,
                                                                          float dm, float da, float ka,
                                                                          float beta);
/* Configures a network built by the terrain analysis and draws its drains. A largest step
 * below the smallest leaves the sub-step unchanged. */
SK_API void SkChannelNetSim_Configurate(SkChannelNetSimHandle sim);
/* Configures a network loaded from a stream; precip_id(user, i, j) names each catchment cell's
 * precipitation area. Draws nothing. */
SK_API void SkChannelNetSim_Reconfigurate(SkChannelNetSimHandle sim, void *user,
                                          SkChannelNetPrecipIdCallback precip_id);
/* Base inflow of every catchment and steady channel depths for the specific discharge q0
 * (m3/s per km2); 0 empties the network. */
SK_API void SkChannelNetSim_Initialize(SkChannelNetSimHandle sim, float q0);
/* The same for the catchments and channels of drains first_drain .. last_drain. */
SK_API void SkChannelNetSim_SetSumpWater(SkChannelNetSimHandle sim, int32_t first_drain, int32_t last_drain,
                                         float q0);
/* Effective precipitation rate of every cell of the catchments of drains first_drain ..
 * last_drain, from the next precipitation update on. */
SK_API void SkChannelNetSim_SetEffPrecipRate(SkChannelNetSimHandle sim, int32_t first_drain,
                                             int32_t last_drain, float rate);
SK_API int32_t SkChannelNetSim_GetChannelNum(SkChannelNetSimHandle sim);
/* Channel k; null when k < 0 or k >= the channel count. */
SK_API SkChannelNetChannelHandle SkChannelNetSim_FetchChannel(SkChannelNetSimHandle sim, int32_t k);
/* Catchment slots, empty ones included. */
SK_API int32_t SkCatchmentNetSim_GetCatchmentNum(SkChannelNetSimHandle sim);
/* Catchment k; null for an empty slot and when k < 0 or k >= the slot count. */
SK_API SkChannelNetCatchmentHandle SkChannelNetSim_FetchCatchment(SkChannelNetSimHandle sim, int32_t k);
SK_API int32_t SkChannelNetSim_GetDrainNum(SkChannelNetSimHandle sim);
/* Drain k; null when k < 0 or k >= the drain count. */
SK_API SkChannelNetDrainHandle SkChannelNetSim_FetchDrain(SkChannelNetSimHandle sim, int32_t k);

/* The network (settings, grid, drains, catchments, channels; no flow state) through a stream,
 * in a fixed byte layout that cache files keep. */
SK_API void SkChannelNetSim_SaveEnv(SkChannelNetSimHandle sim, SkEngineStreamHandle stream);
/* A new, unregistered simulator read from the stream, without callbacks; null when the stream
 * is short, altered or inconsistent. Configure it with SkChannelNetSim_Reconfigurate. */
SK_API SkChannelNetSimHandle SkChannelNetSim_LoadEnv(SkEngineStreamHandle stream);
/* The same writer and reader, stream first; the reader also stores its result (null on
 * failure) through sim. */
SK_API void SkEngineFormmatter_Save(SkEngineStreamHandle stream, SkChannelNetSimHandle sim);
SK_API SkChannelNetSimHandle SkEngineFormmatter_Load(SkEngineStreamHandle stream, SkChannelNetSimHandle *sim);

/* Channel results. Arrays start at the head cell (most upstream) and run toward the outlet.
 * Depth (m), unit discharge (m2/s) and celerity (m/s) hold until the next committed sub-step;
 * the other arrays until the simulator is freed. */
SK_API int32_t SkChannelNetChannel_GetChannelCellNum(SkChannelNetChannelHandle channel);
SK_API const int32_t *SkChannelNetChannel_GetI(SkChannelNetChannelHandle channel);
SK_API const int32_t *SkChannelNetChannel_GetJ(SkChannelNetChannelHandle channel);
SK_API const float *SkChannelNetChannel_GetDep(SkChannelNetChannelHandle channel);
SK_API const float *SkChannelNetChannel_GetMa(SkChannelNetChannelHandle channel);
SK_API const float *SkChannelNetChannel_GetUa(SkChannelNetChannelHandle channel);
/* The channel (down seq >= 0: its cell down seq, counted in that channel's arrays) or drain
 * (down seq < 0) this channel flows into, and the cell where it joins. */
SK_API int32_t SkChannelNetChannel_GetDownChannelId(SkChannelNetChannelHandle channel);
SK_API int32_t SkChannelNetChannel_GetDownChannelSeq(SkChannelNetChannelHandle channel);
SK_API int32_t SkChannelNetChannel_GetDownChannelI(SkChannelNetChannelHandle channel);
SK_API int32_t SkChannelNetChannel_GetDownChannelJ(SkChannelNetChannelHandle channel);

/* Catchment cells and the neighbour each drains to; down links as for channels. */
SK_API int32_t SkChannelNetCatchment_GetCellNum(SkChannelNetCatchmentHandle catchment);
SK_API const int32_t *SkChannelNetCatchment_GetI(SkChannelNetCatchmentHandle catchment);
SK_API const int32_t *SkChannelNetCatchment_GetJ(SkChannelNetCatchmentHandle catchment);
SK_API const int32_t *SkChannelNetCatchment_GetDownI(SkChannelNetCatchmentHandle catchment);
SK_API const int32_t *SkChannelNetCatchment_GetDownJ(SkChannelNetCatchmentHandle catchment);
SK_API int32_t SkChannelNetCatchment_GetDownChannelId(SkChannelNetCatchmentHandle catchment);
SK_API int32_t SkChannelNetCatchment_GetDownChannelSeq(SkChannelNetCatchmentHandle catchment);

/* The drain cell, and what reached the drain in the last sub-step (m3/s). */
SK_API int32_t SkChannelNetDrain_GetI(SkChannelNetDrainHandle drain);
SK_API int32_t SkChannelNetDrain_GetJ(SkChannelNetDrainHandle drain);
SK_API float SkChannelNetDrain_GetOutletQa(SkChannelNetDrainHandle drain);

/* Channel-network terrain analysis. It turns the caller's ground into a channel network: from
 * each drain it grows the watershed upstream along steepest descents (filling the depressions
 * that would trap water), accumulates the flow and builds the drain, channel and catchment
 * records, downstream first. Ground is requested through the callbacks in 32 x 32-cell blocks,
 * each once, only where the watersheds reach. Cell (i, j) covers [i dx, (i + 1) dx) x
 * [j dy, (j + 1) dy).
 *
 * Order of use: SkChannelNetTerrain_Create; SkChannelNetTerrain_SetResol (and
 * SkChannelNetTerrain_EnableAnisotropicCell); the other settings and the callbacks; one
 * SkChannelNetSim_SetDrain per outlet; SkChannelNetTerrain_Configurate;
 * SkChannelNetTerrain_CreateSim; SkChannelNetTerrain_Destroy, which the caller always calls. */
typedef struct SkChannelNetTerrain_t *SkChannelNetTerrainHandle;

/* Fill one array of a new block: (user data, x0, y0, 1,024 destinations), (x0, y0) the plane
 * point of the block's lower-left corner, the destinations row by row from y0 upward, 32 cells
 * of a row from x0 rightward. The results are ignored. */
typedef bool (*SkChannelNetTerrainByteCallback)(void *user, double x0, double y0, uint8_t *dest);
typedef bool (*SkChannelNetTerrainFloatCallback)(void *user, double x0, double y0, float *dest);
typedef bool (*SkChannelNetTerrainIntCallback)(void *user, double x0, double y0, int32_t *dest);
/* The same for six arrays at once, dest[0..5]: ground level (float), ebot, the channels'
 * roughness (float), soil flag (uint8_t), effective precipitation rate (float), validity
 * (uint8_t, 1 where the ground is known) and precipitation area id (int32_t). When set, it is
 * the only callback called. */
typedef bool (*SkChannelNetTerrainGroundDataCallback)(void *user, double x0, double y0, void **dest);

SK_API SkChannelNetTerrainHandle SkChannelNetTerrain_Create(void);
/* Frees the terrain and whatever records it still holds; null is ignored. */
SK_API void SkChannelNetTerrain_Destroy(SkChannelNetTerrainHandle terrain);
/* Cell size (m) along x; along y it is size * ratio with anisotropic cells, else size. */
SK_API void SkChannelNetTerrain_SetResol(SkChannelNetTerrainHandle terrain, double size);
/* Anisotropic cells (flag stored as a byte) of y/x ratio in [0.1, 10]; false and no change
 * outside that range. Recomputes the y cell size from the x one. */
SK_API bool SkChannelNetTerrain_EnableAnisotropicCell(SkChannelNetTerrainHandle terrain, int flag, double ratio);
/* 0 draws nothing, 1 (the default) unit outlines, 2 also the cells of the watershed growth. */
SK_API void SkChannelNetTerrain_SetAnimationMode(SkChannelNetTerrainHandle terrain, int mode);
/* Cells with more upstream cells than this (default 400) are channel cells. */
SK_API void SkChannelNetTerrain_SetMaxCatchmentCellNum(SkChannelNetTerrainHandle terrain, int count);
/* Smallest slope of a channel cell; 0.005 by default. */
SK_API void SkChannelNetTerrain_SetMinSlopeGrad(SkChannelNetTerrainHandle terrain, float gradient);
/* Non-zero: ground below the lowest drain's ground level is left out of the watersheds. */
SK_API void SkChannelNetTerrain_SetTruncateByDrainGlev(SkChannelNetTerrainHandle terrain, int flag);
/* How far (m) below a watershed's edge the depression search still follows the ground; 300. */
SK_API void SkChannelNetTerrain_SetWatershedGlevError(SkChannelNetTerrainHandle terrain, float error);
/* Used where the ebot callback is missing; 0.7 by default. */
SK_API void SkChannelNetTerrain_SetDefaultEbot(SkChannelNetTerrainHandle terrain, float value);
/* Used where the effective-precipitation-rate callback is missing; 1.0 by default (soil flags
 * default to 1). */
SK_API void SkChannelNetTerrain_SetDefaultEffPrecipRate(SkChannelNetTerrainHandle terrain, float rate);
SK_API void SkChannelNetTerrain_SetCallbackUserData(SkChannelNetTerrainHandle terrain, void *user);
SK_API void SkChannelNetTerrain_SetCallbackGetValid(SkChannelNetTerrainHandle terrain,
                                                    SkChannelNetTerrainByteCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetPrecipId(SkChannelNetTerrainHandle terrain,
                                                       SkChannelNetTerrainIntCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetGlev(SkChannelNetTerrainHandle terrain,
                                                   SkChannelNetTerrainFloatCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetEbot(SkChannelNetTerrainHandle terrain,
                                                   SkChannelNetTerrainFloatCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetIsSoil(SkChannelNetTerrainHandle terrain,
                                                     SkChannelNetTerrainByteCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetEffPrecipRate(SkChannelNetTerrainHandle terrain,
                                                            SkChannelNetTerrainFloatCallback callback);
SK_API void SkChannelNetTerrain_SetCallbackGetGroundData(SkChannelNetTerrainHandle terrain,
                                                         SkChannelNetTerrainGroundDataCallback callback);
/* A drain at plane point (x, y), in cell (floor(x / dx), floor(y / dy)); flag (low byte kept):
 * 0 claims the watershed without building records for it. Set after the settings, before
 * SkChannelNetTerrain_Configurate. Returns the drain's id, counted from 0. A later drain in
 * the cell of an earlier one is merged into it. */
SK_API int32_t SkChannelNetSim_SetDrain(SkChannelNetTerrainHandle terrain, double x, double y, int flag);
/* Runs the analysis on the calling thread. While it runs, a 0 in the byte behind cancel stops it
 * (null: it never stops). False when stopped, or when the records could not be built. */
SK_API bool SkChannelNetTerrain_Configurate(SkChannelNetTerrainHandle terrain, const uint8_t *cancel);
/* A new simulator that takes over the records (the terrain keeps none), to be configured and
 * registered. */
SK_API SkChannelNetSimHandle SkChannelNetTerrain_CreateSim(SkChannelNetTerrainHandle terrain);
/* 32: the width and the height of a block in cells. */
SK_API int32_t SkChannelNetTerrain_GetIm(SkChannelNetTerrainHandle terrain);
SK_API int32_t SkChannelNetTerrain_GetJm(SkChannelNetTerrainHandle terrain);

/* ==== Connectors ==============================================================================
 * Connectors that move water between two simulators, and their units. */

/* The plane-river connector, which the basin-river connector can take priority over. */
typedef struct SkPRConn_t *SkPRConnHandle;

/* ---- River-river connector ------------------------------------------------------------------
 * Joins river 0 (the main river) and river 1 (tributary or branch) at one place, through one unit
 * made by a Connect call (each replaces the previous unit):
 * - SkRRConn_Connect: a plain confluence; river 1's last cell ends in a confluence condition that
 *   takes river 0's level at cell k, and river 1's outflow enters cell k;
 * - SkRRConn_ConnectAsDiversionWith*: water leaves the stretch [s_start, s_end] of river 0 (m,
 *   along river 0, fitted into it without changing its length) through the structure and enters
 *   river 1's cell 0; at most the water held in the stretch leaves it in one step; the int flag is
 *   not used;
 * - SkRRConn_ConnectAsConfluenceWithDrainagePump: river 1's last cell drains into cell k of river
 *   0 through a drainage pump station, by pumping or through the station's sluice or weir; with
 *   no river 0 the station pumps water out of river 1 against the level of river 1's estuary
 *   condition on that cell.
 * Structures are handed out through the out parameter (when not null), owned by the connector,
 * and set up with the SkBldgZero* setters before SkRRConn_Configurate. Order: create, SetSims,
 * Connect, structure setters, SkRRConn_SetUseMainRiverWaterLevelWithHq, Configurate. Exchanges
 * act in the rivers' next step. */

typedef struct SkRRConn_t *SkRRConnHandle;

/* Creates a connector, owned by the controller. */
SK_API SkRRConnHandle SkRRConn_Create(SkCtrlHandle ctrl);
/* River 0 (may be null for a pump confluence) and river 1; true. */
SK_API bool SkRRConn_SetSims(SkRRConnHandle conn, SkRiverHandle river0, SkRiverHandle river1);
/* A plain confluence of river 1's last cell into cell k of river 0; true. */
SK_API bool SkRRConn_Connect(SkRRConnHandle conn, int cell);
/* A diversion around point s (m, clamped into river 0). False when s_start >= s_end (the previous
 * unit stays; the structure is still handed out, attached to nothing) or when the point or the
 * stretch could not be set (the new unit stays). */
SK_API bool SkRRConn_ConnectAsDiversionWithWeir(SkRRConnHandle conn, double s, double s_start, double s_end,
                                                int flag, SkBldgZeroWeirHandle *weir);
SK_API bool SkRRConn_ConnectAsDiversionWithSluice(SkRRConnHandle conn, double s, double s_start, double s_end,
                                                  int flag, SkBldgZeroSluiceHandle *sluice);
SK_API bool SkRRConn_ConnectAsDiversionWithIntake(SkRRConnHandle conn, double s, double s_start, double s_end,
                                                  int flag, SkBldgZeroIntakeHandle *intake);
/* A confluence of river 1's last cell into cell k of river 0 through a new pump station; true. */
SK_API bool SkRRConn_ConnectAsConfluenceWithDrainagePump(SkRRConnHandle conn, int cell,
                                                         SkBldgZeroDrainagePumpHandle *station);
/* Levels and depths of the rivers taken from their stage-discharge shadow where a river unit has
 * one (stored as a byte). Acts on the current unit: call after Connect. Set by SkRRConn_Connect,
 * clear for the other kinds. */
SK_API void SkRRConn_SetUseMainRiverWaterLevelWithHq(SkRRConnHandle conn, int flag);
/* Adds the confluence condition to river 1 or sets up the structure's sides; the result carries
 * no meaning. */
SK_API bool SkRRConn_Configurate(SkRRConnHandle conn);
/* Discharge (m3/s) of a pump confluence, positive from river 1 into river 0; 0 for the others. */
SK_API float SkRRConn_GetCurrentConnQa(SkRRConnHandle conn);
/* Level and depth (m) of each river at the connection: at the joined cells for a plain
 * confluence, as last handed to the structure otherwise (a diversion's depths stay 0). */
SK_API float SkRRConn_GetRiver0CurrentWaterLevel(SkRRConnHandle conn);
SK_API float SkRRConn_GetRiver0CurrentDepth(SkRRConnHandle conn);
SK_API float SkRRConn_GetRiver1CurrentWaterLevel(SkRRConnHandle conn);
SK_API float SkRRConn_GetRiver1CurrentDepth(SkRRConnHandle conn);

/* ---- Basin-river connector ------------------------------------------------------------------
 * Joins a storage basin and a river. Each unit puts a weir, sluice or intake between a point s of
 * the river and one basin gauge (the first gauge when the number is not one of the basin's); the
 * discharge, positive from the river into the basin, leaves or enters the river over the unit's
 * stretch [s_start, s_end] (m, s_start <= s < s_end, clamped into the river), each cell taking the
 * share of the stretch that lies in it. A unit whose stretch is empty, inverted or does not hold
 * the point exchanges nothing. Flow out of the basin is bounded by what the gauge holds over one
 * step; flow into it is not bounded. With the river lower, the structure sees the basin as the
 * side the water leaves. A direct connection (SkBRConn_DirectConnect, in place of units) lets the
 * gauge stand at the river's level and passes everything that entered the basin in the previous
 * step on to the river; the gauge's ground level becomes the river bed there. Structures are owned
 * by the connector and set up with the SkBldgZero* setters. Order: create, SetSims, units (or the
 * direct connection), SkBRConn_SetUseMainRiverWaterLevelWithHq, Configurate. */

typedef struct SkBRConn_t *SkBRConnHandle;
typedef struct SkBRConnUnit_t *SkBRConnUnitHandle;

SK_API SkBRConnHandle SkBRConn_Create(SkCtrlHandle ctrl);
SK_API bool SkBRConn_SetSims(SkBRConnHandle conn, SkBldgZeroSimHandle basin, SkRiverHandle river);
/* A new unit with its structure; the unit's index goes to *unit (when not null). The flag is kept
 * with the unit and not used. */
SK_API SkBldgZeroWeirHandle SkBRConn_CreateWeir(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                uint8_t flag, int gauge, int *unit);
SK_API SkBldgZeroSluiceHandle SkBRConn_CreateSluice(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                    uint8_t flag, int gauge, int *unit);
SK_API SkBldgZeroIntakeHandle SkBRConn_CreateIntake(SkBRConnHandle conn, double s, double s_start, double s_end,
                                                    uint8_t flag, int gauge, int *unit);
/* Direct connection at river distance s (m) through gauge number `gauge`. */
SK_API void SkBRConn_DirectConnect(SkBRConnHandle conn, double s, uint8_t flag, int gauge);
/* The plane-river connector's units whose river cell lies within a unit's stretch cells give way
 * to the unit (every unit of the connector, or one unit). */
SK_API void SkBRConn_SetPriorityThanPRConn(SkBRConnHandle conn, SkPRConnHandle pr);
SK_API void SkBRConnUnit_SetPriorityThanPRConn(SkBRConnUnitHandle unit, SkPRConnHandle pr);
/* River levels at the points taken from the stage-discharge shadow where a river unit has one. */
SK_API void SkBRConn_SetUseMainRiverWaterLevelWithHq(SkBRConnHandle conn, uint8_t flag);
/* Sets up every unit's structure sides; nothing until basin and river are set. True. */
SK_API bool SkBRConn_Configurate(SkBRConnHandle conn);
/* Unit k, owned by the connector; null when k is not a unit index. */
SK_API SkBRConnUnitHandle SkBRConn_GetUnit(SkBRConnHandle conn, int k);
SK_API int SkBRConn_GetUnitNum(SkBRConnHandle conn);
SK_API void SkBRConnUnit_SetRiverIsLower(SkBRConnUnitHandle unit, uint8_t flag);
/* ---- Plane-river connector ------------------------------------------------------------------
 * Couples one river with the plane (connector type 0x13). Configurate lays the river onto the
 * plane grid: with expression 0 as two bank lines, the plane cells between them taken out of the
 * plane and lateral units on the outer side of each bank; with expression 1 as a path of closed
 * cell faces with a unit on each side of every face. Terminal cells join the river's first or
 * last cell with the plane cell beyond that end. After every global step each unit adds the
 * volume it moved (m3, positive from the river to the plane) to its sum, which the caller reads
 * and clears. The connector also keeps the river's and the plane's steps at the shorter of the
 * two.
 *
 * Order of use: SkPRConn_Create; SkPRConn_SetSims (river, plane); the settings; SkPRConn_Configurate
 * once, after the river and the plane are configured; SkPRConn_SetEnable. Units and terminal
 * cells are owned by the connector and live as long as the controller. */

typedef struct SkRiver_t *SkRiverHandle;
typedef struct SkPlane_t *SkPlaneHandle;
typedef struct SkPRConnUnit_t *SkPRConnUnitHandle;
typedef struct SkPRConnUnitTerminalCell_t *SkPRConnUnitTerminalCellHandle;
typedef struct SkLeveeOneSim_t *SkLeveeOneSimHandle;

/* Where a lateral unit sits: river cell, 1 on the right bank (0 left), plane cell i and j. */
typedef struct tagPRConnUnitState
{
    int32_t riverCell;
    int32_t isRight;
    int32_t planeI;
    int32_t planeJ;
} tagPRConnUnitState;

SK_STATIC_ASSERT(sizeof(tagPRConnUnitState) == 16, "the unit state is four 32-bit integers");

/* A new connector with the defaults (one-way, no river width, expression 0, link update
 * interval 0: relinked at every step), appended to the controller's connectors. */
SK_API SkPRConnHandle SkPRConn_Create(SkCtrlHandle ctrl);
/* Stores the river and the plane; always false. */
SK_API bool SkPRConn_SetSims(SkPRConnHandle conn, SkRiverHandle river, SkPlaneHandle plane);
/* Non-zero (the default): units whose plane cell takes water only spill from the river. */
SK_API void SkPRConn_SetOnewayRToP(SkPRConnHandle conn, int oneway);
/* Non-zero: the right bank line runs through the sections' right bank points and the river's
 * ends without a terminal cell are closed on the plane. */
SK_API void SkPRConn_SetEnableRiverWidth(SkPRConnHandle conn, int enable);
/* Seconds between rebuilds of the list of units that take part in the exchange. */
SK_API void SkPRConn_SetLinkUpdateInterval(SkPRConnHandle conn, double seconds);
/* 0: bank lines get midpoints between the cells; 1: the river's line vertices instead; others
 * neither. */
SK_API void SkPRConn_SetRiverConnectionMode(SkPRConnHandle conn, int mode);
/* Stored only. */
SK_API void SkPRConn_SetSideOverFlowCoefThetaMode(SkPRConnHandle conn, int mode);
/* 0: bank lines (also sets river width and both banks' units on); 1: a face path (river width
 * and the left bank's units off, the right bank's on); other values set nothing else. */
SK_API void SkPRConn_SetExpressionOfRiverLine(SkPRConnHandle conn, int expression);
/* Bank 1 the right bank, any other the left. */
SK_API void SkPRConn_SetEnableLateralUnits(SkPRConnHandle conn, uint8_t bank, uint8_t enable);
/* A terminal cell at the front (front 1) or the back end on plane cell (i, j); the connection is
 * dx wide when side_flag is set, else dy. */
SK_API void SkPRConn_SetEnableTerminalUnit(SkPRConnHandle conn, uint8_t front, int i, int j, uint8_t side_flag);
/* Lays the river onto the plane; true. Does nothing without both simulators. */
SK_API bool SkPRConn_Configurate(SkPRConnHandle conn);
/* A disabled connector exchanges nothing and adds nothing to the sums. */
SK_API void SkPRConn_SetEnable(SkPRConnHandle conn, int enable);
SK_API int SkPRConn_GetUnitNum(SkPRConnHandle conn);
/* Unit iteration: the first unit, then each following one; null past the last (and without
 * units). */
SK_API SkPRConnUnitHandle SkPRConn_GetFirstConnUnit(SkPRConnHandle conn);
SK_API SkPRConnUnitHandle SkPRConn_GetNextConnUnit(SkPRConnHandle conn);
/* Fills *state for unit k and returns true; false, leaving *state alone, when k is no unit. */
SK_API bool SkPRConn_GetState(SkPRConnHandle conn, int k, tagPRConnUnitState *state);
/* The first terminal cell made (null when none was); the second when a front terminal cell was
 * set, else the first. */
SK_API SkPRConnUnitTerminalCellHandle SkPRConn_GetTerminalUnitAtFront(SkPRConnHandle conn);
SK_API SkPRConnUnitTerminalCellHandle SkPRConn_GetTerminalUnitAtBack(SkPRConnHandle conn);
/* Takes a levee-breach simulator into the slot of its bank; false for any other simulator. */
SK_API bool SkPRConn_AddLeveeOneSim(SkPRConnHandle conn, SkLeveeOneSimHandle sim);
/* Couples the breaches of the simulator's bank with the bank's units: from then on each step
 * feeds every breach the river and plane state at its centre and drives the units under its
 * stretch at its discharge per metre. False when the slot holds no simulator or it has no
 * breach. Logs each breach's place at level 5. */
SK_API bool SkPRConn_ConfigurateWithLeveeOneSim(SkPRConnHandle conn, SkLeveeOneSimHandle sim);

SK_API void SkPRConnUnit_SetEnable(SkPRConnUnitHandle unit, int enable);
/* Length of bank the unit stands for (m); river bed level, levee crest and plane ground level
 * (m). */
SK_API float SkPRConnUnit_GetLength(SkPRConnUnitHandle unit);
SK_API float SkPRConnUnit_GetRiverGlev(SkPRConnUnitHandle unit);
SK_API float SkPRConnUnit_GetLeveelev(SkPRConnUnitHandle unit);
SK_API float SkPRConnUnit_GetPlaneGlev(SkPRConnUnitHandle unit);
SK_API bool SkPRConnUnit_GetIsRight(SkPRConnUnitHandle unit);
SK_API int SkPRConnUnit_GetPlaneI(SkPRConnUnitHandle unit);
SK_API int SkPRConnUnit_GetPlaneJ(SkPRConnUnitHandle unit);
SK_API int SkPRConnUnit_GetRiverI(SkPRConnUnitHandle unit);
/* The volume moved since the last clear (m3), summed in double and returned as float. */
SK_API float SkPRConnUnit_GetSumQa(SkPRConnUnitHandle unit);
SK_API void SkPRConnUnit_ClearSumQa(SkPRConnUnitHandle unit);
/* A terminal cell keeps no sum: 0 until some exchange adds to it. */
SK_API float SkPRConnUnitTerminalCell_GetSumQa(SkPRConnUnitTerminalCellHandle terminal);
SK_API void SkPRConnUnitTerminalCell_ClearSumQa(SkPRConnUnitTerminalCellHandle terminal);
SK_API int SkPRConnUnitTerminalCell_GetRiverI(SkPRConnUnitTerminalCellHandle terminal);

/* ---- Basin-plane connector ------------------------------------------------------------------
 * Drains a set of plane cells into a storage basin through one drainage pump station standing on
 * plane cell (i, j), its drained side, with the basin gauge as its receiving side. Pumping takes
 * the station's current pump discharge, and its sluice or weir the gravity discharge, spread
 * evenly over the drain cells that are wet (none taken from a dry one, never more than a cell
 * holds); with no wet drain cell the station turns to status 8 (pumping), 9 (sluice) or 10 (weir)
 * and takes nothing. What the plane removed in one step reaches the basin in the next. The
 * station is owned by the connector and set up with the SkBldgZeroDrainagePump_* setters.
 * Order: create, SetSims, CreateDrainagePump, AddPlaneCell for every drained cell, station
 * setters, Configurate. */

typedef struct SkBPConn_t *SkBPConnHandle;

SK_API SkBPConnHandle SkBPConn_Create(SkCtrlHandle ctrl);
SK_API bool SkBPConn_SetSims(SkBPConnHandle conn, SkBldgZeroSimHandle basin, SkPlaneHandle plane);
/* The station between basin gauge number `gauge` and a new plane gauge on cell (i, j); null when
 * the basin has no such gauge or no plane is set. */
SK_API SkBldgZeroDrainagePumpHandle SkBPConn_CreateDrainagePump(SkBPConnHandle conn, int gauge, int i, int j);
/* Cell (i, j) joins the drained cells (its block is created when missing and kept from then
 * on); nothing before a station exists. True. */
SK_API bool SkBPConn_AddPlaneCell(SkBPConnHandle conn, int i, int j);
/* Sets up the station's two sides; nothing until basin, plane and station exist. True. */
SK_API bool SkBPConn_Configurate(SkBPConnHandle conn);
/* The station's plane gauge and basin gauge; null without a station. */
SK_API SkPlaneTwoWaterLevelGaugeHandle SkBPConn_GetPlaneTwoWaterLevelGauge(SkBPConnHandle conn);
SK_API SkBldgZeroWaterLevelGaugeHandle SkBPConn_GetBldgZeroWaterLevelGauge(SkBPConnHandle conn);

/* ---- Drain-river, catchment-river, drain-plane and paddy-river connectors ----------------------
 * Pass water that the channel network or the plane's paddy dams produced on to a river cell or a
 * plane cell, once per global step. Each unit keeps the volume it passed (m3, summed in double,
 * returned as float) until cleared. Order: create, SetSims, Connect per drain or inflow point,
 * Configurate. The paddy-river connector is made once, after the plane, the rivers and the paddy
 * drainages exist, and needs nothing more. */

typedef struct SkDRConn_t *SkDRConnHandle;
typedef struct SkDRConnUnit_t *SkDRConnUnitHandle;
typedef struct SkCaRConn_t *SkCaRConnHandle;
typedef struct SkCaRConnUnit_t *SkCaRConnUnitHandle;
typedef struct SkDPConn_t *SkDPConnHandle;
typedef struct SkDPConnUnit_t *SkDPConnUnitHandle;
typedef struct SkPdRConn_t *SkPdRConnHandle;

SK_API SkDRConnHandle SkDRConn_Create(SkCtrlHandle ctrl);
SK_API bool SkDRConn_SetSims(SkDRConnHandle conn, SkRiverHandle river, SkChannelNetSimHandle network);
/* A unit passing the outlet discharge of the network's drain `drain_id` to the river cell; drains
 * merged into one cell share their representative's outlet discharge equally. Null when the
 * network has no such drain. */
SK_API SkDRConnUnitHandle SkDRConn_Connect(SkDRConnHandle conn, int drain_id, int river_cell);
SK_API bool SkDRConn_Configurate(SkDRConnHandle conn);
SK_API int SkDRConn_GetUnitNum(SkDRConnHandle conn);
SK_API SkDRConnUnitHandle SkDRConn_GetFirstConnUnit(SkDRConnHandle conn);
SK_API SkDRConnUnitHandle SkDRConn_GetNextConnUnit(SkDRConnHandle conn);
SK_API float SkDRConnUnit_GetSumQa(SkDRConnUnitHandle unit);
SK_API void SkDRConnUnit_ClearSumQa(SkDRConnUnitHandle unit);

SK_API SkCaRConnHandle SkCaRConn_Create(SkCtrlHandle ctrl);
SK_API bool SkCaRConn_SetSims(SkCaRConnHandle conn, SkRiverHandle river, SkChannelNetSimHandle network);
/* A unit taking the runoff above `loss_rate` (m/s) of the network cell holding plane point (x, y)
 * into the river cell: of a channel cell (searched first, when `channel_flag` is set) or of a
 * catchment (when `catchment_flag` is set), scaled by the cell's upstream cell count x `factor`.
 * Returns the unit's key, -1 when no allowed cell holds the point. Configurate keeps one unit per
 * catchment or channel cell: the one whose cell has the most upstream cells. */
SK_API int SkCaRConn_Connect(SkCaRConnHandle conn, double x, double y, int river_cell, float loss_rate,
                             float factor, uint8_t catchment_flag, uint8_t channel_flag);
SK_API bool SkCaRConn_Configurate(SkCaRConnHandle conn);
SK_API int SkCaRConn_GetUnitNum(SkCaRConnHandle conn);
/* Null when no unit has the key (also for a unit Configurate removed). */
SK_API SkCaRConnUnitHandle SkCaRConn_GetUnit(SkCaRConnHandle conn, int key);
SK_API float SkCaRConnUnit_GetSumQa(SkCaRConnUnitHandle unit);
SK_API void SkCaRConnUnit_ClearSumQa(SkCaRConnUnitHandle unit);

SK_API SkDPConnHandle SkDPConn_Create(SkCtrlHandle ctrl);
SK_API bool SkDPConn_SetSims(SkDPConnHandle conn, SkPlaneHandle plane, SkChannelNetSimHandle network);
/* A unit passing the drain's own outlet discharge to plane cell (i, j), whose block is created
 * when missing and kept from then on. Null when the network has no such drain. */
SK_API SkDPConnUnitHandle SkDPConn_Connect(SkDPConnHandle conn, int drain_id, int i, int j);
SK_API bool SkDPConn_Configurate(SkDPConnHandle conn);
SK_API int SkDPConn_GetUnitNum(SkDPConnHandle conn);
SK_API SkDPConnUnitHandle SkDPConn_GetFirstConnUnit(SkDPConnHandle conn);
SK_API SkDPConnUnitHandle SkDPConn_GetNextConnUnit(SkDPConnHandle conn);
SK_API float SkDPConnUnit_GetSumQa(SkDPConnUnitHandle unit);
SK_API void SkDPConnUnit_ClearSumQa(SkDPConnUnitHandle unit);

/* Units for every paddy drainage of the plane whose river id names a river present (the last
 * river registered with that id) and whose river cell lies within it; the connector joins the
 * controller's connectors without an index. */
SK_API SkPdRConnHandle SkPdRConn_Create(SkCtrlHandle ctrl);

#endif /* SKENGINE_H */
