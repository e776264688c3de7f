// The message table of pvxjournal over "pvxjournal.res.xml".
#include <pvx/pvxjournal_messages.h>

#include <iterator>

namespace
{
namespace msg = pvxjournal_msg;

// Pairs each message id with the name of its text. The runs 15 to 22 and 29 to 33 are the titles
// of the two CSV headers, which WriteTitles reaches by counting up from the first id, so they must
// stay consecutive and in column order.
constinit const ORVA::resource_id_name_pair kPvxjournalStrings[] = {
    {msg::outOfMemory, L"outOfMemory"},
    {msg::loadProjectFileFailed, L"loadProjectFileFailed"},
    {msg::wrongProjectFile, L"wrongProjectFile"},
    {msg::tooManyWaterGauges, L"tooManyWaterGauges"},
    {msg::waterGaugeNotFound, L"waterGaugeNotFound"},
    {msg::getAttributeFailed, L"getAttributeFailed"},
    {msg::openSimulationLogFailed, L"openSimulationLogFailed"},
    {msg::invalidSimulationLogFormat, L"invalidSimulationLogFormat"},
    {msg::loadRiverShapeFailed, L"loadRiverShapeFailed"},
    {msg::tooManyArguments, L"tooManyArguments"},
    {msg::projectFileRequired, L"projectFileRequired"},
    {msg::logFileRequired, L"logFileRequired"},
    {msg::outputFileRequired, L"outputFileRequired"},
    {msg::riverShapeNotFound, L"riverShapeNotFound"},
    {msg::cellIndexOutOfRange, L"cellIndexOutOfRange"},
    {15, L"headerExportRiver1"},
    {16, L"headerExportRiver2"},
    {17, L"headerExportRiver3"},
    {18, L"headerExportRiver4"},
    {19, L"headerExportRiver5"},
    {20, L"headerExportRiver6"},
    {21, L"headerExportRiver7"},
    {22, L"headerExportRiver8"},
    {msg::usage, L"usage"},
    {msg::tooManyRiverDams, L"tooManyRiverDams"},
    {msg::riverDamNotFound, L"riverDamNotFound"},
    {msg::loadDamInfo, L"loadDamInfo"},
    {msg::damIdNotFound, L"damIdNotFound"},
    {msg::damIndexOutOfRange, L"damIndexOutOfRange"},
    {29, L"headerExportRiverDam1"},
    {30, L"headerExportRiverDam2"},
    {31, L"headerExportRiverDam3"},
    {32, L"headerExportRiverDam4"},
    {33, L"headerExportRiverDam5"},
    {msg::invalidRiverId, L"invalidRiverId"},
    {0, nullptr},
};

// The size passed here includes the closing {0, nullptr} pair. Both tables are constinit and thus
// have their values before any constructor runs, so g_messages can be built from them during
// start-up.
constinit const ORVA::resource_initialize_data kPvxjournalTable = {
    kPvxjournalStrings, static_cast<int>(std::size(kPvxjournalStrings)), kPvxjournalMessageCount, nullptr, 0, nullptr,
    0,
};

// Built while the program starts, before the path configuration loads every module's texts.
const CPvxMessageTable g_messages(L"pvxjournal.res.xml", kPvxjournalTable);
} // namespace

// Gives access to the one table, which has internal linkage. Another file's static initialiser
// must not rely on it, because C++ does not fix the order of construction between source files.
const CPvxMessageTable &PvxjournalMessages()
{
    return g_messages;
}
