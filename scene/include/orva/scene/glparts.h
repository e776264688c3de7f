// 3-D model parts as far as the view's model cache holds them: a counted model implementation
// that links itself into the process-wide list of parts, and the handle the cache keeps per file.
// Loading, placing and drawing models come with the model format.
#pragma once

#include <orva/geodata/intrusive_ptr.h>

namespace ORVA
{
class glparts_impl : public reference_counter_impl<glparts_impl>
{
public:
    // Links the part into the process-wide list, at the front.
    glparts_impl() noexcept;
    glparts_impl(const glparts_impl &) = delete;
    glparts_impl &operator=(const glparts_impl &) = delete;
    // Unlinks the part.
    virtual ~glparts_impl();

    // Releases the part's GL objects in the current context; a part without any has nothing to do.
    virtual void release_gl_objects();

    // The first part of the process-wide list (null when empty) and the one after this.
    static glparts_impl *first() noexcept;
    glparts_impl *next() const noexcept { return m_next; }

private:
    glparts_impl *m_prev = nullptr;
    glparts_impl *m_next = nullptr;
};

// A model of the cache: an empty, not loaded implementation at construction.
class glparts
{
public:
    glparts();
    glparts(const glparts &) = default;
    glparts &operator=(const glparts &) = default;
    virtual ~glparts();

    glparts_impl *impl() const noexcept { return m_impl.get(); }

private:
    intrusive_ptr<glparts_impl> m_impl;
};
} // namespace ORVA
