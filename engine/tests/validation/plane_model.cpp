/*
 * Runs a plane simulation through the engine's handle functions and turns its block arrays into
 * cell-keyed fields. The constructor registers FillGround, which maps a block's origin back to
 * cell indices and asks the ground function for every cell. After AdvanceTo, Read and StoredVolume
 * walk the blocks and keep the valid interior cells. SameBits then compares two such fields,
 * possibly from differently placed grids, while ScopedEnvironment brackets a run with a changed
 * environment variable.
 */
#include "plane_model.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace validation
{

namespace
{

constexpr int kSide = 32;

// Arrays are row-major, 32 by 32, with a one-cell border that readers skip, leaving 30 by 30
// cells. For example, k = 33 is row 1, column 1, the first interior cell, while k = 63 is row 1,
// column 31 and lies in the border.
bool Interior(int k)
{
    const int row = k / kSide;
    const int col = k % kSide;
    return row >= 1 && row <= 30 && col >= 1 && col <= 30;
}

} // namespace

PlaneModel::PlaneModel(const PlaneSettings &settings, GroundFunction ground)
    : m_settings(settings), m_ground(std::move(ground))
{
    m_ctrl = SkCtrl_Create();
    m_plane = SkPlane_Create(m_ctrl);
    SkPlane_SetDxy(m_plane, settings.dx, settings.dy);
    // Raw arrays: the masked copies would hide thin water.
    SkPlane_SetDepthValidMin(m_plane, settings.depthValidMin, 0);
    SkPlane_SetSpeedMax(m_plane, settings.speedMax);
    // The callback gets this object's address back, so the model must stay where it is while the
    // plane can call it; the deleted copy operations keep it there. The settings and the ground
    // function are already stored at this point.
    SkPlane_SetCallbackUserData(m_plane, this);
    SkPlane_SetCallbackGetGroundData(m_plane, &PlaneModel::FillGround);
    SkPlane_SetDtRange(m_plane, settings.dtMax, settings.dtMin);
    SkPlane_Configurate(m_plane);
    SkPlane_SetEquationMode(m_plane, settings.mode);
    if (settings.precip)
        SkPlane_EnablePrecip(m_plane, 1);
}

PlaneModel::~PlaneModel()
{
    // The plane was created on this controller and gets no destroy call of its own.
    SkCtrl_Destroy(m_ctrl);
}

bool PlaneModel::FillGround(void *user, double x0, double y0, SkPlaneGroundDataTable *table)
{
    const auto *model = static_cast<const PlaneModel *>(user);
    // Rounding absorbs the error of the division: an origin of 300 with dx = 10 must give 30 even
    // if the quotient comes out just below it, where truncation would give 29 and shift the whole
    // block by a cell.
    const auto i0 = static_cast<std::int32_t>(std::lround(x0 / model->m_settings.dx));
    const auto j0 = static_cast<std::int32_t>(std::lround(y0 / model->m_settings.dy));
    // The border cells are filled too, so the ground function must answer for indices outside the
    // area a case describes.
    for (int k = 0; k < kSide * kSide; ++k)
    {
        const CellGround g = model->m_ground(i0 + k % kSide, j0 + k / kSide);
        table->glev[k] = g.glev;
        table->manningN[k] = g.manningN;
        table->validS[k] = g.valid ? 1 : 0;
        table->sourceRate[k] = g.sourceRate;
    }
    return true;
}

double PlaneModel::AdvanceTo(double t)
{
    return SkCtrl_AdvanceTime(m_ctrl, t);
}

double PlaneModel::Time() const
{
    return SkCtrl_GetCurrentTime(m_ctrl);
}

void PlaneModel::ForEachBlock(const std::function<void(std::int32_t, std::int32_t, bool, const float *,
                                                       const std::uint8_t *)> &visit) const
{
    // The plane handle itself holds the iteration position, so a visitor must not start another
    // walk, such as Read or StoredVolume, on the same model.
    for (bool more = SkPlane_SetFirstUnit(m_plane); more; more = SkPlane_SetNextUnit(m_plane))
    {
        std::int32_t i0 = 0;
        std::int32_t j0 = 0;
        SkPlane_GetIj0(m_plane, &i0, &j0);
        visit(i0, j0, SkPlane_IsActive(m_plane), SkPlane_GetDep(m_plane), SkPlane_GetValidS(m_plane));
    }
}

PlaneField PlaneModel::Read() const
{
    PlaneField field;
    for (bool more = SkPlane_SetFirstUnit(m_plane); more; more = SkPlane_SetNextUnit(m_plane))
    {
        std::int32_t i0 = 0;
        std::int32_t j0 = 0;
        SkPlane_GetIj0(m_plane, &i0, &j0);
        const float *dep = SkPlane_GetDep(m_plane);
        const float *u = SkPlane_GetU(m_plane);
        const float *v = SkPlane_GetV(m_plane);
        const float *wlev = SkPlane_GetWlev(m_plane);
        const std::uint8_t *valid = SkPlane_GetValidS(m_plane);
        for (int k = 0; k < kSide * kSide; ++k)
        {
            if (Interior(k) && valid[k])
                field[{i0 + k % kSide, j0 + k / kSide}] = {dep[k], u[k], v[k], wlev[k]};
        }
    }
    return field;
}

double PlaneModel::StoredVolume() const
{
    // Float depths are added in double and the cell area is applied once at the end, which keeps
    // small depths from being lost in a large sum.
    double sum = 0.0;
    ForEachBlock(
        [&sum](std::int32_t, std::int32_t, bool, const float *dep, const std::uint8_t *valid)
        {
            for (int k = 0; k < kSide * kSide; ++k)
            {
                if (Interior(k) && valid[k])
                    sum += dep[k];
            }
        });
    return sum * m_settings.dx * m_settings.dy;
}

ScopedEnvironment::ScopedEnvironment(const char *name, const char *value) : m_name(name)
{
    // The value is copied because a later setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was unset, which differs from set but empty.
    if (const char *previous = std::getenv(name))
        m_previous = previous;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Nested scopes on one name must end in reverse order of creation, or an inner value is
    // restored last.
    if (m_previous)
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

bool SameBits(const PlaneField &a, const PlaneField &b, CellKey shift, std::string *where)
{
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    // Returns false in every case so that callers can report and leave in one statement; a null
    // `where` skips the text.
    const auto differ = [&](const CellKey &key, const char *what)
    {
        if (where)
        {
            std::ostringstream text;
            text << "cell (" << key.first << ", " << key.second << "): " << what;
            *where = text.str();
        }
        return false;
    };
    // Comparing bits makes -0 count as not at rest. The level is left out of the test.
    const auto dryAtRest = [&](const CellState &c)
    { return bits(c.dep) == 0 && bits(c.u) == 0 && bits(c.v) == 0; };
    for (const auto &[key, x] : a)
    {
        // With a shift of (30, 0), cell (5, 7) of `a` is matched with (35, 7) of `b`.
        const auto it = b.find({key.first + shift.first, key.second + shift.second});
        if (it == b.end())
        {
            if (!dryAtRest(x))
                return differ(key, "missing in the second field while wet or moving in the first");
            continue;
        }
        const CellState &y = it->second;
        if (bits(x.dep) != bits(y.dep))
            return differ(key, "depth differs");
        if (bits(x.u) != bits(y.u))
            return differ(key, "u differs");
        if (bits(x.v) != bits(y.v))
            return differ(key, "v differs");
        if (bits(x.wlev) != bits(y.wlev))
            return differ(key, "level differs");
    }
    // The first pass cannot see cells held by `b` alone, so this one looks for them, naming them
    // by the keys of `a`.
    for (const auto &[key, y] : b)
    {
        if (!a.count({key.first - shift.first, key.second - shift.second}) && !dryAtRest(y))
            return differ({key.first - shift.first, key.second - shift.second},
                          "missing in the first field while wet or moving in the second");
    }
    return true;
}

bool ProcessorHasAvx2Fma()
{
    // Needed before the feature queries when this is called ahead of static constructors, and
    // harmless otherwise.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace validation
