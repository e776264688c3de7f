// The kernel's own localised texts, kernel string N by its number N. They come from the kernel's
// resource-string table (resource_mgr.h), which is attached while the kernel loads; until its
// file is loaded every text is empty and the table does not count as loaded.
#pragma once

#include <orva/string_type.h>

namespace ORVA
{
// The numbers of the kernel texts.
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
    kstr_maxVal = 9,
    kstr_minVal = 10,
    kstr_rangeMark = 11,
    kstr_coordinateSystemUndefined = 12,
    kstr_coordinateSystemGeogGrs = 13,
    kstr_coordinateSystemGeogBsl = 14,
    kstr_coordinateSystemProjJprJgd = 15,
    kstr_coordinateSystemProjJprTky = 16,
    kstr_coordinateSystemProjUtmN = 17,
    kstr_coordinateSystemProjUtmS = 18,
    kstr_overwritePrompt = 19,
    kstr_createFileFailed = 20,
    kstr_isReadOnlyFile = 21,
    kstr_folderNotExists = 22,
    kstr_folderIsNotADirectory = 23,
    kstr_createFolderFailed_selectOther = 24,
    kstr_invalidPointer = 25,
    kstr_pointerReferenceNotFound = 26,
    kstr_pointerReferenceIsNotAnElement = 27,
    kstr_circularReference = 28,
    kstr_pointerUnspecified = 29,
    kstr_seErrOOMR = 30,
    kstr_seErrAssocIncomplete = 31,
    kstr_seErrDDEBusy = 32,
    kstr_seErrDDEFail = 33,
    kstr_seErrDDETimeout = 34,
    kstr_seErrUnknown = 35,
    kstr_landuse01 = 36, // to landuse16 = 51
    kstr_glcc00 = 52     // to glcc24 = 76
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
