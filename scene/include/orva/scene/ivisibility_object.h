// The small interface behind the check boxes of the layer and feature trees: something that can
// be shown or hidden. The user interface implements it for its own objects without the shapes.
#pragma once

namespace ORVA
{
class IVisibilityObject
{
public:
    IVisibilityObject() noexcept = default;
    IVisibilityObject(const IVisibilityObject &) noexcept = default;
    // Assignment leaves the object as it is: the interface carries no state.
    IVisibilityObject &operator=(const IVisibilityObject &) noexcept { return *this; }
    virtual ~IVisibilityObject() = default;

    virtual bool GetVisibilityObjectState() const = 0;
    virtual void SetVisibilityObjectState(bool state) = 0;
};
} // namespace ORVA
