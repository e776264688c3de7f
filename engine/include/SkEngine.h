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

/* ==== River cross sections, boundary conditions and structures ================================
 * Sections, stage-discharge tables, boundary conditions and movable weirs of a river. */

/* ==== Storage basins, gauges and structures ===================================================
 * Zero-dimensional storage basins, their gauges, weirs, sluices, intakes and pump stations. */

/* ==== Levee breaches ==========================================================================
 * Levee-breach simulators of a river bank and their breaches. */

/* ==== Plane simulator, boundary conditions, gauges and paddy dams =============================
 * The two-dimensional plane on blocks created on demand. */

/* ==== Channel-network terrain and simulator ===================================================
 * Terrain analysis into a channel network, and its runoff simulator. */

/* ==== Connectors ==============================================================================
 * Connectors that move water between two simulators, and their units. */

#endif /* SKENGINE_H */
