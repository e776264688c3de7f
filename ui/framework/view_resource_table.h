// The view library's id table for its resource file.
#pragma once

#include <orva/resource_mgr.h>

namespace ORVA
{
// 386 text ids, the dialog ids and the control ids with their keys.
const resource_initialize_data &view_resource_table();
} // namespace ORVA
