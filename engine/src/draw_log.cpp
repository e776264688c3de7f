/*
 * Forwards debug drawing and log lines to callbacks set through the exports, and drops them while
 * none is set. Rectangles and crosses are built from DrawLine, so they need only the line entry.
 * The setters replace process-wide state that later calls read.
 */
#include "draw_log.h"

namespace SkEngine
{

SkDrawHandlerTable SkDrawHandlers{};
SkPrintLogCallbackFunc SkPrintLogCallback = nullptr;

void DrawPoint(double x, double y, int colour)
{
    if (SkDrawHandlers.point)
        SkDrawHandlers.point(SkDrawHandlers.user, x, y, colour);
}

void DrawLine(double x0, double y0, double x1, double y1, int colour)
{
    if (SkDrawHandlers.line)
        SkDrawHandlers.line(SkDrawHandlers.user, x0, y0, x1, y1, colour);
}

void DrawFlush(bool force)
{
    if (SkDrawHandlers.flush)
        SkDrawHandlers.flush(SkDrawHandlers.user, force);
}

void DrawRect(double x0, double y0, double x1, double y1, int colour)
{
    DrawLine(x0, y0, x1, y0, colour);
    DrawLine(x1, y0, x1, y1, colour);
    DrawLine(x1, y1, x0, y1, colour);
    DrawLine(x0, y1, x0, y0, colour);
}

void DrawCross(double x0, double y0, double x1, double y1)
{
    DrawLine(x0, y0, x1, y1, 0);
    DrawLine(x1, y0, x0, y1, 0);
}

bool ArrayGiven(const void *values, long long count, const char *exportName)
{
    // A null array with count 0 passes, since there is nothing to read; null with count 3 is
    // logged and refused.
    if (values != nullptr || count <= 0)
        return true;
    SK_LOG("%s: no array for %lld values; nothing is set\n", exportName, count);
    return false;
}

} // namespace SkEngine

SK_API void SkCtrl_SetDrawHandlers(const SkDrawHandlerTable *table)
{
    // The table is copied, so the caller's own may go away afterwards; null turns drawing off.
    SkEngine::SkDrawHandlers = table ? *table : SkDrawHandlerTable{};
}

SK_API void SkCtrl_SetPrintLogCallback(SkPrintLogCallbackFunc callback)
{
    SkEngine::SkPrintLogCallback = callback;
}
