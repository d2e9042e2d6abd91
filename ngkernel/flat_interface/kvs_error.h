// The result codes of the flat interface: the table from the object
// interface's exception codes to KVSERR_ codes, the names of the codes, and
// the one call frame that every exported KVS_ function runs its work in.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ERROR_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ERROR_H

#include <map>
#include <new>
#include <string>
#include <type_traits>

#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/interface_exception.h"

class KvsError {
 public:
  // "file : <module>, line : <line>, code : <code>".
  static std::string buildAddInfo(const std::string& module, int line, int code);
  // The code for a caught exception.  A code that maps to
  // KVSERR_NOT_YET_IMPLEMENTED, and the exception code 90050 (which maps to
  // success), print four lines (Func, Code, Info, Comm) to standard output.
  static long caughtInterfaceException(const std::string& function,
                                       const NSKorvel::NSInterface::InterfaceException& e);
  // KVSERR_UNSPECIFIED_ERROR, silently.
  static long caughtUnknownException(const std::string& function);
  // The mapped code, KVSERR_UNSPECIFIED_ERROR for an exception code without
  // entry; prints nothing.
  static long kvsCode(long exception_code);
  // What ended the calling thread's latest KVS_ call: the additional text
  // of the exception it raised, followed by " (" + the kernel exception's
  // own text + ")" where the exception came from the kernel with one (the
  // particular cause, e.g. the missing cipher settings); empty when the
  // call raised nothing or its exception mapped to KVSERR_OK.  Each call made through kvsFrame
  // starts it empty. At most 2047 bytes (a longer text is cut).
  static const char* lastFailureText() noexcept;
  static void clearLastFailure() noexcept;
  // The code's name, or its decimal text.  The text stays valid and
  // unchanged for the life of the process (one stored text per number).
  static const std::string& getErrorString(long code);

  // The table itself, for whoever needs to walk it (tests, fuzzing).
  static const std::map<long, long>& exceptionMap();
  static const std::map<long, std::string>& errorNameMap();

 private:
  KvsError();
  static KvsError& getInstance();
  void initInterfaceExceptionMap();
  void initErrorNameMap();

  std::map<long, long> exception_map_;
  std::map<long, std::string> name_map_;
  std::map<long, std::string> number_texts_;
};

// Raises InterfaceException `code` with the additional text naming the
// module and the raising line.
[[noreturn]] void kvsRaise(const char* module, int line, int code);
#define KVS_RAISE(module, code) kvsRaise(module, __LINE__, (code))

// The call frame: runs `work` and turns whatever it throws into a code.
// `work` returns nothing (result 0) or a long result of its own.
template <class Work>
long kvsFrame(const char* function, Work&& work) noexcept {
  KvsError::clearLastFailure();
  try {
    // Cleared again after the work: a KVS_ call inside it may have failed.
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      KvsError::clearLastFailure();
      return KVSERR_OK;
    } else {
      const long result = static_cast<long>(work());
      KvsError::clearLastFailure();
      return result;
    }
  } catch (const NSKorvel::NSInterface::InterfaceException& e) {
    return KvsError::caughtInterfaceException(function, e);
  } catch (const std::bad_alloc&) {
    return KVSERR_OUT_OF_MEM;
  } catch (...) {
    return KvsError::caughtUnknownException(function);
  }
}

// Raises 90029 (KVSERR_NULL_POINTER) for the first null pointer among the
// arguments, in argument order.
inline void kvsCheckPointers() {}
template <class First, class... Rest>
void kvsCheckPointers(const First* first, const Rest*... rest) {
  if (first == nullptr)
    KVS_RAISE("kvsfunc", NSKorvel::NSInterface::InterfaceException::NULL_POINTER);
  kvsCheckPointers(rest...);
}

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ERROR_H
