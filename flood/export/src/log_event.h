// The flood event of a simulation log: the breach definitions of the extension file, the river
// parts of a record between its tiles and its breach status table, the choice of the breach in
// that table, and the captions that name the event in the exported files.
//
// Every count in a record header comes from the file: it drives 64-bit skips and reads of fixed
// size, never an allocation, and a count larger than the file ends at the first short read.
#pragma once

#include <pvx/qrvs_log.h>

#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <cstdint>
#include <vector>

// One breach of a river, in the order of the extension file, numbered as the breach status table
// of every record numbers its entries.
struct BreachDefinition
{
    ORVA::latlon position{0, 0}; // radians
    double distance = 0;          // metres along the river
    uint8_t bank = 0;             // nonzero right bank, zero left bank
};

// The three captions of an event: the series title, the event code and the event title.
struct EventCaptions
{
    ORVA::CStringW seriesTitle;
    ORVA::CStringW eventCode;
    ORVA::CStringW eventTitle;
};

// Reads the definitions of the sections 11 and 15 of the log's extension file, after its header,
// until no section header can be read. 0, or 32 with key 17 logged when the extension file is not
// open or a definition cannot be read.
int32_t ReadBreachDefinitions(CQrvsLogReader &log, std::vector<BreachDefinition> &definitions);

// Moves the data file by length bytes (64 bits); false when the move fails.
bool SkipLogData(CQrvsLogReader &log, uint64_t length);

// From just after the record's tiles, moves over its river blocks, channels and connector values
// to its breach status table. 0, or 32 with key 17 logged.
int32_t SkipRiverParts(CQrvsLogReader &log, const QrvsRecordHeader &header);

// The bytes of one breach status entry in a log of this data version.
uint32_t BreachEntrySize(uint32_t version);

// Reads the record's breach status table, entry by entry (only the leading breach length is used,
// an entry of length 0 or more being active), and chooses the breach number: with an index of 0
// or more that entry when it exists and is active, with -1 the first active entry; -1 for none.
// 0, or 32 with key 17 logged.
int32_t ChooseBreach(CQrvsLogReader &log, const QrvsRecordHeader &header, int32_t breachIndex, int64_t &chosen);

// The captions of a breach at distance metres on the right (nonzero) or left bank, and those of
// a flooding of the plane without breach.
EventCaptions BreachCaptions(double distance, uint8_t bank);
EventCaptions PlaneFloodCaptions();
