// Stand-in of the landmark lists (empty but for models tests place). The tile loader is the real one.
#pragma once

#include <orva/scene/glparts.h>
#include <orva/scene/tile_loader.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ORVA
{
class dataset_manager_interface;
class view_pane;
class terrain_tile;
class bowel_mesh;
struct tile_selection;

namespace detail
{
struct view_resources;
class draw_context;
class intersection_context;
} // namespace detail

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
    // Offers the list's models to the pick ray (list 0 the early list, 1 the late one): each is
    // given its pick id and hit-tested.
    void hittest(view_pane &pane, detail::intersection_context &context, int list, const systime &time) const;

    // What the tests place into the stand-in list: models already placed, with their pick ids.
    struct placed_model
    {
        intrusive_ptr<glparts_impl> model;
        uint32_t pick_id = 0;
    };
    std::vector<placed_model> models;
};
} // namespace ORVA
