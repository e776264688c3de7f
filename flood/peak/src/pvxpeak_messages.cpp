// The message table of pvxpeak over "pvxpeak.res.xml".
#include <pvx/pvxpeak_messages.h>

#include <iterator>

namespace
{
constinit const ORVA::resource_id_name_pair kPvxpeakStrings[] = {
    {pvxpeak_msg::outOfMemory, L"outOfMemory"},
    {pvxpeak_msg::usage, L"usage"},
    {pvxpeak_msg::openFileFailed, L"openFileFailed"},
    {pvxpeak_msg::invalidFileFormat, L"invalidFileFormat"},
    {pvxpeak_msg::createFileFailed, L"createFileFailed"},
    {pvxpeak_msg::copyFailed, L"copyFailed"},
    {pvxpeak_msg::renameFailed, L"renameFailed"},
    {0, nullptr},
};

constinit const ORVA::resource_initialize_data kPvxpeakTable = {
    kPvxpeakStrings, static_cast<int>(std::size(kPvxpeakStrings)), kPvxpeakMessageCount, nullptr, 0, nullptr, 0,
};

// Built while the program starts, before the path configuration loads every module's texts.
const CPvxMessageTable g_messages(L"pvxpeak.res.xml", kPvxpeakTable);
} // namespace

const CPvxMessageTable &PvxpeakMessages()
{
    return g_messages;
}
