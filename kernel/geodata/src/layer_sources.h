// Sources for the files a layer list names: the folder of a name under the parent source, with the
// file name of the object to read in it. A server may not name a file of the local file system by
// an absolute path, so a source below a remote parent refuses absolute local names.
#pragma once

#include <orva/geodata/dataset.h>

namespace ORVA::layer_sources
{
// Whether the location is not a local folder (it has a ':' other than a drive letter's).
inline bool is_remote(const pathname &location)
{
    const int colon = location.string().Find(L':');
    const bool drive = colon == 1 && ((location[0] >= L'A' && location[0] <= L'Z') ||
                                      (location[0] >= L'a' && location[0] <= L'z'));
    return colon >= 0 && !drive;
}

inline intrusive_ptr<data_source_interface> create(data_source_interface *parent, const pathname &location,
                                                   pathname *name)
{
    if (parent != nullptr && is_remote(parent->location()) && location.is_absolute() && !is_remote(location))
        return {};
    pathname object;
    intrusive_ptr<data_source_interface> source = data_source_factory::create(parent, location, object, nullptr);
    if (name != nullptr)
        *name = object;
    return source;
}
} // namespace ORVA::layer_sources
