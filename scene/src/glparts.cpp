// The process-wide list of model parts and the model handle.
#include <orva/scene/glparts.h>

#include <mutex>

namespace ORVA
{
namespace
{
std::mutex g_parts_lock;
glparts_impl *g_first_part = nullptr;
} // namespace

glparts_impl::glparts_impl() noexcept
{
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    // New parts go to the front, so the list runs from newest to oldest.
    m_next = g_first_part;
    if (m_next != nullptr)
        m_next->m_prev = this;
    g_first_part = this;
}

glparts_impl::~glparts_impl()
{
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    // No predecessor means this part is the head, which then has to move on.
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    else
        g_first_part = m_next;
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
}

void glparts_impl::release_gl_objects()
{
}

glparts_impl *glparts_impl::first() noexcept
{
    // The lock covers only reading the head. The pointer is not counted, so the caller must keep
    // the part alive.
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    return g_first_part;
}

glparts::glparts() : m_impl(new glparts_impl, true)
{
}

glparts::~glparts() = default;
} // namespace ORVA
