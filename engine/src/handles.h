// Handles of the flat interface are the objects' own addresses. A handle is always converted
// back to the exact class it was created as, never straight to a base: the exports name that
// class, and the compiler then adjusts to any base it needs.
#pragma once

template <class Handle, class Object> inline Handle ToHandle(Object *object)
{
    return reinterpret_cast<Handle>(object);
}

template <class Object, class Handle> inline Object *FromHandle(Handle handle)
{
    return reinterpret_cast<Object *>(handle);
}
