// A plane simulation built and read through the flat interface only: the ground comes from a
// function of the cell, the run advances through the controller, and the fields are read from
// the raw arrays of the output iteration (masking off).
#pragma once

#include "SkEngine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace validation
{

// What the ground-data callback gives one cell.
struct CellGround
{
    float glev = 0.0f;
    float manningN = 0.03f;
    bool valid = true;
    float sourceRate = 0.0f; // per-area source (m/s); -3.4028235e38 drains the cell completely
};

using GroundFunction = std::function<CellGround(std::int32_t i, std::int32_t j)>;

// The rate of a sink cell: whatever reaches it leaves the plane.
inline constexpr float kSinkRate = -3.4028235e38f;

struct PlaneSettings
{
    double dx = 10.0;
    double dy = 10.0;
    int mode = 2;
    float dtMax = 1.0f;
    float dtMin = 1.0f / 64.0f;
    float depthValidMin = 0.001f;
    float speedMax = 10.0f;
    bool precip = false;
};

// The state of one interior cell: depth and level at its centre, u on its -x face, v on its -y face.
struct CellState
{
    float dep = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float wlev = 0.0f;
};

using CellKey = std::pair<std::int32_t, std::int32_t>;
using PlaneField = std::map<CellKey, CellState>;

class PlaneModel
{
public:
    PlaneModel(const PlaneSettings &settings, GroundFunction ground);
    ~PlaneModel();
    PlaneModel(const PlaneModel &) = delete;
    PlaneModel &operator=(const PlaneModel &) = delete;

    SkCtrlHandle Ctrl() const { return m_ctrl; }
    SkPlaneHandle Plane() const { return m_plane; }
    const PlaneSettings &Settings() const { return m_settings; }

    // Runs the controller to t and returns the time reached (-1 when a step failed).
    double AdvanceTo(double t);
    double Time() const;

    // Every valid interior cell of every block.
    PlaneField Read() const;
    // Sum of depth times cell area over the valid interior cells, in double.
    double StoredVolume() const;
    // Calls visit(i0, j0, block is active, depths, valid flags) for every block.
    void ForEachBlock(const std::function<void(std::int32_t, std::int32_t, bool, const float *,
                                               const std::uint8_t *)> &visit) const;

private:
    static bool FillGround(void *user, double x0, double y0, SkPlaneGroundDataTable *table);

    PlaneSettings m_settings;
    GroundFunction m_ground;
    SkCtrlHandle m_ctrl = nullptr;
    SkPlaneHandle m_plane = nullptr;
};

// Sets an environment variable while it lives (the plane's lane width is read from one).
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const char *value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// Whether two fields agree bit for bit; `shift` is added to the keys of `a` before they are looked
// up in `b`. A cell that only one field holds (its block exists in one layout only) must be dry
// and at rest there: depth, u and v all +0. Reports the first difference through `where`.
bool SameBits(const PlaneField &a, const PlaneField &b, CellKey shift, std::string *where);

// The 8-lane kernels run only on processors with AVX2 and FMA.
bool ProcessorHasAvx2Fma();

} // namespace validation
