// Run-time values of message variables.
#include <cstring>

#include "base/avl_tree.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/msgtree.h"
#include "base/str.h"

namespace {

// Whether the facility's files define the variable (in any language when
// the index is loaded, in the default language when searched directly).
bool Defined(FacilityList* f, const char* name) {
  if (f->use_count >= 0) return AVL_Contains_Element(f->variables, name, nullptr) != 0;
  std::FILE* file = nullptr;
  if (MsgOpenRecord(f, name, 1, &file) != 0) return false;
  MsgFileClose(file);
  return true;
}

}  // namespace

int MsgSetVariable(int facility, const char* name, const char* value) {
  if (!name || !value) return BsxReturn(MSG_E_BADARG);
  FacilityList* f = nullptr;
  if (MsgFindFacility(facility, &f) != 0) return -1;
  if (!Defined(f, name)) return BsxReturn(MSG_E_NOVAR);
  if (!f->runtime && !(f->runtime = MsgCreateRuntimeTree())) return BsxReturn(MSG_E_NOMEM);
  char* copy = StrNewF2(value, __FILE__, __LINE__);
  if (!copy) return BsxReturn(MSG_E_NOMEM);
  void* data = nullptr;
  if (AVL_Contains_Element(f->runtime, name, &data)) {
    auto* v = static_cast<MsgRuntimeValue*>(data);
    StrFreeF2(&v->value, __FILE__, __LINE__);
    v->value = copy;
    v->size = static_cast<int>(std::strlen(copy));
    return BsxReturn(BSX_NORMAL);
  }
  auto* v = static_cast<MsgRuntimeValue*>(MemAllocF2(sizeof(MsgRuntimeValue), __FILE__, __LINE__));
  char* key = v ? StrNewF2(name, __FILE__, __LINE__) : nullptr;
  if (!key || AVL_Insert_Element(f->runtime, key, v) != 0) {
    if (key) StrFreeF2(&key, __FILE__, __LINE__);
    if (v) MemFreeF2(&v, __FILE__, __LINE__);
    StrFreeF2(&copy, __FILE__, __LINE__);
    return BsxReturn(MSG_E_NOMEM);
  }
  v->value = copy;
  v->size = static_cast<int>(std::strlen(copy));
  return BsxReturn(BSX_NORMAL);
}
