// Containers keyed by degree of freedom that the body model hands around:
// sets of degrees of freedom and the maps from a degree of freedom to a
// derivative (of a coordinate system, a Matrix4d, or of a point, a Point3d).
// The maps draw their nodes from free lists of the calling thread: they are
// rebuilt on every derivative evaluation, on as many threads as predictions
// run on.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace NSModelFoundation {

using DOFSet = std::set<DegreeOfFreedom>;

namespace dof_nodes {

// Blocks of nodes are never returned: a node may be freed on another
// thread than the one that took it (its free list then holds it), so every
// block lives as long as the process.  The list keeps them reachable.
inline void keepBlock(void* block) {
  static auto* guard = new std::mutex;
  static auto* blocks = new std::vector<void*>;
  std::lock_guard<std::mutex> lock(*guard);
  blocks->push_back(block);
}

// One thread's free list of nodes of `Size` bytes (a multiple of the
// alignment of std::max_align_t).
template <std::size_t Size>
struct FreeList {
  void* head = nullptr;
  void* take() {
    if (head == nullptr) refill();
    void* node = head;
    head = *static_cast<void**>(node);
    return node;
  }
  void give(void* node) {
    *static_cast<void**>(node) = head;
    head = node;
  }
  void refill() {
    constexpr std::size_t kNodes = 256;
    char* block = static_cast<char*>(::operator new(Size* kNodes));
    keepBlock(block);
    for (std::size_t k = 0; k < kNodes; ++k) give(block + k * Size);
  }
};

template <std::size_t Size>
FreeList<Size>& freeList() {
  thread_local FreeList<Size> list;
  return list;
}

}  // namespace dof_nodes

// Single nodes from the calling thread's free list; anything else (and
// over-aligned types) from the heap.
template <class T>
struct DOFNodeAllocator {
  using value_type = T;
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kSize = (sizeof(T) + kAlign - 1) / kAlign * kAlign;
  static constexpr bool kPooled = alignof(T) <= kAlign;

  DOFNodeAllocator() = default;
  template <class U>
  DOFNodeAllocator(const DOFNodeAllocator<U>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    if (kPooled && n == 1) return static_cast<T*>(dof_nodes::freeList<kSize>().take());
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (kPooled && n == 1) {
      dof_nodes::freeList<kSize>().give(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }
  template <class U>
  bool operator==(const DOFNodeAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const DOFNodeAllocator<U>&) const {
    return false;
  }
};

template <class V>
using DOFMap = std::map<DegreeOfFreedom, V, std::less<DegreeOfFreedom>,
                        DOFNodeAllocator<std::pair<const DegreeOfFreedom, V>>>;

// Derivatives of a coordinate system: the upper three rows hold the
// derivative of the 3×4 matrix; the bottom row is (0, 0, 0, w), w 0 or 1.
using DOFMatrixMap = DOFMap<Matrix4d>;
// Derivatives of a point's world position.
using DOFPointMap = DOFMap<Point3d>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_CONTAINERS_H
