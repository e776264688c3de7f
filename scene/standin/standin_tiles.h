// Stand-in of the landmark lists (empty). The tile loader is the real one.
#pragma once

#include <orva/scene/tile_loader.h>

#include <cstdint>
#include <functional>

namespace ORVA
{
class dataset_manager_interface;
class terrain_tile;
class bowel_mesh;
struct tile_selection;

namespace detail
{
struct view_resources;
class draw_context;
}

class landmark_list
{
public:
    landmark_list() = default;
    landmark_list(const landmark_list &) = delete;
    landmark_list &operator=(const landmark_list &) = delete;

    size_t size() const noexcept { return 0; }

    // Empties the list (a new list).
    void reset();
    // Draws the list's landmarks for the view time (recorded only).
    void draw(detail::draw_context &context, int64_t view_time) const;
    // Reads a landmark text file into the two lists.
    static void load(landmark_list (&lists)[2], const wchar_t *path);
};
} // namespace ORVA
