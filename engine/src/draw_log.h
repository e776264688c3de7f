// The process-wide debug-drawing table and log callback, and the engine's ways of using them.
// Both are written only before any controller exists, then read from every thread.
#pragma once

#include "SkEngine.h"

namespace SkEngine
{

extern SkDrawHandlerTable SkDrawHandlers;
extern SkPrintLogCallbackFunc SkPrintLogCallback;

inline constexpr int kLogLevel = 5;

// Entries 1, 2 and 5 of the table; a null entry draws nothing.
void DrawPoint(double x, double y, int colour);
void DrawLine(double x0, double y0, double x1, double y1, int colour);
void DrawFlush(bool force);
// The closed rectangle as four lines: (x0,y0)-(x1,y0), (x1,y0)-(x1,y1), (x1,y1)-(x0,y1),
// (x0,y1)-(x0,y0).
void DrawRect(double x0, double y0, double x1, double y1, int colour);
// The two diagonals (x0,y0)-(x1,y1) and (x1,y0)-(x0,y1), in colour 0.
void DrawCross(double x0, double y0, double x1, double y1);

// Whether an export may read `count` values from a caller's array: not when the count is
// positive and the array null. A refused array is logged with the export's name.
bool ArrayGiven(const void *values, long long count, const char *exportName);

// Lets the compiler check SK_LOG's arguments against its format.
[[gnu::format(printf, 1, 2)]] inline void CheckLogFormat(const char *, ...) {}

} // namespace SkEngine

// Logs one line at the engine's level through the log callback, skipped while none is set. The
// format must be a string literal: data never reaches the callback as a format.
#define SK_LOG(format, ...)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (const SkPrintLogCallbackFunc sk_log_ = ::SkEngine::SkPrintLogCallback)                           \
        {                                                                                                    \
            if (false)                                                                                       \
                ::SkEngine::CheckLogFormat(format __VA_OPT__(, ) __VA_ARGS__);                               \
            sk_log_(::SkEngine::kLogLevel, "" format __VA_OPT__(, ) __VA_ARGS__);                            \
        }                                                                                                    \
    } while (0)
