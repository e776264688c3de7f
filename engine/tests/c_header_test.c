/* SkEngine.h compiles as C11 and its exports link from C. */
#include "SkEngine.h"

#include <stdio.h>

/* Stream callback that drops the data; returning count reports the whole block as taken. */
static int64_t discard(void *user, void *buffer, int64_t count)
{
    (void)user;
    (void)buffer;
    return count;
}

int main(void)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    /* C11 has no empty initializer, so {0} is the portable way to set the whole table to zero or
       null. */
    SkDrawHandlerTable table = {0};
    SkEngineStreamHandle stream;
    if (!ctrl)
        return 1;
    SkCtrl_SetDrawHandlers(&table);
    SkCtrl_SetPrintLogCallback(NULL);
    if (SkCtrl_GetCurrentTime(ctrl) != 0.0 || SkCtrl_GetDt(ctrl) != 3.4028234663852886e38)
    {
        fprintf(stderr, "a new controller is not empty at time 0\n");
        return 1;
    }
    stream = SkEngineStream_Connect(NULL, discard, NULL);
    SkEngineStream_Disconnect(stream);
    SkCtrl_Destroy(ctrl);
    return 0;
}
