// Loading shared libraries and finding their functions.
#ifndef KORVEL_BASE_SHLIB_H
#define KORVEL_BASE_SHLIB_H

#include "base/bsxresult.h"

constexpr BsxResult SHL_E_LOAD = 0x080F0302;    // library not loaded or symbol not found
constexpr BsxResult SHL_E_UNLOAD = 0x080F01BA;  // library not unloaded

// Loads the library at `path` (the dynamic loader's search rules) into
// *handle.  0, or -1 with SHL_E_LOAD.
int ShlLoadLibrary(const char* path, void** handle);
// Stores the address of `symbol` (null when not found); `kind` is not used.
// 0, or -1 with SHL_E_LOAD.
int ShlFindSymbol(void* handle, const char* symbol, int kind, void** address);
// Unloads the library and nulls *handle.  0, or -1 with SHL_E_UNLOAD.
int ShlUnloadLibrary(void** handle);

#endif  // KORVEL_BASE_SHLIB_H
