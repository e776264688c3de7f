// The mark import file: comma-separated records without a header, a mark per record from the
// chosen name, X, Y and description fields in the chosen coordinate system. Outside data: the
// kernel's CSV reader bounds fields and lines, and a record that does not read is skipped.
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/text_file.h>

#include <vector>

// The mark import file's first records and their largest field count (records without fields are
// not kept): at most 10 records read, at most 5 kept.
struct KmlImportPreview
{
    std::vector<std::vector<ORVA::CStringW>> records;
    int fields = 0;
};
KmlImportPreview std_read_import_preview(ORVA::csv_file_reader &reader);

// One mark read from a record of the import file.
struct KmlImportedMark
{
    ORVA::CStringW name;
    ORVA::CStringW description;
    ORVA::latlon position; // GRS80, radians
    // Characters of the name and description that a KML document cannot hold (C0 controls other
    // than TAB, LF and CR, U+FFFE, U+FFFF), each replaced by a space: a spreadsheet's soft line
    // break (U+000B) would otherwise make a document that no save can write.
    int replaced = 0;
};
// The record as a mark of the chosen fields (name, X, Y, description or -1) and system; false
// when the record is skipped.
bool std_import_record(const std::vector<ORVA::CStringW> &record, const int (&fields)[4],
                       const ORVA::CoordinateSystem &system, KmlImportedMark &mark);

// The four field indices are pairwise different.
bool std_import_distinct(const int (&indices)[4]);
// The remembered choice is usable: name, X and Y below the field count, the description below it
// or -1, all four different.
bool std_import_valid_fields(const int (&indices)[4], int count);
// The text is one decimal number (blanks around it allowed).
bool std_import_number(const ORVA::CStringW &text, double &value);
// Latitude/longitude systems take X as the latitude and Y as the longitude, in degrees.
bool std_import_is_geographic(const ORVA::CoordinateSystem &system);
