// Visibility objects over shapes, compound items or other objects, and the scope object that
// restores a visibility.
#include <orva/scene/visibility_object.h>

#include <utility>

namespace ORVA
{
namespace
{
// A compound handle over an implementation the object holds, for the compound's own operations.
class compound_view_of : public gls_compound
{
public:
    // Assigning the inherited m_impl makes the temporary a second handle on the same
    // implementation, so calls through it act on the held compound, not on a copy.
    explicit compound_view_of(const intrusive_ptr<glshape_impl> &impl) { m_impl = impl; }
};
} // namespace

glsVisibilityObject::glsVisibilityObject() noexcept = default;

glsVisibilityObject::glsVisibilityObject(const glshape &shape) noexcept : m_shape(shape.impl()) {}

glsVisibilityObject::glsVisibilityObject(IVisibilityObject *delegate) noexcept : m_delegate(delegate) {}

glsVisibilityObject::glsVisibilityObject(const gls_compound &compound, const void *key) noexcept
    : m_compound(compound.impl()), m_key(key)
{
}

glsVisibilityObject::glsVisibilityObject(const glsVisibilityObject &other) noexcept
    : IVisibilityObject(other), m_shape(other.m_shape), m_compound(other.m_compound), m_key(other.m_key),
      m_delegate(other.m_delegate)
{
}

// The key and the delegate are plain pointers and are only copied, so the source keeps both after
// the move; just the shape and the compound are handed over.
glsVisibilityObject::glsVisibilityObject(glsVisibilityObject &&other) noexcept
    : IVisibilityObject(other), m_shape(std::move(other.m_shape)), m_compound(std::move(other.m_compound)),
      m_key(other.m_key), m_delegate(other.m_delegate)
{
}

glsVisibilityObject &glsVisibilityObject::operator=(const glsVisibilityObject &other) noexcept
{
    m_shape = other.m_shape;
    m_compound = other.m_compound;
    m_key = other.m_key;
    m_delegate = other.m_delegate;
    return *this;
}

glsVisibilityObject &glsVisibilityObject::operator=(glsVisibilityObject &&other) noexcept
{
    if (this != &other)
    {
        m_shape = std::move(other.m_shape);
        m_compound = std::move(other.m_compound);
        m_key = other.m_key;
        m_delegate = other.m_delegate;
    }
    return *this;
}

// The delegate is not deleted here: it is borrowed, and must outlive each object that refers to
// it.
glsVisibilityObject::~glsVisibilityObject()
{
    m_compound = nullptr;
    m_shape = nullptr;
}

// The first target set wins, in the order delegate, compound item, shape. An object without a
// target reports false.
bool glsVisibilityObject::GetVisibilityObjectState() const
{
    if (m_delegate != nullptr)
        return m_delegate->GetVisibilityObjectState();
    if (m_compound)
        return compound_view_of(m_compound).get_first_item_visible(m_key);
    if (m_shape)
        return m_shape->visible;
    return false;
}

// Tests the targets in the same order as GetVisibilityObjectState, so a read and a write reach the
// same one; without a target the call does nothing.
void glsVisibilityObject::SetVisibilityObjectState(bool state)
{
    if (m_delegate != nullptr)
        m_delegate->SetVisibilityObjectState(state);
    else if (m_compound)
        compound_view_of(m_compound).set_item_visible(m_key, state);
    else if (m_shape)
        m_shape->change(m_shape->visible, state);
}

glsSaveVisible::glsSaveVisible(const glsVisibilityObject &object, bool state) : glsVisibilityObject(object)
{
    CommonInit(state);
}

glsSaveVisible::glsSaveVisible(const gls_compound &compound, const void *key, bool state)
    : glsVisibilityObject(compound, key)
{
    CommonInit(state);
}

// The copy takes over the saved value without touching the current state.
glsSaveVisible::glsSaveVisible(const glsSaveVisible &other) noexcept
    : glsVisibilityObject(other), m_saved(other.m_saved)
{
}

glsSaveVisible &glsSaveVisible::operator=(const glsSaveVisible &other) noexcept
{
    glsVisibilityObject::operator=(other);
    m_saved = other.m_saved;
    return *this;
}

// Runs before the base destructor drops the compound and the shape, so the target can still be
// reached here.
glsSaveVisible::~glsSaveVisible()
{
    SetVisibilityObjectState(m_saved);
}

// The read must come before the write, or the new state would be saved as the old one. With a
// visible shape and state false, m_saved becomes true, the shape is hidden, and the destructor
// shows it again.
void glsSaveVisible::CommonInit(bool state)
{
    m_saved = GetVisibilityObjectState();
    SetVisibilityObjectState(state);
}
} // namespace ORVA
