// A doubly linked list threaded through its elements: each element holds an intrusive_node with
// its neighbours and the list it belongs to, so linking and unlinking never allocate. The list
// does not own its elements and takes no lock; its user guards it.
#pragma once

#include <cstddef>

namespace ORVA
{
template <class T> class intrusive_list;

template <class T> struct intrusive_node
{
    T *next = nullptr;
    T *prev = nullptr;
    intrusive_list<T> *list = nullptr;

    intrusive_node() = default;
    intrusive_node(const intrusive_node &) = delete;
    intrusive_node &operator=(const intrusive_node &) = delete;
    // Copies the three links as they are; neither the list nor the neighbours are relinked.
    intrusive_node &operator=(intrusive_node &&other) noexcept
    {
        next = other.next;
        prev = other.prev;
        list = other.list;
        return *this;
    }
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
        n.prev = nullptr;
        n.next = m_head;
        n.list = this;
        if (m_head != nullptr)
            (m_head->*m_node).prev = item;
        else
            m_tail = item;
        m_head = item;
        ++m_count;
    }

    void push_back(T *item) noexcept
    {
        intrusive_node<T> &n = item->*m_node;
        n.next = nullptr;
        n.prev = m_tail;
        n.list = this;
        if (m_tail != nullptr)
            (m_tail->*m_node).next = item;
        else
            m_head = item;
        m_tail = item;
        ++m_count;
    }

    // Unlinks the item when it belongs to this list; anything else is left alone.
    void remove(T *item) noexcept
    {
        intrusive_node<T> &n = item->*m_node;
        if (n.list != this)
            return;
        if (n.prev != nullptr)
            (n.prev->*m_node).next = n.next;
        else
            m_head = n.next;
        if (n.next != nullptr)
            (n.next->*m_node).prev = n.prev;
        else
            m_tail = n.prev;
        n.next = n.prev = nullptr;
        n.list = nullptr;
        --m_count;
    }

private:
    node_member m_node;
    T *m_head = nullptr;
    T *m_tail = nullptr;
    size_t m_count = 0;
};
} // namespace ORVA
