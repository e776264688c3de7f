// Meshed icon sets: very many small picture icons kept in a cache folder, one file per cell of a
// fixed globe grid plus an index. The cells under each drawn tile are loaded on demand, the icons
// fade out as the map scale grows, and cells idle for ten seconds are dropped from memory. Every
// change is written to its cell file at once, then to the index.
#pragma once

#include <orva/geodata/vector_records.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/scene/glshape.h>

#include <cstdint>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_meshed_icons : public glshape
{
public:
    // Opens the folder (kept with a '/' appended) and reads its "index.bin"; false, and the handle
    // empty, when the folder does not exist.
    bool create(const pathname &folder);
    bool finish(const intrusive_ptr<view3d> &view);
    // Removes nothing; true when the handle holds a set.
    bool clear();
    // Registers the picture of a file under an id, scaled to the size clamped to 8..48 each way.
    bool append_image(short image_id, const pathname &file, const size2i &size);
    bool remove_image(short image_id);
    // The icon shows up to the map scale denominator scale_limit; id receives its identifier.
    bool add_icon(const latlon &position, short image_id, long scale_limit, vobj_id &id);
    bool remove_icon(const vobj_id &id);
    bool modify_icon(const vobj_id &id, const latlon &position, short image_id, long scale_limit, vobj_id &new_id);
    // 0xFFFFFFFF for an empty handle.
    unsigned get_image_count() const;
    bool get_image(unsigned index, image_buffer &image, short &image_id) const;
    bool get_image(short image_id, image_buffer &image) const;
};
} // namespace ORVA
