// The tree of a flood project: every node, from the project root down to one pump, is a
// CPvxCondition that reads and writes itself as one XML element and takes part in a run through
// its virtual operations (check, prepare, register, then per step activate, deactivate, prepare
// the step and update). Managers own the children of one kind and create them by element name;
// sub-item lists keep further conditions inside a condition's own element.
//
// The tree is built, loaded and saved on the main thread; during a run its operations are called
// from the calculation thread only. Nothing here takes a lock.
#pragma once

#include <pvx/xml_io.h>

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CPvxSimulation;
class CPvxProject;
class CPvxCondition;

// The run's lists of conditions; they never own what they point to.
using CPvxConditionList = std::vector<CPvxCondition *>;

class CPvxObject
{
public:
    virtual ~CPvxObject() = default;
};

class CPvxCondition : public CPvxObject
{
public:
    // 9999-12-31 14:59:59.999 UTC on the kernel's clock: never.
    static constexpr int64_t kNever = 464269071599999;

    // The element name is a constant that outlives the condition; the project is not owned.
    CPvxCondition(const wchar_t *elementName, CPvxProject *project);
    ~CPvxCondition() override;
    CPvxCondition(const CPvxCondition &) = delete;
    CPvxCondition &operator=(const CPvxCondition &) = delete;

    // IoAttributes with the io in load mode.
    virtual void Load(const CPvxXmlIo &io);
    // A new element of the condition's name appended under the parent io's element and filled by
    // IoAttributes; returns it.
    virtual ORVA::xml::element_ptr Save(const CPvxXmlIo &parent);
    virtual bool IsValid() const;
    // The latitude/longitude box of the condition's geometry; the all-zero box when it has none.
    virtual ORVA::latlon_range GetRange() const = 0;
    // Appends the condition when it is valid.
    virtual void CollectValid(CPvxConditionList &list);
    virtual void AfterLoad();
    virtual bool Register(CPvxSimulation &simulation);
    virtual bool Verify();
    virtual bool Prepare(CPvxSimulation &simulation);
    virtual void Activate(CPvxSimulation &simulation);
    virtual void Deactivate(CPvxSimulation &simulation);
    virtual void BeforeStep(CPvxSimulation &simulation);
    // elapsed: seconds since the project's start time.
    virtual void Update(CPvxSimulation &simulation, double elapsed);
    virtual bool NeedsPlanePrecip() const;
    // The one list of the class's attributes, read or written by the io's mode.
    virtual void IoAttributes(const CPvxXmlIo &io);

    const wchar_t *XmlElementName() const noexcept { return m_elementName; }
    CPvxProject *Project() const noexcept { return m_project; }
    bool IsActive() const noexcept { return m_active; }
    void SetActive(bool active) noexcept { m_active = active; }

    // The attributes every condition holds; each class decides which of them it writes.
    CPvxAttr<ORVA::CStringW> m_name{L"name", {}};
    CPvxAttr<bool> m_valid{L"valid", true};
    CPvxAttr<int64_t> m_appearTime{L"appearTime", 0};
    CPvxAttr<int64_t> m_disappearTime{L"disappearTime", kNever};

protected:
    // For the project, which is its own project.
    void SetProject(CPvxProject *project) noexcept { m_project = project; }

private:
    const wchar_t *m_elementName;
    CPvxProject *m_project;
    bool m_active = false;
};

// The box of a condition without geometry of its own.
inline ORVA::latlon_range PvxInvalidRange()
{
    ORVA::latlon_range range;
    range.invalidate();
    return range;
}

// Creates one child condition of its manager's kind, with the manager's project; null when the
// kind creates nothing.
class IPvxFactory
{
public:
    virtual std::unique_ptr<CPvxCondition> CreateChild() = 0;

protected:
    ~IPvxFactory() = default;
};

// An ordered list that owns its items and deletes them in list order.
template <class T> class CPvxObjectList
{
public:
    CPvxObjectList() = default;
    CPvxObjectList(const CPvxObjectList &) = delete;
    CPvxObjectList &operator=(const CPvxObjectList &) = delete;
    virtual ~CPvxObjectList()
    {
        for (T *item : m_items)
            delete item;
    }

    // Registers every valid item in list order; the first false ends the walk.
    virtual bool RegisterValid(CPvxSimulation &simulation)
    {
        for (T *item : m_items)
            if (item->IsValid() && !item->Register(simulation))
                return false;
        return true;
    }

    void push_back(std::unique_ptr<T> item) { m_items.push_back(item.release()); }
    // Deletes every item in list order.
    void clear()
    {
        for (T *item : m_items)
            delete item;
        m_items.clear();
    }
    size_t size() const noexcept { return m_items.size(); }
    bool empty() const noexcept { return m_items.empty(); }
    T *front() const { return m_items.front(); }
    T *operator[](size_t index) const { return m_items[index]; }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

private:
    std::vector<T *> m_items;
};

using CPvxConditions = CPvxObjectList<CPvxCondition>;

// Creates and loads the conditions of the element's child elements through the factory,
// appending each whose element name equals its node's name (case counts); other elements are
// skipped, and so are nodes that are not elements, so a comment never hides later conditions.
void PvxLoadChildren(const CPvxXmlIo &io, IPvxFactory &factory, CPvxConditions &target);
// Loads each existing child whose element name equals a child element's name from that element;
// elements without a match and nodes that are not elements are skipped.
void PvxLoadChildrenByName(const CPvxXmlIo &io, const CPvxConditions &children);

// Records the condition as the run's failed one, unless one is recorded already.
void PvxNoteFailedCondition(CPvxSimulation &simulation, const CPvxCondition &condition);

class CPvxConditionMgr : public CPvxCondition, public IPvxFactory
{
public:
    using CPvxCondition::CPvxCondition;

    // IoAttributes, then the children through the factory.
    void Load(const CPvxXmlIo &io) override;
    // The manager's element, then every child under it in list order.
    ORVA::xml::element_ptr Save(const CPvxXmlIo &parent) override;
    // The union of the children's boxes; empty geometry is left out, no child gives the invalid box.
    ORVA::latlon_range GetRange() const override;
    void CollectValid(CPvxConditionList &list) override;
    void AfterLoad() override;
    bool Register(CPvxSimulation &simulation) override;
    bool Verify() override;
    bool Prepare(CPvxSimulation &simulation) override;
    // Activate, Deactivate, BeforeStep and Update keep the base's nothing: managers are never
    // active themselves. IoAttributes writes nothing unless the kind has attributes.
    bool NeedsPlanePrecip() const override;
    virtual bool HasValidChild() const;

    // Nothing, unless the manager's kind says otherwise.
    std::unique_ptr<CPvxCondition> CreateChild() override;

    CPvxConditions &Children() noexcept { return m_children; }
    const CPvxConditions &Children() const noexcept { return m_children; }

private:
    CPvxConditions m_children;
};

// A condition with a latitude/longitude line, and one with a ring. The concrete classes write the
// points and styles themselves, in their own order.
class CPvxPolyLine : public CPvxCondition
{
public:
    using CPvxCondition::CPvxCondition;
    // The bounds of the points; the all-zero box for none.
    ORVA::latlon_range GetRange() const override;

    CPvxCoordList<ORVA::latlon_line_t> m_pts{L"pts", {}};
    CPvxAttr<ORVA::CStringW> m_lineStyle{L"lineStyle", {}};
};

class CPvxPolygon : public CPvxPolyLine
{
public:
    using CPvxPolyLine::CPvxPolyLine;

    CPvxAttr<ORVA::CStringW> m_fillStyle{L"fillStyle", {}};
};

class CPvxPolyLineMgr : public CPvxConditionMgr
{
public:
    using CPvxConditionMgr::CPvxConditionMgr;
    // "defaultLineStyle".
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultLineStyle{L"defaultLineStyle", {}};
};

class CPvxPolygonMgr : public CPvxPolyLineMgr
{
public:
    using CPvxPolyLineMgr::CPvxPolyLineMgr;
    // "defaultLineStyle", "defaultFillStyle".
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_defaultFillStyle{L"defaultFillStyle", {}};
};

// A named list of sub-items kept inside its owner's element (written even when empty).
class CPvxSubItemList : public CPvxConditions, public IPvxFactory
{
public:
    using Factory = std::function<std::unique_ptr<CPvxCondition>()>;

    CPvxSubItemList(const wchar_t *elementName, CPvxCondition *owner, Factory factory)
        : m_factory(std::move(factory)), m_elementName(elementName), m_owner(owner)
    {
    }

    std::unique_ptr<CPvxCondition> CreateChild() override { return m_factory ? m_factory() : nullptr; }
    const wchar_t *ElementName() const noexcept { return m_elementName; }
    CPvxCondition *Owner() const noexcept { return m_owner; }

private:
    Factory m_factory;
    const wchar_t *m_elementName;
    CPvxCondition *m_owner;
};

// The shared parts of a condition that owns sub-item lists (over CPvxPolygon and CPvxRiver).
namespace pvx_detail
{
void LoadSubItemLists(const CPvxXmlIo &io, const std::vector<CPvxSubItemList *> &lists);
void SaveSubItemLists(const CPvxXmlIo &io, const std::vector<CPvxSubItemList *> &lists);
} // namespace pvx_detail

template <class T> class CPvxSubItemListContainer : public T
{
public:
    using T::T;

    void Load(const CPvxXmlIo &io) override
    {
        this->IoAttributes(io);
        pvx_detail::LoadSubItemLists(io, m_subItemLists);
    }
    ORVA::xml::element_ptr Save(const CPvxXmlIo &parent) override
    {
        ORVA::xml::element_ptr element = T::Save(parent);
        pvx_detail::SaveSubItemLists(parent.For(element), m_subItemLists);
        return element;
    }
    bool Register(CPvxSimulation &simulation) override
    {
        for (CPvxSubItemList *list : m_subItemLists)
            if (!list->RegisterValid(simulation))
                return false;
        return true;
    }
    void Activate(CPvxSimulation &simulation) override
    {
        ForEachValid([&](CPvxCondition &item) { item.Activate(simulation); });
    }
    void Deactivate(CPvxSimulation &simulation) override
    {
        ForEachValid([&](CPvxCondition &item) { item.Deactivate(simulation); });
    }
    void BeforeStep(CPvxSimulation &simulation) override
    {
        ForEachValid([&](CPvxCondition &item) { item.BeforeStep(simulation); });
    }
    void Update(CPvxSimulation &simulation, double elapsed) override
    {
        ForEachValid([&](CPvxCondition &item) { item.Update(simulation, elapsed); });
    }

protected:
    // The concrete class appends each of its list members in its constructor.
    void AddSubItemList(CPvxSubItemList &list) { m_subItemLists.push_back(&list); }
    const std::vector<CPvxSubItemList *> &SubItemLists() const noexcept { return m_subItemLists; }

private:
    template <class F> void ForEachValid(F f)
    {
        for (CPvxSubItemList *list : m_subItemLists)
            for (CPvxCondition *item : *list)
                if (item->IsValid())
                    f(*item);
    }

    std::vector<CPvxSubItemList *> m_subItemLists;
};
