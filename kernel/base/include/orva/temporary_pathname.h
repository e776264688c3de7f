// A path that owns its file: the file is deleted (with retries) when the owner goes away, unless
// it was detached first.
#pragma once

#include <orva/pathname.h>

namespace ORVA
{
class CTemporaryPathName
{
public:
    CTemporaryPathName() = default;
    CTemporaryPathName(const pathname &path) : m_path(path) {}
    // The copy owns the same path too: whichever goes first deletes the file.
    CTemporaryPathName(const CTemporaryPathName &other) = default;
    CTemporaryPathName &operator=(const CTemporaryPathName &) = delete;
    ~CTemporaryPathName() { DeleteFileW(); }

    operator pathname &() noexcept { return m_path; }
    operator const pathname &() const noexcept { return m_path; }
    pathname *operator->() noexcept { return &m_path; }
    const pathname *operator->() const noexcept { return &m_path; }

    // Empties the object and deletes the file it owned; true when the file is gone, was never
    // there, or the object was empty.
    bool DeleteFileW();
    // Empties the object; the file stays.
    void Clear() noexcept { m_path.clear(); }
    // Takes the path to own; the file owned before stays.
    void Attach(const pathname &path) { m_path = path; }
    // Returns the owned path and empties the object; the file stays.
    pathname Detach() noexcept
    {
        pathname out(std::move(m_path));
        m_path.clear();
        return out;
    }
    bool IsEmpty() const noexcept { return m_path.empty(); }

private:
    pathname m_path;
};
} // namespace ORVA
