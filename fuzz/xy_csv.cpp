// A CSV file of (x, y) pairs as the XY input dialog imports it, read in the ANSI code page (CP932
// or the C locale's, chosen by the first byte, which also gives the required count 0-3). A result
// is either a failure with a line inside the file and a known message, with no pairs handed on,
// or pairs sorted by x without duplicates (a NaN the info lets through included), at least one and at least the required count.
#include "support.h"

#include <orva/frame.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>
#include <orva/ui/xy_input_dialog.h>

#include <compare>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
class fuzz_xy_info : public ORVA::CORVAGenericXYInputInfo
{
public:
    ORVA::CString Caption() override { return L""; }
    ORVA::CString XAxisTitle() override { return L""; }
    ORVA::CString YAxisTitle() override { return L""; }
    ORVA::CString XColumnTitle() override { return L""; }
    ORVA::CString YColumnTitle() override { return L""; }
    int ParseX(const wchar_t *text, double &value) override
    {
        if (!ORVA::parse_number(text, value))
            return 1;
        return value < 0 ? 2 : 0;
    }
    int ParseY(const wchar_t *text, double &value) override { return ORVA::parse_number(text, value) ? 0 : 1; }
    int ValueCount() override { return 0; }
    const wchar_t *XValueText(int, ORVA::CString &) override { return L""; }
    const wchar_t *YValueText(int, ORVA::CString &) override { return L""; }
    void SetValues(const ORVA::point_2<double> *, int) override {}
    ORVA::point_2<double> Value(int) override { return {}; }
    double ScrollWidth() override { return 1; }
    double ScrollPitch() override { return 1; }
    int RequiredCount() override { return required; }
    int required = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint32_t initial_code_page = ORVA::get_ansi_code_page();
    ORVA::set_ansi_code_page((data[0] & 0x80) != 0 ? 932 : initial_code_page);
    fuzz_xy_info info;
    info.required = data[0] & 3;
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".csv");
    ORVA::csv_file_reader reader;
    if (!reader.open(ORVA::text_encoding::ansi, path.c_str()))
        return 0;
    ORVA::CORVAGenericXYInputDialog dialog(info);
    std::vector<ORVA::point_2<double>> points;
    const auto result = dialog.ImportFile(reader, points);
    reader.close();
    if (!result.ok())
    {
        const int known[] = {245, 337, 372, 373, 374};
        bool listed = false;
        for (const int id : known)
            listed = listed || result.message == id;
        // Lines count from 1; the duplicate's number counts pairs, which are no more than lines.
        if (!listed || result.line < 0 || result.line > static_cast<int32_t>(size) + 1 || !points.empty())
            std::abort();
        return 0;
    }
    if (points.empty() || points.size() < static_cast<size_t>(info.required))
        std::abort();
    for (size_t i = 1; i < points.size(); ++i)
        if (!(std::strong_order(points[i - 1].x, points[i].x) < 0) || points[i - 1].x == points[i].x)
            std::abort();
    return 0;
}
