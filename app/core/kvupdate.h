// The update registry (windows that follow the model register functions
// under a change mask; KV_UpdateAnalysis calls each matching one once) and
// the clear-all registry of the "New" command.
//
// The update registry (`KV_UpdateAnalysis`) and the clear-all registry
// (`KV_New`).
#ifndef KORVEL_APP_KVUPDATE_H
#define KORVEL_APP_KVUPDATE_H

extern "C" {

// Change bits the shell itself sends.
enum {
  KV_UPD_POSTURE = 0x1,
  KV_UPD_GEOMETRY = 0x10,
  KV_UPD_MANIKINS = 0x20,
  KV_UPD_LAYERNAME = 0x100000,
  KV_UPD_LAYERS = 0x200000,
  KV_UPD_ALL = 0x7fffffff,
};

using tUpdateFunc = void (*)(int unused);
using tClearAllFunc = void (*)(void* data);

// `window` names the dialog window the function belongs to ("" or null: none);
// the function is skipped while that window is hidden.
int KV_AddUpdateFunction(const char* window, int mask, tUpdateFunc function);
int KV_RemUpdateFunction(const char* window, int mask, tUpdateFunc function);
int KV_UpdateAnalysis(int mask);
int KV_RegisterClearAllCallback(tClearAllFunc function, void* data);
// The "New" command: asks (unless a macro plays), then calls every clear-all
// function, newest first, and updates everything.  0.
int KV_New();
// The update registrations (for the end of the program and tests).
void KV_ClearUpdateRegistry();

}  // extern "C"

#endif  // KORVEL_APP_KVUPDATE_H
