// Number, list and time texts: the number lists, point lists, separated numbers, string lists,
// integer ranges, and date, time and interval texts, in both widths.
#include "support.h"

#include <orva/bitvec.h>
#include <orva/number_list.h>
#include <orva/systime.h>
#include <orva/text_scan.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string narrow = orva_fuzz::narrow_text(data, size);
    const std::wstring wide = orva_fuzz::wide_text(data, size);

    std::vector<double> doubles;
    (void)ORVA::parse_numbers(narrow.c_str(), doubles, 4096);
    (void)ORVA::parse_numbers(wide.c_str(), doubles, 4096);
    std::vector<int> ints;
    (void)ORVA::parse_numbers(narrow.c_str(), ints, 4096);
    double fixed[8];
    (void)ORVA::parse_separated_numbers(narrow.c_str(), fixed, 8, true, ';');
    (void)ORVA::xparse_separated_numbers(wide.c_str(), fixed, 8, true, L',');
    std::vector<ORVA::CStringT<wchar_t>> strings;
    (void)ORVA::parse_strings(wide.c_str(), strings);
    (void)ORVA::parse_strings(wide.c_str(), strings, L';');
    (void)ORVA::parse_string_list(wide.c_str(), strings);
    // The caller sizes the vector for the range it allows (bits offset + minimum .. offset + maximum).
    ORVA::bitvec bits(1 + 1000 + 100000);
    (void)ORVA::parse_int_list(narrow.c_str(), -1000, 100000, bits, 1000);
    (void)ORVA::xstrtod(narrow.c_str());
    (void)ORVA::xstrtod(wide.c_str());

    ORVA::dt fields;
    ORVA::dtEx fine;
    (void)ORVA::systime::parse(narrow.c_str(), fields);
    (void)ORVA::systime::parse(wide.c_str(), fine);
    (void)ORVA::systime::parse_interval(narrow.c_str(), fields);
    return 0;
}
