// Tracked allocation of typed arrays for the modules of the curve library.
#ifndef KORVEL_GEOMKVS_GK_ALLOC_H
#define KORVEL_GEOMKVS_GK_ALLOC_H

#include <cstddef>

#include "base/memory.h"

namespace geomkvs {

// n elements of T from MemAllocF2 (null for n <= 0 or when memory is short).
template <class T>
T* NewArray(long long n, const char* file, int line) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(MemAllocF2(static_cast<std::size_t>(n) * sizeof(T), file, line));
}

// The same, zero-filled.
template <class T>
T* NewArray0(long long n, const char* file, int line) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(MemAlloc0F2(static_cast<std::size_t>(n) * sizeof(T), file, line));
}

template <class T>
void FreeArray(T** p) {
  if (*p) MemFreeF2(p, __FILE__, __LINE__);
}

}  // namespace geomkvs

#define GK_NEW(T, n) geomkvs::NewArray<T>((n), __FILE__, __LINE__)
#define GK_NEW0(T, n) geomkvs::NewArray0<T>((n), __FILE__, __LINE__)

#endif  // KORVEL_GEOMKVS_GK_ALLOC_H
