// The standard plug-in's favourites from a user settings document: the "favorites" section with
// its elements read, then written back and read again.
#include "support.h"

#include "../plugins/standard/std_favorites.h"

#include <orva/xml_configuration.h>
#include <orva/xbuffer.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xbuffer bytes(size);
    if (size != 0)
        std::memcpy(bytes.data(), data, size);
    ORVA::xml::CConfiguration user;
    if (!user.loadDocument(bytes, nullptr, nullptr))
        return 0;
    StdFavorites favorites;
    if (!favorites.Load(user))
        return 0;
    favorites.modified = true;
    (void)favorites.Save(user);
    StdFavorites again;
    (void)again.Load(user);
    return 0;
}
