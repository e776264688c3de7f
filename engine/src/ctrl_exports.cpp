// The flat interface of the controller and the assimilation list.
#include "SkEngine.h"

#include "handles.h"
#include "levee_sim_ctrl.h"
#include "sim_ctrl.h"

#include <new>

// A failed allocation gives a null handle rather than an exception leaving the flat interface.
SK_API SkCtrlHandle SkCtrl_Create(void)
{
    return ToHandle<SkCtrlHandle>(new (std::nothrow) CSimCtrl);
}

// Frees the simulators, connectors and assimilation lists too, so an assimilation handle from this
// controller is dead afterwards.
SK_API void SkCtrl_Destroy(SkCtrlHandle ctrl)
{
    delete FromHandle<CSimCtrl>(ctrl);
}

SK_API double SkCtrl_AdvanceTime(SkCtrlHandle ctrl, double target_time)
{
    return FromHandle<CSimCtrl>(ctrl)->AdvanceTime(target_time);
}

SK_API double SkCtrl_GetCurrentTime(SkCtrlHandle ctrl)
{
    return FromHandle<CSimCtrl>(ctrl)->GetCurrentTime();
}

SK_API double SkCtrl_GetDt(SkCtrlHandle ctrl)
{
    return FromHandle<CSimCtrl>(ctrl)->GetDt();
}

SK_API void SkCtrl_InitLeveeSimCtrl(SkCtrlHandle ctrl, int group_per_river)
{
    CSimCtrl &controller = *FromHandle<CSimCtrl>(ctrl);
    controller.InitLeveeSimCtrl(group_per_river);
    // The order is null until a levee-breach simulator is registered, so this export has an effect
    // only after that. Handing out follows sorting because sorting moves the entries.
    if (CLeveeSimCtrl *order = controller.GetLeveeSimCtrl())
        LeveeOne::HandOutPrecedenceStates(*order);
}

SK_API SkAssimCtrlHandle SkAssimCtrl_Create(SkCtrlHandle ctrl)
{
    return ToHandle<SkAssimCtrlHandle>(FromHandle<CSimCtrl>(ctrl)->CreateAssimCtrl());
}

SK_API int SkAssimCtrl_Update(SkAssimCtrlHandle assim, double time)
{
    return FromHandle<CAssimCtrl>(assim)->Update(time);
}

SK_API void SkRiverAssim_FinishRegister(SkRiverAssimHandle) {}
