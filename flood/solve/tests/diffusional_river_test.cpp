// Diffusional rivers, ditches, their structures and water gauges: the record lists and the
// attributes that load in their own ways, what the lists write when empty, the answers to the
// catchment model, and which rivers accept which as upper river.
#include "project_test_util.h"

#include <pvx/diffusional_river.h>
#include <pvx/project.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <memory>

using namespace pvx_test;
namespace xml = ORVA::xml;

namespace
{
// Each test loads a piece of conditions XML into a project, reaches the loaded objects by kind and
// position, and checks either their members or the element they save. Load has to run first, since
// the accessors read the project it creates.
class PvxDiffusionalRiver : public ::testing::Test
{
protected:
    // The project of the conditions' elements.
    CPvxProject &Load(const std::string &conditions)
    {
        // A second Load in the same test replaces the project, and references obtained from the
        // earlier one are then no longer valid.
        project = std::make_unique<CPvxProject>(&settings);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // method that returns a reference. A failed load is reported and the test goes on.
        EXPECT_TRUE(project->Load(parse("<pluvix><conditions>" + conditions + "</conditions></pluvix>")));
        return *project;
    }
    // k counts the conditions of one kind from 0 in load order and is not a river id: River(1) is
    // the second diffusional river. Nothing checks k, so it must be below the number of loaded
    // conditions.
    template <class Mgr> CPvxCondition *Child(size_t k = 0)
    {
        return project->Folder().FindManager<Mgr>()->Children()[k];
    }
    // The casts here and in Ditch are unchecked; they rest on the manager type that is asked for.
    CPvxDiffusionalRiver &River(size_t k = 0) { return *static_cast<CPvxDiffusionalRiver *>(Child<CPvxDiffusionalRiverMgr>(k)); }
    CPvxDitch &Ditch(size_t k = 0) { return *static_cast<CPvxDitch *>(Child<CPvxDitchMgr>(k)); }

    // The condition's element as saved.
    static xml::element_ptr Saved(CPvxCondition &condition)
    {
        // Each save goes into a fresh document, so the result shows what the object writes and
        // nothing left over from the loaded text.
        const xml::document_ptr doc = parse("<root/>");
        const CPvxXmlIo io(doc, doc->documentElement(), true);
        return condition.Save(io);
    }
    // The path is XPath, where positions count from 1: data[2] is the second record, the one at
    // index 1 in the loaded list.
    static xml::element_ptr Select(const xml::element_ptr &element, const wchar_t *path)
    {
        return xml::element_ptr(xml::selectNode(element, path));
    }
    static std::vector<std::string> ChildNames(const xml::element_ptr &element)
    {
        std::vector<std::string> names;
        // The star matches child elements alone, so text and white space between them do not turn
        // up among the names.
        const xml::node_list_ptr nodes = xml::selectNodes(element, L"*");
        for (int32_t k = 0; k < xml::safeGetLength(nodes); ++k)
            names.push_back(utf8(nodes->item(k)->nodeName().c_str()));
        return names;
    }

    // Declared before the project, which is given its address. Members are destroyed in reverse
    // order, so the settings outlive the project.
    CPvxCalcSettings settings;
    std::unique_ptr<CPvxProject> project;
};

TEST_F(PvxDiffusionalRiver, RecordListsLoadInOrderAndDropIncompleteRecords)
{
    Load(R"(<diffusionalRivers><diffusionalRiver riverId="1">
      <wallData><wall type="3" kpStart="300" kpEnd="100"/><wall type="1" kpStart="5"/>
        <wall type="x" kpStart="1" kpEnd="2"/><wall type="2" kpStart="10" kpEnd="20"/></wallData>
      <threeLayerParams>
        <params kp="0" layer1Depth="0.1" coefPermeability21="2" layer2Depth="0.2" layer2CoefPermeability="0.3"/>
        <params kp="500" layer1Depth="0.4" coefPermeability21="5" layer2Depth="0.5" layer2CoefPermeability="0.6"
            layer3Ebot="0.7"/>
      </threeLayerParams>
      <conditionalInflowData><data precip="20" rate="0.5" kpStart="900" kpEnd="100"/>
        <data precip="5" rate="1" kpStart="0" kpEnd="50" catchment="false" channel="true"/>
        <data rate="1" kpStart="0" kpEnd="50"/></conditionalInflowData>
    </diffusionalRiver></diffusionalRivers>)");
    const CPvxDiffusionalRiver &river = River();
    // Two of the four walls stay: the second has no kpEnd and the third has a type that is no
    // number. The first is given as 300 to 100 and comes out as 100 to 300, so later code can rely
    // on kpStart being the lower end.
    ASSERT_EQ(river.m_wallData.value.size(), 2u);
    EXPECT_EQ(river.m_wallData.value[0].type, 3);
    EXPECT_EQ(river.m_wallData.value[0].kpStart, 100);
    EXPECT_EQ(river.m_wallData.value[0].kpEnd, 300);
    EXPECT_EQ(river.m_wallData.value[1].type, 2);

    // The record at kp 0 lacks layer3Ebot and is dropped as a whole rather than filled with a
    // default.
    ASSERT_EQ(river.m_threeLayerParams.value.size(), 1u);
    const CPvxThreeLayerParams &params = river.m_threeLayerParams.value[0];
    EXPECT_EQ(params.kp, 500);
    EXPECT_EQ(params.layer1Depth, 0.4);
    EXPECT_EQ(params.coefPermeability21, 5);
    EXPECT_EQ(params.layer2Depth, 0.5);
    EXPECT_EQ(params.layer2CoefPermeability, 0.6);
    EXPECT_EQ(params.layer3Ebot, 0.7);
    // The catchment model gets the address of the river's own list, not a copy.
    EXPECT_EQ(river.ThreeLayerParams(), &river.m_threeLayerParams.value);

    // The third record has no precip and is dropped. The first leaves out both flags and gets
    // catchment true and channel false; the second states the opposite of each, so a flag that was
    // not read would show.
    ASSERT_EQ(river.m_conditionalInflowData.value.size(), 2u);
    const CPvxConditionalInflow &first = river.m_conditionalInflowData.value[0];
    EXPECT_EQ(first.precip, 20.0f);
    EXPECT_EQ(first.rate, 0.5f);
    EXPECT_EQ(first.kpStart, 100);
    EXPECT_EQ(first.kpEnd, 900);
    EXPECT_TRUE(first.catchment);
    EXPECT_FALSE(first.channel);
    EXPECT_FALSE(river.m_conditionalInflowData.value[1].catchment);
    EXPECT_TRUE(river.m_conditionalInflowData.value[1].channel);

    // Written back with the kernel's writers, and read again to the same records.
    const xml::element_ptr element = Saved(River());
    // A path without a position gives the first wall. Its kpStart is saved as 100, the ordered
    // value, although 300 was loaded.
    const xml::element_ptr wall = Select(element, L"wallData/wall");
    EXPECT_EQ(attribute(wall, L"kpStart"), "100");
    const xml::element_ptr data = Select(element, L"conditionalInflowData/data[2]");
    EXPECT_EQ(attribute(data, L"catchment"), "false");
    EXPECT_EQ(attribute(data, L"channel"), "true");
}

TEST_F(PvxDiffusionalRiver, EmptyListsAreWrittenInTheirOrder)
{
    Load(R"(<diffusionalRivers><diffusionalRiver riverId="1"/></diffusionalRivers>
      <ditches><ditch riverId="2"/></ditches>)");
    // Comparing the whole list checks the order and also that no further element is written. Lists
    // without entries still get their element.
    EXPECT_EQ(ChildNames(Saved(River())),
              (std::vector<std::string>{"centerLine", "leftLine", "rightLine", "transverseLines", "wallData",
                                        "threeLayerParams", "conditionalInflowData", "waterGauges",
                                        "riverBreaches", "deversoirs", "drainagePumps", "lateralInflows",
                                        "movableWeirs"}));
    // A ditch: its line only, no mainstream attributes and no time window.
    const xml::element_ptr ditch = Saved(Ditch());
    EXPECT_EQ(ChildNames(ditch), (std::vector<std::string>{"line"}));
    // has_value tells a missing attribute from an empty one: these must not be written for a ditch
    // at all.
    for (const wchar_t *absent : {L"mainstreamRiverId", L"distributaryRatio", L"appearTime", L"disappearTime"})
        EXPECT_FALSE(attribute(ditch, absent).has_value());
    // Defaults of a ditch that gives nothing but its id. The number 1.0 is saved as "1", without
    // decimals.
    EXPECT_EQ(Ditch().m_maxTransverseInterval.value, 1.0);
    EXPECT_TRUE(Ditch().m_closeDownstreamToe.value);
    EXPECT_EQ(attribute(ditch, L"maxTransverseInterval"), "1");
}

TEST_F(PvxDiffusionalRiver, StructuresAndGaugesReadTheirSpecialForms)
{
    Load(R"(<diffusionalRivers><diffusionalRiver riverId="1">
      <waterGauges><waterGauge name="G" alertLevel="1 2 3"/><waterGauge name="H" alertLevel="1 2.5 3 4 5"/>
        </waterGauges>
      <riverBreaches><riverBreach name="B" startTime=""/><riverBreach name="C" startTime="600"/></riverBreaches>
      <deversoirs><deversoir id="4" pos0="12 0.5" pos1="3 0.25x"/></deversoirs>
      <drainagePumps><drainagePump maxDischarge="7.5"/><drainagePump maxDischarge="7.5" pumpMaxDischarge="3"/>
        </drainagePumps>
      <movableWeirs><movableWeir id="2"/></movableWeirs>
      <lateralInflows><lateralInflow direction="True"/></lateralInflows>
    </diffusionalRiver></diffusionalRivers>)");
    CPvxDiffusionalRiver &river = River();
    const auto &gauge = *static_cast<CPvxWaterGauge *>(river.m_waterGauges[0]);
    // Three numbers are too few for the five levels, so none of them is taken over and all five
    // keep -9999.
    for (double level : gauge.m_alertLevel.value)
        EXPECT_EQ(level, -9999);
    const auto &second = *static_cast<CPvxWaterGauge *>(river.m_waterGauges[1]);
    EXPECT_EQ(second.m_alertLevel.value, (std::array<double, 5>{1, 2.5, 3, 4, 5}));
    EXPECT_EQ(second.River(), &river);

    const auto &breach = *static_cast<CPvxRiverBreach *>(river.m_riverBreaches[0]);
    // An empty startTime counts as not given, which the set flag records; the value alone could
    // not tell this from a start at 0.
    EXPECT_FALSE(breach.m_startTime.set);
    EXPECT_TRUE(static_cast<CPvxRiverBreach *>(river.m_riverBreaches[1])->m_startTime.set);
    EXPECT_EQ(static_cast<CPvxRiverBreach *>(river.m_riverBreaches[1])->m_startTime.value, 600);

    const auto &weir = *static_cast<CPvxDeversoir *>(river.m_deversoirs[0]);
    EXPECT_EQ(weir.m_pos0.value.index, 12u);
    EXPECT_EQ(weir.m_pos0.value.fraction, 0.5);
    // The trailing x spoils the whole text "3 0.25x": the index stays 0 although the 3 in front of
    // it could be read.
    EXPECT_EQ(weir.m_pos1.value.index, 0u);
    EXPECT_EQ(weir.m_pos1.value.fraction, 0);

    const auto &pump = *static_cast<CPvxDrainagePump *>(river.m_drainagePumps[0]);
    // maxDischarge fills m_pumpMaxDischarge when it stands alone. When both attributes are given,
    // pumpMaxDischarge wins: 3, not 7.5.
    EXPECT_EQ(pump.m_pumpMaxDischarge.value, 7.5f);
    EXPECT_EQ(static_cast<CPvxDrainagePump *>(river.m_drainagePumps[1])->m_pumpMaxDischarge.value, 3.0f);
    // Defaults of the structures.
    EXPECT_EQ(pump.m_sluiceWidth.value, 2.0f);
    EXPECT_TRUE(pump.m_sluicePreventBackflow.value);
    EXPECT_EQ(weir.m_operationMode.value, 3);
    EXPECT_EQ(weir.m_coefSideFlowRate.value, 1.0);
    EXPECT_EQ(static_cast<CPvxMovableWeir *>(river.m_movableWeirs[0])->m_upSpeed.value, 0.01f);
    // Unlike the values around it this is no default: it is read from the file, where True has a
    // capital letter.
    EXPECT_TRUE(static_cast<CPvxLateralInflow *>(river.m_lateralInflows[0])->m_direction.value);
    EXPECT_EQ(breach.m_dischargeCoefAlpha.value, 1.0);
    EXPECT_TRUE(breach.m_reverseBreach.value);

    const xml::element_ptr element = Saved(river);
    // The rejected text is not kept; the five fallback values are saved in its place.
    EXPECT_EQ(attribute(Select(element, L"waterGauges/waterGauge"), L"alertLevel"),
              "-9999 -9999 -9999 -9999 -9999");
    // The unset start time is saved as an empty attribute, which loads as unset again.
    EXPECT_EQ(attribute(Select(element, L"riverBreaches/riverBreach"), L"startTime"), "");
    const xml::element_ptr savedPump = Select(element, L"drainagePumps/drainagePump");
    EXPECT_EQ(attribute(savedPump, L"pumpMaxDischarge"), "7.5");
    // Whichever name was loaded, the pump saves its discharge as pumpMaxDischarge alone.
    EXPECT_FALSE(attribute(savedPump, L"maxDischarge").has_value());
    EXPECT_EQ(attribute(Select(element, L"deversoirs/deversoir"), L"pos0"), "12 0.5");
    EXPECT_FALSE(attribute(Select(element, L"deversoirs/deversoir"), L"pts").has_value());
}

TEST_F(PvxDiffusionalRiver, SinkInterfaceAnswers)
{
    Load(R"(<diffusionalRivers><diffusionalRiver riverId="1"/>
        <diffusionalRiver riverId="2" initialPrecip="3.6" precipCorrectionFactor="0.5" conditionalInflow="True"
            watershedDelineationOnly="True"/></diffusionalRivers>
      <ditches><ditch riverId="3" shapeType="1" diameter="0.8" width="2"/>
        <ditch riverId="4" width="2" initialPrecip="1" precipCorrectionFactor="0.25"/></ditches>)");
    // The answers are read through the interface, as the catchment model does. Without attributes
    // a river answers 0 for the initial rainfall and -1 for the factor.
    IWatershedDelineationSink &unset = River(0);
    EXPECT_EQ(unset.InitialPrecip(), 0);
    EXPECT_EQ(unset.PrecipCorrectionFactor(), -1);
    EXPECT_TRUE(unset.UsesDelineationDrains());
    EXPECT_FALSE(unset.DelineationOnlyFlag());
    IWatershedDelineationSink &set = River(1);
    EXPECT_EQ(set.InitialPrecip(), 3.6);
    EXPECT_EQ(set.PrecipCorrectionFactor(), 0.5);
    // The second river sets conditionalInflow, and this answer turns to false.
    EXPECT_FALSE(set.UsesDelineationDrains());
    EXPECT_TRUE(set.DelineationOnlyFlag());

    IWatershedDelineationSink &ditch = Ditch(0);
    // A ditch has no three-layer parameters to offer, so callers of the interface must be ready
    // for null.
    EXPECT_EQ(ditch.ThreeLayerParams(), nullptr);
    EXPECT_TRUE(ditch.UsesDelineationDrains());
    EXPECT_FALSE(ditch.DelineationOnlyFlag());
    EXPECT_EQ(ditch.InitialPrecip(), 0);
    EXPECT_EQ(ditch.PrecipCorrectionFactor(), -1);
    // With shapeType 1 the diameter of 0.8 is the answer, although a width of 2 is given as well.
    // The second ditch leaves the shape out and answers its width.
    EXPECT_EQ(Ditch(0).GetWidth(), 0.8);
    EXPECT_EQ(Ditch(1).GetWidth(), 2);
    EXPECT_EQ(Ditch(1).InitialPrecip(), 1);
    EXPECT_EQ(Ditch(1).PrecipCorrectionFactor(), 0.25);
}

TEST_F(PvxDiffusionalRiver, UpperRiversByKind)
{
    Load(R"(<rivers><river riverId="9"/></rivers>
      <diffusionalRivers>
        <diffusionalRiver riverId="1" upperRiverId="9"/>
        <diffusionalRiver riverId="2" upperRiverId="1"><drainagePumps>
          <drainagePump isFlowEnd="True"/></drainagePumps></diffusionalRiver>
        <diffusionalRiver riverId="3" upperRiverId="1"><drainagePumps>
          <drainagePump isFlowEnd="True" valid="False"/><drainagePump/></drainagePumps></diffusionalRiver>
      </diffusionalRivers>
      <ditches><ditch riverId="4" upperRiverId="1"/><ditch riverId="5" upperRiverId="9"/>
        <ditch riverId="6" upperRiverId="4"/></ditches>)");
    // River 9 is of the other river kind, which a diffusional river does not accept as upper
    // river, while ditch 5 below does.
    EXPECT_EQ(River(0).UpperRiver(), nullptr);
    EXPECT_FALSE(River(0).HasUpperRiver());
    // A valid pump at the river's end takes the place of the confluence.
    EXPECT_EQ(River(1).UpperRiver(), &River(0));
    // The two answers differ on purpose: UpperRiver still finds river 1, but HasUpperRiver denies
    // it because of the pump.
    EXPECT_FALSE(River(1).HasUpperRiver());
    // Neither pump of river 3 counts: one is at the end but not valid, the other is valid but not
    // at the end. The pump must meet both conditions at once.
    EXPECT_TRUE(River(2).HasUpperRiver());
    EXPECT_EQ(Ditch(0).UpperRiver(), &River(0));
    EXPECT_EQ(Ditch(1).UpperRiver(), Child<CPvxFallingRiverMgr>());
    // A ditch accepts nobody.
    EXPECT_EQ(Ditch(2).UpperRiver(), nullptr);
}

TEST_F(PvxDiffusionalRiver, RegisterRunsTheSubItemsAndStopsTheRun)
{
    Load(R"(<diffusionalRivers><diffusionalRiver riverId="1"><waterGauges><waterGauge/></waterGauges>
      </diffusionalRiver></diffusionalRivers><ditches><ditch riverId="2"/></ditches>)");
    CPvxSimulation simulation(1, ORVA::latlon(0.6, 2.4));
    EXPECT_FALSE(River().Register(simulation));
    EXPECT_FALSE(Ditch().Register(simulation));
    // A registration that fails must not leave a half-built river in the simulation.
    EXPECT_TRUE(simulation.rivers.empty());
}
} // namespace
