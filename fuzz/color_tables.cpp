// A "colorTables" document of the configuration, hand-editable data, with one image file beside
// it: the first byte times 64 bytes (at most what follows) are the image "bar.img", the rest is
// the document. The registry reads it with the document's folder as base folder, and a setting
// reads the root element's attributes through it and writes them back. Every registered table
// has a 24-bit image and a one-row mirror image as wide as it.
#include "support.h"

#include <orva/syslog.h>
#include <orva/ui/color_table.h>
#include <orva/xml_configuration.h>
#include <orva/xml_node_io.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool quiet = [] {
        ORVA::ORVAGetSysLog().set_quiet_mode(true);
        return true;
    }();
    (void)quiet;
    const orva_fuzz::two_parts parts = orva_fuzz::split_at_first_byte(data, size, 64);
    const std::wstring folder = orva_fuzz::scratch_named("bar.img", parts.first, parts.first_size);
    orva_fuzz::scratch_named("tables.xml", parts.second, parts.second_size);
    ORVA::xml::CConfiguration configuration;
    if (!configuration.loadDocument(ORVA::pathname((folder + L"tables.xml").c_str()), nullptr, false, false, nullptr))
        return 0;
    ORVA::CORVAColorTableDefMgr mgr;
    try
    {
        mgr.Load(configuration);
        for (const auto &[key, table] : mgr.definitions())
        {
            const ORVA::image_buffer &image = table->image();
            const ORVA::image_buffer &mirror = table->mirror_image();
            if (image.empty() || mirror.empty() || image.bi()->biBitCount != 24 || mirror.bi()->biHeight != 1 ||
                mirror.bi()->biWidth != image.bi()->biWidth)
                std::abort();
        }
        ORVA::CORVAColorTableConf setting;
        const ORVA::xml::document_ptr &doc = configuration.document();
        setting.Load(ORVA::CXmlAttributeReader(doc->documentElement()), mgr, true);
        ORVA::xml::document_ptr out = ORVA::xml::createDocument(nullptr);
        out->appendChild(out->createElement(L"use"));
        setting.Save(ORVA::CXmlAttributeWriter(out, out->documentElement()));
        setting.Save(ORVA::CXmlNodeWriter(out, out->documentElement()));
    }
    catch (const ORVA::xml::dom_error &)
    {
        // A DOM refusal of a name or text is the reader's answer, not a fault.
    }
    return 0;
}
