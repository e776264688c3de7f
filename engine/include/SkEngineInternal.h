/*
 * SkEngineInternal: paths of the engine beside its flat interface, for the calculation program
 * where a call a cell costs more than the work it does. Nothing here replaces or changes an
 * export of SkEngine.h; each function does exactly what the named per-cell calls would do in the
 * same order, only in fewer calls.
 */
#ifndef SKENGINE_INTERNAL_H
#define SKENGINE_INTERNAL_H

#include "SkEngine.h"

/* A row of cells: count cells (i, j), (i + 1, j), ... (i + count - 1, j). */
typedef struct SkPlaneCellRun
{
    int32_t i;
    int32_t j;
    int32_t count;
} SkPlaneCellRun;

/* SkPlane_SetPrecip for every cell of the runs in turn, run by run and in each run by rising i:
 * with rates, cell n of all the runs together gets rates[n] (mm/h); with null rates every cell
 * gets uniformRate. */
SK_API void SkPlaneInternal_SetPrecipRuns(SkPlaneHandle plane, const SkPlaneCellRun *runs, int32_t runCount,
                                          const float *rates, float uniformRate);

#endif
