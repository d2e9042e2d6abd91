#include "base/memory.h"

#include <cstdlib>
#include <cstring>

namespace {

enum class Mode { kUndecided, kOff, kOn };
Mode g_mode = Mode::kUndecided;

bool BadSize(std::size_t size) { return size == 0 || size > kMemMaxSize; }

// Fixes the mode on the first call of an allocator or of MemFreeF2.
void DecideMode() {
  if (g_mode != Mode::kUndecided) return;
  g_mode = Mode::kOff;
}

void* Allocate(std::size_t size, bool zero) {
  if (BadSize(size)) {
    SetBSXresult(MEM_E_BADSIZE);
    return nullptr;
  }
  DecideMode();
  void* p = zero ? std::calloc(1, size) : std::malloc(size);
  SetBSXresult(p ? BSX_NORMAL : MEM_E_NOMEM);
  return p;
}

}  // namespace

void* MemAllocF2(std::size_t size, const char* /*file*/, int /*line*/) {
  return Allocate(size, false);
}

void* MemAlloc0F2(std::size_t size, const char* /*file*/, int /*line*/) {
  return Allocate(size, true);
}

void* MemReAllocF2(void** pp, std::size_t size, const char* /*file*/, int /*line*/) {
  if (BadSize(size)) {
    SetBSXresult(MEM_E_BADSIZE);
    return nullptr;
  }
  DecideMode();
  SetBSXresult(MEM_E_NOMEM);
  void* old = pp ? *pp : nullptr;
  void* p = std::realloc(old, size);
  if (!p) return nullptr;
  if (p != old) {
    if (pp) *pp = nullptr;
    SetBSXresult(MEM_I_MOVE);
  } else {
    SetBSXresult(BSX_NORMAL);
  }
  return p;
}

int MemFreeF2(void** pp, const char* /*file*/, int /*line*/) {
  SetBSXresult(BSX_NORMAL);
  DecideMode();
  if (!pp) return 0;
  std::free(*pp);
  *pp = nullptr;
  return 0;
}

void* MemAllocF(std::size_t size) { return MemAllocF2(size, nullptr, 0); }
void* MemAlloc0F(std::size_t size) { return MemAlloc0F2(size, nullptr, 0); }
void* MemReAllocF(void** pp, std::size_t size) { return MemReAllocF2(pp, size, nullptr, 0); }
int MemFreeF(void** pp) { return MemFreeF2(pp, nullptr, 0); }

void MemStatistic() { SetBSXresult(BSX_NORMAL); }

void MemFinish() { MemStatistic(); }

int MemCopy(void* dst, const void* src, std::size_t length) {
  if (BadSize(length)) return BsxReturn(MEM_E_BADSIZE);
  std::memmove(dst, src, length);
  return BsxReturn(BSX_NORMAL);
}

int MemFill(void* dst, unsigned value, std::size_t length) {
  if (value > 255) return BsxReturn(MEM_E_BADVALUE);
  if (BadSize(length)) return BsxReturn(MEM_E_BADSIZE);
  std::memset(dst, static_cast<int>(value), length);
  return BsxReturn(BSX_NORMAL);
}

int MemCompare(const void* a, const void* b, std::size_t length) {
  if (BadSize(length)) {
    SetBSXresult(MEM_E_BADSIZE);
    return 0;
  }
  SetBSXresult(BSX_NORMAL);
  int c = std::memcmp(a, b, length);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
