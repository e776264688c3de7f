// Hydraulic structures inside a river: weir, sluice, intake and movable weir. Each is a boundary
// condition at the upstream face of its cell (between the cell before it and its own cell) that
// owns a storage-basin structure, fills that structure's two side records from the river cells
// and writes the structure's result into the face's discharge and velocity.
//
// Under submerged flow the weir and the sluice keep the channel's momentum balance at the face,
// restricted to the flow area above the crest. The movable weir moves its crest with the level
// of the cell before it.
#pragma once

#include "river_bcond.h"

#include "basin/hydraulic_structure.h"

#include <cstdint>
#include <memory>

namespace RiverOne
{

inline constexpr int kBCondWeir = 17;
inline constexpr int kBCondSluice = 18;
inline constexpr int kBCondIntake = 19;
inline constexpr int kBCondMovableWeir = 20;

// The condition the factory makes for types 17 to 20; null for any other type.
std::unique_ptr<CBCond> MakeRiverStructure(int type);

class CBaseHydraulicStructure : public CBCond
{
public:
    virtual BldgZero::CBaseHydraulicStructure *GetStructure() { return m_structure.get(); }

    // The basin structure's two result records, then the upstream and the downstream side
    // record: 4 x 36 bytes.
    void SaveVar(SkEngineStream *stream) const override;
    void LoadVar(SkEngineStream *stream) override;

    const StructureSideRecord &UpstreamSide() const { return m_upSide; }
    const StructureSideRecord &DownstreamSide() const { return m_downSide; }

protected:
    explicit CBaseHydraulicStructure(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure)
        : m_structure(std::move(structure))
    {
    }
    // Side records for phase 2: levels and wet flags of the next state of up and own.
    void SetSidesFromNextState();

    std::unique_ptr<BldgZero::CBaseHydraulicStructure> m_structure;
    StructureSideRecord m_upSide{};
    StructureSideRecord m_downSide{};
};

// Weir (type 17); the sluice and the movable weir share its behaviour.
class CWeir : public CBaseHydraulicStructure
{
public:
    CWeir();
    int GetType() const override { return kBCondWeir; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;

    // Crest level c, with the crest's flow area and wetted perimeter in the own cell's section.
    void SetCrest(float c);
    BldgZero::CWeir &Basin() { return static_cast<BldgZero::CWeir &>(*m_structure); }

    float GetBaseLevel() const { return m_baseLevel; }
    float GetCrestLevel() const { return m_crestLevel; }
    float GetCrestArea() const { return m_crestArea; }
    float GetCrestPerimeter() const { return m_crestPerimeter; }
    int GetRegime() const { return m_regime; }

protected:
    explicit CWeir(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure);
    // Face discharge under submerged flow; false when no flow area or perimeter is left above the
    // crest, where the structure's result is taken instead.
    bool SubmergedFlow(float &q, float &u);

    float m_baseLevel = 0.0f;
    float m_crestLevel = 0.0f;
    float m_crestArea = 0.0f;
    float m_crestPerimeter = 0.0f;
    float m_uOwn = 0.0f;
    float m_qOwn = 0.0f;
    float m_uUp = 0.0f;
    float m_qUp = 0.0f;
    float m_uDown = 0.0f;
    float m_qDown = 0.0f;
    std::int32_t m_regime = 0;
};

// Sluice (type 18): a weir whose basin structure is a gate, closed until a height is set.
class CSluice : public CWeir
{
public:
    CSluice();
    int GetType() const override { return kBCondSluice; }
};

// Movable weir (type 20): rises below its lower action level, lowers above its upper one.
class CMovableWeir : public CWeir
{
public:
    enum State : std::int32_t
    {
        kDown = 0,
        kLowering = 1,
        kRising = 2,
        kUp = 3
    };

    int GetType() const override { return kBCondMovableWeir; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;

    void SetActionWaterDepth(float a, float b);
    void SetSpeed(float rising, float lowering)
    {
        m_risingSpeed = rising;
        m_loweringSpeed = lowering;
    }
    void SetUsualHeight(float h);
    void SetWidth(float w) { Basin().SetWidth(w); }

    float GetUsualHeight() const { return m_usualHeight; }
    float GetLowerActionLevel() const { return m_lowerAction; }
    float GetUpperActionLevel() const { return m_upperAction; }
    int GetState() const { return m_state; }

private:
    void ControlCrest();

    float m_usualHeight = 0.0f;
    float m_lowerAction = 0.0f;
    float m_upperAction = 0.0f;
    float m_risingSpeed = 0.0f;
    float m_loweringSpeed = 0.0f;
    std::int32_t m_state = kDown;
};

// Intake (type 19): withdraws through the face what its basin intake decides, never more in one
// step than the own cell holds.
class CIntake : public CBaseHydraulicStructure
{
public:
    CIntake();
    int GetType() const override { return kBCondIntake; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;
    BldgZero::CIntake &Basin() { return static_cast<BldgZero::CIntake &>(*m_structure); }
};

} // namespace RiverOne
