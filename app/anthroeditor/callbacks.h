// The registration of the anthropometry editor folder (`KV_RegisterAnthroEditor`): the names the
// dialog calls its windows' functions by, bound to them, and the calls up
// the layers the folder installs in the services below it.  The program's
// assembly calls it once while the program loads, in the layers' order
// (app/shell/kvservices.cpp).
#ifndef KORVEL_APP_ANTHROEDITOR_CALLBACKS_H
#define KORVEL_APP_ANTHROEDITOR_CALLBACKS_H

extern "C" {

// Adds the folder's rows to the callback registry (app/core/kvcallbacks.h)
// and installs its calls upwards.  A second call changes nothing.
void KV_RegisterAnthroEditor(void);

}  // extern "C"

#endif  // KORVEL_APP_ANTHROEDITOR_CALLBACKS_H
