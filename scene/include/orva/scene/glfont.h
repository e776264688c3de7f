// The glyph font's counted shell: its count is the object's first member (the class has no
// virtual table) and it counts only while the count is 0 or more, so a font built with the static
// flag (-1) is never freed through it. The glyphs come with the font rasteriser.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/export.h>

namespace ORVA
{
class glfont_impl;
// Other deliverables use the library's copies of these members; the count base is declared before
// the class so that its instantiation carries the export.
extern template class ORVA_SCENE_EXPORT reference_counter_impl<glfont_impl>;

class ORVA_SCENE_EXPORT glfont_impl : public reference_counter_impl<glfont_impl>
{
public:
    glfont_impl() noexcept = default;
    // is_static: count -1, never counted.
    explicit glfont_impl(bool is_static) noexcept : reference_counter_impl<glfont_impl>(is_static) {}
    // A copy is a new font of its own: count 0.
    glfont_impl(const glfont_impl &) noexcept : reference_counter_impl<glfont_impl>() {}
    glfont_impl &operator=(const glfont_impl &) = delete;
    ~glfont_impl();
};

extern template class ORVA_SCENE_EXPORT intrusive_ptr<glfont_impl>;
} // namespace ORVA
