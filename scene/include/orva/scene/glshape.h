// The implementation bases of the map shapes and of the screen overlay shapes, as far as the view
// keeps them: the links into the view's shape lists, the list a shape joins, its reference to the
// view, and what the scene pass reads (visible flag, pane mask, extent, level range); and the
// view's shape list record, an intrusive list with a lock and a revision.
//
// Shapes are counted through intrusive_ptr_add_ref and intrusive_ptr_release: plain atomic
// counts whose last release deletes through the virtual destructor.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/lock.h>
#include <orva/scene/export.h>

#include <atomic>
#include <cstdint>

namespace ORVA
{
class view3d;
class glshape_impl;
class glshape2d_impl;

namespace detail
{
struct tile_overlay_context;

// The view's list of shapes of one kind, linked through the shapes' own hooks. Shapes are linked
// at the front and drawn from the last to the first, so the shape attached last is drawn on top.
// Every change moves the revision on; it never becomes 0. Each operation holds the lock.
template <class S> struct shape_list
{
    S *first = nullptr;
    S *last = nullptr;
    uint32_t count = 0;
    ex_lock::object lock;
    uint32_t revision = 0;

    shape_list() = default;
    shape_list(const shape_list &) = delete;
    shape_list &operator=(const shape_list &) = delete;

    void bump() noexcept
    {
        if (++revision == 0)
            revision = 1;
    }
    bool holds(const S *s) const noexcept { return s != nullptr && s->list_owner == this; }

    void attach(S *s)
    {
        if (s == nullptr)
            return;
        ex_lock guard(lock);
        if (holds(s))
            return;
        link_front(s);
        ++count;
        bump();
    }
    void detach(S *s)
    {
        if (s == nullptr)
            return;
        ex_lock guard(lock);
        if (!holds(s))
            return;
        unlink(s);
        --count;
        bump();
    }
    bool changed(S *s)
    {
        ex_lock guard(lock);
        if (!holds(s))
            return false;
        bump();
        return true;
    }
    // Makes s drawn directly before other (with no other: drawn last).
    bool move_before(S *s, S *other)
    {
        ex_lock guard(lock);
        if (!holds(s) || s == other)
            return false;
        if (other != nullptr)
        {
            if (!holds(other) || s->list_prev == other)
                return false;
            unlink(s);
            // Drawn right before other = linked right after it.
            s->list_prev = other;
            s->list_next = other->list_next;
            if (other->list_next != nullptr)
                other->list_next->list_prev = s;
            else
                last = s;
            other->list_next = s;
            s->list_owner = this;
        }
        else
        {
            if (s == first)
                return false;
            unlink(s);
            link_front(s);
        }
        bump();
        return true;
    }
    // Makes s drawn first.
    bool move_to_bottom(S *s)
    {
        ex_lock guard(lock);
        if (!holds(s) || s == last)
            return false;
        unlink(s);
        s->list_prev = last;
        s->list_next = nullptr;
        last->list_next = s;
        last = s;
        s->list_owner = this;
        bump();
        return true;
    }
    // Unlinks every shape, calling f on each before it goes.
    template <class F> void release_all(F &&f)
    {
        ex_lock guard(lock);
        while (first != nullptr)
        {
            S *s = first;
            unlink(s);
            f(s);
        }
        count = 0;
    }

private:
    void link_front(S *s) noexcept
    {
        s->list_prev = nullptr;
        s->list_next = first;
        if (first != nullptr)
            first->list_prev = s;
        else
            last = s;
        first = s;
        s->list_owner = this;
    }
    void unlink(S *s) noexcept
    {
        if (s->list_prev != nullptr)
            s->list_prev->list_next = s->list_next;
        else
            first = s->list_next;
        if (s->list_next != nullptr)
            s->list_next->list_prev = s->list_prev;
        else
            last = s->list_prev;
        s->list_prev = s->list_next = nullptr;
        s->list_owner = nullptr;
    }
};
} // namespace detail

class ORVA_SCENE_EXPORT glshape_impl
{
public:
    explicit glshape_impl(uint8_t list_byte) noexcept : list_byte(list_byte & 15) {}
    glshape_impl(const glshape_impl &) = delete;
    glshape_impl &operator=(const glshape_impl &) = delete;

    virtual ~glshape_impl();                                            // 0
    virtual void draw(detail::tile_overlay_context &context) = 0;       // 1
    virtual void build_tile_overlay(detail::tile_overlay_context &context); // 2
    virtual void release_buffers();                                     // 3

    intrusive_ptr<view3d> view;
    float color[4] = {1, 1, 1, 1};
    std::atomic<int32_t> reference_count{0};
    glshape_impl *list_prev = nullptr;
    glshape_impl *list_next = nullptr;
    detail::shape_list<glshape_impl> *list_owner = nullptr;
    latlon_range bounds{0, 0, 0, 0};
    uint32_t level_min = 0;
    uint32_t level_max = 0xFFFFFFFFu;
    double floating_ratio = 1.0;
    int32_t pane_mask = -17;
    bool visible = true;
    // The index of the view's shape list that holds the shape.
    uint8_t list_byte;
};

class ORVA_SCENE_EXPORT glshape2d_impl
{
public:
    glshape2d_impl() noexcept = default;
    glshape2d_impl(const glshape2d_impl &) = delete;
    glshape2d_impl &operator=(const glshape2d_impl &) = delete;

    virtual ~glshape2d_impl();                                    // 0
    virtual void draw(detail::tile_overlay_context &context) = 0; // 1

    intrusive_ptr<view3d> view;
    float color[4] = {1, 1, 1, 1};
    std::atomic<int32_t> reference_count{0};
    glshape2d_impl *list_prev = nullptr;
    glshape2d_impl *list_next = nullptr;
    detail::shape_list<glshape2d_impl> *list_owner = nullptr;
    bool visible = true;
};

ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(glshape_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(glshape_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(glshape2d_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(glshape2d_impl *shape) noexcept;
} // namespace ORVA
