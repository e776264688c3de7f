// The trace of the stand-ins: the objects the view calls whose own code is not built yet record
// each call here, in order, for the tests to read. One process-wide list, guarded by a lock.
#pragma once

#include <string>
#include <vector>

namespace ORVA::detail
{
void standin_record(std::string call);
// A copy of the calls recorded so far.
std::vector<std::string> standin_calls();
void standin_clear();
} // namespace ORVA::detail
