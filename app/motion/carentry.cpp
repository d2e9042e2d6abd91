// The car entry analysis: ending its picks.
#include "app/motion/carentry.h"

#include "app/shell/kvmessage.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"

extern "C" {

int KV_CarEntryStopAdding() {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

}  // extern "C"
