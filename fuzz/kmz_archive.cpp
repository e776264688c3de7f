// KMZ archives from anywhere: the document entry found and loaded, the icons the archive holds
// looked up by their entry names and by names that try to leave it, and the document saved as
// KMZ again with the icons it kept.
#include "support.h"

#include <orva/ui/kml/kml_document.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ORVA;
    using namespace ORVA::KML;
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".kmz");
    Kml kml;
    (void)kml.load(pathname(path.c_str()), nullptr);

    std::vector<CStringW> names = {L"", L"../x.png", L"/etc/passwd", L"./a.png"};
    {
        CUnzip archive;
        if (archive.open(data, size))
        {
            UnzipEntry entry{};
            for (bool more = archive.get_first_item(entry); more && names.size() < 16;
                 more = archive.get_next_item(entry))
            {
                std::wstring wide;
                for (const char *p = entry.name; *p != 0; ++p)
                    wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
                // Addresses would reach the network; the archive's own names stay local.
                if (wide.rfind(L"http://", 0) != 0 && wide.rfind(L"https://", 0) != 0)
                    names.emplace_back(wide.c_str());
            }
        }
    }
    {
        CImageSource source(pathname(path.c_str()), kml.image_cache());
        for (const CStringW &name : names)
            (void)source.get_image(name, true);
    }
    (void)kml.save(pathname((path + L".out.kmz").c_str()), nullptr, L"doc.kml");
    return 0;
}
