// The kernel's own localised texts, kernel string N by its number N. They come from the kernel's
// resource-string table once that is attached; until then every text is empty and the table does
// not count as loaded.
#pragma once

#include <orva/string_type.h>

namespace ORVA
{
// The numbers of the kernel texts used by the base services and the configuration documents.
enum kernel_string_id : unsigned
{
    kstr_unexpectedRootElement = 0,
    kstr_loadXmlError = 1,
    kstr_parseXmlError = 2,
    kstr_notEnoughMemory = 3,
    kstr_win32Error = 4,
    kstr_unknownError = 5,
    kstr_invalidFormat = 6,
    kstr_readError = 7,
    kstr_writeError = 8,
    kstr_seErrOOMR = 30,
    kstr_seErrAssocIncomplete = 31,
    kstr_seErrDDEBusy = 32,
    kstr_seErrDDEFail = 33,
    kstr_seErrDDETimeout = 34,
    kstr_seErrUnknown = 35
};

// Kernel string id; empty when there is no table or the table has no text for id.
CStringW kernel_string(unsigned id);
// Whether the kernel's resource strings are loaded.
bool kernel_strings_loaded();

// Where the texts come from: the table's text lookup and its loaded test.
struct kernel_string_source
{
    CStringW (*get)(unsigned id);
    bool (*loaded)();
};

// Attaches the source (which must outlive its use); null detaches it. Returns the previous one.
// Meant for start-up, before other threads ask for texts.
const kernel_string_source *attach_kernel_strings(const kernel_string_source *source);
} // namespace ORVA
