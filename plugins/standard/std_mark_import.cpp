// The mark import file's reading: the preview of its first records and one mark per record.
#include "std_mark_import.h"

#include <orva/geometry/cs_converter.h>

#include <platform/xml_dom.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>

using namespace ORVA;

namespace
{
// Rounds of the preview loop. A record without fields uses one up too, so seven such records at
// the start leave room for three kept ones.
constexpr int kPreviewRead = 10;
constexpr size_t kPreviewKept = 5;

// The field with every character XML cannot hold replaced by a space; their count.
int std_import_text(const CStringW &field, CStringW &out)
{
    // Built from pointer and length, so a zero character inside the field does not end the copy
    // and is judged like the others.
    std::wstring text(field.GetString(), static_cast<size_t>(field.GetLength()));
    int replaced = 0;
    for (wchar_t &c : text)
        if (!platform::xml::can_hold(static_cast<char32_t>(c)))
        {
            c = L' ';
            ++replaced;
        }
    out = text.c_str();
    return replaced;
}
} // namespace

bool std_import_is_geographic(const CoordinateSystem &system)
{
    return system.type == CoordinateSystemGeogGrs || system.type == CoordinateSystemGeogBsl;
}

// A whole decimal number (blanks around it allowed).
bool std_import_number(const CStringW &text, double &value)
{
    const wchar_t *begin = text.GetString();
    while (std::iswspace(*begin))
        ++begin;
    if (*begin == 0)
        return false;
    wchar_t *end = nullptr;
    // The value is written before the checks are done, so a caller may use it only after true.
    value = std::wcstod(begin, &end);
    if (end == begin)
        return false;
    while (std::iswspace(*end))
        ++end;
    // Text left behind the number refuses the field: "12.5 m" stops at the m, while "12.5 "
    // passes. The finite test turns away "inf", "nan" and an overflow such as "1e999", which
    // wcstod itself accepts.
    return *end == 0 && std::isfinite(value);
}

// The four field indices are pairwise different (sorted, no two neighbours equal).
bool std_import_distinct(const int (&indices)[4])
{
    // Sorts a copy, because the caller's order tells which index is the name, X, Y and
    // description.
    int sorted[4] = {indices[0], indices[1], indices[2], indices[3]};
    std::sort(std::begin(sorted), std::end(sorted));
    return std::adjacent_find(std::begin(sorted), std::end(sorted)) == std::end(sorted);
}

bool std_import_valid_fields(const int (&indices)[4], int count)
{
    // With count 3, {0, 1, 2, -1} passes, {0, 1, 3, -1} fails in this loop and {0, 1, 2, 2} fails
    // only in the last test.
    for (int i = 0; i < 3; ++i)
        if (indices[i] < 0 || indices[i] >= count)
            return false;
    if (indices[3] < -1 || indices[3] >= count)
        return false;
    return std_import_distinct(indices);
}

KmlImportPreview std_read_import_preview(csv_file_reader &reader)
{
    KmlImportPreview preview;
    std::vector<CStringW> record;
    for (int read = 0; read < kPreviewRead && preview.records.size() < kPreviewKept; ++read)
    {
        record.clear();
        if (!reader.get_fields(record))
            break;
        if (record.empty())
            continue;
        preview.fields = std::max(preview.fields, static_cast<int>(record.size()));
        preview.records.push_back(record);
    }
    // Runs however the loop ended, so the reader is not left standing behind the previewed
    // records.
    reader.reset();
    return preview;
}

bool std_import_record(const std::vector<CStringW> &record, const int (&fields)[4], const CoordinateSystem &system,
                       KmlImportedMark &mark)
{
    // Only the three required fields set the least length: {2, 0, 1, 5} takes a record of three
    // fields, and its description stays empty.
    const int largest = std::max({fields[0], fields[1], fields[2]});
    // The negative tests also guard the casts to size_t below, where -1 would become a huge index.
    if (fields[0] < 0 || fields[1] < 0 || fields[2] < 0 || static_cast<int>(record.size()) <= largest)
        return false;
    if (record[static_cast<size_t>(fields[0])].IsEmpty())
        return false;
    double x = 0, y = 0;
    if (!std_import_number(record[static_cast<size_t>(fields[1])], x) ||
        !std_import_number(record[static_cast<size_t>(fields[2])], y))
        return false;
    latlon input;
    if (std_import_is_geographic(system))
    {
        if (x < -90 || x > 90 || y < -360 || y > 360)
            return false;
        // The order differs from the plane branch: X 35, Y 139 gives latlon(35, 139) here, while a
        // plane X 1000, Y 2000 gives latlon(2000, 1000).
        input = latlon(x, y);
    }
    else
        input = latlon(y, x);
    CCSToGRSConverter convert;
    if (!convert.init(system, true))
        return false;
    // The mark is overwritten before the last check, so its content counts only when the method
    // returns true.
    mark.position = convert(input);
    // A plane coordinate far outside its zone has no position on the globe.
    if (!std::isfinite(mark.position.latitude) || !std::isfinite(mark.position.longitude))
        return false;
    mark.position.normalize_pi();
    // Assigned, not added, so a mark reused for the next record drops its earlier count; the
    // description's count is added below.
    mark.replaced = std_import_text(record[static_cast<size_t>(fields[0])], mark.name);
    mark.description.Empty();
    if (fields[3] >= 0 && static_cast<size_t>(fields[3]) < record.size())
        mark.replaced += std_import_text(record[static_cast<size_t>(fields[3])], mark.description);
    return true;
}

