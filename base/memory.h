// Tracked memory: the allocators every procedural module uses for memory that
// may cross a library boundary.
//
// Each call carries the caller's source file and line.  The functions test
// their arguments, set the process-wide BSX result code (base/bsxresult.h) and
// null the caller's pointer variable on free.  Sizes from 1 to 1,000,000,000
// bytes are accepted; anything else gives MEM_E_BADSIZE.
//
// With a debug settings file named by BSXMEMDEBUGINI the allocators run in
// tracking mode (block headers, guard values, reports and statistics).  The
// mode is decided on the first call of an allocator or of MemFreeF2 and holds
// for the life of the process.  User blocks are aligned to 16 bytes in either
// mode.
//
// Not thread-safe: process-wide state, used from the system's one thread.
#ifndef KORVEL_BASE_MEMORY_H
#define KORVEL_BASE_MEMORY_H

#include <cstddef>

#include "base/bsxresult.h"

// Largest size the allocators, MemCopy, MemFill and MemCompare accept.
constexpr std::size_t kMemMaxSize = 1000000000u;

// Allocates `size` bytes of uninitialised memory (filled with the fill byte in
// tracking mode with filling on).  Null with MEM_E_BADSIZE for a size of 0 or
// above kMemMaxSize, null with MEM_E_NOMEM when the heap has none.
void* MemAllocF2(std::size_t size, const char* file, int line);

// As MemAllocF2, but the memory is set to zero.
void* MemAlloc0F2(std::size_t size, const char* file, int line);

// Resizes the block held in *pp (a null *pp allocates afresh).  On success the
// new block is returned; when it lies at another address (always for a null
// *pp) *pp is set to null and the result code is MEM_I_MOVE, else *pp is left
// and the result is normal.  The caller stores the returned pointer.  On
// failure null is returned and *pp and its block are left as they were.
void* MemReAllocF2(void** pp, std::size_t size, const char* file, int line);

// Frees the block held in *pp (nothing for null) and sets *pp to null in
// every case.  Always returns 0.
int MemFreeF2(void** pp, const char* file, int line);

// The same functions without a caller location (null file, line 0).
void* MemAllocF(std::size_t size);
void* MemAlloc0F(std::size_t size);
void* MemReAllocF(void** pp, std::size_t size);
int MemFreeF(void** pp);

// Typed forms of the functions that take the caller's pointer variable, so
// that C++ callers need no cast to void**.
template <class T>
T* MemReAllocF2(T** pp, std::size_t size, const char* file, int line) {
  void* p = const_cast<void*>(static_cast<const void*>(*pp));
  void* result = MemReAllocF2(&p, size, file, line);
  *pp = static_cast<T*>(p);
  return static_cast<T*>(result);
}
template <class T>
int MemFreeF2(T** pp, const char* file, int line) {
  void* p = const_cast<void*>(static_cast<const void*>(*pp));
  int result = MemFreeF2(&p, file, line);
  *pp = nullptr;
  return result;
}
template <class T>
T* MemReAllocF(T** pp, std::size_t size) {
  return MemReAllocF2(pp, size, nullptr, 0);
}
template <class T>
int MemFreeF(T** pp) {
  return MemFreeF2(pp, nullptr, 0);
}

// Tracking mode: writes the statistic of the live blocks through the debug
// output.  Otherwise does nothing.  Result normal.  Never decides the mode.
void MemStatistic();

// Releases the blocks kept on the freed-block list of the tracking mode, then
// calls MemStatistic.  Result normal.
void MemFinish();

// Forgets the decided mode: the next allocator call decides it again and
// reads BSXMEMDEBUGINI anew (for tests and the fuzz target of the settings
// file).  Kept freed blocks are released first.  Refused with -1 and
// MEM_E_ALLOC while a block of the tracking mode is live; else 0.
int MemRestartMode();

// Copies `length` bytes; overlapping areas are allowed.  0, or -1 with
// MEM_E_BADSIZE for a length of 0 or above kMemMaxSize.
int MemCopy(void* dst, const void* src, std::size_t length);

// Sets `length` bytes to `value`.  0, or -1 with MEM_E_BADVALUE (value above
// 255, tested first) or MEM_E_BADSIZE.
int MemFill(void* dst, unsigned value, std::size_t length);

// Compares `length` bytes as unsigned: -1, 0 or 1 as the first differing byte
// of a is smaller or greater.  0 with MEM_E_BADSIZE for a bad length.
int MemCompare(const void* a, const void* b, std::size_t length);

#endif  // KORVEL_BASE_MEMORY_H
