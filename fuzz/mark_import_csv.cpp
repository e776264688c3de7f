// A mark import file of the standard plug-in, read as the mark import reads it: in the ANSI code
// page, the preview of its first records, then every record as a mark of fields chosen by the
// first byte, in a latitude/longitude system and in a plane zone. Every mark taken has a name and
// a position on the globe (latitude within +-90 degrees, longitude above -180 up to 180 degrees),
// and no character in its texts that a KML document cannot hold.
#include "support.h"

#include "std_mark_import.h"

#include <platform/xml_dom.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ORVA;
    if (size == 0)
        return 0;
    const int choice = data[0];
    const int fields[4] = {choice & 3, (choice >> 2) & 3, (choice >> 4) & 3, ((choice >> 6) & 3) - 1};
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".csv");
    const CoordinateSystem systems[] = {CoordinateSystem(CoordinateSystemGeogGrs, 0),
                                        CoordinateSystem(CoordinateSystemProjJprJgd, 9)};
    csv_file_reader reader;
    if (!reader.open(0, path.c_str()))
        return 0;
    const KmlImportPreview preview = std_read_import_preview(reader);
    if (preview.records.size() > 5)
        std::abort();
    for (const auto &record : preview.records)
        if (record.empty() || static_cast<int>(record.size()) > preview.fields)
            std::abort();
    std::vector<CStringW> record;
    KmlImportedMark mark;
    for (int count = 0; count < 10000 && reader.get_fields(record); ++count)
    {
        for (const CoordinateSystem &system : systems)
        {
            if (!std_import_record(record, fields, system, mark))
                continue;
            const double half_pi = 1.5707963267948966, pi = 3.141592653589793;
            if (mark.name.IsEmpty() || !std::isfinite(mark.position.latitude) ||
                !std::isfinite(mark.position.longitude) || std::fabs(mark.position.latitude) > half_pi ||
                mark.position.longitude <= -pi || mark.position.longitude > pi)
                std::abort();
            // What the mark takes must be what a KML document can be saved with.
            for (const CStringW *text : {&mark.name, &mark.description})
                for (int i = 0; i < text->GetLength(); ++i)
                    if (!platform::xml::can_hold(static_cast<char32_t>(text->GetString()[i])))
                        std::abort();
        }
        record.clear();
    }
    return 0;
}
