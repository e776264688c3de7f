// Texts of system failures in the flood programs' log lines.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdint>
#include <string>

// The C library's text of an error number (narrow), "error <n>" when it has none.
std::string PvxCrtErrorText(int error);

// The kernel's text of a system error code, without the line end the system puts after it.
ORVA::CStringW PvxSystemErrorText(uint32_t code);
// The same for an errno value, through its system error code.
ORVA::CStringW PvxErrnoText(int error);

// Logs "Delete <path> failed: <text>" as a warning through the kernel's process log.
void PvxLogDeleteFailed(const ORVA::pathname &path, uint32_t code);
