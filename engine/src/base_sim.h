// The operations through which the controller drives every simulator and every connector.
// The controller and the connectors use nothing else of them, so the order of calls given with
// each operation is the contract between the engine's classes.
#pragma once

class CLeveeSimCtrl;

// Simulator type codes (GetType).
inline constexpr char kSimTypeChannelNet = 2;
inline constexpr char kSimTypeRiver = 7;
inline constexpr char kSimTypeBldgZero = 0x15;
inline constexpr char kSimTypePlane = 0x16;
inline constexpr char kSimTypeLeveeOne = 0x17;

// Connector type codes (GetType).
inline constexpr char kConnTypeDR = 0x0f;  // drain network - river
inline constexpr char kConnTypeRR = 0x10;  // river - river
inline constexpr char kConnTypeDP = 0x12;  // drain network - plane
inline constexpr char kConnTypePR = 0x13;  // plane - river
inline constexpr char kConnTypeBR = 0x18;  // storage basin - river
inline constexpr char kConnTypeBP = 0x1d;  // storage basin - plane
inline constexpr char kConnTypeCaR = 0x22; // catchment - river
inline constexpr char kConnTypePdR = 0x26; // paddy area - river

// Every global step calls, on all simulators in registration order: GetDt (and GetType until
// the first plane is found) before the step, then SetTargetTime, Step, GetCurrentTime and
// ClearConnQa, each on all simulators before the next.
class CBaseSim
{
public:
    virtual ~CBaseSim() = default;
    virtual int GetIndex() const = 0;
    // The simulator's position among the controller's simulators, given once after registration.
    virtual void SetIndex(int index) = 0;
    virtual void SetTargetTime(double t) = 0;
    // Advances from the current time to the target time in as many internal steps as needed.
    // Throws int 1 (the step would fall below its smallest) or 2 (a non-finite state).
    virtual void Step() = 0;
    virtual double GetCurrentTime() const = 0;
    // The simulator's own stable step (s), a float widened.
    virtual double GetDt() const = 0;
    // Resets what connectors accumulated into the simulator during the global step.
    virtual void ClearConnQa() = 0;
    virtual char GetType() const = 0;

    // The two calls the controller makes on one kind only. SetDt lowers the step of the first
    // plane (type 0x16) to the global step; SetLeveeSimCtrl hands a levee-breach simulator
    // (type 0x17) the controller's breach order at registration. Other kinds ignore them.
    virtual void SetDt(float) {}
    virtual void SetLeveeSimCtrl(CLeveeSimCtrl *) {}
};

// After the simulators of a global step, on all connectors in creation order: Exchange with the
// controller's new current time, then PostStep.
class CBaseConn
{
public:
    virtual ~CBaseConn() = default;
    // Runs after every connector's Exchange (pump operation, breach bookkeeping).
    virtual void PostStep() = 0;
    // The two simulators joined, in the order fixed per connector kind; true when accepted.
    virtual bool SetSims(CBaseSim *a, CBaseSim *b) = 0;
    // Prepares the connector once both simulators are set and configured.
    virtual void Configurate() = 0;
    // Moves water for the interval since the previous call; t is the controller's current time.
    virtual void Exchange(double t) = 0;
    virtual char GetType() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual int GetIndex() const = 0;
    virtual int GetSim0Index() const = 0;
    virtual int GetSim1Index() const = 0;
};

// The common bodies of the exports that several connector kinds share under their own names.
inline bool ConnSetSims(CBaseConn &conn, CBaseSim *a, CBaseSim *b)
{
    return conn.SetSims(a, b);
}
inline void ConnConfigurate(CBaseConn &conn)
{
    conn.Configurate();
}
inline bool ConnConfigurateAccepted(CBaseConn &conn)
{
    conn.Configurate();
    return true;
}
