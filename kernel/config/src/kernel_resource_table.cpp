// The kernel's own table of localised texts, the strings of "orvacore.res.xml" by number: the
// XML load messages (0-2), the file and message texts (3-8), the value texts of legends (9-11),
// the names of coordinate systems (12-18), the path dialogs (19-24), the XML inclusion (25-29),
// the shell-execute failures (30-35) and the land-use class names of two classifications
// (36-51 and 52-76).
#include <orva/resource_mgr.h>

#include <iterator>

namespace ORVA
{
namespace
{
constinit const resource_id_name_pair kKernelStrings[] = {
    {0, L"unexpectedRootElement"},
    {1, L"loadXmlError"},
    {2, L"parseXmlError"},
    {3, L"notEnoughMemory"},
    {4, L"win32Error"},
    {5, L"unknownError"},
    {6, L"invalidFormat"},
    {7, L"readError"},
    {8, L"writeError"},
    {9, L"maxVal"},
    {10, L"minVal"},
    {11, L"rangeMark"},
    {12, L"coordinateSystemUndefined"},
    {13, L"coordinateSystemGeogGrs"},
    {14, L"coordinateSystemGeogBsl"},
    {15, L"coordinateSystemProjJprJgd"},
    {16, L"coordinateSystemProjJprTky"},
    {17, L"coordinateSystemProjUtmN"},
    {18, L"coordinateSystemProjUtmS"},
    {19, L"overwritePrompt"},
    {20, L"createFileFailed"},
    {21, L"isReadOnlyFile"},
    {22, L"folderNotExists"},
    {23, L"folderIsNotADirectory"},
    {24, L"createFolderFailed_selectOther"},
    {25, L"invalidPointer"},
    {26, L"pointerReferenceNotFound"},
    {27, L"pointerReferenceIsNotAnElement"},
    {28, L"circularReference"},
    {29, L"pointerUnspecified"},
    {30, L"seErrOOMR"},
    {31, L"seErrAssocIncomplete"},
    {32, L"seErrDDEBusy"},
    {33, L"seErrDDEFail"},
    {34, L"seErrDDETimeout"},
    {35, L"seErrUnknown"},
    {36, L"landuse01"},
    {37, L"landuse02"},
    {38, L"landuse03"},
    {39, L"landuse04"},
    {40, L"landuse05"},
    {41, L"landuse06"},
    {42, L"landuse07"},
    {43, L"landuse08"},
    {44, L"landuse09"},
    {45, L"landuse10"},
    {46, L"landuse11"},
    {47, L"landuse12"},
    {48, L"landuse13"},
    {49, L"landuse14"},
    {50, L"landuse15"},
    {51, L"landuse16"},
    {52, L"glcc00"},
    {53, L"glcc01"},
    {54, L"glcc02"},
    {55, L"glcc03"},
    {56, L"glcc04"},
    {57, L"glcc05"},
    {58, L"glcc06"},
    {59, L"glcc07"},
    {60, L"glcc08"},
    {61, L"glcc09"},
    {62, L"glcc10"},
    {63, L"glcc11"},
    {64, L"glcc12"},
    {65, L"glcc13"},
    {66, L"glcc14"},
    {67, L"glcc15"},
    {68, L"glcc16"},
    {69, L"glcc17"},
    {70, L"glcc18"},
    {71, L"glcc19"},
    {72, L"glcc20"},
    {73, L"glcc21"},
    {74, L"glcc22"},
    {75, L"glcc23"},
    {76, L"glcc24"},
    {0, nullptr},
};

constinit const resource_initialize_data kKernelTable = {
    kKernelStrings, static_cast<int>(std::size(kKernelStrings)), 77, nullptr, 0, nullptr, 0,
};
} // namespace

const resource_initialize_data &kernel_resource_table()
{
    return kKernelTable;
}
} // namespace ORVA
