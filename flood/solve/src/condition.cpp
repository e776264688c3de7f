// The condition base, the manager machinery, the polyline and polygon bases and the sub-item lists.
#include <pvx/condition.h>
#include <pvx/simulation.h>

namespace xml = ORVA::xml;

// --- loading children ---------------------------------------------------------------------------

namespace
{
// Calls f for every child element of the io's element, in document order. Texts, comments and
// processing instructions between them are passed over: stopping there would drop every later
// condition without a word, and the next save would lose them for good.
template <class F> void for_each_child_element(const CPvxXmlIo &io, F f)
{
    for (xml::node_ptr node = io.Element()->firstChild(); node; node = node->nextSibling())
    {
        // The conversion leaves a null pointer when the node is not an element, and the test below
        // relies on that to pass over it.
        const xml::element_ptr element(node);
        if (element)
            f(element);
    }
}
} // namespace

// Makes one fresh child per element and lets the child's own element name decide: on a mismatch
// the new child is destroyed and the element ignored. A factory that returns null therefore loads
// nothing. Children are appended after whatever the target already holds.
void PvxLoadChildren(const CPvxXmlIo &io, IPvxFactory &factory, CPvxConditions &target)
{
    for_each_child_element(io, [&](const xml::element_ptr &element) {
        const std::wstring name = element->nodeName();
        std::unique_ptr<CPvxCondition> child = factory.CreateChild();
        if (!child || name != child->XmlElementName())
            return;
        // The reference is taken before the move empties the pointer; the object itself stays
        // where it is, so the reference remains good once the list owns it.
        CPvxCondition &loaded = *child;
        target.push_back(std::move(child));
        loaded.Load(io.For(element));
    });
}

// Creates nothing: the children must exist beforehand, and an element that matches none of them is
// ignored. A child without an element is not touched, and one whose name occurs twice is loaded
// twice, in document order.
void PvxLoadChildrenByName(const CPvxXmlIo &io, const CPvxConditions &children)
{
    for_each_child_element(io, [&](const xml::element_ptr &element) {
        const std::wstring name = element->nodeName();
        for (CPvxCondition *child : children)
            if (name == child->XmlElementName())
                child->Load(io.For(element));
    });
}

// --- CPvxCondition ------------------------------------------------------------------------------

CPvxCondition::CPvxCondition(const wchar_t *elementName, CPvxProject *project)
    : m_elementName(elementName), m_project(project)
{
}

CPvxCondition::~CPvxCondition() = default;

void CPvxCondition::Load(const CPvxXmlIo &io)
{
    IoAttributes(io);
}

// IoAttributes serves both loading and saving, with the io carrying the direction, so an attribute
// listed there once is both read and written.
xml::element_ptr CPvxCondition::Save(const CPvxXmlIo &parent)
{
    xml::element_ptr element = xml::createChildElement(parent.Document(), parent.Element(), m_elementName);
    IoAttributes(parent.For(element));
    return element;
}

bool CPvxCondition::IsValid() const
{
    return m_valid.value;
}

void CPvxCondition::CollectValid(CPvxConditionList &list)
{
    if (IsValid())
        list.push_back(this);
}

void CPvxCondition::AfterLoad() {}

// The defaults of Register, Verify and Prepare report success, because a false from one child ends
// the manager's loop. A condition overrides just the steps in which it has work or can fail.
bool CPvxCondition::Register(CPvxSimulation &)
{
    return true;
}

bool CPvxCondition::Verify()
{
    return true;
}

bool CPvxCondition::Prepare(CPvxSimulation &)
{
    return true;
}

void CPvxCondition::Activate(CPvxSimulation &) {}
void CPvxCondition::Deactivate(CPvxSimulation &) {}
void CPvxCondition::BeforeStep(CPvxSimulation &) {}
void CPvxCondition::Update(CPvxSimulation &, double) {}

bool CPvxCondition::NeedsPlanePrecip() const
{
    return false;
}

void CPvxCondition::IoAttributes(const CPvxXmlIo &) {}

// --- CPvxConditionMgr ---------------------------------------------------------------------------

void CPvxConditionMgr::Load(const CPvxXmlIo &io)
{
    IoAttributes(io);
    PvxLoadChildren(io, *this, m_children);
}

xml::element_ptr CPvxConditionMgr::Save(const CPvxXmlIo &parent)
{
    // The qualified call writes this manager's own element and attributes through the base
    // version; an unqualified one would call this override again without end. The children then go
    // inside the new element.
    xml::element_ptr element = CPvxCondition::Save(parent);
    const CPvxXmlIo io = parent.For(element);
    for (CPvxCondition *child : m_children)
        child->Save(io);
    return element;
}

ORVA::latlon_range CPvxConditionMgr::GetRange() const
{
    ORVA::latlon_range range;
    // Starting from an invalid range means a manager without children returns an invalid range
    // instead of one that covers some arbitrary place.
    range.invalidate();
    for (const CPvxCondition *child : m_children)
        range.update_range(child->GetRange(), false);
    return range;
}

// A manager adds neither itself nor tests its own flag; it passes the list down until conditions
// that are not managers add themselves.
void CPvxConditionMgr::CollectValid(CPvxConditionList &list)
{
    for (CPvxCondition *child : m_children)
        child->CollectValid(list);
}

void CPvxConditionMgr::AfterLoad()
{
    for (CPvxCondition *child : m_children)
        child->AfterLoad();
}

// Children flagged invalid are skipped and do not count as failures. The first refusal ends the
// loop, so later children are not registered, while those before it stay registered as nothing is
// undone here.
bool CPvxConditionMgr::Register(CPvxSimulation &simulation)
{
    for (CPvxCondition *child : m_children)
        if (child->IsValid() && !child->Register(simulation))
        {
            PvxNoteFailedCondition(simulation, *child);
            return false;
        }
    return true;
}

// Unlike Register and Prepare, this asks invalid children as well and has no simulation in which
// to note the one that refused.
bool CPvxConditionMgr::Verify()
{
    for (CPvxCondition *child : m_children)
        if (!child->Verify())
            return false;
    return true;
}

bool CPvxConditionMgr::Prepare(CPvxSimulation &simulation)
{
    for (CPvxCondition *child : m_children)
        if (child->IsValid() && !child->Prepare(simulation))
        {
            PvxNoteFailedCondition(simulation, *child);
            return false;
        }
    return true;
}

// Keeps the first condition it is given. When a condition two levels down refuses, its manager
// calls here with it and the outer manager then calls with the inner one; the second call changes
// nothing. The address is stored, not a copy, so the condition must outlive its use through the
// simulation.
void PvxNoteFailedCondition(CPvxSimulation &simulation, const CPvxCondition &condition)
{
    // The innermost manager notes first: its child is the condition that failed.
    if (simulation.failedCondition == nullptr)
        simulation.failedCondition = &condition;
}

bool CPvxConditionMgr::NeedsPlanePrecip() const
{
    for (const CPvxCondition *child : m_children)
        if (child->IsValid() && child->NeedsPlanePrecip())
            return true;
    return false;
}

bool CPvxConditionMgr::HasValidChild() const
{
    for (const CPvxCondition *child : m_children)
        if (child->IsValid())
            return true;
    return false;
}

// A manager that does not override this gets null for each element in PvxLoadChildren and so loads
// no children.
std::unique_ptr<CPvxCondition> CPvxConditionMgr::CreateChild()
{
    return nullptr;
}

// --- polylines and polygons ---------------------------------------------------------------------

ORVA::latlon_range CPvxPolyLine::GetRange() const
{
    return m_pts.points.get_bounds();
}

void CPvxPolyLineMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_defaultLineStyle);
}

void CPvxPolygonMgr::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_defaultLineStyle);
    io.IoString(map, m_defaultFillStyle);
}

// --- sub-item lists -----------------------------------------------------------------------------

namespace pvx_detail
{
// Each list acts as both the factory and the target, so it creates its own items. Two wrapper
// elements of the same name fill the same list one after the other.
void LoadSubItemLists(const CPvxXmlIo &io, const std::vector<CPvxSubItemList *> &lists)
{
    for_each_child_element(io, [&](const xml::element_ptr &element) {
        const std::wstring name = element->nodeName();
        for (CPvxSubItemList *list : lists)
            if (name == list->ElementName())
                PvxLoadChildren(io.For(element), *list, *list);
    });
}

void SaveSubItemLists(const CPvxXmlIo &io, const std::vector<CPvxSubItemList *> &lists)
{
    for (CPvxSubItemList *list : lists)
    {
        // The wrapper element is written even for an empty list; loading it back simply adds no
        // items.
        const CPvxXmlIo list_io = io.For(xml::createChildElement(io.Document(), io.Element(), list->ElementName()));
        for (CPvxCondition *item : *list)
            item->Save(list_io);
    }
}
} // namespace pvx_detail
