// The registration of the services folder (`KV_RegisterCore`): the names the
// dialog calls the services' functions by (workspaces, undo, macros, options,
// table fields ...), bound to them.  The services call nothing above them,
// so it installs no calls upwards.  The program's assembly calls it once
// while the program loads, first of the layers (app/shell/kvservices.cpp).
#ifndef KORVEL_APP_CORE_CALLBACKS_H
#define KORVEL_APP_CORE_CALLBACKS_H

extern "C" {

// Adds the folder's rows to the callback registry (app/core/kvcallbacks.h).
// A second call changes nothing.
void KV_RegisterCore(void);

}  // extern "C"

#endif  // KORVEL_APP_CORE_CALLBACKS_H
