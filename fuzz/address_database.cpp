// The address search's database, a whole SQLite file from anywhere, opened read-only as the
// application opens it and read through the dialog's reader: the prefectures, then the cities of
// the first prefectures, their towns and their blocks. Every row listed has a position on the
// earth, or none (0, 0) when its own was refused, and the first refused row is kept as it was read.
#include "support.h"

#include "std_address.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using records = std::vector<std::unique_ptr<AddressEntry>>;

// A file's views run statements of its own, which could loop for ever: each statement of an input
// has a budget of steps, and SQLite interrupts it (an exception, as for any failed statement).
int budget(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000 ? 1 : 0;
}

bool checked(size_t level, const wchar_t *sql, ORVA::SQLiteDatabase &database,
             const std::vector<ORVA::CStringW> &parameters, records &rows)
{
    AddressRefusals refused;
    bool complete = true;
    try
    {
        std_read_address_rows(database, level, sql, parameters, rows, refused);
    }
    catch (const ORVA::SQLiteException &)
    {
        complete = false;
    }
    for (const auto &row : rows)
        if (!std_address_on_earth(row->latitude, row->longitude))
            std::abort();
    if (refused.count > rows.size() ||
        (refused.count > 0 && std_address_on_earth(refused.first.latitude, refused.first.longitude)))
        std::abort();
    (void)std_address_row_name(refused.first, level);
    return complete;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".db");
    ORVA::SQLiteDatabase database;
    try
    {
        database.Open(path.c_str(), SQLITE_OPEN_READONLY);
    }
    catch (const ORVA::SQLiteException &)
    {
        return 0;
    }
    int steps = 0;
    sqlite3_progress_handler(database.getHandle(), 100, &budget, &steps);
    std::vector<ORVA::CStringW> prefectures;
    try
    {
        ORVA::SQLiteQuery query(database, CSearchAddressDialog::kPrefectureQuery);
        for (; !query.IsEOF() && prefectures.size() < 4; query.MoveNext())
            prefectures.push_back(std_address_column(query, 0));
    }
    catch (const ORVA::SQLiteException &)
    {
    }
    for (const ORVA::CStringW &prefecture : prefectures)
    {
        steps = 0;
        records cities;
        checked(0, CSearchAddressDialog::kCityQuery, database, {prefecture}, cities);
        for (size_t c = 0; c < cities.size() && c < 4; ++c)
        {
            steps = 0;
            records towns;
            checked(1, CSearchAddressDialog::kTownQuery, database, {cities[c]->code1}, towns);
            for (size_t t = 0; t < towns.size() && t < 4; ++t)
            {
                steps = 0;
                records blocks;
                checked(2, CSearchAddressDialog::kBlockQuery, database, {towns[t]->code1, towns[t]->code2}, blocks);
            }
        }
    }
    database.Close(true);
    return 0;
}
