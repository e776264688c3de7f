// The search nodes of the bidirectional route search and the two structures each direction keeps
// them in: the open set, a red-black tree ordered by the direction's cost, and the closed list.
//
// Both are threaded through the nodes themselves, so a search allocates nothing per node. A node
// is in at most one of the two per direction, and so one set of link fields per direction serves
// both. Equal costs go after the nodes already in the tree, so among equals the node inserted
// first leaves first.
#pragma once

#include <cstdint>

namespace ORVAASTAR
{
enum class membership : uint8_t
{
    none,
    open,
    closed,
};

// One direction's links: the tree's children and parent, or, in the closed list, left the
// previous and right the next node.
template <class N> struct links
{
    N *left = nullptr;
    N *right = nullptr;
    N *up = nullptr;
    bool red = false;
    ORVAASTAR::membership state = ORVAASTAR::membership::none;
};

// The search node over a record R; R::mesh_type is the index that holds the node.
template <class R> struct node
{
    using record_type = R;
    using mesh_type = typename R::mesh_type;

    R record;
    mesh_type *mesh = nullptr;
    // Per direction: 0 forward from the start, 1 backward from the goal.
    double cost[2] = {0, 0};
    node *parent[2] = {nullptr, nullptr};
    links<node> link[2];

    ORVAASTAR::membership state(int d) const noexcept { return link[d].state; }
};

// The nodes of direction d ordered by cost[d].
template <class N> class open_set
{
public:
    explicit open_set(int direction) noexcept : m_d(direction) {}
    open_set(const open_set &) = delete;
    open_set &operator=(const open_set &) = delete;

    bool empty() const noexcept { return m_root == nullptr; }

    // The node of the smallest cost, earliest inserted among equals; null when empty.
    N *front() const noexcept
    {
        N *n = m_root;
        if (n != nullptr)
            while (l(n).left != nullptr)
                n = l(n).left;
        return n;
    }

    void insert(N *n) noexcept
    {
        auto &ln = l(n);
        ln.left = ln.right = nullptr;
        ln.red = true;
        ln.state = ORVAASTAR::membership::open;
        N *parent = nullptr;
        N **slot = &m_root;
        const double key = n->cost[m_d];
        while (*slot != nullptr)
        {
            parent = *slot;
            slot = key < parent->cost[m_d] ? &l(parent).left : &l(parent).right;
        }
        ln.up = parent;
        *slot = n;
        insert_fixup(n);
    }

    // Takes the node out; it must be in this set.
    void remove(N *z) noexcept
    {
        N *child;
        N *parent;
        bool removed_red;
        if (l(z).left == nullptr || l(z).right == nullptr)
        {
            child = l(z).left != nullptr ? l(z).left : l(z).right;
            parent = l(z).up;
            removed_red = l(z).red;
            replace(z, child);
        }
        else
        {
            // The successor y takes z's place and colour; the fix-up starts where y was.
            N *y = l(z).right;
            while (l(y).left != nullptr)
                y = l(y).left;
            removed_red = l(y).red;
            child = l(y).right;
            if (l(y).up == z)
            {
                parent = y;
            }
            else
            {
                parent = l(y).up;
                replace(y, child);
                l(y).right = l(z).right;
                l(l(y).right).up = y;
            }
            replace(z, y);
            l(y).left = l(z).left;
            l(l(y).left).up = y;
            l(y).red = l(z).red;
        }
        if (!removed_red)
            erase_fixup(child, parent);
        auto &lz = l(z);
        lz.left = lz.right = lz.up = nullptr;
        lz.red = false;
        lz.state = ORVAASTAR::membership::none;
    }

    N *pop_front() noexcept
    {
        N *n = front();
        if (n != nullptr)
            remove(n);
        return n;
    }

    // Empties the set, leaving every node it held with membership none.
    void clear() noexcept
    {
        N *n = m_root;
        while (n != nullptr)
        {
            if (l(n).left != nullptr)
            {
                n = l(n).left;
                continue;
            }
            if (l(n).right != nullptr)
            {
                n = l(n).right;
                continue;
            }
            N *up = l(n).up;
            if (up != nullptr)
                (l(up).left == n ? l(up).left : l(up).right) = nullptr;
            l(n) = {};
            n = up;
        }
        m_root = nullptr;
    }

private:
    links<N> &l(N *n) const noexcept { return n->link[m_d]; }
    bool red(N *n) const noexcept { return n != nullptr && l(n).red; }

    // Puts b (may be null) where a hangs.
    void replace(N *a, N *b) noexcept
    {
        N *up = l(a).up;
        if (up == nullptr)
            m_root = b;
        else if (l(up).left == a)
            l(up).left = b;
        else
            l(up).right = b;
        if (b != nullptr)
            l(b).up = up;
    }

    void rotate_left(N *x) noexcept
    {
        N *y = l(x).right;
        l(x).right = l(y).left;
        if (l(y).left != nullptr)
            l(l(y).left).up = x;
        replace(x, y);
        l(y).left = x;
        l(x).up = y;
    }

    void rotate_right(N *x) noexcept
    {
        N *y = l(x).left;
        l(x).left = l(y).right;
        if (l(y).right != nullptr)
            l(l(y).right).up = x;
        replace(x, y);
        l(y).right = x;
        l(x).up = y;
    }

    void insert_fixup(N *z) noexcept
    {
        while (red(l(z).up))
        {
            N *p = l(z).up;
            N *g = l(p).up; // a red node is never the root
            if (p == l(g).left)
            {
                N *u = l(g).right;
                if (red(u))
                {
                    l(p).red = l(u).red = false;
                    l(g).red = true;
                    z = g;
                    continue;
                }
                if (z == l(p).right)
                {
                    rotate_left(p);
                    z = p;
                    p = l(z).up;
                }
                l(p).red = false;
                l(g).red = true;
                rotate_right(g);
            }
            else
            {
                N *u = l(g).left;
                if (red(u))
                {
                    l(p).red = l(u).red = false;
                    l(g).red = true;
                    z = g;
                    continue;
                }
                if (z == l(p).left)
                {
                    rotate_right(p);
                    z = p;
                    p = l(z).up;
                }
                l(p).red = false;
                l(g).red = true;
                rotate_left(g);
            }
        }
        l(m_root).red = false;
    }

    // x (may be null) carries an extra black; parent is its parent.
    void erase_fixup(N *x, N *parent) noexcept
    {
        while (x != m_root && !red(x))
        {
            if (x == l(parent).left)
            {
                N *w = l(parent).right;
                if (red(w))
                {
                    l(w).red = false;
                    l(parent).red = true;
                    rotate_left(parent);
                    w = l(parent).right;
                }
                if (!red(l(w).left) && !red(l(w).right))
                {
                    l(w).red = true;
                    x = parent;
                    parent = l(x).up;
                    continue;
                }
                if (!red(l(w).right))
                {
                    l(l(w).left).red = false;
                    l(w).red = true;
                    rotate_right(w);
                    w = l(parent).right;
                }
                l(w).red = l(parent).red;
                l(parent).red = false;
                l(l(w).right).red = false;
                rotate_left(parent);
                x = m_root;
            }
            else
            {
                N *w = l(parent).left;
                if (red(w))
                {
                    l(w).red = false;
                    l(parent).red = true;
                    rotate_right(parent);
                    w = l(parent).left;
                }
                if (!red(l(w).left) && !red(l(w).right))
                {
                    l(w).red = true;
                    x = parent;
                    parent = l(x).up;
                    continue;
                }
                if (!red(l(w).left))
                {
                    l(l(w).right).red = false;
                    l(w).red = true;
                    rotate_left(w);
                    w = l(parent).left;
                }
                l(w).red = l(parent).red;
                l(parent).red = false;
                l(l(w).left).red = false;
                rotate_right(parent);
                x = m_root;
            }
        }
        if (x != nullptr)
            l(x).red = false;
    }

    int m_d;
    N *m_root = nullptr;
};

// The closed nodes of direction d, most recently closed first.
template <class N> class closed_list
{
public:
    explicit closed_list(int direction) noexcept : m_d(direction) {}
    closed_list(const closed_list &) = delete;
    closed_list &operator=(const closed_list &) = delete;

    N *head() const noexcept { return m_head; }

    void push(N *n) noexcept
    {
        auto &ln = n->link[m_d];
        ln.left = nullptr;
        ln.right = m_head;
        ln.up = nullptr;
        ln.state = ORVAASTAR::membership::closed;
        if (m_head != nullptr)
            m_head->link[m_d].left = n;
        m_head = n;
    }

    // Takes the node out; it must be in this list.
    void remove(N *n) noexcept
    {
        auto &ln = n->link[m_d];
        if (ln.left != nullptr)
            ln.left->link[m_d].right = ln.right;
        else
            m_head = ln.right;
        if (ln.right != nullptr)
            ln.right->link[m_d].left = ln.left;
        ln = {};
    }

    // Empties the list, leaving every node it held with membership none.
    void clear() noexcept
    {
        for (N *n = m_head; n != nullptr;)
        {
            N *next = n->link[m_d].right;
            n->link[m_d] = {};
            n = next;
        }
        m_head = nullptr;
    }

private:
    int m_d;
    N *m_head = nullptr;
};
} // namespace ORVAASTAR
