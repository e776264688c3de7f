// Run-time classes: the root object of the view library's class tree and one descriptor per
// class that names it, links it to its base and, for classes made by name, creates an object.
// Descriptors of creatable classes join a process-wide registry when their module loads, so
// a module (the desktop, a plug-in) can make an object of a class that another module defines
// knowing only its name.
#pragma once

#include <cstddef>

namespace ORVA
{
class CObject;

struct CRuntimeClass
{
    const wchar_t *m_lpszClassName;
    int m_nObjectSize;
    unsigned m_wSchema;
    CObject *(*m_pfnCreateObject)();
    const CRuntimeClass *m_pBaseClass;

    // A new object of the class; null when the class is not creatable.
    CObject *CreateObject() const;
    // True when this class is the class or derives from it.
    bool IsDerivedFrom(const CRuntimeClass *base) const noexcept;

    // The registered creatable class of that name (compared exactly); null when none is.
    static const CRuntimeClass *FromName(const wchar_t *class_name) noexcept;
    // A new object of the registered class of that name; null when there is none.
    static CObject *CreateObject(const wchar_t *class_name);
};

// Adds a creatable class to the registry for the lifetime of the object (one static object per
// class, made with the class's descriptor). A later class of the same name hides an earlier one
// until it leaves.
class CRuntimeClassRegistration
{
public:
    explicit CRuntimeClassRegistration(const CRuntimeClass *cls);
    ~CRuntimeClassRegistration();
    CRuntimeClassRegistration(const CRuntimeClassRegistration &) = delete;
    CRuntimeClassRegistration &operator=(const CRuntimeClassRegistration &) = delete;

private:
    const CRuntimeClass *m_class;
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass *GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass *cls) const noexcept;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject &) = default;
    CObject &operator=(const CObject &) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const ::ORVA::CRuntimeClass class##class_name;                                                    \
    const ::ORVA::CRuntimeClass *GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static ::ORVA::CObject *CreateObject();

#define IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, create)                                     \
    const ::ORVA::CRuntimeClass class_name::class##class_name = {                                            \
        L## #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, create,                               \
        RUNTIME_CLASS(base_class_name)};                                                                     \
    const ::ORVA::CRuntimeClass *class_name::GetRuntimeClass() const                                         \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, nullptr)

// Names the registration object after the class, so two classes of one translation unit never meet.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    ::ORVA::CObject *class_name::CreateObject()                                                              \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, class_name::CreateObject)                       \
    static const ::ORVA::CRuntimeClassRegistration orva_registration_##class_name(RUNTIME_CLASS(class_name));
} // namespace ORVA
