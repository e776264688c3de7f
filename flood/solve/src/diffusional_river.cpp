// The diffusional river and the ditch: their file forms with the record lists of bank walls,
// three-layer parameters and conditional inflows, the answers they give the catchment model, and
// their managers' factories.
#include <pvx/condition_folder.h>
#include <pvx/diffusional_river.h>
#include <pvx/sim_diffusional_river.h>
#include <pvx/sim_ditch.h>
#include <pvx/simulation.h>

#include <orva/xml_node_io.h>

#include <memory>
#include <utility>

namespace xml = ORVA::xml;

namespace
{
// A record list written as one element named by the list holding one item element per record
// (created even when empty), read back from "list/item" in document order: the list is emptied
// first, and a record that read refuses is dropped.
template <class Record, class Read, class Write>
void io_records(const CPvxXmlIo &io, CPvxAttr<std::vector<Record>> &attr, const wchar_t *item, Read read,
                Write write)
{
    // Saving gives each record a fresh item element under the list element, so the vector's order
    // becomes the document order that loading follows.
    if (io.IsSaving())
    {
        xml::document_ptr document = io.Document();
        const ORVA::CXmlNodeWriter list(document, io.Element(), attr.name);
        for (const Record &record : attr.value)
            write(ORVA::CXmlAttributeWriter(ORVA::CXmlNodeWriter(list, item)), record);
        return;
    }
    // Clearing before the search means a file without the list leaves the attribute empty, and
    // loading twice does not double the records.
    attr.value.clear();
    ORVA::CStringW path;
    // The path is relative to the element being read: a list named "a" with items named "wall" is
    // searched as "a/wall".
    path.Format(L"%s/%s", attr.name, item);
    const xml::node_list_ptr nodes = ORVA::CXmlNodeReader(xml::node_ptr(io.Element())).getNodes(path.GetString());
    const int32_t count = xml::safeGetLength(nodes);
    for (int32_t k = 0; k < count; ++k)
    {
        // A new value-initialised record per item keeps the half-read fields of a refused record
        // from leaking into the next one.
        Record record{};
        if (read(ORVA::CXmlAttributeReader(nodes->item(k)), record))
            attr.value.push_back(record);
    }
}

// Type and both distances are required. The tests short-circuit, so the first attribute that
// cannot be read refuses the record and io_records drops that wall while keeping the others.
void io_walls(const CPvxXmlIo &io, CPvxAttr<std::vector<CPvxRiverWall>> &attr)
{
    io_records(
        io, attr, L"wall",
        [](const ORVA::CXmlAttributeReader &reader, CPvxRiverWall &wall) {
            if (!reader.getInt(L"type", wall.type) || !reader.getDouble(L"kpStart", wall.kpStart) ||
                !reader.getDouble(L"kpEnd", wall.kpEnd))
                return false;
            // Loaded walls satisfy kpStart <= kpEnd: a wall stored as 5.2 to 3.0 becomes 3.0 to
            // 5.2. The writer does not sort, so a range reversed in memory is saved as it stands
            // and put in order on the next load.
            if (wall.kpStart > wall.kpEnd)
                std::swap(wall.kpStart, wall.kpEnd);
            return true;
        },
        [](const ORVA::CXmlAttributeWriter &writer, const CPvxRiverWall &wall) {
            writer.putInt(L"type", wall.type);
            writer.putDouble(L"kpStart", wall.kpStart);
            writer.putDouble(L"kpEnd", wall.kpEnd);
        });
}

// The attribute names in the reader and the writer have to match pair by pair, because a name
// changed on one side makes the reader refuse what the writer saved.
void io_three_layer(const CPvxXmlIo &io, CPvxAttr<std::vector<CPvxThreeLayerParams>> &attr)
{
    io_records(
        io, attr, L"params",
        [](const ORVA::CXmlAttributeReader &reader, CPvxThreeLayerParams &params) {
            // The six values stand or fall together: one missing value drops the entry, so no
            // partly filled set of layers enters the list. Entries are not sorted by kp here and
            // keep their document order.
            return reader.getDouble(L"kp", params.kp) && reader.getDouble(L"layer1Depth", params.layer1Depth) &&
                   reader.getDouble(L"coefPermeability21", params.coefPermeability21) &&
                   reader.getDouble(L"layer2Depth", params.layer2Depth) &&
                   reader.getDouble(L"layer2CoefPermeability", params.layer2CoefPermeability) &&
                   reader.getDouble(L"layer3Ebot", params.layer3Ebot);
        },
        [](const ORVA::CXmlAttributeWriter &writer, const CPvxThreeLayerParams &params) {
            writer.putDouble(L"kp", params.kp);
            writer.putDouble(L"layer1Depth", params.layer1Depth);
            writer.putDouble(L"coefPermeability21", params.coefPermeability21);
            writer.putDouble(L"layer2Depth", params.layer2Depth);
            writer.putDouble(L"layer2CoefPermeability", params.layer2CoefPermeability);
            writer.putDouble(L"layer3Ebot", params.layer3Ebot);
        });
}

// The four numbers are required, the two flags optional. Precipitation and rate go through the
// float calls and the distances through the double calls, on both the reading and the writing
// side.
void io_conditional_inflows(const CPvxXmlIo &io, CPvxAttr<std::vector<CPvxConditionalInflow>> &attr)
{
    io_records(
        io, attr, L"data",
        [](const ORVA::CXmlAttributeReader &reader, CPvxConditionalInflow &inflow) {
            if (!reader.getFloat(L"precip", inflow.precip) || !reader.getFloat(L"rate", inflow.rate) ||
                !reader.getDouble(L"kpStart", inflow.kpStart) || !reader.getDouble(L"kpEnd", inflow.kpEnd))
                return false;
            // As with the walls, the range is put in ascending order, so users of a loaded inflow
            // can rely on kpStart <= kpEnd.
            if (inflow.kpEnd < inflow.kpStart)
                std::swap(inflow.kpStart, inflow.kpEnd);
            // These defaults have to be set before the two reads below. The results of those reads
            // are ignored, so an entry without the flags is still accepted. The value-initialised
            // record alone would not state that catchment starts as true.
            inflow.catchment = true;
            inflow.channel = false;
            reader.getBool(L"catchment", inflow.catchment);
            reader.getBool(L"channel", inflow.channel);
            return true;
        },
        [](const ORVA::CXmlAttributeWriter &writer, const CPvxConditionalInflow &inflow) {
            writer.putFloat(L"precip", inflow.precip);
            writer.putFloat(L"rate", inflow.rate);
            writer.putDouble(L"kpStart", inflow.kpStart);
            writer.putDouble(L"kpEnd", inflow.kpEnd);
            // Both flags are written whatever their value, so a saved entry no longer leans on the
            // reader's defaults.
            writer.putBool(L"catchment", inflow.catchment);
            writer.putBool(L"channel", inflow.channel);
        });
}

// The set flag decides, not the number: an attribute set to 0 returns 0, and the fallback applies
// only when nothing was set.
double value_or(const CPvxOptAttr<double> &attr, double unset)
{
    return attr.set ? attr.value : unset;
}
} // namespace

// --- CPvxDiffusionalRiver -----------------------------------------------------------------------

CPvxDiffusionalRiver::CPvxDiffusionalRiver(CPvxProject *project)
    : CPvxSubItemListContainer<CPvxRiver>(L"diffusionalRiver", project)
{
    // The lists are handed to the base container once, at construction. IoAttributes below does
    // not mention them, so a new kind of sub-item needs its own call here to reach the container.
    AddSubItemList(m_waterGauges);
    AddSubItemList(m_riverBreaches);
    AddSubItemList(m_deversoirs);
    AddSubItemList(m_drainagePumps);
    AddSubItemList(m_lateralInflows);
    AddSubItemList(m_movableWeirs);
}

CPvxDiffusionalRiver::~CPvxDiffusionalRiver() = default;

// The base registration comes first, and its failure stops the river before any engine object is
// made. The simulation's river list is touched only at the end, so a false return leaves no entry
// of this river there.
bool CPvxDiffusionalRiver::Register(CPvxSimulation &simulation)
{
    if (!CPvxSubItemListContainer<CPvxRiver>::Register(simulation))
        return false;
    // The context owns the simulation once its engine river is built.
    auto river = std::make_unique<CPvxSimDiffusionalRiver>(this);
    // On failure the unique_ptr destroys the half-built context on return.
    if (!river->CreateEngineRiver(simulation))
        return false;
    // Bank drains are collected only if the river asks for the connection and the simulation has a
    // watershed delineation. Having just one of the two skips the step without an error.
    if (m_enableConnectionToDrain.value && simulation.watershedDelineation)
        river->CollectBankDrains(simulation);
    river->CreateAssimilation(simulation);
    // The move leaves the local pointer null, so further set-up calls on the river belong above
    // this line.
    simulation.rivers.push_back(std::move(river));
    return true;
}

// One list of calls serves both loading and saving, since io knows the direction. A new attribute
// therefore needs a single line here.
void CPvxDiffusionalRiver::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoUInt(map, m_viewItems);
    io.IoTable(map, m_inflow);
    io.IoTable(map, m_downstreamToeWaterLevel);
    io.IoBool(map, m_isCriticalFlow);
    // Optional doubles are kept apart from plain ones so that an unset value stays distinct from a
    // stored zero; value_or relies on this for the precipitation values.
    io.IoOptionalDouble(map, m_slope);
    io.IoBool(map, m_closeDownstreamToe);
    io.IoBool(map, m_enableConnectionToDrain);
    io.IoLatLonList(m_centerLine);
    io.IoLatLonList(m_leftLine);
    io.IoLatLonList(m_rightLine);
    io.IoBool(map, m_valid);
    io.IoString(map, m_centerLineStyle);
    io.IoString(map, m_leftLineStyle);
    io.IoString(map, m_rightLineStyle);
    io.IoString(map, m_transverseLineStyle);
    io.IoString(map, m_riverWallLineStyle);
    IoTransverseLines(io);
    io.IoDouble(map, m_maxTransverseInterval);
    io.IoFloat(map, m_depthValidMin);
    io.IoFloat(map, m_areaValidMin);
    io.IoBool(map, m_onewayRtoP);
    io.IoInt(map, m_prConnExpressionOfRiverLine);
    // The record lists take io itself rather than the attribute map, because they are stored as
    // child elements and not as attributes.
    io_walls(io, m_wallData);
    io.IoBool(map, m_riverWallAllowReverseOverFlow);
    io.IoOptionalDouble(map, m_flowGraphMin);
    io.IoOptionalDouble(map, m_flowGraphMax);
    io.IoInt(map, m_upperRiverId);
    io.IoDouble(map, m_upperRiverDistance);
    io.IoBool(map, m_confluenceIsLeft);
    io.IoBool(map, m_upperRiverIsLeft);
    io.IoInt(map, m_mainstreamRiverId);
    io.IoDouble(map, m_mainstreamRiverDistance);
    io.IoBool(map, m_distributaryIsLeft);
    io.IoBool(map, m_mainstreamRiverIsLeft);
    io.IoTable(map, m_distributaryRatio);
    io.IoOptionalDouble(map, m_distributaryLimit);
    io.IoFloat(map, m_steadyFlowAlpha);
    io.IoFloat(map, m_steadyFlowBeta);
    io.IoOptionalDouble(map, m_initialPrecip);
    io.IoOptionalDouble(map, m_precipCorrectionFactor);
    io.IoBool(map, m_watershedDelineationOnly);
    io_three_layer(io, m_threeLayerParams);
    io.IoBool(map, m_conditionalInflow);
    io_conditional_inflows(io, m_conditionalInflowData);
}

// A river cannot connect to itself, and other kinds of river are refused. The casts work on
// pointers, so a mismatch gives null instead of throwing.
bool CPvxDiffusionalRiver::AcceptsConnectionFrom(const CPvxBaseRiver &river) const
{
    return &river != this && (dynamic_cast<const CPvxDiffusionalRiver *>(&river) != nullptr ||
                              dynamic_cast<const CPvxDitch *>(&river) != nullptr);
}

// The base class must first report an upper river; a valid drainage pump marked as flow end then
// overrides that answer.
bool CPvxDiffusionalRiver::HasUpperRiver() const
{
    if (!CPvxBaseRiver::HasUpperRiver())
        return false;
    // The static_cast relies on this list holding nothing but drainage pumps. An invalid pump is
    // passed over: with one invalid flow-end pump and one valid ordinary pump the upper river
    // still counts.
    for (const CPvxCondition *item : m_drainagePumps)
        if (item->IsValid() && static_cast<const CPvxDrainagePump *>(item)->m_isFlowEnd.value)
            return false;
    return true;
}

double CPvxDiffusionalRiver::InitialPrecip() const
{
    return value_or(m_initialPrecip, 0);
}

// Unset gives -1 rather than 0, so a caller can tell a missing factor from a factor of zero.
double CPvxDiffusionalRiver::PrecipCorrectionFactor() const
{
    return value_or(m_precipCorrectionFactor, -1);
}

// The pointer is never null; without entries it leads to an empty vector. It refers to the member
// itself, so it must not outlive the river.
const std::vector<CPvxThreeLayerParams> *CPvxDiffusionalRiver::ThreeLayerParams() const
{
    return &m_threeLayerParams.value;
}

// Conditional inflow and delineation drains exclude each other: switching the first on turns this
// answer to false.
bool CPvxDiffusionalRiver::UsesDelineationDrains() const
{
    return !m_conditionalInflow.value;
}

// --- CPvxDitch ----------------------------------------------------------------------------------

CPvxDitch::CPvxDitch(CPvxProject *project) : CPvxBaseRiver(L"ditch", project)
{
    // These two assignments run after the base constructor and replace the values it left for a
    // new ditch.
    m_maxTransverseInterval.value = 1.0;
    m_closeDownstreamToe.value = true;
}

CPvxDitch::~CPvxDitch() = default;

// The range covers the points of the line alone; the ditch's width is not added.
ORVA::latlon_range CPvxDitch::GetRange() const
{
    return m_line.points.get_bounds();
}

// Unlike the diffusional river, a ditch collects no bank drains and creates no assimilation. A
// failed engine river again leaves the simulation's list unchanged.
bool CPvxDitch::Register(CPvxSimulation &simulation)
{
    // The context owns the simulation once its engine river is built.
    auto ditch = std::make_unique<CPvxSimDitch>(this);
    if (!ditch->CreateEngineRiver(simulation))
        return false;
    simulation.rivers.push_back(std::move(ditch));
    return true;
}

void CPvxDitch::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt(map, m_riverId);
    io.IoTable(map, m_inflow);
    io.IoTable(map, m_downstreamToeWaterLevel);
    io.IoBool(map, m_isCriticalFlow);
    io.IoOptionalDouble(map, m_slope);
    io.IoBool(map, m_closeDownstreamToe);
    io.IoBool(map, m_enableConnectionToDrain);
    io.IoDouble(map, m_maxTransverseInterval);
    io.IoOptionalDouble(map, m_flowGraphMin);
    io.IoOptionalDouble(map, m_flowGraphMax);
    io.IoFloat(map, m_depthValidMin);
    io.IoFloat(map, m_areaValidMin);
    io.IoBool(map, m_onewayRtoP);
    io.IoInt(map, m_prConnExpressionOfRiverLine);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoDouble(map, m_roughness);
    io.IoInt(map, m_shapeType);
    io.IoDouble(map, m_diameter);
    io.IoDouble(map, m_width);
    io.IoDouble(map, m_height);
    // The ditch is described by one line with altitudes plus the shape values above, where the
    // river uses three lines and transverse lines.
    io.IoLatLonAltList(m_line);
    io.IoInt(map, m_upperRiverId);
    io.IoDouble(map, m_upperRiverDistance);
    io.IoBool(map, m_confluenceIsLeft);
    io.IoBool(map, m_upperRiverIsLeft);
    io.IoOptionalDouble(map, m_initialPrecip);
    io.IoOptionalDouble(map, m_precipCorrectionFactor);
}

// Shape type 0 uses the width and other values the diameter: type 1 with diameter 0.8 and width 2
// gives 0.8.
double CPvxDitch::GetWidth() const
{
    return m_shapeType.value != 0 ? m_diameter.value : m_width.value;
}

// The unset fallbacks here and in the next method match those of the diffusional river, so the two
// kinds answer alike.
double CPvxDitch::InitialPrecip() const
{
    return value_or(m_initialPrecip, 0);
}

double CPvxDitch::PrecipCorrectionFactor() const
{
    return value_or(m_precipCorrectionFactor, -1);
}

// --- the managers' factories --------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxDiffusionalRiverMgr::CreateChild()
{
    // The child is created for the manager's own project, and ownership passes to the caller.
    return std::make_unique<CPvxDiffusionalRiver>(Project());
}

std::unique_ptr<CPvxCondition> CPvxDitchMgr::CreateChild()
{
    return std::make_unique<CPvxDitch>(Project());
}
