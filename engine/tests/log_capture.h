// Collects what the engine logs through its process-wide printf-style callback, for the tests
// that check log lines. The callback is process-wide, so one capture runs at a time; the lines
// are guarded because the plane logs from its step's workers.
#pragma once

#include "SkEngine.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace engine_test
{
struct LoggedLine
{
    int level;
    std::string text;
};

class LogCapture
{
public:
    // Clears what an earlier capture kept and installs the callback.
    static void Start()
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().clear();
        SkCtrl_SetPrintLogCallback(Capture);
    }
    static void Stop() { SkCtrl_SetPrintLogCallback(nullptr); }
    static void Clear()
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().clear();
    }
    static std::vector<LoggedLine> Logged()
    {
        std::lock_guard<std::mutex> guard(Lock());
        return Lines();
    }

    static void Capture(int level, const char *format, ...)
    {
        va_list args;
        va_start(args, format);
        va_list measure;
        va_copy(measure, args);
        const int n = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0)
            std::vsnprintf(text.data(), text.size() + 1, format, args);
        va_end(args);
        std::lock_guard<std::mutex> guard(Lock());
        Lines().push_back({level, std::move(text)});
    }

private:
    static std::mutex &Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<LoggedLine> &Lines()
    {
        static std::vector<LoggedLine> lines;
        return lines;
    }
};
} // namespace engine_test
