// A path held by the intrusive reference count, for data folders that several objects share (a
// project and the views and tasks that work on its files).
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/pathname.h>

namespace ORVA
{
// The count starts at 0; the holder that drops the last reference destroys the path and frees the
// object through delete_self, inside the kernel library.
class shared_pathname_impl : public reference_counter_impl<shared_pathname_impl>
{
public:
    shared_pathname_impl() = default;
    explicit shared_pathname_impl(const pathname &path) : m_path(path) {}
    ~shared_pathname_impl() = default;

    pathname &path() noexcept { return m_path; }
    const pathname &path() const noexcept { return m_path; }

    void delete_self();

private:
    pathname m_path;
};
} // namespace ORVA
