// The frame that every facade of the kernel object interface follows.
//
// A facade is a small value standing in front of one kernel object.  Each
// level of a facade class (the class itself and each facade base) keeps one
// pair: the kernel object, typed as that level's kernel class, and a flag.
// A level is a member of one of the two kinds below; the facade class
// declares its copy constructor, assignment and (virtual) destructor as
// defaulted, so that copies and assignments run base levels first and the
// levels' rules decide everything:
//
//   FacadeRef<K>           non-owning (the large majority).  The kernel
//                          object is never deleted.  A true flag marks an
//                          undestroyable facade: copying or assigning from
//                          it throws InterfaceException 20003, destroying or
//                          overwriting it writes a warning to standard
//                          error.
//   OwningFacadeRef<K, C>  owning.  A true flag means the facade owns the
//                          object and deletes it; copies of an owning
//                          facade own copies made by C::copy.
//   SharedFacadeRef<K>     a FacadeRef that may also share ownership: an
//                          object handed over by the facade that made it
//                          is shared by every copy and deleted with the
//                          last of them.
//
// A derived facade builds its base facade from the same kernel object,
// converted to the base's kernel class, with the flag false; only its own
// (most derived) level carries the real flag.  So the warning is written
// once, and a copy that throws in the derived level destroys the base levels
// built so far, leaving nothing half-built.
//
// Every facade operation runs its body through `guarded`, which turns any
// exception of the kernel's family into InterfaceException and lets every
// other exception pass unchanged.
#ifndef KORVEL_NGKERNEL_INTERFACE_FACADE_H
#define KORVEL_NGKERNEL_INTERFACE_FACADE_H

#include <memory>
#include <utility>

#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSKorvel {
namespace NSInterface {

// Runs `body` and returns what it returns (references stay references when
// the body's return type is one).  A kernel BaseException leaves as
// InterfaceException made from it; anything else passes unchanged.
template <class Body>
decltype(auto) guarded(Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const NSModelFoundation::BaseException& e) {
    throw InterfaceException(e);
  }
}

namespace facade_detail {
// InterfaceException 20003 "Trying to create an uncreateable object".
[[noreturn]] void throwUncreateable();
// "Trying to destroy an undestroyable object" on standard error, no line end.
void warnUndestroyable() noexcept;
}  // namespace facade_detail

// One non-owning level: the kernel object and the undestroyable flag.
template <class K>
class FacadeRef {
 public:
  FacadeRef(K* object, bool undestroyable) noexcept
      : object_(object), undestroyable_(undestroyable) {}
  // Copies both; InterfaceException 20003 when `other` is undestroyable.
  FacadeRef(const FacadeRef& other) : object_(other.object_), undestroyable_(other.undestroyable_) {
    if (other.undestroyable_) facade_detail::throwUncreateable();
  }
  // Self-assignment does nothing.  Over an undestroyable level: the warning.
  // From an undestroyable source: InterfaceException 20003, and this level
  // keeps its object and flag.  Otherwise both are copied.
  FacadeRef& operator=(const FacadeRef& other) {
    if (this == &other) return *this;
    if (undestroyable_) facade_detail::warnUndestroyable();
    if (other.undestroyable_) facade_detail::throwUncreateable();
    object_ = other.object_;
    undestroyable_ = other.undestroyable_;
    return *this;
  }
  // Warns when undestroyable; never deletes the object.
  ~FacadeRef() {
    if (undestroyable_) facade_detail::warnUndestroyable();
  }

  K* get() const noexcept { return object_; }
  bool undestroyable() const noexcept { return undestroyable_; }
  // Replaces the object and keeps the flag (operations that delete the
  // kernel object clear the pointer with it).
  void set(K* object) noexcept { object_ = object; }

 private:
  K* object_;
  bool undestroyable_;
};

// The usual way to copy the object of an owning level.
template <class K>
struct CopyConstruct {
  static K* copy(const K& object) { return new K(object); }
};

// One owning level: the kernel object and whether this facade owns it.
template <class K, class Copier = CopyConstruct<K>>
class OwningFacadeRef {
 public:
  OwningFacadeRef(K* object, bool owns) noexcept : object_(object), owns_(owns) {}
  // An owning source is deep-copied, a non-owning one shared.  A kernel
  // exception of the copy passes unconverted.
  OwningFacadeRef(const OwningFacadeRef& other) : object_(copyOf(other)), owns_(other.owns_) {}
  // Self-assignment does nothing.  An owned object is deleted first; then
  // the source's object is deep-copied (owning source) or shared.  A kernel
  // exception of the copy is converted, and this level is then left empty.
  OwningFacadeRef& operator=(const OwningFacadeRef& other) {
    if (this == &other) return *this;
    if (owns_) delete object_;
    object_ = nullptr;
    owns_ = false;
    object_ = guarded([&] { return copyOf(other); });
    owns_ = other.owns_;
    return *this;
  }
  ~OwningFacadeRef() {
    if (owns_) delete object_;
  }

  K* get() const noexcept { return object_; }
  bool owns() const noexcept { return owns_; }

 private:
  static K* copyOf(const OwningFacadeRef& other) {
    return other.owns_ && other.object_ ? Copier::copy(*other.object_) : other.object_;
  }

  K* object_;
  bool owns_;
};

// ---- shared ownership and refused copies

// One level that refers to its object like FacadeRef (same flag rules) and,
// when made from a shared_ptr, keeps the object alive: copies share it, and
// the last copy to go deletes it.
template <class K>
class SharedFacadeRef {
 public:
  SharedFacadeRef(K* object, bool undestroyable) noexcept : ref_(object, undestroyable) {}
  explicit SharedFacadeRef(std::shared_ptr<K> owner) noexcept
      : ref_(owner.get(), false), owner_(std::move(owner)) {}
  // The reference level is copied first, so a refused copy or assignment
  // (20003) leaves the shared ownership as it was.
  SharedFacadeRef(const SharedFacadeRef&) = default;
  SharedFacadeRef& operator=(const SharedFacadeRef&) = default;
  ~SharedFacadeRef() = default;

  K* get() const noexcept { return ref_.get(); }
  bool undestroyable() const noexcept { return ref_.undestroyable(); }
  bool shares() const noexcept { return owner_ != nullptr; }

 private:
  FacadeRef<K> ref_;
  std::shared_ptr<K> owner_;
};

// The copier of an owning level whose objects are not to be duplicated:
// copying an owning facade gives InterfaceException 20003.
template <class K>
struct RefuseCopy {
  [[noreturn]] static K* copy(const K&) { facade_detail::throwUncreateable(); }
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_FACADE_H
