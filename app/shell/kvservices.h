// The program's windows joined to the services: each folder's registration
// (`KV_Register<Folder>`, app/<folder>/callbacks.h: its dialog callbacks into
// the registry of app/core/kvcallbacks.h, its calls upwards into the typed
// setters of the folders below) in the layers' order, then the assembly's own
// calls upwards.  The program's library does it when it loads.  A program that calls only services
// but wants the windows behind them (the built-in macro commands, the grid's configuration section)
// calls it itself, which also keeps the library loaded.  A second call changes nothing.
#ifndef KORVEL_APP_SHELL_KVSERVICES_H
#define KORVEL_APP_SHELL_KVSERVICES_H

extern "C" {

void KV_JoinServices(void);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_KVSERVICES_H
