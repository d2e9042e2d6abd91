// Plug-in modules: shared libraries named in the module list "KorvelModules"
// ("%LOCAL_DIR%/KorvelModules", else "%KORVEL_RT%/KorvelModules"), loaded at
// the end of the initialisation chain.  Each line reads "<system> : <module>";
// it applies when the system word is "all" or the value of SYSTEM.  The
// library is "mod_<module>.so" in "%LOCAL_DIR%/modules" (preferred) or
// "%KORVEL_BIN%/modules", its dialog "mod_<module>.dlg" in
// "%LOCAL_DIR%/modules" or "%KORVEL_DIALOG%/modules".  A module exports
// `int MOD_Init(int versionFlag)` (0 stay loaded, 363 do not load, anything
// else a failure) and `void MOD_GetVersion(long*, long*, long*)`.  A module
// name that is not a plain file-name word is refused.  GUI thread only.
//
// Plug-in modules "mod_<name>.so" of the module list "KorvelModules"
// (`%LOCAL_DIR%` before `%KORVEL_RT%`; the library in `%LOCAL_DIR%/modules`
// before `%KORVEL_BIN%/modules`), their dialogs, the menus they add after
// given entries; without a list SYSTEM need not be set.
#ifndef KORVEL_APP_SHELL_MODULES_H
#define KORVEL_APP_SHELL_MODULES_H

#include "platform/dialog/dm.h"

extern "C" {

// The module list: 0, 1 when the list cannot be opened, 23 when SYSTEM is
// unset or a line is malformed (error 23; the lines before it are loaded).
// A module that cannot be loaded shows error 294 and the next line is read.
int KV_LoadModuleList(int versionFlag);
// Finds, loads and initialises one module: 0 (also for 363) or 294.
int KV_LoadModule(const char* name, int versionFlag);
// Loads the module's dialog file: 0 and the dialog, or 1.
int KV_LoadModuleDialog(const char* name, DM_ID* dialog);

// The entry function of a module's menu item.
typedef int (*tModuleEntryFunc)(void);
// Create a menu, a menu item or a separator from their models (M_ME,
// M_MI_ModuleEntry, M_MS) below `parent`, directly after `after` (null: the
// end).  0, or 1.
int KV_CreateMenu(DM_ID parent, DM_ID after, const char* title, DM_ID* menu);
int KV_CreateMenuItem(DM_ID parent, DM_ID after, const char* text, tModuleEntryFunc entry,
                      DM_ID* item);
int KV_CreateHorizontalRuler(DM_ID parent, DM_ID after, DM_ID* separator);
// The menu item's callback: runs its entry function and shows a non-zero
// result as that error message in W_KV_Main.  Always 1.
int KV_InvokeModuleEntryFunc(DM_ID item);

// The number of modules loaded (tests).
int KV_LoadedModuleCount(void);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_MODULES_H
