// Visibility objects: the check-box interface over a whole shape, over the items of one key of a
// compound shape, or forwarding to another object; and a scope object that sets a visibility for
// its lifetime and restores the one it found.
#pragma once

#include <orva/scene/export.h>
#include <orva/scene/gls_compound.h>
#include <orva/scene/ivisibility_object.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT glsVisibilityObject : public IVisibilityObject
{
public:
    // Refers to nothing.
    glsVisibilityObject() noexcept;
    // The shape's implementation (an empty handle: nothing).
    explicit glsVisibilityObject(const glshape &shape) noexcept;
    // Forwards to another object (not owned).
    explicit glsVisibilityObject(IVisibilityObject *delegate) noexcept;
    // The compound's items of that key.
    glsVisibilityObject(const gls_compound &compound, const void *key) noexcept;
    glsVisibilityObject(const glsVisibilityObject &other) noexcept;
    glsVisibilityObject(glsVisibilityObject &&other) noexcept;
    glsVisibilityObject &operator=(const glsVisibilityObject &other) noexcept;
    glsVisibilityObject &operator=(glsVisibilityObject &&other) noexcept;
    // Releases the compound, then the shape.
    ~glsVisibilityObject() override;

    // The delegate's state, else the compound's first item of the key, else the shape's flag, else false.
    bool GetVisibilityObjectState() const override;
    // The same order; a shape follows its set_visible protocol; with nothing referred to, nothing.
    void SetVisibilityObjectState(bool state) override;

private:
    intrusive_ptr<glshape_impl> m_shape;
    intrusive_ptr<glshape_impl> m_compound;
    const void *m_key = nullptr;
    IVisibilityObject *m_delegate = nullptr;
};

class ORVA_SCENE_EXPORT glsSaveVisible : public glsVisibilityObject
{
public:
    // Saves the object's state, then sets the given one.
    glsSaveVisible(const glsVisibilityObject &object, bool state);
    glsSaveVisible(const gls_compound &compound, const void *key, bool state);
    // Copies restore the same saved state again; making one changes no visibility.
    glsSaveVisible(const glsSaveVisible &other) noexcept;
    glsSaveVisible &operator=(const glsSaveVisible &other) noexcept;
    // Restores the saved state, then releases the references.
    ~glsSaveVisible() override;

private:
    void CommonInit(bool state);

    bool m_saved = false;
};
} // namespace ORVA
