// The calling frame shared by the functions of the geometry interface: the
// store taken for one call, and the guard that keeps modeller failures (and
// any other exception) from crossing the C boundary.
#ifndef KORVEL_GEOM_KGS_FRAME_H
#define KORVEL_GEOM_KGS_FRAME_H

#include <new>

#include "base/memory.h"
#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"

namespace kgs_frame {

// The store, taken at construction and given back at destruction.
class Store {
 public:
  Store() : gm_(GEOMETRY_MANAGER::Exemplar("korvel.jou")) {}
  ~Store() { gm_->Lose(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  GEOMETRY_MANAGER* operator->() const { return gm_; }
  GEOMETRY_MANAGER* get() const { return gm_; }

 private:
  GEOMETRY_MANAGER* gm_;
};

// The body's result, or `failure` when it throws (a failed allocation gives
// KVSERR_OUT_OF_MEM).
template <class F>
long Guarded(long failure, F body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return KVSERR_OUT_OF_MEM;
  } catch (...) {
    return failure;
  }
}

// The answer of a data function whose modeller call failed.
constexpr long kModellerFailed = 5;

// A tracked copy of the text under the module's source name.
inline char* NewString(const std::string& text, const char* module) {
  char* s = StrNewF2(text.c_str(), module, __LINE__);
  if (s == nullptr) throw std::bad_alloc();
  return s;
}

// A zeroed tracked array of n elements (null for n of 0).
template <class T>
T* NewArray(long n, const char* module) {
  if (n <= 0) return nullptr;
  void* p = MemAlloc0F2(sizeof(T) * static_cast<std::size_t>(n), module, __LINE__);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace kgs_frame

#endif  // KORVEL_GEOM_KGS_FRAME_H
