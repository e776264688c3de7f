#include "plane/plane_sim.h"

#include "plane/plane_bcond.h"
#include "plane/plane_paddy.h"
#include "water_level_gauge.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>

namespace PlaneTwo
{

namespace
{

constexpr std::size_t kOutputFloats = kUnitElements;
constexpr float kRainPerMmPerHour = 2.777778e-7f;

float Max0(float x)
{
    return x > 0.0f ? x : 0.0f;
}

float Min0(float x)
{
    return x < 0.0f ? x : 0.0f;
}

// An open face takes its reciprocal porosity and building drag; a closed one counts as fully
// open with no drag, so that nothing divides by its porosity.
void FinishFace(std::uint8_t open, float &gamma, float &invGamma, float &drag, float coef)
{
    if (open)
    {
        invGamma = 1.0f / gamma;
        drag = coef * 0.5f * (1.0f - gamma) / gamma;
    }
    else
    {
        gamma = 1.0f;
        invGamma = 1.0f;
        drag = 0.0f;
    }
}

// Neighbour offsets in the order west, east, south, north, south-west, south-east, north-west,
// north-east.
constexpr std::int32_t kNeighbourDi[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
constexpr std::int32_t kNeighbourDj[8] = {0, 0, -1, 1, -1, -1, 1, 1};

CPlaneTwoSimUnit *CPlaneTwoSimUnit::*const kNeighbourLink[8] = {
    &CPlaneTwoSimUnit::west,      &CPlaneTwoSimUnit::east,      &CPlaneTwoSimUnit::south,
    &CPlaneTwoSimUnit::north,     &CPlaneTwoSimUnit::southWest, &CPlaneTwoSimUnit::southEast,
    &CPlaneTwoSimUnit::northWest, &CPlaneTwoSimUnit::northEast};
// The link of the opposite direction, by the same index.
constexpr int kOpposite[8] = {1, 0, 3, 2, 7, 6, 5, 4};

std::uint64_t NeighbourUid(std::uint64_t uid, int direction)
{
    return MakeUnitUid(UnitIndexI(uid) + kNeighbourDi[direction], UnitIndexJ(uid) + kNeighbourDj[direction]);
}

} // namespace

CPlaneTwoSim::CPlaneTwoSim()
{
    m_unitIndex.max_load_factor(1.0f);
    m_unitIndex.rehash(8);
}

CPlaneTwoSim::~CPlaneTwoSim()
{
    for (CPlaneTwoSimUnit *unit : m_units)
        CPlaneTwoSimUnit::Free(unit);
    for (float *block : m_outputAllocations)
        std::free(block);
}

// ---- CBaseSim ------------------------------------------------------------------------------

void CPlaneTwoSim::SetTargetTime(double t)
{
    m_targetTime = t;
    if (m_currentTime == 0.0)
    {
        for (const auto &bcond : m_bconds)
            bcond->InitialiseAtStart();
    }
}

void CPlaneTwoSim::ClearConnQa()
{
    // Resting blocks too: a rate a connector left in a resting block would be applied again
    // when the block wakes. Only the runs written are zeroed, and by the member that keeps the
    // block: the whole array, every step, or the runs on this thread, would move their lines to
    // this thread's cache, and that member would fetch them back for its continuity kernel.
    RunWalk(
        [](CPlaneTwoSimUnit &unit, std::size_t, std::size_t)
        {
            for (std::uint64_t runs = unit.connQaRuns; runs != 0; runs &= runs - 1)
                std::memset(unit.connQa + 16 * std::countr_zero(runs), 0, 16 * sizeof(float));
            unit.connQaRuns = 0;
        });
    // Tunnels and pumps forget what they put there; angled borders zero their exchange.
    for (const auto &bcond : m_bconds)
        bcond->ClearConnQa();
}

void CPlaneTwoSim::SetDt(float x)
{
    m_dt = x;
    const float r = 1.0f / x;
    for (std::size_t n = 0; n < m_units.size(); ++n)
    {
        FetchAhead(n, &CPlaneTwoSimUnit::cflLimitSq, &CPlaneTwoSimUnit::invDt);
        m_units[n]->SetDt(x, r);
    }
}

// ---- Settings ------------------------------------------------------------------------------

void CPlaneTwoSim::SetDxy(double dx, double dy)
{
    m_mesh.SetCellSize(dx, dy);
    m_dxF = static_cast<float>(dx);
    m_dyF = static_cast<float>(dy);
}

void CPlaneTwoSim::SetDepthValidMin(float depth, bool mask)
{
    m_depthValidMin = depth;
    m_maskOutputs = mask ? 1 : 0;
}

void CPlaneTwoSim::SetDtRange(float largest, float smallest)
{
    m_dtMax = largest;
    m_dtMin = smallest;
}

void CPlaneTwoSim::Configurate()
{
    SetDt(m_dtMax);
    m_currentTime = 0.0;
    SelectKernels(m_equationMode);
}

void CPlaneTwoSim::EnablePrecip(bool on)
{
    m_precipEnabled = on ? 1 : 0;
    SelectKernels(m_equationMode);
}

void CPlaneTwoSim::EnableNegativeSources(bool on)
{
    const std::uint8_t value = on ? 1 : 0;
    if (value == m_negSourcesEnabled)
        return;
    m_negSourcesEnabled = value;
    SelectKernels(m_equationMode);
}

void CPlaneTwoSim::SwitchOnNegativeSources()
{
    EnableNegativeSources(true);
}

void CPlaneTwoSim::SetCflMinStepsToZero(float v)
{
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        unit->cflMinStepsToZero = v;
        unit->cflMinStepsToZero2 = v + v;
    }
}

CPaddyDamType *CPlaneTwoSim::AddPaddyDamType()
{
    if (m_paddyDamTypes.size() >= kMaxPaddyDamTypes)
        return nullptr;
    m_paddyDamTypes.push_back(std::make_unique<CPaddyDamType>());
    CPaddyDamType *type = m_paddyDamTypes.back().get();
    if (m_paddyDamTypes.size() == 1)
        SelectKernels(m_equationMode);
    return type;
}

CPaddyDamDrainage *CPlaneTwoSim::AddPaddyDamDrainage()
{
    m_paddyDrainages.push_back(std::make_unique<CPaddyDamDrainage>());
    return m_paddyDrainages.back().get();
}

void CPlaneTwoSim::SelectKernels(int mode)
{
    const int override = PlaneLaneOverride();
    m_equationMode = StoredEquationMode(mode, ProcessorRuns8Lanes(), override);
    PlaneKernelSwitches switches;
    switches.negativeSources = m_negSourcesEnabled != 0;
    switches.precipitation = m_precipEnabled != 0;
    switches.paddyTypes = !m_paddyDamTypes.empty();
    switches.sweptAwayIndex = m_sweptAwayIndexEnabled != 0;
    BuildPlaneKernelTable(m_equationMode, switches, override, m_kernels);
    // The blocks made in a mode without advection have no advection fluxes yet.
    if (CarriesAdvection())
    {
        for (CPlaneTwoSimUnit *unit : m_units)
            unit->AllocateAdvection();
    }
}

bool CPlaneTwoSim::CarriesAdvection() const
{
    const PlaneKernel face = m_kernels.faceKernel.kernel;
    return face == PlaneKernel::CalcFaceActiveAdv || face == PlaneKernel::CalcFaceActiveAdvGamma;
}

// ---- Blocks ----------------------------------------------------------------------------------

CellRef CPlaneTwoSim::FindCell(std::int32_t i, std::int32_t j) const
{
    return {FindUnit(CalcUnitUid(i, j)), CalcCellElement(i, j)};
}

CPlaneTwoSimUnit *CPlaneTwoSim::CreateUnit(std::uint64_t uid)
{
    const bool eight = IsEightNeighbourMode();
    CPlaneTwoSimUnit *found[8] = {};
    for (int d = 0; d < (eight ? 8 : 4); ++d)
        found[d] = FindUnit(NeighbourUid(uid, d));

    CPlaneTwoSimUnit *unit = TakePreparedUnit(uid);
    if (!unit)
        unit = CPlaneTwoSimUnit::Allocate(this, uid, m_dt, m_dxF, m_dyF, CarriesAdvection());
    else
    {
        try
        {
            unit->AllocateCreationArrays();
        }
        catch (...)
        {
            CPlaneTwoSimUnit::Free(unit);
            throw;
        }
    }
    try
    {
        m_units.push_back(unit);
        ++m_unitsVersion;
    }
    catch (...)
    {
        CPlaneTwoSimUnit::Free(unit);
        throw;
    }
    try
    {
        m_unitIndex.emplace(uid, unit);
    }
    catch (...)
    {
        m_units.pop_back();
        CPlaneTwoSimUnit::Free(unit);
        throw;
    }
    m_unitSlots.Insert(unit, m_units);

    const double x0 = static_cast<double>(unit->FirstCellI()) * m_mesh.GetDx();
    const double y0 = static_cast<double>(unit->FirstCellJ()) * m_mesh.GetDy();
    float rates[kUnitElements] = {};

    if (m_precipEnabled)
        PrepareRainAndPaddy(*unit, x0, y0);

    if (m_groundDataCallback)
    {
        SkPlaneGroundDataTable table{unit->glev,          unit->manningN, unit->validS, unit->groundAttr,
                                     unit->buildingRatio, unit->gammaX,   unit->gammaY, rates,
                                     unit->lossCapacity};
        m_groundDataCallback(m_callbackUserData, x0, y0, &table);
        // The kernels combine the validity bytes bitwise: only 0 and 1 may be stored.
        for (std::int32_t k = 0; k < kUnitElements; ++k)
            unit->validS[k] = unit->validS[k] != 0 ? 1 : 0;
    }

    unit->speedMax = m_speedMax;
    unit->depthValidMin = m_depthValidMin;
    if (m_calcSweptAwayRate)
        unit->AllocateSweptAwayRate();

    PrepareFaces(*unit);
    ApplyPorosity(*unit);
    // Friction and porosity are now in the faces' arrays: what only creation reads goes.
    unit->ReleaseCreationArrays();
    if (ApplyAreaSources(*unit, rates) && !m_negSourcesEnabled)
        SwitchOnNegativeSources();
    unit->ShareZeroSources();

    LinkNeighbours(*unit, found);
    ExchangeHaloAround(*unit, HaloBundleState(), eight);
    ExchangeHaloAround(*unit, HaloBundleGeometry(), eight);
    return unit;
}

void CPlaneTwoSim::PrepareRainAndPaddy(CPlaneTwoSimUnit &unit, double x0, double y0)
{
    if (m_paddyDamTypes.empty())
    {
        // A block allocated beforehand has its rain storage already.
        if (!unit.precip)
            unit.AllocatePlainRain();
        return;
    }
    std::uint8_t flags[kPaddySlots] = {};
    if (m_paddyDamExistsCallback)
        m_paddyDamExistsCallback(m_callbackUserData, x0, y0, flags);
    // Only the types that exist can lie in the block.
    bool any = false;
    for (std::size_t t = 0; t < kPaddySlots; ++t)
    {
        flags[t] = (t < m_paddyDamTypes.size() && flags[t] != 0) ? 1 : 0;
        any = any || flags[t] != 0;
    }
    unit.AllocateRainPaddy(flags);
    if (!any)
        return;
    if (m_paddyDamDataCallback)
    {
        SkPlanePaddyDamDataTable table{unit.paddyDamRatio, unit.paddyDrainageIndex};
        m_paddyDamDataCallback(m_callbackUserData, x0, y0, &table);
    }
    for (std::size_t t = 0; t < kPaddySlots; ++t)
    {
        if (!unit.paddyDamDepth[t])
            continue;
        const float initial = m_paddyDamTypes[t]->initialDepth;
        for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
            unit.paddyDamDepth[t][c] = unit.paddyDamRatio[t][c] > 0.0f ? initial : 0.0f;
    }
}

void CPlaneTwoSim::PrepareFaces(CPlaneTwoSimUnit &unit)
{
    std::memcpy(unit.wlev, unit.glev, kUnitElements * sizeof(float));
    bool anyValid = false;
    for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
    {
        unit.validU[c] = unit.validU[c] & unit.validS[c] & unit.validS[c - 1];
        unit.validV[c] = unit.validV[c] & unit.validS[c] & unit.validS[c - kUnitSide];
        const float nu = unit.manningN[c] + unit.manningN[c - 1];
        const float nv = unit.manningN[c] + unit.manningN[c - kUnitSide];
        unit.gn2U[c] = 2.4516625f * (nu * nu);
        unit.gn2V[c] = 2.4516625f * (nv * nv);
        anyValid = anyValid || unit.validS[c] != 0;
    }
    if (!anyValid)
        unit.flags |= kEmpty;
    if (unit.paddyDrainageIndex && unit.paddyDrainVolume)
    {
        for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
        {
            const std::int32_t d = unit.paddyDrainageIndex[c];
            if (unit.interior[c] && unit.validS[c] && d >= 0)
                unit.paddyDrainVolume->try_emplace(d, 0.0f);
        }
    }
}

void CPlaneTwoSim::ApplyPorosity(CPlaneTwoSimUnit &unit)
{
    const float gmin = m_gammaValidMin;
    const float coef = m_coefDragBuilding;
    if (!m_independentGammaXY)
    {
        for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
        {
            unit.gammaX[c] = 1.0f;
            unit.gammaY[c] = 1.0f;
        }
    }
    for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
    {
        if (!(unit.buildingRatio[c] <= 1.0f - gmin))
            unit.validS[c] = 0;
    }
    for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
    {
        if (!(unit.validS[c] && unit.validS[c - 1] && unit.gammaX[c] >= gmin))
            unit.validU[c] = 0;
        if (!(unit.validS[c] && unit.validS[c - kUnitSide] && unit.gammaY[c] >= gmin))
            unit.validV[c] = 0;
    }
    for (std::int32_t c = kFirstRowElement; c < kEndRowElement; ++c)
    {
        FinishFace(unit.validU[c], unit.gammaX[c], unit.invGammaU[c], unit.dragU[c], coef);
        FinishFace(unit.validV[c], unit.gammaY[c], unit.invGammaV[c], unit.dragV[c], coef);
    }
}

bool CPlaneTwoSim::ApplyAreaSources(CPlaneTwoSimUnit &unit, const float *rates)
{
    bool negative = false;
    for (std::int32_t c = 0; c < kUnitElements; ++c)
    {
        const float r = rates[c];
        if (r != 0.0f)
        {
            const float x = r * unit.dx * unit.dy;
            unit.qmPlus[c] = Max0(x);
            unit.qmMinus[c] = Min0(x);
            if (r > 0.0f)
            {
                unit.SetKept();
                unit.ClearRemovable();
            }
            else if (r < 0.0f)
            {
                unit.ClearRemovable();
                negative = true;
            }
        }
        if (unit.lossCapacity[c] > 0.0f)
        {
            unit.ClearRemovable();
            negative = true;
        }
    }
    return negative;
}

void CPlaneTwoSim::LinkNeighbours(CPlaneTwoSimUnit &unit, CPlaneTwoSimUnit *const (&found)[8])
{
    for (int d = 0; d < 8; ++d)
    {
        if (!found[d])
            continue;
        unit.*kNeighbourLink[d] = found[d];
        found[d]->*kNeighbourLink[kOpposite[d]] = &unit;
    }
}

void CPlaneTwoSim::RemoveUnit(CPlaneTwoSimUnit *unit)
{
    for (int d = 0; d < 8; ++d)
    {
        if (CPlaneTwoSimUnit *n = unit->*kNeighbourLink[d]; n && n->*kNeighbourLink[kOpposite[d]] == unit)
            n->*kNeighbourLink[kOpposite[d]] = nullptr;
    }
    m_unitIndex.erase(unit->uid);
    m_unitSlots.Erase(unit);
    m_units.erase(std::find(m_units.begin(), m_units.end(), unit));
    ++m_unitsVersion;
    CPlaneTwoSimUnit::Free(unit);
}

// ---- Cells -----------------------------------------------------------------------------------

float CPlaneTwoSim::GetCellDepth(std::int32_t i, std::int32_t j) const
{
    const CellRef c = FindCell(i, j);
    return c.unit ? c.unit->dep[c.k] : 0.0f;
}

float CPlaneTwoSim::GetCellU(std::int32_t i, std::int32_t j) const
{
    const CellRef c = FindCell(i, j);
    return c.unit ? c.unit->u[c.k] : 0.0f;
}

float CPlaneTwoSim::GetCellV(std::int32_t i, std::int32_t j) const
{
    const CellRef c = FindCell(i, j);
    return c.unit ? c.unit->v[c.k] : 0.0f;
}

std::uint8_t CPlaneTwoSim::GetCellStateFlag(std::int32_t i, std::int32_t j) const
{
    const CellRef c = FindCell(i, j);
    return c.unit ? c.unit->wet[c.k] : 0;
}

std::uint8_t CPlaneTwoSim::GetCellValid(std::int32_t i, std::int32_t j)
{
    std::int32_t k = 0;
    return CellUnit(i, j, k)->validS[k];
}

bool CPlaneTwoSim::GetCellGroundFlag(std::int32_t i, std::int32_t j)
{
    std::int32_t k = 0;
    return (CellUnit(i, j, k)->groundAttr[k] & 0x08) != 0;
}

bool CPlaneTwoSim::Activate(std::int32_t i, std::int32_t j, std::uint8_t *CPlaneTwoSimUnit::*array,
                            bool valid)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    m_cellsChanged = 1;
    (unit->*array)[k] = valid ? 1 : 0;
    if (valid)
        unit->flags = static_cast<std::uint8_t>(unit->flags & ~kEmpty);
    else
        unit->ClearRemovable();
    return true;
}

bool CPlaneTwoSim::ActivateCell(std::int32_t i, std::int32_t j, bool valid)
{
    return Activate(i, j, &CPlaneTwoSimUnit::validS, valid);
}

bool CPlaneTwoSim::ActivateCellU(std::int32_t i, std::int32_t j, bool valid)
{
    return Activate(i, j, &CPlaneTwoSimUnit::validU, valid);
}

bool CPlaneTwoSim::ActivateCellV(std::int32_t i, std::int32_t j, bool valid)
{
    return Activate(i, j, &CPlaneTwoSimUnit::validV, valid);
}

void CPlaneTwoSim::AddCellQa(std::int32_t i, std::int32_t j, float q)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    unit->ClearRemovable();
    unit->Touch();
    unit->connQa[k] += q;
    unit->MarkConnQa(k);
}

void CPlaneTwoSim::TouchEdgeNeighbours(std::uint64_t uid, std::uint8_t edgeFlags)
{
    auto touch = [&](int direction) { FindOrCreateUnit(NeighbourUid(uid, direction))->ClearRemovable(); };
    if (edgeFlags & 0x10)
        touch(0);
    else if (edgeFlags & 0x01)
        touch(1);
    if (edgeFlags & 0x40)
        touch(2);
    else if (edgeFlags & 0x04)
        touch(3);
    if (!IsEightNeighbourMode())
        return;
    if (edgeFlags & 0x20)
        touch(4);
    else if (edgeFlags & 0x80)
        touch(5);
    else if (edgeFlags & 0x08)
        touch(6);
    else if (edgeFlags & 0x02)
        touch(7);
}

void CPlaneTwoSim::SetGroundLevel(std::int32_t i, std::int32_t j, float z)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    m_cellsChanged = 1;
    unit->glev[k] = z;
    unit->ClearRemovable();
}

void CPlaneTwoSim::SetDepth(std::int32_t i, std::int32_t j, float h)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    m_cellsChanged = 1;
    unit->dep[k] = h;
}

void CPlaneTwoSim::SetQaVar(std::int32_t i, std::int32_t j, float q)
{
    if (!(q > 0.0f) && !FindUnit(CalcUnitUid(i, j)))
        return;
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    unit->OwnSources();
    unit->qaPlus[k] = Max0(q);
    unit->qaMinus[k] = Min0(q);
    if (q < 0.0f && !m_negSourcesEnabled)
        SwitchOnNegativeSources();
    unit->ClearRemovable();
    if (q > 0.0f)
        unit->SetKept();
}

void CPlaneTwoSim::AddQaVar(std::int32_t i, std::int32_t j, float q)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    unit->OwnSources();
    unit->qaPlus[k] += Max0(q);
    unit->qaMinus[k] += Min0(q);
    if (unit->qaMinus[k] != 0.0f && !m_negSourcesEnabled)
        SwitchOnNegativeSources();
    unit->ClearRemovable();
    if (unit->qaPlus[k] > 0.0f)
        unit->SetKept();
}

void CPlaneTwoSim::SetQmEnv(std::int32_t i, std::int32_t j, float r)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    const float x = m_dxF * r * m_dyF;
    unit->OwnSources();
    unit->qmPlus[k] = Max0(x);
    unit->qmMinus[k] = Min0(x);
    unit->ClearRemovable();
    if (x > 0.0f)
        unit->SetKept();
    if (x < 0.0f && !m_negSourcesEnabled)
        SwitchOnNegativeSources();
}

void CPlaneTwoSim::AddQmEnv(std::int32_t i, std::int32_t j, float r)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    const float x = m_dxF * r * m_dyF;
    unit->OwnSources();
    unit->qmPlus[k] += Max0(x);
    unit->qmMinus[k] += Min0(x);
    unit->ClearRemovable();
    if (unit->qmPlus[k] > 0.0f)
        unit->SetKept();
    // Only ever on: one cell without a sink must not stop the sinks of every other cell.
    if (unit->qmMinus[k] < 0.0f && !m_negSourcesEnabled)
        SwitchOnNegativeSources();
}

void CPlaneTwoSim::SetPrecip(std::int32_t i, std::int32_t j, float mmPerHour)
{
    std::int32_t k = 0;
    CPlaneTwoSimUnit *unit = CellUnit(i, j, k);
    // A block made while rain was off gets the plain rain storage, so that the value is kept.
    if (!unit->precip)
        unit->AllocatePlainRain();
    unit->precip[k] = mmPerHour * kRainPerMmPerHour;
    if (mmPerHour > 0.0f)
    {
        unit->ClearRemovable();
        unit->SetKept();
    }
}

bool CPlaneTwoSim::RunsInRowOrder(std::span<const SkPlaneCellRun> runs)
{
    for (std::size_t r = 1; r < runs.size(); ++r)
    {
        const SkPlaneCellRun &before = runs[r - 1];
        const SkPlaneCellRun &run = runs[r];
        const std::int64_t end = std::int64_t{before.i} + std::max(before.count, 0);
        if (run.j < before.j || (run.j == before.j && run.i < end))
            return false;
    }
    return true;
}

bool CPlaneTwoSim::MarkRainCells(CPlaneTwoSimUnit &unit, std::int32_t k, std::int32_t cells) const
{
    if (unit.rainHandOver != m_rainHandOvers)
    {
        unit.rainHandOver = m_rainHandOvers;
        std::fill(std::begin(unit.rainRowCells), std::end(unit.rainRowCells), 0u);
    }
    // Element k = row * 32 + column, rows and columns 1 to 30, and the cells stay in the row.
    std::uint32_t &row = unit.rainRowCells[k / kUnitSide - 1];
    const std::uint32_t columns = ((std::uint32_t{1} << cells) - 1u) << (k % kUnitSide);
    const bool twice = (row & columns) != 0;
    row |= columns;
    return twice;
}

void CPlaneTwoSim::SetPrecipRuns(std::span<const SkPlaneCellRun> runs, const float *rates, float uniformRate)
{
    // Cell by cell, SetPrecip would find the same block (and touch it again, which changes
    // nothing more) for every cell of a row within it, and set the same flags again. The blocks
    // are found, made, touched and flagged here in the cells' order; the rates, which touch
    // nothing but their own cells, are then stored by the team. A cell that the rows give twice
    // must keep the later rate, as with the calls one by one: such a hand-over stores its rates
    // in order on this thread, since two members storing the two rates of one cell would leave
    // whichever came last. Rows in the order of the rows, each beginning beyond the one before,
    // give no cell twice; others have their cells marked in the blocks as they are found.
    ++m_rainHandOvers;
    const bool inRowOrder = RunsInRowOrder(runs);
    bool cellTwice = false;
    // The rain's rise hands the same rows over at every step: with no block made or dropped
    // since, they find the same blocks and spans, which the team then touches, flags and stores.
    // Three 32-bit integers without padding: equal rows are equal bytes.
    static_assert(sizeof(SkPlaneCellRun) == 3 * sizeof(std::int32_t) &&
                  std::has_unique_object_representations_v<SkPlaneCellRun>);
    const auto sameRows = [this, runs]
    {
        return runs.size() == m_rainRuns.size() &&
               (runs.empty() || std::memcmp(runs.data(), m_rainRuns.data(), runs.size_bytes()) == 0);
    };
    // A block's rain storage stays while the block does, so the same version holds its spans.
    if (inRowOrder && m_rainRunsVersion == m_unitsVersion && m_rainBands.size() > 1 && sameRows())
    {
        StorePrecipBands(rates, uniformRate);
        return;
    }
    m_rainSpans.clear();
    m_rainBands.clear();
    m_rainRunsVersion = 0;
    const PreparedUnitsRelease release{*this};
    PrepareUnits(runs);
    std::size_t n = 0;
    for (const SkPlaneCellRun &run : runs)
    {
        std::int32_t i = run.i;
        for (std::int32_t left = run.count; left > 0;)
        {
            const std::int32_t cells = std::min(left, kUnitCells - CalcLocalIndex(i));
            std::int32_t k = 0;
            CPlaneTwoSimUnit *unit = CellUnit(i, run.j, k);
            // A block made for the first cell is touched by the second cell's call.
            if (cells > 1)
                unit->Touch();
            if (!unit->precip)
                unit->AllocatePlainRain();
            bool positive = uniformRate > 0.0f;
            if (rates)
            {
                positive = false;
                for (std::int32_t c = 0; c < cells && !positive; ++c)
                    positive = rates[n + static_cast<std::size_t>(c)] > 0.0f;
            }
            if (positive)
            {
                unit->ClearRemovable();
                unit->SetKept();
            }
            if (!inRowOrder)
                cellTwice = MarkRainCells(*unit, k, cells) || cellTwice;
            m_rainSpans.push_back({unit, unit->precip + k, n, cells});
            n += static_cast<std::size_t>(cells);
            i += cells;
            left -= cells;
        }
    }

    if (inRowOrder)
    {
        m_rainRuns.assign(runs.begin(), runs.end());
        // In row order the spans of one row of blocks follow each other, and a block's spans all
        // lie in its row of blocks.
        for (std::size_t s = 0; s < m_rainSpans.size(); ++s)
        {
            if (s == 0 || m_rainSpans[s].unit->UnitJ() != m_rainSpans[s - 1].unit->UnitJ())
                m_rainBands.push_back(s);
        }
        m_rainBands.push_back(m_rainSpans.size());
        m_rainRunsVersion = m_unitsVersion;
    }
    StorePrecipSpans(rates, uniformRate, cellTwice);
}

void CPlaneTwoSim::StorePrecipSpans(const float *rates, float uniformRate, bool cellTwice)
{
    const float uniform = uniformRate * kRainPerMmPerHour;
    auto store = [this, rates, uniform](std::size_t s)
    {
        const RainSpan &span = m_rainSpans[s];
        if (rates)
        {
            for (std::int32_t c = 0; c < span.cells; ++c)
                span.precip[c] = rates[span.first + static_cast<std::size_t>(c)] * kRainPerMmPerHour;
        }
        else
        {
            for (std::int32_t c = 0; c < span.cells; ++c)
                span.precip[c] = uniform;
        }
    };
    // A member for every 64 rows of a block (about 2,000 cells), within the free processors.
    const std::size_t spans = m_rainSpans.size();
    const std::size_t members =
        cellTwice ? 1
                  : std::max<std::size_t>(
                        1, std::min({spans / 64, platform::WorkerTeam::free_members(), m_workerCap}));
    m_rainBounds.resize(members + 1);
    for (std::size_t m = 0; m <= members; ++m)
        m_rainBounds[m] = spans * m / members;
    m_team.parallel_for(m_rainBounds, store);
}

void CPlaneTwoSim::StorePrecipBands(const float *rates, float uniformRate)
{
    // Each member touches, flags and stores the blocks of whole rows of blocks: no block is
    // written by two threads, and its header is in the cache for its next span.
    const float uniform = uniformRate * kRainPerMmPerHour;
    auto band = [this, rates, uniform, uniformRate](std::size_t b)
    {
        for (std::size_t s = m_rainBands[b]; s < m_rainBands[b + 1]; ++s)
        {
            const RainSpan &span = m_rainSpans[s];
            CPlaneTwoSimUnit &unit = *span.unit;
            unit.Touch();
            bool positive = false;
            if (rates)
            {
                for (std::int32_t c = 0; c < span.cells; ++c)
                {
                    const float rate = rates[span.first + static_cast<std::size_t>(c)];
                    positive = positive || rate > 0.0f;
                    span.precip[c] = rate * kRainPerMmPerHour;
                }
            }
            else
            {
                positive = uniformRate > 0.0f;
                for (std::int32_t c = 0; c < span.cells; ++c)
                    span.precip[c] = uniform;
            }
            if (positive)
            {
                unit.ClearRemovable();
                unit.SetKept();
            }
        }
    };
    const std::size_t bands = m_rainBands.size() - 1;
    const std::size_t members =
        std::max<std::size_t>(1, std::min({bands, platform::WorkerTeam::free_members(), m_workerCap}));
    m_rainBounds.resize(members + 1);
    for (std::size_t m = 0; m <= members; ++m)
        m_rainBounds[m] = bands * m / members;
    m_team.parallel_for(m_rainBounds, band);
}

void CPlaneTwoSim::PrepareUnits(std::span<const SkPlaneCellRun> runs)
{
    m_preparedUnits.clear();
    m_preparedIndex.clear();
    std::uint64_t last = 0;
    bool any = false;
    for (const SkPlaneCellRun &run : runs)
    {
        std::int32_t i = run.i;
        for (std::int32_t left = run.count; left > 0;)
        {
            const std::int32_t cells = std::min(left, kUnitCells - CalcLocalIndex(i));
            const std::uint64_t uid = CalcUnitUid(i, run.j);
            if ((!any || uid != last) && !FindUnit(uid))
                m_preparedIndex.emplace_back(uid, m_preparedIndex.size());
            last = uid;
            any = true;
            i += cells;
            left -= cells;
        }
    }
    // Each block once, at its first place in the cells' order, which is the order they are made
    // in and so the order of their memory, as when each is allocated where it is made.
    std::sort(m_preparedIndex.begin(), m_preparedIndex.end());
    m_preparedIndex.erase(std::unique(m_preparedIndex.begin(), m_preparedIndex.end(),
                                      [](const auto &a, const auto &b) { return a.first == b.first; }),
                          m_preparedIndex.end());
    // A few blocks are made as quickly where they are needed.
    constexpr std::size_t kFewest = 16;
    const std::size_t count = m_preparedIndex.size();
    if (count < kFewest)
    {
        m_preparedIndex.clear();
        return;
    }
    // The team allocates them in the order they are made; each lands at its key's place.
    std::vector<std::size_t> made(count);
    std::iota(made.begin(), made.end(), std::size_t{0});
    std::sort(made.begin(), made.end(),
              [this](std::size_t a, std::size_t b)
              { return m_preparedIndex[a].second < m_preparedIndex[b].second; });
    m_preparedUnits.assign(count, nullptr);
    const std::size_t members =
        std::max<std::size_t>(1, std::min({count / 8, platform::WorkerTeam::free_members(), m_workerCap}));
    std::vector<std::size_t> bounds(members + 1);
    for (std::size_t m = 0; m <= members; ++m)
        bounds[m] = count * m / members;
    const float dt = m_dt;
    const bool advection = CarriesAdvection();
    const bool plainRain = m_precipEnabled && m_paddyDamTypes.empty();
    // A member that throws leaves its block null; FreePreparedUnits frees the others.
    m_team.parallel_for(bounds,
                        [this, &made, dt, advection, plainRain](std::size_t n)
                        {
                            const std::size_t at = made[n];
                            CPlaneTwoSimUnit *unit = CPlaneTwoSimUnit::AllocateKept(
                                this, m_preparedIndex[at].first, dt, m_dxF, m_dyF, advection);
                            m_preparedUnits[at] = unit;
                            if (plainRain)
                                unit->AllocatePlainRain();
                        });
}

CPlaneTwoSimUnit *CPlaneTwoSim::TakePreparedUnit(std::uint64_t uid)
{
    if (m_preparedIndex.empty())
        return nullptr;
    const auto at =
        std::lower_bound(m_preparedIndex.begin(), m_preparedIndex.end(), std::pair{uid, std::size_t{0}});
    if (at == m_preparedIndex.end() || at->first != uid)
        return nullptr;
    return std::exchange(m_preparedUnits[static_cast<std::size_t>(at - m_preparedIndex.begin())], nullptr);
}

void CPlaneTwoSim::FreePreparedUnits()
{
    for (CPlaneTwoSimUnit *unit : m_preparedUnits)
        CPlaneTwoSimUnit::Free(unit);
    m_preparedUnits.clear();
    m_preparedIndex.clear();
}

// ---- Output iteration ------------------------------------------------------------------------

void CPlaneTwoSim::ReserveOutputBuffers(std::size_t blocks)
{
    while (m_outputBuffers.size() < 3 * blocks)
    {
        auto *group = static_cast<float *>(std::aligned_alloc(32, 3 * kOutputFloats * sizeof(float)));
        if (!group)
            throw std::bad_alloc();
        m_outputAllocations.push_back(group);
        for (std::size_t b = 0; b < 3; ++b)
            m_outputBuffers.push_back(group + b * kOutputFloats);
    }
}

bool CPlaneTwoSim::SetFirstUnit()
{
    if (m_units.empty())
        return false;
    m_iterUnit = 0;
    m_iterOrdinal = 0;
    ReserveOutputBuffers(m_units.size());
    return true;
}

bool CPlaneTwoSim::SetNextUnit()
{
    if (m_units.empty() || m_iterUnit >= m_units.size())
        return false;
    ++m_iterUnit;
    ++m_iterOrdinal;
    return m_iterUnit < m_units.size();
}

CPlaneTwoSimUnit *CPlaneTwoSim::CurrentUnit() const
{
    return m_iterUnit < m_units.size() ? m_units[m_iterUnit] : nullptr;
}

const float *CPlaneTwoSim::MaskedOutput(const float *values, std::size_t slot)
{
    const CPlaneTwoSimUnit *unit = CurrentUnit();
    // Blocks created since the iteration started have no buffers yet.
    ReserveOutputBuffers(static_cast<std::size_t>(m_iterOrdinal) + 1);
    float *out = m_outputBuffers[3 * static_cast<std::size_t>(m_iterOrdinal) + slot];
    const float dvm = m_depthValidMin;
    for (std::int32_t k = 0; k < kUnitElements; ++k)
        out[k] = unit->dep[k] > dvm ? values[k] : 0.0f;
    return out;
}

const float *CPlaneTwoSim::Output(float *CPlaneTwoSimUnit::*array, std::size_t slot)
{
    CPlaneTwoSimUnit *unit = CurrentUnit();
    if (!unit)
        return nullptr;
    return m_maskOutputs ? MaskedOutput(unit->*array, slot) : unit->*array;
}

const float *CPlaneTwoSim::GetDep()
{
    return Output(&CPlaneTwoSimUnit::dep, 0);
}

const float *CPlaneTwoSim::GetU()
{
    return Output(&CPlaneTwoSimUnit::u, 1);
}

const float *CPlaneTwoSim::GetV()
{
    return Output(&CPlaneTwoSimUnit::v, 2);
}

} // namespace PlaneTwo
