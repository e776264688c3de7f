// The intrusive reference count and its holder, the one ownership mechanism that crosses libraries.
//
// The count lives inside the object, so any library adds and drops references with inline code, while
// the object is destroyed by delete_self: for a class with a virtual destructor that is its deleting
// destructor, which runs in the library that defines the class, with that library's heap.
//
// A counted class derives from reference_counter_impl<U>, where U is the class itself or one of its
// bases (a tile type counts through the count of its tile base). A class may declare a delete_self of
// its own; intrusive_ptr calls it on the held type, so name lookup finds that one first. A class
// without a virtual destructor must count through reference_counter_impl of itself.
//
// A negative count marks an object that is never counted nor deleted through the count (a static or
// embedded instance): adding and dropping references leave it at -1.
//
// Classes without the count base are held through the free functions intrusive_ptr_add_ref(T*) and
// intrusive_ptr_release(T*), found by argument-dependent lookup.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace ORVA
{

template <class T> class intrusive_ptr;

template <class U> class reference_counter_impl
{
public:
    int32_t get_ref_count() const noexcept { return m_count.load(std::memory_order_relaxed); }

protected:
    reference_counter_impl() noexcept : m_count(0) {}
    // uncounted: the object is never deleted through the count.
    explicit reference_counter_impl(bool uncounted) noexcept : m_count(uncounted ? -1 : 0) {}
    // A copy of an object starts with a count of its own, and assignment leaves the target's count.
    reference_counter_impl(const reference_counter_impl &) noexcept : m_count(0) {}
    reference_counter_impl &operator=(const reference_counter_impl &) noexcept { return *this; }
    ~reference_counter_impl() = default;

    void delete_self() { delete static_cast<U *>(this); }

private:
    template <class> friend class intrusive_ptr;

    // The tests before the changes are plain reads: a negative count never changes, so they are exact
    // for uncounted objects, and a holder only drops a reference it owns.
    void add_reference() const noexcept
    {
        if (m_count.load(std::memory_order_relaxed) >= 0)
            m_count.fetch_add(1, std::memory_order_relaxed);
    }
    // True when this dropped the last reference. The acquire half makes every earlier holder's writes
    // visible to the thread that deletes.
    bool drop_reference() const noexcept
    {
        return m_count.load(std::memory_order_relaxed) > 0 &&
               m_count.fetch_sub(1, std::memory_order_acq_rel) == 1;
    }

    mutable std::atomic<int32_t> m_count;
};

namespace detail
{
// Deduces the count base of a counted class through the derived-to-base conversion.
template <class U> const reference_counter_impl<U> *count_base_of(const reference_counter_impl<U> *p) noexcept
{
    return p;
}

template <class T>
concept counted_object = requires(const T *p)
{
    ORVA::detail::count_base_of(p);
};
} // namespace detail

template <class T> class intrusive_ptr
{
public:
    using element_type = T;

    intrusive_ptr() noexcept : m_p(nullptr) {}
    // add_ref false adopts a reference that the caller already owns.
    intrusive_ptr(T *p, bool add_ref = true) noexcept : m_p(p)
    {
        if (add_ref)
            add_reference(p);
    }
    intrusive_ptr(const intrusive_ptr &o) noexcept : m_p(o.m_p) { add_reference(m_p); }
    intrusive_ptr(intrusive_ptr &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    // Holders of a derived class convert to holders of its bases.
    template <class Y>
    requires std::convertible_to<Y *, T *> intrusive_ptr(const intrusive_ptr<Y> &o)
    noexcept : m_p(o.get()) { add_reference(m_p); }
    template <class Y>
    requires std::convertible_to<Y *, T *> intrusive_ptr(intrusive_ptr<Y> &&o)
    noexcept : m_p(o.release()) {}
    ~intrusive_ptr() { drop_reference(m_p); }

    // The new reference is added before the old one is dropped, so that assigning a pointer the old
    // object keeps alive is safe.
    intrusive_ptr &operator=(T *p) noexcept
    {
        if (p == m_p)
            return *this;
        add_reference(p);
        T *old = m_p;
        m_p = p;
        drop_reference(old);
        return *this;
    }
    intrusive_ptr &operator=(const intrusive_ptr &o) noexcept { return *this = o.m_p; }
    // Holders of the same object both keep it. The source is emptied before the old object goes, since
    // deleting it may free the source.
    intrusive_ptr &operator=(intrusive_ptr &&o) noexcept
    {
        if (o.m_p == m_p)
            return *this;
        T *old = m_p;
        m_p = o.m_p;
        o.m_p = nullptr;
        drop_reference(old);
        return *this;
    }

    bool operator!() const noexcept { return m_p == nullptr; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    T *operator->() const noexcept { return m_p; }
    T &operator*() const noexcept { return *m_p; }
    T *get() const noexcept { return m_p; }

    // Empties the holder without dropping its reference, which the caller takes over.
    T *release() noexcept
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }
    void swap(intrusive_ptr &o) noexcept
    {
        T *p = m_p;
        m_p = o.m_p;
        o.m_p = p;
    }

    template <class Y> bool operator==(const intrusive_ptr<Y> &o) const noexcept { return m_p == o.get(); }
    bool operator==(const T *p) const noexcept { return m_p == p; }

private:
    static void add_reference(T *p) noexcept
    {
        if (p == nullptr)
            return;
        if constexpr (detail::counted_object<T>)
            detail::count_base_of(p)->add_reference();
        else
            intrusive_ptr_add_ref(p);
    }
    static void drop_reference(T *p) noexcept
    {
        if (p == nullptr)
            return;
        if constexpr (detail::counted_object<T>)
        {
            if (detail::count_base_of(p)->drop_reference())
                const_cast<std::remove_const_t<T> *>(p)->delete_self();
        }
        else
        {
            intrusive_ptr_release(p);
        }
    }

    T *m_p;
};

} // namespace ORVA
