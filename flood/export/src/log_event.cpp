// The flood event of a simulation log: breach definitions, river parts, breach choice, captions.
#include "log_event.h"

#include <pvx/conv_context.h>
#include <pvx/pvx_bytes.h>

#include <orva/format.h>

#include <limits>

namespace result = pvxexport_result;
using namespace pvx_bytes;

namespace
{
constexpr int32_t kBreachSection = 11;       // river id, then 25-byte definitions
constexpr int32_t kBreachSectionLevels = 15; // river id, then 33-byte definitions with two levels
constexpr uint32_t kRiverIdSize = 4;
constexpr uint32_t kSectionHeaderSize = 8;
constexpr uint32_t kRiverCellSize = 17;
constexpr uint32_t kRiverBlockHeadSize = 12;
constexpr uint32_t kLongBreachEntries = 0x01000002; // first data version with 28-byte entries

bool SkipFile(CQrvsLogFile &file, uint64_t length)
{
    const int64_t at = file.Position();
    if (at < 0 || length > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - at))
        return false;
    return file.SetPos(at + static_cast<int64_t>(length));
}

// Reads the definitions of one breach section of the given definition size; the bytes of the
// section that hold no whole definition are skipped.
bool ReadBreachSection(CQrvsLogFile &file, uint32_t length, uint32_t size, std::vector<BreachDefinition> &out)
{
    if (!SkipFile(file, kRiverIdSize))
        return false;
    uint32_t remaining = length - kRiverIdSize;
    uint8_t bytes[33];
    for (; remaining >= size; remaining -= size)
    {
        if (!file.Read(bytes, size))
            return false;
        BreachDefinition d;
        d.position = ORVA::latlon(GetF64(bytes), GetF64(bytes + 8));
        d.distance = GetF64(bytes + 16);
        d.bank = bytes[size - 1];
        out.push_back(d);
    }
    return SkipFile(file, remaining);
}

EventCaptions Captions(const wchar_t *title_format, double distance, const wchar_t *bank, wchar_t side,
                       const wchar_t *event_format)
{
    EventCaptions c;
    c.seriesTitle = ORVA::format_fixed_string(title_format, 15, distance, bank);
    c.eventCode = ORVA::format_fixed_string(L"%c%.*g", side, 15, distance);
    c.eventCode.Replace(L'.', L'_');
    c.eventTitle = ORVA::format_fixed_string(event_format, 15, distance, bank);
    return c;
}
} // namespace

int32_t ReadBreachDefinitions(CQrvsLogReader &log, std::vector<BreachDefinition> &definitions)
{
    definitions.clear();
    CQrvsLogFile &file = log.File(CQrvsLogFileSet::kExtensionFile);
    if (!file.IsOpen() || !file.SetPos(kQrvsExtensionHeaderSize))
        return ReadLogFailed();
    uint8_t header[kSectionHeaderSize];
    while (file.Read(header, sizeof header))
    {
        const int32_t type = GetI32(header);
        const uint32_t length = GetU32(header + 4);
        const uint32_t size = type == kBreachSection ? 25 : type == kBreachSectionLevels ? 33 : 0;
        // A section too short for one definition is skipped like any other.
        if (size != 0 && length >= kRiverIdSize + size)
        {
            if (!ReadBreachSection(file, length, size, definitions))
                return ReadLogFailed();
        }
        else if (!SkipFile(file, length))
            return ReadLogFailed();
    }
    return result::success;
}

bool SkipLogData(CQrvsLogReader &log, uint64_t length)
{
    return SkipFile(log.File(CQrvsLogFileSet::kDataFile), length);
}

int32_t SkipRiverParts(CQrvsLogReader &log, const QrvsRecordHeader &header)
{
    uint8_t head[kRiverBlockHeadSize];
    for (uint32_t i = 0; i < header.riverBlocks; ++i)
        if (!log.ReadData(head, sizeof head) || !SkipLogData(log, uint64_t{GetU32(head + 4)} * kRiverCellSize))
            return ReadLogFailed();
    for (uint32_t i = 0; i < header.channels; ++i)
        if (!log.ReadData(head, 4) || !SkipLogData(log, uint64_t{GetU32(head)} * 4))
            return ReadLogFailed();
    const uint64_t values = uint64_t{header.planeRiverUnits} + header.drainRiverUnits + header.extraValues;
    if (!SkipLogData(log, values * 4))
        return ReadLogFailed();
    return result::success;
}

uint32_t BreachEntrySize(uint32_t version)
{
    return version >= kLongBreachEntries ? 28 : 16;
}

int32_t ChooseBreach(CQrvsLogReader &log, const QrvsRecordHeader &header, int32_t breachIndex, int64_t &chosen)
{
    chosen = -1;
    const uint32_t entry = BreachEntrySize(log.DataHeader().version);
    uint8_t length[8];
    for (uint32_t n = 0; n < header.breaches; ++n)
    {
        if (!log.ReadData(length, sizeof length) || !SkipLogData(log, entry - sizeof length))
            return ReadLogFailed();
        const bool active = GetF64(length) >= 0;
        if (active && chosen < 0 && (breachIndex < 0 || static_cast<uint32_t>(breachIndex) == n))
            chosen = n;
    }
    return result::success;
}

EventCaptions BreachCaptions(double distance, uint8_t bank)
{
    const double km = distance / 1000;
    const bool right = bank != 0;
    return Captions(L"%.*gkm%s岸時系列", km, right ? L"右" : L"左", right ? L'R' : L'L', L"%.*gkm%s岸破堤");
}

EventCaptions PlaneFloodCaptions()
{
    EventCaptions c;
    c.seriesTitle = L"破堤なし時系列";
    c.eventTitle = L"破堤なし";
    return c;
}
