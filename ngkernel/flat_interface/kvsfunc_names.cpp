// The names of result codes and constants, and the release of texts.
#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_names.h"

extern "C" const char* kvsErrorString(long code) {
  try {
    return KvsError::getErrorString(code).c_str();
  } catch (...) {
    return "";
  }
}

extern "C" const char* kvsParamString(long constant) {
  try {
    return KvsEnum::getInstance().getParamString(constant).c_str();
  } catch (...) {
    return "";
  }
}

extern "C" void kvsFreeString(char** text) {
  if (text) MemFreeF2(text, __FILE__, __LINE__);
}

extern "C" const char* kvsLastErrorInfo(void) { return KvsError::lastFailureText(); }
