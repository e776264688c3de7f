// Run-time class descriptors and the registry of classes creatable by name.
#include <orva/ui/afx_object.h>

#include <cwchar>
#include <mutex>
#include <vector>

namespace ORVA
{
// Describes classes at run time with records linked through their base pointers, and finds them by
// name in a registry shared by all threads. CRuntimeClassRegistration adds a record while it
// lives, FromName searches under the same mutex, and CreateObject calls the factory of the record
// found. The CObject record has neither base nor factory, so it ends a chain and cannot be
// created.
const CRuntimeClass CObject::classCObject = {L"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                             nullptr};

const CRuntimeClass *CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass *cls) const noexcept
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject *CRuntimeClass::CreateObject() const
{
    // A class without a factory gives nullptr instead of an object.
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass *base) const noexcept
{
    // The walk starts at the class itself, so a class counts as derived from itself. A null base
    // is never matched and gives false.
    for (const CRuntimeClass *cls = this; cls != nullptr; cls = cls->m_pBaseClass)
        if (cls == base)
            return true;
    return false;
}

namespace
{
// Registrations come from static objects of several modules, so the registry is made on first use
// and never destroyed: a module that unloads late still finds it.
struct runtime_class_registry
{
    std::mutex lock;
    std::vector<const CRuntimeClass *> classes;
};

runtime_class_registry &class_registry()
{
    static auto *registry = new runtime_class_registry;
    return *registry;
}
} // namespace

const CRuntimeClass *CRuntimeClass::FromName(const wchar_t *class_name) noexcept
{
    if (class_name == nullptr)
        return nullptr;
    runtime_class_registry &registry = class_registry();
    std::lock_guard guard(registry.lock);
    // Searching from the end lets the latest registration of a repeated name win; once it is
    // removed, the earlier one is found again.
    for (auto it = registry.classes.rbegin(); it != registry.classes.rend(); ++it)
        if (std::wcscmp((*it)->m_lpszClassName, class_name) == 0)
            return *it;
    return nullptr;
}

CObject *CRuntimeClass::CreateObject(const wchar_t *class_name)
{
    const CRuntimeClass *cls = FromName(class_name);
    // FromName has released the mutex by now, so a factory may look up or create other classes
    // without blocking itself.
    return cls != nullptr ? cls->CreateObject() : nullptr;
}

CRuntimeClassRegistration::CRuntimeClassRegistration(const CRuntimeClass *cls) : m_class(cls)
{
    runtime_class_registry &registry = class_registry();
    std::lock_guard guard(registry.lock);
    registry.classes.push_back(cls);
}

CRuntimeClassRegistration::~CRuntimeClassRegistration()
{
    runtime_class_registry &registry = class_registry();
    std::lock_guard guard(registry.lock);
    for (auto it = registry.classes.rbegin(); it != registry.classes.rend(); ++it)
        if (*it == m_class)
        {
            // A reverse iterator's base lies one element further on, so stepping once more makes
            // it point at the match. The break matters, since erasing invalidates the iterator,
            // and it removes one registration only.
            registry.classes.erase(std::next(it).base());
            break;
        }
}
} // namespace ORVA
