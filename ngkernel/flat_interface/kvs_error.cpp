#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_failure.h"

#include <algorithm>
#include <cstring>
#include <iostream>

using NSKorvel::NSInterface::InterfaceException;

KvsError::KvsError() {
  initInterfaceExceptionMap();
  initErrorNameMap();
}

KvsError& KvsError::getInstance() {
  static KvsError instance;
  return instance;
}

void KvsError::initInterfaceExceptionMap() {
#define KVS_EXCEPTION(exception_code, result) exception_map_.emplace(exception_code, result);
#include "ngkernel/flat_interface/kvs_exception_map.def"
}

void KvsError::initErrorNameMap() {
#define KVS_BASE_ERROR(name, value) name_map_.emplace(value, #name);
#define KVS_BASE_CONST(type, name, value, named)
#include "base/kvs_base_constants.def"
#define KVS_ERROR(name, value) name_map_.emplace(value, #name);
#include "ngkernel/flat_interface/kvs_errors.def"
}

const std::map<long, long>& KvsError::exceptionMap() { return getInstance().exception_map_; }
const std::map<long, std::string>& KvsError::errorNameMap() { return getInstance().name_map_; }

std::string KvsError::buildAddInfo(const std::string& module, int line, int code) {
  return "file : " + module + ", line : " + std::to_string(line) +
         ", code : " + std::to_string(code);
}

long KvsError::kvsCode(long exception_code) {
  const auto& map = getInstance().exception_map_;
  const auto it = map.find(exception_code);
  return it == map.end() ? static_cast<long>(KVSERR_UNSPECIFIED_ERROR) : it->second;
}

namespace {
// Per thread: callers on different threads each see their own.  A plain
// buffer, not a string: KVS_End runs while the process exits, after the
// thread's objects with destructors are gone.  Longer texts are cut.
constexpr std::size_t kFailureTextSize = 2048;
thread_local char last_failure[kFailureTextSize];
thread_local char last_kernel[kFailureTextSize];

void copyCut(char* into, const std::string& text) noexcept {
  const std::size_t n = std::min(text.size(), kFailureTextSize - 1);
  std::memcpy(into, text.data(), n);
  into[n] = '\0';
}

void recordFailure(const InterfaceException& e) noexcept {
  last_failure[0] = '\0';
  last_kernel[0] = '\0';
  copyCut(last_kernel, e.getKernelInfo());
  try {
    // The text a user reads: without the kernel's source file and line.
    std::string text = e.getAdditionalInfo();
    if (text.rfind("File: ", 0) == 0) {
      const std::size_t line = text.find(", Line: ");
      if (line != std::string::npos) {
        std::size_t end = line + 8;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        text.erase(0, end);
      }
    }
    if (!e.getKernelInfo().empty()) text += " (" + e.getKernelInfo() + ")";
    const std::size_t n = std::min(text.size(), kFailureTextSize - 1);
    std::memcpy(last_failure, text.data(), n);
    last_failure[n] = '\0';
  } catch (...) {
    // Without memory for the text it stays empty; the code tells the failure.
  }
}
}  // namespace

const char* KvsError::lastFailureText() noexcept { return last_failure; }
void KvsError::clearLastFailure() noexcept {
  last_failure[0] = '\0';
  last_kernel[0] = '\0';
}

long KvsError::caughtInterfaceException(const std::string& function, const InterfaceException& e) {
  const long code = e.getErrorcode();
  const long result = kvsCode(code);
  if (result != KVSERR_OK) recordFailure(e);
  if (result == KVSERR_NOT_YET_IMPLEMENTED) {
    std::cout << "  Func : " << function << "\n"
              << "  Code : " << code << "\n"
              << "  Info : " << e.getAdditionalInfo() << "\n"
              << "  Comm : " << getErrorString(KVSERR_NOT_YET_IMPLEMENTED) << std::endl;
  }
  if (code == InterfaceException::OK) {
    std::cout << "  Func : " << function << "\n"
              << "  Code : " << code << "\n"
              << "  Info : " << e.getAdditionalInfo() << "\n"
              << "  Comm : empty functionality" << std::endl;
  }
  return result;
}

long KvsError::caughtUnknownException(const std::string&) { return KVSERR_UNSPECIFIED_ERROR; }

const std::string& KvsError::getErrorString(long code) {
  KvsError& self = getInstance();
  const auto it = self.name_map_.find(code);
  if (it != self.name_map_.end()) return it->second;
  // One text per number, kept for the process, so that a text handed out
  // earlier never changes under its reader.
  return self.number_texts_.emplace(code, std::to_string(code)).first->second;
}

void kvsRaise(const char* module, int line, int code) {
  throw InterfaceException(static_cast<InterfaceException::Errorcode>(code),
                           KvsError::buildAddInfo(module, line, code));
}

extern "C" const char* kvsLastKernelInfo(void) { return last_kernel; }
