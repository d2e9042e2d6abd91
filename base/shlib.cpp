#include "base/shlib.h"

#include <dlfcn.h>

int ShlLoadLibrary(const char* path, void** handle) {
  if (!path || !handle) return BsxReturn(SHL_E_LOAD);
  *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  return BsxReturn(*handle ? BSX_NORMAL : SHL_E_LOAD);
}

int ShlFindSymbol(void* handle, const char* symbol, int /*kind*/, void** address) {
  if (!address) return BsxReturn(SHL_E_LOAD);
  *address = nullptr;
  if (!handle || !symbol) return BsxReturn(SHL_E_LOAD);
  dlerror();
  *address = dlsym(handle, symbol);
  return BsxReturn(*address ? BSX_NORMAL : SHL_E_LOAD);
}

int ShlUnloadLibrary(void** handle) {
  if (!handle || !*handle || dlclose(*handle) != 0) return BsxReturn(SHL_E_UNLOAD);
  *handle = nullptr;
  return BsxReturn(BSX_NORMAL);
}
