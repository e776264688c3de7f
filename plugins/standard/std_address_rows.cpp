// The address search's reading of its database: one level's rows, each position checked.
#include "std_address_rows.h"

#include <cmath>

ORVA::CStringW std_address_column(ORVA::SQLiteQuery &query, int index)
{
    const wchar_t *text = query.GetText(index);
    return ORVA::CStringW(text != nullptr ? text : L"");
}

bool std_address_on_earth(double latitude, double longitude) noexcept
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
           std::fabs(longitude) <= 180;
}

void std_read_address_rows(ORVA::SQLiteDatabase &database, size_t level, const wchar_t *sql,
                           const std::vector<ORVA::CStringW> &parameters,
                           std::vector<std::unique_ptr<AddressEntry>> &records, AddressRefusals &refused)
{
    // The codes come first, one more on each level, then the name, reading, level and position.
    const int codes = static_cast<int>(level) + 1;
    ORVA::SQLiteQuery query(database, sql);
    for (size_t i = 0; i < parameters.size(); ++i)
        query.BindText(static_cast<int>(i) + 1, parameters[i].GetString());
    for (; !query.IsEOF(); query.MoveNext())
    {
        auto entry = std::make_unique<AddressEntry>();
        entry->code1 = std_address_column(query, 0);
        if (codes > 1)
            entry->code2 = std_address_column(query, 1);
        if (codes > 2)
            entry->code3 = std_address_column(query, 2);
        entry->name = std_address_column(query, codes);
        entry->reading = std_address_column(query, codes + 1);
        entry->level = query.GetInt(codes + 2);
        // SQLite reads a real beyond the doubles (a text or literal 1e999) as an infinity; such a
        // position, or one off the earth, would move the view nowhere.
        entry->latitude = query.GetDouble(codes + 3);
        entry->longitude = query.GetDouble(codes + 4);
        if (!std_address_on_earth(entry->latitude, entry->longitude))
        {
            if (refused.count++ == 0)
                refused.first = *entry;
            entry->latitude = 0;
            entry->longitude = 0;
        }
        records.push_back(std::move(entry));
    }
}

ORVA::CStringW std_address_row_name(const AddressEntry &entry, size_t level)
{
    ORVA::CStringW text = L"CODE1 " + entry.code1;
    if (level >= 1)
        text += L", CODE2 " + entry.code2;
    if (level >= 2)
        text += L", CODE3 " + entry.code3;
    text.AppendFormat(L", LEVEL %d", static_cast<int>(entry.level));
    return text;
}
