// INI profiles: the parse of a wide text into sections and entries, and the typed reads of every
// entry found.
#include "support.h"

#include <orva/profile.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring text = orva_fuzz::wide_text(data, size);
    ORVA::xbuffer buffer;
    buffer.append(text.data(), text.size() * sizeof(wchar_t));
    ORVA::profile p;
    p.load(buffer);
    for (auto s = p.section_begin(); s != p.section_end(); ++s)
        for (const auto &[key, value] : s->entries)
        {
            (void)value;
            (void)p.get_int(&*s, key, 0);
            (void)p.get_double(&*s, key, 0.0);
            (void)p.get_color(&*s, key, 0);
            (void)p.get_rect(&*s, key, ORVA::rect2i{});
            (void)p.get_size(&*s, key, ORVA::size2i{});
            (void)p.get_bool(&*s, key, false);
        }
    return 0;
}
