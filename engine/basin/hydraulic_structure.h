// Hydraulic structures between two water bodies: weir, sluice (gate), intake and drainage pump
// station. A structure knows nothing of rivers, basins or the plane: its owner fills two side
// records with the state of the water bodies (the upstream and the downstream side), asks it to
// Calculate, and reads the discharge from the two result records, which the structure owns.
// Everything runs on the controller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

class CTsRecord;
struct SkEngineStream;

// The state of one side as the owner hands it in, and the structure's result for that side.
// Results are saved and loaded as these raw 36 bytes.
struct StructureSideRecord
{
    float waterLevel;      // m
    float depth;           // m; in results the flow depth of the formula
    float bedLevel;        // m
    float velocity;        // m/s; in results the formula's velocity
    float discharge;       // m3/s; in results positive from the upstream to the downstream side
    float unused;          // read by no structure
    float riverDischarge;  // m3/s at the structure
    float availableVolume; // m3 available upstream
    uint8_t wet;           // the side holds water (tested != 0)
    uint8_t reserved;      // 0
    uint16_t available;    // bit k: the k-th float field above is supplied; bit 8: the wet flag
};

static_assert(std::is_standard_layout_v<StructureSideRecord> &&
              std::is_trivially_copyable_v<StructureSideRecord>);
static_assert(sizeof(StructureSideRecord) == 36);
static_assert(offsetof(StructureSideRecord, waterLevel) == 0);
static_assert(offsetof(StructureSideRecord, depth) == 4);
static_assert(offsetof(StructureSideRecord, bedLevel) == 8);
static_assert(offsetof(StructureSideRecord, velocity) == 12);
static_assert(offsetof(StructureSideRecord, discharge) == 16);
static_assert(offsetof(StructureSideRecord, unused) == 20);
static_assert(offsetof(StructureSideRecord, riverDischarge) == 24);
static_assert(offsetof(StructureSideRecord, availableVolume) == 28);
static_assert(offsetof(StructureSideRecord, wet) == 32);
static_assert(offsetof(StructureSideRecord, reserved) == 33);
static_assert(offsetof(StructureSideRecord, available) == 34);

// Availability bits of StructureSideRecord::available.
inline constexpr uint16_t kSideHasLevel = 0x001;
inline constexpr uint16_t kSideHasDepth = 0x002;
inline constexpr uint16_t kSideHasBedLevel = 0x004;
inline constexpr uint16_t kSideHasVelocity = 0x008;
inline constexpr uint16_t kSideHasDischarge = 0x010;
inline constexpr uint16_t kSideHasUnused = 0x020;
inline constexpr uint16_t kSideHasRiverDischarge = 0x040;
inline constexpr uint16_t kSideHasVolume = 0x080;
inline constexpr uint16_t kSideHasWet = 0x100;

namespace BldgZero
{

// Structure type codes (GetType).
inline constexpr char kStructureIntake = 0x19;
inline constexpr char kStructureWeir = 0x1a;
inline constexpr char kStructureSluice = 0x1b;
inline constexpr char kStructureDrainagePump = 0x21;

class CBaseHydraulicStructure
{
public:
    virtual ~CBaseHydraulicStructure() = default;
    CBaseHydraulicStructure(const CBaseHydraulicStructure &) = delete;
    CBaseHydraulicStructure &operator=(const CBaseHydraulicStructure &) = delete;

    virtual char GetType() const = 0;
    // Prepares the structure once its sides are set.
    virtual void Configurate() = 0;
    // Computes the result records from the two side records.
    virtual void Calculate() = 0;
    // Evaluates time-dependent settings at t (s).
    virtual void SetTime(double t) = 0;
    // The owner's records, not owned; they must outlive the structure's use of them.
    virtual void SetUpstreamSide(StructureSideRecord *side) { m_upstream = side; }
    virtual void SetDownstreamSide(StructureSideRecord *side) { m_downstream = side; }
    virtual StructureSideRecord *GetUpstreamResult() { return &m_upstreamResult; }
    virtual StructureSideRecord *GetDownstreamResult() { return &m_downstreamResult; }
    // The upstream then the downstream result record, 36 raw bytes each, as data (no tag).
    virtual void SaveResults(SkEngineStream *stream);
    // Reads those 72 bytes back into the two result records and nothing else.
    virtual void LoadResults(SkEngineStream *stream);

protected:
    CBaseHydraulicStructure(uint16_t upstreamBits, uint16_t downstreamBits);

    // Both sides given, each with all the availability bits asked for.
    bool SidesSupply(uint16_t bits) const;
    // Writes the discharge (and where given velocity and depth) into both result records.
    void SetResultDischarge(float q);
    void SetResultFlow(float q, float v);
    void SetResultFlow(float q, float v, float d);

    StructureSideRecord *m_upstream = nullptr;
    StructureSideRecord *m_downstream = nullptr;
    StructureSideRecord m_upstreamResult{};
    StructureSideRecord m_downstreamResult{};
};

// Overflow weir: discharge = q x C x width with q from the two-regime weir formula over the
// highest of its crest and both bed levels.
class CWeir : public CBaseHydraulicStructure
{
public:
    CWeir();
    char GetType() const override { return kStructureWeir; }
    void Configurate() override {}
    void Calculate() override;
    void SetTime(double) override {}

    void SetWidth(float width) { m_width = width; }
    void SetGroundLevel(float crest) { m_crestLevel = crest; }
    void SetCoef(float cf, float cs, float c);

    bool IsEnabled() const { return m_enabled != 0; }
    float GetWidth() const { return m_width; }
    float GetCrestLevel() const { return m_crestLevel; }
    float GetFreeCoef() const { return m_freeCoef; }
    float GetSubmergedCoef() const { return m_submergedCoef; }
    float GetDischargeCoef() const { return m_dischargeCoef; }
    int GetRegime() const { return m_regime; }

protected:
    // Crest used by the calculation: the highest of the crest level and both bed levels.
    float CalculationCrest() const;

    uint8_t m_enabled = 1;
    float m_width = 0.0f;
    float m_crestLevel = -3.4028235e38f;
    float m_freeCoef;
    float m_submergedCoef;
    float m_dischargeCoef = 1.0f;
    float m_usedCrest = 0.0f;
    float m_velocity = 0.0f;
    float m_depth = 0.0f;
    int m_regime = 0;
};

// Gate whose lower edge stands `opening height` above the crest. It calculates only once a
// height of 0 or more was set; a height of 0 or less shuts it for good.
class CSluice : public CWeir
{
public:
    CSluice();
    char GetType() const override { return kStructureSluice; }
    void Calculate() override;

    void SetHeight(float h);
    void SetGroundLevel(float z);
    // Cf, the three orifice and weir coefficients, and the multiplier C. The calculation uses
    // the fixed gate coefficients and only the multiplier of these.
    void SetCoef(float c1, float c2, float c3, float c4, float c5);

    float GetOpeningHeight() const { return m_openingHeight; }
    float GetGateLevel() const { return m_gateLevel; }
    float GetOrificeCoef(int k) const { return m_orificeCoef[k]; }

private:
    float m_openingHeight = -1.0f;
    float m_gateLevel;
    float m_orificeCoef[3];
};

// Intake: a withdrawal from the upstream side set by a fixed rate or quantity or by a rule
// table, clamped to [lower, upper]; at or above the exceptional level it takes the whole river
// discharge.
class CIntake : public CBaseHydraulicStructure
{
public:
    // Modes and the table each one reads.
    enum Mode : int
    {
        kModeNone = 0,
        kModeFixedRate = 1,          // river discharge x rate
        kModeFixedQuantity = 2,      // the quantity
        kModeUpperDischarge = 3,     // extrapolating table of the river discharge
        kModeUpperVolume = 4,        // table of the available volume
        kModeUpperWaterLevel = 5,    // extrapolating table of the upstream level
        kModeTime = 6,               // table of time, evaluated by SetTime
        kModeRateUpperDischarge = 7, // table of the river discharge giving a rate
    };

    CIntake();
    ~CIntake() override;
    char GetType() const override { return kStructureIntake; }
    void Configurate() override {}
    void Calculate() override;
    void SetTime(double t) override;

    void SetFixedRate(float r);
    void SetFixedQuantity(float q);
    // Modes 3 to 7 with their table; null arrays or a count below 1 change nothing.
    void SetTable(Mode mode, const float *xs, const float *ys, int count);
    void SetExceptionalWaterLevel(float level) { m_exceptionalLevel = level; }
    void SetUpperLimit(float q) { m_upperLimit = q; }
    void SetLowerLimit(float q) { m_lowerLimit = q; }

    int GetMode() const { return m_mode; }
    const CTsRecord *GetTable() const { return m_table.get(); }

private:
    float TableAt(float x);

    uint8_t m_enabled = 1;
    int m_mode = kModeNone;
    float m_fixedRate = 0.0f;
    float m_fixedQuantity = 0.0f;
    float m_lowerLimit = 0.0f;
    float m_upperLimit = 3.4028235e38f;
    std::unique_ptr<CTsRecord> m_table;
    float m_exceptionalLevel = 3.4028235e38f;
};

} // namespace BldgZero
