// The tree operations of managers and the folder, loading children past comments and foreign
// elements, and sub-item lists inside a condition's element.
#include "project_test_util.h"

#include <pvx/condition.h>
#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pvx_test::parse;
using pvx_test::utf8;

namespace
{
// A condition that records the operations called on it and answers as it is told.
class Probe : public CPvxCondition
{
public:
    Probe(std::vector<std::string> &calls, const char *id, bool valid = true, bool answer = true)
        : CPvxCondition(L"probe", nullptr), m_calls(calls), m_id(id), m_answer(answer)
    {
        m_valid.value = valid;
    }
    ORVA::latlon_range GetRange() const override { return m_range; }
    bool Verify() override { return note("verify"); }
    bool Prepare(CPvxSimulation &) override { return note("prepare"); }
    bool Register(CPvxSimulation &) override { return note("register"); }
    bool NeedsPlanePrecip() const override { return m_answer; }
    void IoAttributes(const CPvxXmlIo &io) override { io.IoString(io.Attributes(), m_name); }

    ORVA::latlon_range m_range{0, 0, 0, 0};

private:
    bool note(const char *what)
    {
        m_calls.push_back(std::string(what) + " " + m_id);
        return m_answer;
    }

    std::vector<std::string> &m_calls;
    const char *m_id;
    bool m_answer;
};

// A failing condition is noted on the simulation, so the operations need a real one; none of these
// probes reaches further into it.
CPvxSimulation &no_simulation()
{
    static CPvxSimulation simulation(0, ORVA::latlon(0, 0));
    simulation.failedCondition = nullptr;
    return simulation;
}

class PvxsolveConditionTree : public ::testing::Test
{
protected:
    Probe *add(CPvxConditionMgr &manager, const char *id, bool valid = true, bool answer = true)
    {
        auto probe = std::make_unique<Probe>(calls, id, valid, answer);
        Probe *raw = probe.get();
        manager.Children().push_back(std::move(probe));
        return raw;
    }

    CPvxCalcSettings settings;
    std::vector<std::string> calls;
};

TEST_F(PvxsolveConditionTree, CollectValidGivesValidTimedConditionsInTreeOrder)
{
    CPvxProject project(&settings);
    CPvxConditionFolder &folder = project.Folder();
    Probe *a = add(*folder.FindManager<CPvxColumnMgr>(), "a");
    add(*folder.FindManager<CPvxColumnMgr>(), "b", false);
    Probe *c = add(*folder.FindManager<CPvxFillMgr>(), "c");
    add(*folder.FindManager<CPvxCalcDomainMgr>(), "domain");
    Probe *d = add(*folder.FindManager<CPvxAnalysisDomainMgr>(), "d");
    Probe *e = add(*folder.FindManager<CPvxFallingRiverMgr>(), "e");

    CPvxConditionList list;
    project.CollectValid(list);
    EXPECT_EQ(list, (CPvxConditionList{e, a, c, d}));
}

TEST_F(PvxsolveConditionTree, VerifyVisitsAllAndPrepareAndRegisterStopAtTheFirstFalse)
{
    CPvxConditionMgr manager(L"m", nullptr);
    add(manager, "a");
    add(manager, "b", false);
    add(manager, "c", true, false);
    add(manager, "d");
    EXPECT_FALSE(manager.Verify());
    EXPECT_FALSE(manager.Prepare(no_simulation()));
    EXPECT_FALSE(manager.Register(no_simulation()));
    EXPECT_EQ(calls, (std::vector<std::string>{"verify a", "verify b", "verify c", "prepare a", "prepare c",
                                               "register a", "register c"}));

    calls.clear();
    CPvxConditionMgr good(L"m", nullptr);
    add(good, "a");
    add(good, "b", false);
    EXPECT_TRUE(good.Verify());
    EXPECT_TRUE(good.Prepare(no_simulation()));
    EXPECT_TRUE(good.Register(no_simulation()));
    EXPECT_EQ(calls, (std::vector<std::string>{"verify a", "verify b", "prepare a", "register a"}));
}

TEST_F(PvxsolveConditionTree, GetRangeSkipsEmptyGeometry)
{
    CPvxConditionMgr manager(L"m", nullptr);
    EXPECT_FALSE(manager.GetRange().is_valid());
    add(manager, "empty");
    EXPECT_FALSE(manager.GetRange().is_valid());
    add(manager, "a", false)->m_range = {0.5, 2.0, 0.6, 2.1};
    add(manager, "b")->m_range = {0.55, 1.9, 0.7, 2.05};
    EXPECT_EQ(manager.GetRange(), ORVA::latlon_range(0.5, 1.9, 0.7, 2.1));

    // A polyline's range is the bounds of its points; none gives the all-zero box, which its
    // manager leaves out.
    CPvxAnalysisDomainMgr domains(nullptr);
    auto empty = std::make_unique<CPvxAnalysisDomain>(nullptr);
    EXPECT_TRUE(empty->GetRange().is_null());
    auto domain = std::make_unique<CPvxAnalysisDomain>(nullptr);
    domain->m_pts.points = {ORVA::latlon(0.6, 2.4), ORVA::latlon(0.5, 2.45), ORVA::latlon(0.55, 2.3)};
    domains.Children().push_back(std::move(domain));
    domains.Children().push_back(std::move(empty));
    EXPECT_EQ(domains.GetRange(), ORVA::latlon_range(0.5, 2.3, 0.6, 2.45));
}

// A source of watershed delineation that counts the questions it gets.
class Source : public CPvxConditionMgr, public IWatershedDelineationSource
{
public:
    Source(bool answer) : CPvxConditionMgr(L"source", nullptr), m_answer(answer) {}
    bool WantsWatershedDelineation() const override
    {
        ++asked;
        return m_answer;
    }
    mutable int asked = 0;

private:
    bool m_answer;
};

TEST_F(PvxsolveConditionTree, DelineationAndPlanePrecipAskTheRightManagers)
{
    CPvxProject project(&settings);
    CPvxConditionFolder &folder = project.Folder();
    EXPECT_FALSE(folder.WantsWatershedDelineation());
    EXPECT_FALSE(folder.NeedsPlanePrecip());

    // A flood area wants rain on the plane only when delineation hands the rain over.
    add(*folder.FindManager<CPvxFloodAreaMgr>(), "flood");
    EXPECT_FALSE(folder.NeedsPlanePrecip());

    auto no = std::make_unique<Source>(false);
    auto yes = std::make_unique<Source>(true);
    Source *first = no.get();
    Source *second = yes.get();
    folder.Children().push_back(std::move(no));
    folder.Children().push_back(std::make_unique<CPvxConditionMgr>(L"plain", nullptr));
    folder.Children().push_back(std::move(yes));
    EXPECT_TRUE(folder.WantsWatershedDelineation());
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 1);
    EXPECT_TRUE(folder.NeedsPlanePrecip());

    // An invalid child never asks for rain.
    CPvxConditionMgr manager(L"m", nullptr);
    add(manager, "off", false, true);
    add(manager, "dry", true, false);
    EXPECT_FALSE(manager.NeedsPlanePrecip());
    EXPECT_TRUE(manager.HasValidChild());
}

TEST_F(PvxsolveConditionTree, ThreeRiverManagersRegisterWithTheProject)
{
    CPvxProject project(&settings);
    const CPvxRiverMgrList &rivers = project.RiverManagers();
    ASSERT_EQ(rivers.size(), 3u);
    EXPECT_EQ(std::wstring(rivers[0]->XmlElementName()), L"rivers");
    EXPECT_EQ(std::wstring(rivers[1]->XmlElementName()), L"diffusionalRivers");
    EXPECT_EQ(std::wstring(rivers[2]->XmlElementName()), L"ditches");
}

// A polygon holding a list of probes under "items", each element "probe".
class Holder : public CPvxSubItemListContainer<CPvxPolygon>
{
public:
    Holder(std::vector<std::string> &calls)
        : CPvxSubItemListContainer<CPvxPolygon>(L"holder", nullptr),
          m_items(L"items", this, [&calls] { return std::make_unique<Probe>(calls, "item"); }),
          m_empty(L"others", this, nullptr)
    {
        AddSubItemList(m_items);
        AddSubItemList(m_empty);
    }
    void IoAttributes(const CPvxXmlIo &io) override { io.IoString(io.Attributes(), m_name); }

    CPvxSubItemList m_items;
    CPvxSubItemList m_empty;
};

TEST_F(PvxsolveConditionTree, SubItemListsLoadPastCommentsAndSaveEvenWhenEmpty)
{
    const auto doc = parse("<holder name=\"h\"><items><probe name=\"1\"/><!-- note --><other name=\"x\"/>"
                           "<?pi data?><probe name=\"2\"/></items><unknown/><items><probe name=\"3\"/></items>"
                           "</holder>");
    Holder holder(calls);
    holder.Load(CPvxXmlIo(doc, doc->documentElement(), false));
    ASSERT_EQ(holder.m_items.size(), 3u);
    EXPECT_EQ(utf8(holder.m_items[1]->m_name.value), "2");
    EXPECT_EQ(utf8(holder.m_items[2]->m_name.value), "3");
    EXPECT_EQ(holder.m_items.front()->Project(), nullptr);

    EXPECT_TRUE(holder.Register(no_simulation()));
    EXPECT_EQ(calls, (std::vector<std::string>{"register item", "register item", "register item"}));

    const auto out = ORVA::xml::createDocument(L"");
    const auto parent = out->createElement(L"parent");
    out->appendChild(parent);
    const auto element = holder.Save(CPvxXmlIo(out, parent, true));
    EXPECT_EQ(utf8(element->nodeName().c_str()), "holder");
    EXPECT_EQ(ORVA::xml::safeGetLength(ORVA::xml::selectNodes(element, L"items/probe")), 3);
    EXPECT_TRUE(ORVA::xml::selectNode(element, L"others"));
}
} // namespace
