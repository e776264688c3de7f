// The address database's rows of one level of the address search, as its dialog lists them: the
// codes, name, reading, level and position of each, read through the kernel's SQLite layer.
#pragma once

#include <orva/sqlite.h>
#include <orva/string_type.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A city (level 0, code2 and code3 empty), a town (level 1, code3 empty) or a block (level 2).
struct AddressEntry
{
    ORVA::CStringW name;
    ORVA::CStringW reading;
    ORVA::CStringW code1;
    ORVA::CStringW code2;
    ORVA::CStringW code3;
    int32_t level = 0;
    double latitude = 0;
    double longitude = 0;
};

// A text column of the current row; empty for NULL.
ORVA::CStringW std_address_column(ORVA::SQLiteQuery &query, int index);

// A position that is a place on the earth: finite, the latitude within -90..90 and the longitude
// within -180..180 degrees.
bool std_address_on_earth(double latitude, double longitude) noexcept;

// The rows whose position is no place on the earth (1e999 reads as infinity): they are listed
// without a position, so that they open the next level but never become the result; the first of
// them is kept here as it was read.
struct AddressRefusals
{
    size_t count = 0;
    AddressEntry first;
};

// Appends the rows of a level's statement (level 0 cities, 1 towns, 2 blocks: the level + 1 codes
// first, then the name, reading, level, latitude and longitude) with its text parameters bound,
// in the statement's order. The database's exception passes on; the rows read before it stay.
void std_read_address_rows(ORVA::SQLiteDatabase &database, size_t level, const wchar_t *sql,
                           const std::vector<ORVA::CStringW> &parameters,
                           std::vector<std::unique_ptr<AddressEntry>> &records, AddressRefusals &refused);

// The row of the address table that an entry of a level came from, by its codes and its LEVEL
// ("CODE1 13104, CODE2 001, LEVEL 1" for a town).
ORVA::CStringW std_address_row_name(const AddressEntry &entry, size_t level);
