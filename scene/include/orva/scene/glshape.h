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
#include <orva/scene/view3d.h>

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

// The base of every map shape's implementation. The flag byte (bits 0-1 render order, bit 2 a 3-D
// shape drawn once per pane, bit 3 cached geometry kept per tile) is the index of the view's list
// that holds the shape. Setters follow one change protocol: an equal value changes nothing; a new
// one is stored, and a bound shape makes its list rebuild (cached shapes) and the view redraw.
class ORVA_SCENE_EXPORT glshape_impl
{
public:
    explicit glshape_impl(uint8_t list_byte) noexcept : list_byte(list_byte & 15) {}
    glshape_impl(const glshape_impl &) = delete;
    glshape_impl &operator=(const glshape_impl &) = delete;

    // The flag byte of a shape of that render order (anything but 1 or 2 is 0), cached or not.
    static uint8_t flag_byte(bool cached, int order) noexcept
    {
        return uint8_t((cached ? 8 : 0) | (order == 1 || order == 2 ? order : 0));
    }

    // Unlinks the shape from its view and redraws it.
    virtual ~glshape_impl();                                            // 0
    virtual void draw(detail::tile_overlay_context &context) = 0;       // 1
    virtual void build_tile_overlay(detail::tile_overlay_context &context); // 2
    virtual void release_buffers();                                     // 3
    virtual void set_alpha(float alpha);                                // 4

    bool cached() const noexcept { return (list_byte & 8) != 0; }
    // Binds the shape to a view (or, with an empty one, unbinds it) and redraws; binding to the
    // view it has makes a cached shape rebuild, and links it again when the view dropped it.
    void set_view(const intrusive_ptr<view3d> &new_view);
    // Step 4 of the change protocol: the list rebuilds (cached) and the view redraws.
    void changed();
    // The change protocol on one field (compared with ==, so a NaN is always a change).
    template <class T, class V> bool change(T &field, const V &value)
    {
        if (field == value)
            return true;
        field = value;
        changed();
        return true;
    }
    bool set_color(const color_4<float> &c);
    // Gives a highlight shape this shape's drawing properties and view, with colour c / 255.
    void copy_style_to(glshape_impl &target, const color_4<uint8_t> &c);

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

namespace detail
{
// Set by the view while the client's overlay hook runs at the start of the overlay pass: changes
// the hook makes to overlay shapes ask for no redraw, since the running pass draws them. Written
// and read on the window thread only.
ORVA_SCENE_EXPORT extern bool overlay_hook_running;
} // namespace detail

// The base of the screen overlay shapes, drawn once per frame after all panes in window pixels
// (origin at the lower left, y upwards). Setters follow the overlay change protocol: an equal
// value changes nothing; a new one is stored, and a bound shape bumps the overlay list's revision
// and (outside the overlay hook) asks for a redraw.
class ORVA_SCENE_EXPORT glshape2d_impl
{
public:
    glshape2d_impl() noexcept = default;
    glshape2d_impl(const glshape2d_impl &) = delete;
    glshape2d_impl &operator=(const glshape2d_impl &) = delete;

    // Leaves the view's overlay list and redraws it (outside the overlay hook).
    virtual ~glshape2d_impl();                                    // 0
    virtual void draw(detail::tile_overlay_context &context) = 0; // 1
    // The change protocol on the colour's alpha.
    virtual void set_alpha(float alpha);                          // 2

    // Moves the shape to the view's overlay list (drawn last there); then, while bound, a redraw
    // outside the overlay hook. Never reports a change of the shape itself.
    void set_view(const intrusive_ptr<view3d> &new_view);
    // Step 4 of the change protocol.
    void changed();
    // A redraw of the bound view unless the overlay hook runs.
    void redraw() const;
    template <class T, class V> bool change(T &field, const V &value)
    {
        if (field == value)
            return true;
        field = value;
        changed();
        return true;
    }
    bool set_color(const color_4<float> &c);

    intrusive_ptr<view3d> view;
    float color[4] = {1, 1, 1, 1};
    std::atomic<int32_t> reference_count{0};
    glshape2d_impl *list_prev = nullptr;
    glshape2d_impl *list_next = nullptr;
    detail::shape_list<glshape2d_impl> *list_owner = nullptr;
    bool visible = true;
};

// The handle of a map shape: one counted reference to its implementation, empty after default
// construction. Every member of an empty handle returns false (pane_mask -1).
class ORVA_SCENE_EXPORT glshape
{
public:
    glshape() noexcept;
    glshape(const glshape &other) noexcept;
    glshape(glshape &&other) noexcept;
    glshape &operator=(const glshape &other) noexcept;
    glshape &operator=(glshape &&other) noexcept;
    ~glshape();

    bool detach();
    bool set_visible(bool visible);
    bool is_visible() const;
    bool set_color(const color_4<float> &c);
    bool get_color(color_4<float> &c) const;
    bool set_level(unsigned minimum, unsigned maximum);
    bool set_floating_ratio(double ratio);
    bool set_alpha(float alpha);
    bool set_pane_mask(int mask);
    int pane_mask() const;
    // Draws this shape directly before other (an empty other: last); only within one list of one view.
    bool modify_draw_order(const glshape &other);
    bool modify_draw_order_bottom();

    glshape_impl *impl() const noexcept { return m_impl.get(); }

protected:
    intrusive_ptr<glshape_impl> m_impl;
};

ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(glshape_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(glshape_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_add_ref(glshape2d_impl *shape) noexcept;
ORVA_SCENE_EXPORT void intrusive_ptr_release(glshape2d_impl *shape) noexcept;
} // namespace ORVA
