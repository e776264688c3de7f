// The trace the view and the tests' recording objects write their calls into.
#include "standin_trace.h"

#include <mutex>

namespace ORVA::detail
{
namespace
{
std::mutex g_trace_lock;
std::vector<std::string> g_trace;
} // namespace

void standin_record(std::string call)
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    g_trace.push_back(std::move(call));
}

std::vector<std::string> standin_calls()
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    return g_trace;
}

void standin_clear()
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    g_trace.clear();
}
} // namespace ORVA::detail
