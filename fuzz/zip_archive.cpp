// Zip archives in memory: every entry listed and extracted into a buffer, with and without a
// password.
#include "support.h"

#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::CUnzip unzip;
    if (!unzip.open(data, size))
        return 0;
    ORVA::UnzipEntry entry;
    for (bool more = unzip.get_first_item(entry); more; more = unzip.get_next_item(entry))
    {
        ORVA::xbuffer out;
        (void)unzip.extract(entry, out);
        ORVA::xbuffer with_password;
        (void)unzip.extract(entry, with_password, "pw");
    }
    unzip.close();
    return 0;
}
