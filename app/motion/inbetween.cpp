// The in-between animation window.
#include "app/motion/inbetween.h"

#include "app/shell/appcntxt.h"
#include "app/shell/kvdlgutil.h"
#include "graphic/bdm.h"

extern "C" {

int KV_InBetweenDisableMovie(int flag) {
  if (const DM_ID box = KV_FindObject("W_KV_AnimationInBetween.CB_GenerateMovieFile")) {
    BdmSetBoolean(box, DMA_active, 0, flag == 0 ? DM_TRUE : DM_FALSE);
    BdmUpdateScreen(KV_GetDialogID());
  }
  return 0;
}

}  // extern "C"
