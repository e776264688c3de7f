// A doubly linked list threaded through its elements: each element holds an intrusive_node with
// its neighbours and a cookie naming the list it belongs to, so linking and unlinking never allocate. The list
// does not own its elements and takes no lock; its user guards it.
#pragma once

#include <cstddef>

namespace ORVA
{
template <class T> class intrusive_list;

// The link of one element: its neighbours and the cookie, an untyped pointer naming the list that
// holds it (null while unlinked).
template <class T> class intrusive_node
{
public:
    intrusive_node() noexcept = default;
    // Copies the three fields as they are; neither the list nor the neighbours are relinked.
    intrusive_node(const intrusive_node &other) noexcept = default;
    intrusive_node &operator=(const intrusive_node &other) noexcept = default;
    intrusive_node &operator=(intrusive_node &&other) noexcept = default;

    T *prev() const noexcept { return m_prev; }
    T *next() const noexcept { return m_next; }
    void *cookie() const noexcept { return m_cookie; }

    void chain(T *prev, T *next) noexcept
    {
        m_prev = prev;
        m_next = next;
    }
    void chain_prev(T *prev) noexcept { m_prev = prev; }
    void chain_next(T *next) noexcept { m_next = next; }
    void set_cookie(void *cookie) noexcept { m_cookie = cookie; }

private:
    T *m_prev = nullptr;
    T *m_next = nullptr;
    void *m_cookie = nullptr;
};

// Node is the member of T that holds its links.
template <class T> class intrusive_list
{
public:
    using node_member = intrusive_node<T> T::*;

    explicit intrusive_list(node_member node) noexcept : m_node(node) {}
    intrusive_list(const intrusive_list &) = delete;
    intrusive_list &operator=(const intrusive_list &) = delete;

    T *head() const noexcept { return m_head; }
    T *tail() const noexcept { return m_tail; }
    size_t size() const noexcept { return m_count; }
    const intrusive_node<T> &links(const T &item) const noexcept { return item.*m_node; }

    void push_front(T *item) noexcept
    {
        intrusive_node<T> &n = item->*m_node;
        n.chain(nullptr, m_head);
        n.set_cookie(this);
        if (m_head != nullptr)
            (m_head->*m_node).chain_prev(item);
        else
            m_tail = item;
        m_head = item;
        ++m_count;
    }

    void push_back(T *item) noexcept
    {
        intrusive_node<T> &n = item->*m_node;
        n.chain(m_tail, nullptr);
        n.set_cookie(this);
        if (m_tail != nullptr)
            (m_tail->*m_node).chain_next(item);
        else
            m_head = item;
        m_tail = item;
        ++m_count;
    }

    // Unlinks the item when it belongs to this list; anything else is left alone.
    void remove(T *item) noexcept
    {
        intrusive_node<T> &n = item->*m_node;
        if (n.cookie() != this)
            return;
        if (n.prev() != nullptr)
            (n.prev()->*m_node).chain_next(n.next());
        else
            m_head = n.next();
        if (n.next() != nullptr)
            (n.next()->*m_node).chain_prev(n.prev());
        else
            m_tail = n.prev();
        n.chain(nullptr, nullptr);
        n.set_cookie(nullptr);
        --m_count;
    }

    // Unlinks every item from the first on, each left with no links and no list; the items
    // themselves are not touched otherwise.
    void clear() noexcept
    {
        for (T *item = m_head; item != nullptr;)
        {
            intrusive_node<T> &n = item->*m_node;
            T *next = n.next();
            if (next != nullptr)
                (next->*m_node).chain_prev(nullptr);
            m_head = next;
            n.chain(nullptr, nullptr);
            n.set_cookie(nullptr);
            --m_count;
            item = next;
        }
        m_tail = nullptr;
    }

private:
    node_member m_node;
    T *m_head = nullptr;
    T *m_tail = nullptr;
    size_t m_count = 0;
};
} // namespace ORVA
